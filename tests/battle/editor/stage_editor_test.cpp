// The stage editor in a debug-mode battle: every kind of edit survives the
// write and re-opens with the stage; typed file names cannot leave
// ExStageData/; a failed write keeps the old file and the battle running.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/editor/editor_window.h"
#include "battle/editor/stage_file_name.h"
#include "battle/map/crystal.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/file_limits.h"
#include "platform/testing.h"
#include "shell/keys.h"
#include "shell/session.h"

namespace {

using namespace battletest;

class StageEditor : public BattleScene {
 protected:
  void SetUp() override {
    BattleScene::SetUp();
    std::filesystem::create_directories(dir.path() + "/ExStageData");
    openBattle("STAGE1");
    session().debugMode = true;
  }

  void openBattle(const std::string& name) {
    opened.stories.clear();
    open(name);
    ASSERT_NO_FATAL_FAILURE(throughStartScript());
    ASSERT_EQ(battle->mode, NATURAL);
  }

  // Holds the keys for n frames, then lets go for one.
  void hold(std::initializer_list<int> keys, int n) {
    dxtest::clearKeys();
    for (int k : keys) dxtest::setKey(k, true);
    for (int i = 0; i < n; ++i) ASSERT_TRUE(game.iterate());
    dxtest::clearKeys();
    ASSERT_TRUE(game.iterate());
  }

  void cursorTo(int x, int y) {
    sim().cursorX = x;
    sim().cursorY = y;
  }

  // SPACE, the name in place of "MAP_DATA", Return: the battle writes on the
  // next frame.
  void writeAs(const char* name) {
    press({DIK_SPACE});
    ASSERT_EQ(dxGetTextInputState(sim().textInput), TEXT_INPUT_EDITING);
    char text[64] = {};
    dxGetTextInputText(sim().textInput, text, sizeof text);
    EXPECT_STREQ(text, "MAP_DATA");
    dxSetTextInputText(sim().textInput, name);
    press({DIK_RETURN});
    EXPECT_EQ(sim().textInput, 0) << "the prompt goes once confirmed";
  }

