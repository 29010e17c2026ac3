// The generated demo content: every stage the game plays reads without a
// fault and can be won; the map, range and unit pictures load at their cuts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/map/map.h"
#include "battle/scene/stage_setup.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_map.h"
#include "battle/units/unit.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "support/headless.h"

namespace {

struct StageName {
  std::string name;
  int difficulty;
};

std::vector<StageName> demoStages() {
  std::vector<StageName> list;
  for (int c = 1; c <= 13; ++c)
    for (int d = 0; d < 3; ++d) list.push_back({"STAGE" + std::to_string(c), d});
  for (const char* extra :
       {"Ex森の小道", "チュートリアル１", "チュートリアル２", "チュートリアル３", "チュートリアル４"})
    list.push_back({extra, 0});
  return list;
}

bool blockedChip(int chip) { return chip == 0 || (chip >= 32 && chip <= 36); }

// The cells a unit could walk to from (x, y) over any number of turns:
// passable terrain without an object or a crystal. Units are left out, as
// they move away or fall.
std::set<std::pair<int, int>> walkable(const StageFile& stage, const Map& map, int x, int y) {
  std::set<std::pair<int, int>> seen{{x, y}};
  std::vector<std::pair<int, int>> open{{x, y}};
  static const int kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  while (!open.empty()) {
    const auto [cx, cy] = open.back();
    open.pop_back();
    for (const auto& s : kStep) {
      const int nx = cx + s[0], ny = cy + s[1];
      if (!cellInGrid(nx, ny) || blockedChip(stage.terrain[cellIndex(nx, ny)])) continue;
      if (map.occupancy[cellIndex(nx, ny)] != OCC_EMPTY) continue;
      if (seen.insert({nx, ny}).second) open.push_back({nx, ny});
    }
  }
  return seen;
}

class DemoContent : public ::testing::Test {
 protected:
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
    SimSceneData probe;
    probe.map = std::make_unique<Map>();
    Map& map = *probe.map;
    fillMapFromStage(map, stage);
    probe.rebuildOccupancy();
    int allies = 0, enemies = 0;
    std::set<std::pair<int, int>> cells;
    for (const StageUnitRecord& u : stage.units) {
      (u.side == 10 ? allies : enemies) += 1;
      EXPECT_TRUE(u.side == 10 || u.side == 20) << u.name;
      EXPECT_GT(u.hp, 0);
      EXPECT_FALSE(blockedChip(stage.terrain[cellIndex(u.x, u.y)])) << dxSjisToUtf8(u.name);
      EXPECT_EQ(map.occupancy[cellIndex(u.x, u.y)], OCC_EMPTY) << dxSjisToUtf8(u.name);
      EXPECT_TRUE(cells.insert({u.x, u.y}).second) << "two units on one cell";
      EXPECT_TRUE(u.x >= st.mapArea[0] && u.x <= st.mapArea[1] && u.y >= st.mapArea[2] &&
                  u.y <= st.mapArea[3]);
    }
    EXPECT_GT(allies, 0);
    EXPECT_GT(enemies, 0);
    EXPECT_GT(st.cursorStartX, 0);
    EXPECT_GT(st.cursorStartY, 0);

    // Every enemy stands where the allies can walk, so it can be reached and
    // beaten; every ally can strike next to it.
    std::set<std::pair<int, int>> alliesReach;
    for (const StageUnitRecord& u : stage.units) {
      if (u.side != 10) continue;
      EXPECT_GE(u.range, 2) << dxSjisToUtf8(u.name);
      EXPECT_GT(u.attack, 0) << dxSjisToUtf8(u.name);
      alliesReach.merge(walkable(stage, map, u.x, u.y));
    }
    for (const StageUnitRecord& u : stage.units) {
      if (u.side == 20) {
        EXPECT_TRUE(alliesReach.count({u.x, u.y})) << dxSjisToUtf8(u.name) << " out of reach";
      }
    }

