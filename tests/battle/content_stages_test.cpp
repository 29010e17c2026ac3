// The generated demo content: every stage the game plays reads without a
// fault and can be won; the map, range and unit pictures load at their cuts.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "battle/map/map.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "battle/units/unit.h"
#include "platform/dx.h"
#include "support/headless.h"

namespace {

// A stage file name paired with the difficulty it is read at.
struct StageName {
  std::string name;
  int difficulty;
};

// Chapters 1 to 13 at difficulties 0, 1 and 2 give 39 entries, plus five extra stages at
// difficulty 0 only, for 44.
std::vector<StageName> demoStages() {
  std::vector<StageName> list;
  for (int c = 1; c <= 13; ++c)
    for (int d = 0; d < 3; ++d) list.push_back({"STAGE" + std::to_string(c), d});
  for (const char* extra :
       {"Ex森の小道", "チュートリアル１", "チュートリアル２", "チュートリアル３", "チュートリアル４"})
    list.push_back({extra, 0});
  return list;
}

// Chip 0 and chips 32 to 36 count as cells no unit may stand on.
bool blockedChip(int chip) { return chip == 0 || (chip >= 32 && chip <= 36); }

class DemoContent : public ::testing::Test {
 protected:
  // The content folder is built by a separate target, so without it every test would fail on
  // missing files.
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::is_directory(CONTENT_DIR))
        << CONTENT_DIR << " is missing: build the content target first";
  }
};