  std::vector<unsigned char> fileBytes(const std::string& relative) {
    std::ifstream in(dir.path() + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static int cell(int x, int y) { return cellIndex(x, y); }
};

TEST_F(StageEditor, EveryEditKindReopensWithTheWrittenStage) {
  SimSceneData& d = sim();
  Map& m = *d.map;
  EditorWindow& palette = *d.paletteWindow;

  // Terrain: W paints the chosen chip while held; E copies the chip under
  // the cursor into the choice; R clears to chip 0.
  palette.choices[EDITOR_TERRAIN] = 6;
  cursorTo(20, 20);
  hold({DIK_W}, 1);
  EXPECT_EQ(m.terrain[cell(20, 20)], 7);
  cursorTo(21, 20);
  hold({DIK_R}, 1);
  EXPECT_EQ(m.terrain[cell(21, 20)], 0);
  cursorTo(10, 12);  // grass
  hold({DIK_E}, 1);
  EXPECT_EQ(palette.choices[EDITOR_TERRAIN], 0);

  // Objects: S places the choice, D copies, F clears.
  palette.choices[EDITOR_OBJECTS] = 3;
  cursorTo(22, 22);
  hold({DIK_S}, 1);
  EXPECT_EQ(m.object[cell(22, 22)], 3);
  cursorTo(23, 22);
  hold({DIK_D}, 1);
  EXPECT_EQ(palette.choices[EDITOR_OBJECTS], -1);
  hold({DIK_S}, 1);  // an empty choice paints nothing there
  EXPECT_EQ(m.object[cell(23, 22)], -1);

  // Units: the palette's unit choice is what the debug key 2 places.
  press({DIK_1});
  ASSERT_EQ(battle->mode, EDIT_PALETTE);
  EXPECT_EQ(palette.kind, EDITOR_UNITS);
  press({DIK_RIGHT});
  press({DIK_RIGHT});
  press({DIK_DOWN});
  EXPECT_EQ(palette.choices[EDITOR_UNITS], 7);
  press({DIK_1});
  ASSERT_EQ(battle->mode, NATURAL);
  cursorTo(30, 30);
  press({DIK_2});
  ASSERT_EQ(d.unitAt(30, 30), 3);
  EXPECT_EQ(d.units[3]->name, UNIT_PALETTE_NAMES[7]);

  // The unit-data window on the new unit: side, HP, attack, move, range and
  // facing.
  ASSERT_TRUE(game.iterate());  // NATURAL selects the unit under the cursor
  press({DIK_3});
  ASSERT_EQ(battle->mode, EDIT_UNIT_DATA);
  Unit& u = *d.units[3];
  const int hp = u.hp, attack = u.attack, move = u.move, range = u.range, side = u.side;
  press({DIK_RIGHT});  // row 0: side
  press({DIK_DOWN});
  press({DIK_RIGHT});  // row 1: HP + 1
  press({DIK_RIGHT});
  press({DIK_DOWN});
  press({DIK_LEFT});  // row 2: attack - 1
  press({DIK_DOWN});
  press({DIK_RIGHT});  // row 3: move + 1
  press({DIK_DOWN});
  press({DIK_RIGHT});  // row 4: range + 1
  press({DIK_DOWN});
  const int facing = u.facing;
  press({DIK_LEFT});  // row 5: facing - 1, wrapping
  const int newSide = u.side;
  EXPECT_NE(u.side, side);
  EXPECT_EQ(u.hp, hp + 2);
  EXPECT_EQ(u.attack, attack - 1);
  EXPECT_EQ(u.move, move + 1);
  EXPECT_EQ(u.range, range + 1);
  EXPECT_EQ(u.facing, facing == 1 ? 4 : facing - 1);
  press({DIK_3});
  ASSERT_EQ(battle->mode, NATURAL);

  // Stage settings through the stage-data window.
  press({DIK_4});
  ASSERT_EQ(battle->mode, EDIT_STAGE_DATA);
  EditorWindow& data = *d.stageDataWindow;
  press({DIK_RIGHT});  // row 0: turns target + 1
  press({DIK_RIGHT});
  for (int i = 0; i < 5; ++i) press({DIK_DOWN});
  ASSERT_EQ(data.row, 5);
  press({DIK_RIGHT});  // victory type 1: targets
  press({DIK_DOWN});   // row 6: the unit under the cursor becomes a target
  press({DIK_Z});
  press({DIK_DOWN});  // row 7: at least 2 targets
  press({DIK_RIGHT});
  press({DIK_RIGHT});
  for (int i = 0; i < 4; ++i) press({DIK_DOWN});
  ASSERT_EQ(data.row, 11);
  press({DIK_Z});  // edit the map area's x2 down by 9
  ASSERT_EQ(d.stageData->areaEditing, 1);
  press({DIK_RIGHT});
  for (int i = 0; i < 9; ++i) press({DIK_DOWN});
  press({DIK_Z});
  press({DIK_DOWN});  // row 12: music 3
  for (int i = 0; i < 3; ++i) press({DIK_RIGHT});
  press({DIK_4});
  ASSERT_EQ(battle->mode, NATURAL);
  EXPECT_EQ(d.stageRecord->targets[0], 2);
  EXPECT_EQ(d.stageData->victoryType, 1);
  EXPECT_EQ(d.stageData->targetNames[0], UNIT_PALETTE_NAMES[7]);
  EXPECT_EQ(d.stageData->victoryCount, 2);
  EXPECT_EQ(d.stageData->mapArea[1], 70);
  EXPECT_EQ(d.stageData->bgmIndex, 3);

  // A crystal (placing one is the crystal rules' work; the writer keeps
  // whatever stands on the map).
  m.crystals.push_back(new Crystal(5, 6, 3));

  writeAs("EDITED");
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/ExStageData/EDITED.bin"));

  // The written stage opens as a battle of its own with every edit.
  session().debugMode = false;
  openBattle("EDITED");
  SimSceneData& e = sim();
  EXPECT_EQ(e.map->terrain[cell(20, 20)], 7);
  EXPECT_EQ(e.map->terrain[cell(21, 20)], 0);
  EXPECT_EQ(e.map->terrain[cell(10, 12)], 1);
  EXPECT_EQ(e.map->object[cell(22, 22)], 3);
  EXPECT_EQ(e.map->object[cell(23, 22)], -1);
  ASSERT_EQ(e.map->crystals.size(), 1u);
  EXPECT_EQ(e.map->crystals[0]->cellX, 5);
  EXPECT_EQ(e.map->crystals[0]->cellY, 6);
  ASSERT_EQ(e.units.size(), 4u);
  const Unit& back = *e.units[3];
  EXPECT_EQ(back.name, UNIT_PALETTE_NAMES[7]);
  EXPECT_EQ(back.cellX, 30);
  EXPECT_EQ(back.cellY, 30);
  EXPECT_EQ(back.side, newSide);
  EXPECT_EQ(back.hp, hp + 2);
  EXPECT_EQ(back.attack, attack - 1);
  EXPECT_EQ(back.move, move + 1);
  EXPECT_EQ(back.range, range + 1);
  EXPECT_EQ(back.facing, facing == 1 ? 4 : facing - 1);
  EXPECT_EQ(e.stageRecord->targets[0], 2);
  EXPECT_EQ(e.stageData->victoryType, 1);
  EXPECT_EQ(e.stageData->targetNames[0], UNIT_PALETTE_NAMES[7]);
  EXPECT_EQ(e.stageData->victoryCount, 2);
  EXPECT_EQ(e.stageData->mapArea[1], 70);
  EXPECT_EQ(e.stageData->bgmIndex, 3);
}

TEST_F(StageEditor, CursorStartAndDefendedNamesRoundTrip) {
  SimSceneData& d = sim();
  cursorTo(11, 10);  // ジャック
  ASSERT_TRUE(game.iterate());
  press({DIK_4});
  for (int i = 0; i < 4; ++i) press({DIK_DOWN});
  press({DIK_Z});  // row 4: the cursor starts here
  for (int i = 0; i < 5; ++i) press({DIK_DOWN});
  ASSERT_EQ(d.stageDataWindow->row, 9);
  press({DIK_Z});
  press({DIK_Z});
  press({DIK_X});  // empties the last used slot
  press({DIK_4});
  EXPECT_EQ(d.stageData->defendedNames[0], "ジャック");
  EXPECT_EQ(d.stageData->defendedNames[1], "");
  writeAs("START");
  openBattle("START");
  EXPECT_EQ(sim().cursorX, 11);
  EXPECT_EQ(sim().cursorY, 10);
  EXPECT_EQ(sim().stageData->defendedNames[0], "ジャック");
  EXPECT_EQ(sim().stageData->defendedNames[1], "");
}

TEST_F(StageEditor, VictoryTypeCyclesBothWays) {
  press({DIK_4});
  for (int i = 0; i < 5; ++i) press({DIK_DOWN});
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    press({DIK_RIGHT});
    seen.push_back(sim().stageData->victoryType);
  }
  for (int i = 0; i < 3; ++i) {
    press({DIK_LEFT});
    seen.push_back(sim().stageData->victoryType);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 3, 2, 1}));
}