    auto named = [&](const std::string& name, int side) {
      for (const StageUnitRecord& u : stage.units)
        if (u.name == name && u.side == side) return true;
      return false;
    };
    if (st.victoryType == 1) {
      // No instant victory: a target that is on the field and can be beaten.
      EXPECT_GT(st.victoryCount, 0);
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
      EXPECT_GT(st.defeatTurn, st.victoryTurn);
    }
    if (st.victoryType == 3) {
      bool reachable = false;
      for (int x = st.victoryArea[0]; x <= st.victoryArea[1]; ++x)
        for (int y = st.victoryArea[2]; y <= st.victoryArea[3]; ++y)
          reachable = reachable || alliesReach.count({x, y}) != 0;
      EXPECT_TRUE(reachable);
    }
  }
  EXPECT_EQ(victoryTypes, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(defeatTypes, (std::set<int>{0, 1, 2}));
}

// The demo stages put the enemy's rules to work somewhere: an enemy that
// strikes from afar, a crystal an enemy goes for on its first turn (within
// two cells, with no ally in its reach), a defended unit and a unit whose
// skill spreads a Tempt area.
TEST_F(DemoContent, EnemyRulesAreExercisedSomewhere) {
  testsupport::ChangeDir cd(CONTENT_DIR);
  bool ranged = false, crystalInReach = false, defended = false, tempter = false;
  for (const StageName& s : demoStages()) {
    StageFile stage;
    ASSERT_TRUE(readStageFile(s.name, s.difficulty, stage));
    defended = defended || (stage.settings.defeatType == 0 && stage.settings.defeatCount > 0);
    for (const StageUnitRecord& u : stage.units) {
      if (u.side == 10 && u.name == "フラワーゴーレム") tempter = true;
      if (u.side != 20) continue;
      ranged = ranged || u.range >= 3;
      bool allyNear = false;
      for (const StageUnitRecord& a : stage.units)
        if (a.side == 10 && std::abs(a.x - u.x) + std::abs(a.y - u.y) <= u.move + u.range - 2)
          allyNear = true;
      for (const auto& [cx, cy] : stage.crystals)
        if (!allyNear && std::abs(cx - u.x) + std::abs(cy - u.y) <= 2) crystalInReach = true;
    }
  }
  EXPECT_TRUE(ranged);
  EXPECT_TRUE(crystalInReach);
  EXPECT_TRUE(defended);
  EXPECT_TRUE(tempter);
}

// No stage file of the content escapes the checks above.
TEST_F(DemoContent, EveryGeneratedStageIsChecked) {
  std::set<std::string> checked, generated;
  for (const StageName& s : demoStages()) checked.insert(dxSjisToUtf8(stageFileName(s.name, s.difficulty)));
  // Literals are Shift-JIS; names on disk are UTF-8.
  for (const char* folder : {"/Resource/マップデータ", "/ExStageData"}) {
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(CONTENT_DIR) + dxSjisToUtf8(folder), ec))
      if (entry.path().extension() == ".bin") generated.insert(entry.path().filename().string());
  }
  EXPECT_EQ(generated, checked);
}

// Stage events need their cells on the arena.
TEST_F(DemoContent, EventCellsLieOnTheirStages) {
  testsupport::ChangeDir cd(CONTENT_DIR);
  for (int d = 0; d < 3; ++d) {
    StageFile nine;
    ASSERT_TRUE(readStageFile("STAGE9", d, nine));
    EXPECT_TRUE(nine.settings.mapArea[0] <= 35 && nine.settings.mapArea[1] >= 36 &&
                nine.settings.mapArea[2] <= 19 && nine.settings.mapArea[3] >= 19);
  }
  StageFile thirteen;
  ASSERT_TRUE(readStageFile("STAGE13", 0, thirteen));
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
  battle.map = mapFromStage(StageFile());
  battle.map->loadCellTables();
  dxSetAsyncLoad(0);
  for (int i = 1; i < CHIP_COUNT; ++i) EXPECT_NE(battle.map->chipTable[i]->image, -1) << i;
  for (int i = 0; i < OBJECT_COUNT; ++i) EXPECT_NE(battle.map->objectTable[i]->image, -1) << i;
  // The bomb's three frames load right after its still picture, before the
  // next object's (handles are handed out in load order).
  for (int f : battle.map->objectTable[43]->frames) {
    EXPECT_NE(f, -1);
    EXPECT_GT(f, battle.map->objectTable[43]->image);
    EXPECT_LT(f, battle.map->objectTable[44]->image);
  }
  EXPECT_NE(battle.map->footstepSound, -1);
  // The tree keeps its fixed offsets; a small flower is centred on its tile.
  EXPECT_EQ(battle.map->objectTable[0]->offsetX, 20);
  EXPECT_LT(battle.map->objectTable[3]->offsetX, 0);

  setUpStage(battle, "NONE");  // no file: only the pictures matter
  loadRangeImages(battle);
  EXPECT_NE(battle.gridLineImage, -1);
  EXPECT_NE(battle.overheadCursorImage, -1);
  for (int h : battle.crystalRangeImages) EXPECT_NE(h, -1);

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
  EXPECT_EQ(hog.attackBackFrames[13], hog.attackBackFrames[12]);
}

