/*
 * Compiles stage source text with compileStageSource into one CompiledStage per listed difficulty,
 * with an error string for failures. The first test turns a Shift-JIS literal into UTF-8 and
 * checks the output paths, terrain and object grids, units, victory settings, and the map area and
 * scroll start the compiler derives. The second test feeds malformed sources and expects failure,
 * an empty output vector and an error naming the line or the problem.
 */
#include "battle/stage/stage_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dx.h"

namespace {

// Source files are UTF-8; the literal here is Shift-JIS (like every literal
// of the game), so it is turned back first. Compiled names are Shift-JIS.
const char* const kSourceSjis = R"(# a test stage
name TEST
difficulties normal hard
fill 1 10 10 12 12
rows 20 30
3 4 5
6 7
end
object 0 11 11
crystal 10 10
unit ペムリン ally 10 12 facing=2 hp=3
normal: unit 蜂 enemy 12 12
hard: unit 蜂 enemy 12 12 hp=20 maxhp=25
cursor 11 11
victory targets 1 蜂
defeat defended 1 ペムリン
bgm 3
)";

// Two difficulties are listed, so two stages come out: normal under the bare name, hard with a
// _HARD suffix.
TEST(StageSource, CompilesEveryDifficulty) {
  std::vector<CompiledStage> out;
  std::string error;
  ASSERT_TRUE(compileStageSource(dxSjisToUtf8(kSourceSjis), out, error)) << error;
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].path, "Resource/マップデータ/TEST.bin");
  EXPECT_EQ(out[1].path, "Resource/マップデータ/TEST_HARD.bin");
  const StageFile& s = out[0].stage;
  // Grids are 80 wide and indexed first coordinate times 80 plus second; fill paints 1 over 10..12
  // in both.
  EXPECT_EQ(s.terrain[10 * 80 + 10], 1);
  // In a rows block the first coordinate advances along a row and each row advances the second, so
  // the third value of row 0 (5) lands at (22, 30) and the second of row 1 (7) at (21, 31).
  EXPECT_EQ(s.terrain[22 * 80 + 30], 5);
  EXPECT_EQ(s.terrain[21 * 80 + 31], 7);
  EXPECT_EQ(s.object[11 * 80 + 11], 0);
  EXPECT_EQ(s.object[0], -1);
  ASSERT_EQ(s.crystals.size(), 1u);
  ASSERT_EQ(s.units.size(), 2u);
  EXPECT_EQ(s.units[0].name, "ペムリン");
  EXPECT_EQ(s.units[0].hp, 3);
  EXPECT_EQ(s.units[0].maxHP, 3);
  EXPECT_EQ(s.units[0].range, 4);  // from the unit table
  EXPECT_EQ(s.units[0].dimOnAttack, 1);
  EXPECT_EQ(s.units[1].side, 20);
  // Without hp= the bee keeps 10 on normal; the hard: line only reaches out[1].
  EXPECT_EQ(s.units[1].hp, 10);
  EXPECT_EQ(out[1].stage.units[1].hp, 20);
  EXPECT_EQ(out[1].stage.units[1].maxHP, 25);
  const StageSettings& st = s.settings;
  EXPECT_EQ(st.victoryType, 1);
  EXPECT_EQ(st.targetNames[0], "蜂");
  EXPECT_EQ(st.defendedNames[0], "ペムリン");
  EXPECT_EQ(st.bgmIndex, 3);
  // The map area is the painted box; the scroll centres the start cell.
  EXPECT_EQ(st.mapArea[0], 10);
  EXPECT_EQ(st.mapArea[1], 22);
  EXPECT_EQ(st.mapArea[3], 31);
  // Cursor (11, 11) maps to screen 48·0 + 336 = 336 and 29·22 + scrollStartY = 261.
  EXPECT_EQ(st.scrollStartX, 336);
  EXPECT_EQ(st.scrollStartY, 261 - 29 * 22);
}

TEST(StageSource, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* expect;
  };
  const Case cases[] = {
      {"name A\nfill 56 0 0 1 1\n", "line 2"},
      {"name A\nunit X neutral 1 1\n", "line 2"},
      {"name A\n\ncrystal 80 1\n", "line 3"},
      {"name A\nbgm 9\n", "line 2"},
      {"name A\nvictory targets 1 a b c d e f\n", "line 2"},
      {"name A\nrows 0 0\n1 2\n", "without end"},
      {"fill 1 0 0 1 1\n", "no name"},
      {"name A\nexpert: bgm 1\n", "line 2"},
      {"name A\nfrobnicate\n", "line 2"},
  };
  for (const Case& c : cases) {
    std::vector<CompiledStage> out;
    std::string error;
    EXPECT_FALSE(compileStageSource(c.text, out, error)) << c.text;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    // A failed compile leaves no partial stages behind.
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