// The stage file refuses a map area off the grid: the editor keeps it on,
// and x2 / y2 never fall below x1 / y1.
TEST_F(StageEditor, MapAreaEdgesStayOnTheGridAndInOrder) {
  SimSceneData& d = sim();
  press({DIK_4});
  for (int i = 0; i < 11; ++i) press({DIK_DOWN});
  press({DIK_Z});
  int* area = d.stageData->mapArea;
  hold({DIK_UP}, 300);  // x1 up past x2 and past the grid
  EXPECT_EQ(area[0], 79);
  EXPECT_EQ(area[1], 79);
  hold({DIK_DOWN}, 400);
  EXPECT_EQ(area[0], 0);
  press({DIK_RIGHT});
  press({DIK_RIGHT});  // y1
  press({DIK_DOWN});
  EXPECT_EQ(area[2], 0);
  press({DIK_RIGHT});  // y2
  press({DIK_RIGHT});  // stays on the last edge
  EXPECT_EQ(d.stageData->areaEdge, 3);
  hold({DIK_UP}, 30);
  EXPECT_EQ(area[3], 79);
  press({DIK_Z});
  press({DIK_4});
  writeAs("AREA");
  StageFile back;
  const std::vector<unsigned char> bytes = fileBytes("ExStageData/AREA.bin");
  std::string fault;
  ASSERT_TRUE(parseStageFile(bytes.data(), bytes.size(), back, fault)) << fault;
  EXPECT_EQ(back.settings.mapArea[0], 0);
  EXPECT_EQ(back.settings.mapArea[1], 79);
}

// Area editing holds the row; closing the window must not leave the next
// opening stuck on row 0 with no way back to the area rows.
TEST_F(StageEditor, ClosingTheWindowMidAreaEditFreesTheRows) {
  press({DIK_4});
  for (int i = 0; i < 11; ++i) press({DIK_DOWN});
  press({DIK_Z});
  ASSERT_EQ(sim().stageData->areaEditing, 1);
  press({DIK_4});
  ASSERT_EQ(battle->mode, NATURAL);
  press({DIK_4});
  ASSERT_EQ(battle->mode, EDIT_STAGE_DATA);
  press({DIK_DOWN});
  EXPECT_EQ(sim().stageDataWindow->row, 1);
  EXPECT_EQ(sim().stageData->areaEditing, 0);
}