TEST_F(DemoContent, EveryStageReadsAndCanBeWon) {
  testsupport::ChangeDir cd(CONTENT_DIR);
  std::set<int> victoryTypes, defeatTypes;
  for (const StageName& s : demoStages()) {
    SCOPED_TRACE(s.name + " difficulty " + std::to_string(s.difficulty));
    StageFile stage;
    ASSERT_TRUE(readStageFile(s.name, s.difficulty, stage));
    const StageSettings& st = stage.settings;
    victoryTypes.insert(st.victoryType);
    defeatTypes.insert(st.defeatType);

    // Occupied cells: objects' footprints and crystals.
    Map map(stage);
    // A throwaway scene data holds the map only long enough to fill map.occupancy; the pointer is
    // then cleared, leaving probe no reference to the local map.
    SimSceneData probe;
    probe.map = &map;
    probe.rebuildOccupancy();
    probe.map = nullptr;
    int allies = 0, enemies = 0;
    std::set<std::pair<int, int>> cells;
    for (const StageUnitRecord& u : stage.units) {
      (u.side == 10 ? allies : enemies) += 1;
      EXPECT_TRUE(u.side == 10 || u.side == 20) << u.name;
      EXPECT_GT(u.hp, 0);
      EXPECT_FALSE(blockedChip(stage.terrain[cellIndex(u.x, u.y)])) << dxSjisToUtf8(u.name);
      EXPECT_EQ(map.occupancy[cellIndex(u.x, u.y)], OCC_EMPTY) << dxSjisToUtf8(u.name);
      // set::insert returns false on a cell already taken, so two units on one cell fail here.
      EXPECT_TRUE(cells.insert({u.x, u.y}).second) << "two units on one cell";
      // mapArea holds the minimum and maximum X, then the minimum and maximum Y, inclusive.
      EXPECT_TRUE(u.x >= st.mapArea[0] && u.x <= st.mapArea[1] && u.y >= st.mapArea[2] &&
                  u.y <= st.mapArea[3]);
    }
    EXPECT_GT(allies, 0);
    EXPECT_GT(enemies, 0);
    EXPECT_GT(st.cursorStartX, 0);
    EXPECT_GT(st.cursorStartY, 0);

    auto named = [&](const std::string& name, int side) {
      for (const StageUnitRecord& u : stage.units)
        if (u.name == name && u.side == side) return true;
      return false;
    };
    if (st.victoryType == 1) {
      // No instant victory: a target that is on the field and can be beaten.
      EXPECT_GT(st.victoryCount, 0);
      // Only the first target name is checked, and it must be an enemy on the stage.
      EXPECT_TRUE(named(st.targetNames[0], 20));
    }
    if (st.defeatType == 0) {
      // A defended defeat without names would lose at once.
      EXPECT_GT(st.defeatCount, 0);
      EXPECT_TRUE(named(st.defendedNames[0], 10));
    }
    if (st.victoryType == 2) {
      EXPECT_GT(st.victoryTurn, 1);
    }
    if (st.defeatType == 2 && st.victoryType == 2) {
      // With both conditions keyed on turns, the defeat turn must come later than the victory
      // turn, or the stage could not be won.
      EXPECT_GT(st.defeatTurn, st.victoryTurn);
    }
    if (st.victoryType == 3) {
      bool reachable = false;
      // At least one cell of the victory area must be open terrain with nothing on it.
      for (int x = st.victoryArea[0]; x <= st.victoryArea[1]; ++x)
        for (int y = st.victoryArea[2]; y <= st.victoryArea[3]; ++y)
          reachable = reachable || (!blockedChip(stage.terrain[cellIndex(x, y)]) &&
                                    map.occupancy[cellIndex(x, y)] == OCC_EMPTY);
      EXPECT_TRUE(reachable);
    }
  }
  // Across all the stages, each victory type 0 to 3 and each defeat type 0 to 2 must be used at
  // least once.
  EXPECT_EQ(victoryTypes, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(defeatTypes, (std::set<int>{0, 1, 2}));
}

// Stage events need their cells on the arena.
TEST_F(DemoContent, EventCellsLieOnTheirStages) {
  testsupport::ChangeDir cd(CONTENT_DIR);
  // On every difficulty of STAGE9 the map area must include (35,19) and (36,19), the cells Jack's
  // arrival changes.
  for (int d = 0; d < 3; ++d) {
    StageFile nine;
    ASSERT_TRUE(readStageFile("STAGE9", d, nine));
    EXPECT_TRUE(nine.settings.mapArea[0] <= 35 && nine.settings.mapArea[1] >= 36 &&
                nine.settings.mapArea[2] <= 19 && nine.settings.mapArea[3] >= 19);
  }
  StageFile thirteen;
  ASSERT_TRUE(readStageFile("STAGE13", 0, thirteen));
  // STAGE13's cells 35 to 37 on row 44 must be open, for the enemies that step out there.
  for (int x = 35; x <= 37; ++x) EXPECT_FALSE(blockedChip(thirteen.terrain[cellIndex(x, 44)]));
  StageFile tutorial;
  ASSERT_TRUE(readStageFile("チュートリアル２", 0, tutorial));
  EXPECT_FALSE(blockedChip(tutorial.terrain[cellIndex(33, 21)]));
}

class DemoPictures : public testsupport::PlatformTest {};

TEST_F(DemoPictures, MapRangeAndUnitPicturesLoad) {
  ASSERT_TRUE(std::filesystem::is_directory(CONTENT_DIR));
  testsupport::ChangeDir cd(CONTENT_DIR);
  SimSceneData battle;
  battle.map = new Map(StageFile());
  battle.map->loadCellTables();
  dxSetAsyncLoad(0);
  // Chip 0 is left out; every other chip and every object must have a picture handle.
  for (int i = 1; i < CHIP_COUNT; ++i) EXPECT_NE(battle.map->chipTable[i]->image, -1) << i;
  for (int i = 0; i < OBJECT_COUNT; ++i) EXPECT_NE(battle.map->objectTable[i]->image, -1) << i;
  for (int f : battle.map->objectTable[43]->frames) EXPECT_NE(f, -1);
  EXPECT_NE(battle.map->footstepSound, -1);
  // The tree keeps its fixed offsets; a small flower is centred on its tile.
  EXPECT_EQ(battle.map->objectTable[0]->offsetX, 20);
  EXPECT_LT(battle.map->objectTable[3]->offsetX, 0);

  battle.stageData = new StageData(&battle, "NONE");  // no file: only the pictures matter
  battle.stageData->loadRangeImages();
  EXPECT_NE(battle.gridLineImage, -1);
  EXPECT_NE(battle.overheadCursorImage, -1);
  for (int h : battle.crystalRangeImages) EXPECT_NE(h, -1);

  // Every palette unit plus the two golems, each checked at every frame its sheet cuts list.
  std::vector<std::string> names(std::begin(UNIT_PALETTE_NAMES), std::end(UNIT_PALETTE_NAMES));
  names.push_back("結晶ゴーレム");
  names.push_back("しまぱんゴーレム");
  for (const std::string& name : names) {
    Unit u(name);
    for (const UnitSheetCut& cut : unitSheetCuts(name)) {
      const int* frames = u.framesOf(cut.animKind);
      for (int i = 0; i < cut.count; ++i)
        EXPECT_NE(frames[i], -1) << dxSjisToUtf8(name) << " " << cut.animKind << " " << i;
    }
  }
  Unit hog("ハリネズミ");
  // For ハリネズミ, back-facing attack frame 13 repeats frame 12.
  EXPECT_EQ(hog.attackBackFrames[13], hog.attackBackFrames[12]);
}

}  // namespace