// A blocked chip shows the picture of its passable twin, darkened.
TEST_F(DemoPictures, BlockedChipsAreDarkened) {
  testsupport::ChangeDir cd(CONTENT_DIR);
  Map map;
  fillMapFromStage(map, StageFile());
  map.loadCellTables();
  dxSetAsyncLoad(0);
  const std::pair<int, int> twins[] = {{30, 32}, {31, 33}, {31, 34}, {25, 36}};
  for (size_t i = 0; i < std::size(twins); ++i) {
    dxDrawImage(0, 100 * static_cast<int>(i), map.chipTable[twins[i].first]->image, 1);
    dxDrawImage(200, 100 * static_cast<int>(i), map.chipTable[twins[i].second]->image, 1);
  }
  dxFlipScreen();
  std::vector<uint32_t> frame;
  ASSERT_TRUE(dxtest::readFrame(frame));
  auto brightness = [&](int x, int y) {
    const uint32_t p = frame[static_cast<size_t>(y) * 800 + x];
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  };
  for (size_t i = 0; i < std::size(twins); ++i) {
    const int y = 100 * static_cast<int>(i) + 29;  // left of the label, inside the tile
    EXPECT_GT(brightness(20, y), 0u) << twins[i].first;
    EXPECT_LT(brightness(220, y), brightness(20, y) * 3 / 4) << twins[i].second;
  }
}

// The file each picture comes from, spelled as the game names it.
TEST_F(DemoPictures, PicturesComeFromTheirPaths) {
  testsupport::ChangeDir cd(CONTENT_DIR);
  Map map;
  fillMapFromStage(map, StageFile());
  map.loadCellTables();
  Unit pem("ペムリン");
  Unit jack("ジャック");
  Unit pawn("黒のポーン");
  dxSetAsyncLoad(0);
  const std::string chips = "Resource/画像/マップチップ/", objects = "Resource/画像/オブジェクト/",
                    units = "Resource/画像/ユニット/";
  const std::pair<int, std::string> cases[] = {
      {map.chipTable[1]->image, chips + "Grass(1).png"},
      {map.chipTable[36]->image, chips + "Grass(25).png"},
      {map.chipTable[51]->image, chips + "絨毯右2.png"},
      {map.objectTable[14]->image, objects + "帽子.png"},
      {map.objectTable[39]->image, objects + ".png"},
      {map.objectTable[40]->frames[3], objects + "明り.png"},
      {map.objectTable[43]->image, objects + "爆弾.png"},
      {map.objectTable[43]->frames[2], objects + "爆弾3.png"},
      {pem.idleFrontFrames[0], units + "ペムリン待機.png"},
      {pem.idleBackFrames[0], units + "ペムリン背面待機.png"},
      {pem.attackFrontFrames[0], units + "ペムリン攻撃.png"},
      {pem.attackBackFrames[0], units + "ペムリン背面攻撃.png"},
      {pem.walkFrontFrames[5], units + "ペムリン歩行.png"},
      {pem.walkBackFrames[5], units + "ペムリン背面歩行.png"},
      {jack.specialFrames[55], units + "ジャック特殊.png"},
      {pawn.walkBackFrames[1], units + "黒のポーン背面待機.png"},
  };
  for (const auto& [handle, path] : cases) EXPECT_EQ(dxtest::handlePath(handle), path) << dxSjisToUtf8(path);
  EXPECT_EQ(dxtest::handlePath(map.footstepSound), "Resource/音響/SE/pi52.wav");
}

}  // namespace