TEST_F(StageEditor, PaletteChoicesPastTheirTablesPaintNothing) {
  SimSceneData& d = sim();
  Map& m = *d.map;
  press({DIK_Q});
  ASSERT_EQ(battle->mode, EDIT_PALETTE);
  for (int i = 0; i < 20; ++i) press({DIK_DOWN});  // scrolls without bound
  EXPECT_GE(d.paletteWindow->choices[EDITOR_TERRAIN] + 1, static_cast<int>(m.chipTable.size()));
  EXPECT_TRUE(d.paletteWindow->items.empty());
  press({DIK_Q});
  cursorTo(20, 21);
  hold({DIK_W}, 1);
  EXPECT_EQ(m.terrain[cell(20, 21)], 1);
  d.paletteWindow->choices[EDITOR_UNITS] = 99;
  cursorTo(31, 31);
  press({DIK_2});
  EXPECT_EQ(d.unitAt(31, 31), -1);
}

TEST_F(StageEditor, UnitKeysKillAndRefreshTheSelectedUnit) {
  SimSceneData& d = sim();
  Unit& jack = *d.units[1];
  jack.hasMoved = jack.hasActed = jack.finished = 1;
  cursorTo(11, 10);
  ASSERT_TRUE(game.iterate());
  press({DIK_C});
  EXPECT_EQ(jack.hasMoved + jack.hasActed + jack.finished, 0);
  const size_t before = d.units.size();
  press({DIK_J});
  // HP 0 with no pop-up left to show: the upkeep removes the unit at once.
  EXPECT_EQ(d.units.size(), before - 1);
  EXPECT_EQ(d.unitAt(11, 10), -1);
}

// ---------------------------------------------------------------- safety

struct NameCase {
  const char* name;
  bool accepted;
};

TEST(StageEditorFileName, OnlyPlainNamesStayInExStageData) {
  const NameCase cases[] = {
      {"MAP_DATA", true},     {"ソード", true},  // a second byte 0x5C inside a character is no separator
      {"ステージ1", true},    {"", false},          {"a/b", false},  {"a\\b", false},
      {"/etc/passwd", false}, {"\\abs", false},     {"..", false},   {"../UPDATE/STAGE1", false},
      {"x..y", false},        {"tab\there", false}, {"\x81", false},  // a lead byte with no second byte
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(dxSjisToUtf8(c.name));
    std::string path, why;
    EXPECT_EQ(editorStagePath(c.name, path, why), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(path, std::string("ExStageData/") + c.name + ".bin");
    } else {
      EXPECT_TRUE(path.empty());
      EXPECT_FALSE(why.empty());
    }
  }
  std::string path, why;
  EXPECT_FALSE(editorStagePath(std::string(248, 'a'), path, why));
  EXPECT_TRUE(editorStagePath(std::string(247, 'a'), path, why));
}

TEST_F(StageEditor, RefusedNameWritesNothingAndSaysWhy) {
  writeAs("../STAGE1");
  EXPECT_FALSE(sim().editorMessage.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/STAGE1.bin"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "/ExStageData"));
  writeAs("");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "/ExStageData"));
  // The battle goes on.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.iterate());
  EXPECT_EQ(battle->mode, NATURAL);
}

TEST_F(StageEditor, FailedWriteKeepsTheOldFileWholeAndTheBattleRunning) {
  const std::vector<unsigned char> old(STAGE_FILE_SIZE, 0x5A);
  dir.write("ExStageData/OLD.bin", old);
  // The new file cannot be made beside the old one.
  const std::string tmp = platform::testing::nextAtomicTempPath("ExStageData/OLD.bin");
  std::filesystem::create_directory(tmp);
  sim().map->terrain[cell(3, 3)] = 9;
  writeAs("OLD");
  EXPECT_EQ(fileBytes("ExStageData/OLD.bin"), old);
  EXPECT_NE(sim().editorMessage.find("OLD.bin"), std::string::npos);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.iterate());
  EXPECT_EQ(battle->mode, NATURAL);

  // Once the way is clear the same name is replaced whole.
  std::filesystem::remove(tmp);
  writeAs("OLD");
  StageFile back;
  const std::vector<unsigned char> bytes = fileBytes("ExStageData/OLD.bin");
  std::string fault;
  ASSERT_TRUE(parseStageFile(bytes.data(), bytes.size(), back, fault)) << fault;
  EXPECT_EQ(back.terrain[cell(3, 3)], 9);
}

TEST_F(StageEditor, PromptHoldsTheBattleUntilConfirmed) {
  press({DIK_SPACE});
  ASSERT_NE(sim().textInput, 0);
  const int x = sim().cursorX;
  hold({DIK_RIGHT}, 3);  // the battle stands still while the name is typed
  EXPECT_EQ(sim().cursorX, x);
  dxSetTextInputText(sim().textInput, "HELD");
  press({DIK_RETURN});
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/ExStageData/HELD.bin"));
  hold({DIK_RIGHT}, 1);
  EXPECT_EQ(sim().cursorX, x + 1);
}

}  // namespace
