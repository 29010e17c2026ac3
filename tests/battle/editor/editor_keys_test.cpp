// The stage editor's keys and windows, checked against what the written
// stage file holds: every stage-data row stepped both ways, painting keys
// held while the cursor runs, crystals placed and taken away, and the
// palettes showing what painting will lay.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/editor/editor_window.h"
#include "battle/map/crystal.h"
#include "battle/map/map.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/keys.h"
#include "shell/session.h"

namespace {

using namespace battletest;

// A battle fixture for the editor tests: STAGE1 is opened and played through its start script,
// then debug mode is set, so each test begins in NATURAL mode on the stage's first map with the
// editor keys live.
class EditorKeys : public BattleScene {
 protected:
  // The ExStageData folder is made under the test directory so that writeAs has somewhere to put
  // its files; readBack and the written stages all look there.
  void SetUp() override {
    BattleScene::SetUp();
    std::filesystem::create_directories(dir.path() + "/ExStageData");
    opened.stories.clear();
    open("STAGE1");
    ASSERT_NO_FATAL_FAILURE(throughStartScript());
    ASSERT_EQ(battle->mode, NATURAL);
    session().debugMode = true;
  }

  // Sets the cursor directly, without running a frame; the unit under it becomes the selected unit
  // only on a later frame, which is why tests call game.iterate after moving it.
  void cursorTo(int x, int y) {
    sim().cursorX = x;
    sim().cursorY = y;
  }

  // SPACE, the name typed over "MAP_DATA", Return.
  void writeAs(const std::string& name) {
    // SPACE opens the file-name prompt; the assert makes sure the prompt is taking text before the
    // name is put in.
    press({DIK_SPACE});
    ASSERT_EQ(dxGetTextInputState(sim().textInput), TEXT_INPUT_EDITING);
    // The whole prompt text is replaced, so the name typed here stands in place of the default and
    // is not added to it.
    dxSetTextInputText(sim().textInput, name.c_str());
    press({DIK_RETURN});
    // A zero handle means Return closed the prompt; the callers read the file straight after, so
    // the write must be done by the time press returns.
    ASSERT_EQ(sim().textInput, 0);
  }

  // The stage as the reader takes it back from ExStageData/.
  StageFile readBack(const std::string& name) {
    // A missing file reads as an empty byte vector, which parseStageFile then rejects, and the
    // failure names both the file and the parser's fault text.
    std::ifstream in(dir.path() + "/ExStageData/" + name + ".bin", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    StageFile back;
    std::string fault;
    // EXPECT rather than ASSERT because this helper returns a value; on a failed parse the caller
    // gets a default StageFile and its own checks fail as well.
    EXPECT_TRUE(parseStageFile(bytes.data(), bytes.size(), back, fault)) << name << ": " << fault;
    return back;
  }

  // Distinct real pictures for the cell tables, so a palette off by one
  // entry shows a different picture.
  void givePicturesToTables() {
    // One picture file serves every entry, but each entry gets its own dxLoadImage handle; null
    // table entries are skipped.
    dir.write("chip.png", kTinyPng);
    for (MapChip* c : sim().map->chipTable)
      if (c != nullptr) c->image = dxLoadImage("chip.png", 0);
    for (MapObject* o : sim().map->objectTable)
      if (o != nullptr) o->image = dxLoadImage("chip.png", 0);
  }
};

// ------------------------------------------------------- stage-data rows

// The numbers of the settings part, by name, as read back from a file.
struct Field {
  const char* name;
  // Pulls one integer out of the settings part so that every field can be compared in the same
  // loop.
  std::function<int(const StageSettings&)> get;
};

// Built once and shared. The row test walks this list to check that every field not named by a
// case is equal between the files written before and after the key press.
const std::vector<Field>& settingFields() {
  static const std::vector<Field> fields = {
      {"turns target", [](const StageSettings& s) { return s.targets[0]; }},
      {"allies lost target", [](const StageSettings& s) { return s.targets[1]; }},
      {"defended damage target", [](const StageSettings& s) { return s.targets[2]; }},
      {"magic damage target", [](const StageSettings& s) { return s.targets[3]; }},
      {"cursor x", [](const StageSettings& s) { return s.cursorStartX; }},
      {"cursor y", [](const StageSettings& s) { return s.cursorStartY; }},
      {"victory type", [](const StageSettings& s) { return s.victoryType; }},
      {"victory count", [](const StageSettings& s) { return s.victoryCount; }},
      {"victory turn", [](const StageSettings& s) { return s.victoryTurn; }},
      {"victory x1", [](const StageSettings& s) { return s.victoryArea[0]; }},
      {"victory x2", [](const StageSettings& s) { return s.victoryArea[1]; }},
      {"victory y1", [](const StageSettings& s) { return s.victoryArea[2]; }},
      {"victory y2", [](const StageSettings& s) { return s.victoryArea[3]; }},
      {"defeat type", [](const StageSettings& s) { return s.defeatType; }},
      {"defeat count", [](const StageSettings& s) { return s.defeatCount; }},
      {"defeat turn", [](const StageSettings& s) { return s.defeatTurn; }},
      {"map x1", [](const StageSettings& s) { return s.mapArea[0]; }},
      {"map x2", [](const StageSettings& s) { return s.mapArea[1]; }},
      {"map y1", [](const StageSettings& s) { return s.mapArea[2]; }},
      {"map y2", [](const StageSettings& s) { return s.mapArea[3]; }},
      {"music", [](const StageSettings& s) { return s.bgmIndex; }},
  };
  return fields;
}

// One key press on one stage-data row, with the victory type, defeat type and music it starts
// from; the same row can touch a different field, or none, depending on those types.
struct RowCase {
  int row;
  int key;  // DIK_LEFT or DIK_RIGHT
  int victoryType, defeatType, bgmIndex;
  const char* changed;  // the one field that changes, or "" for none
  // Read only when changed names a field; with changed empty, every field must come back as it was
  // before the press.
  int expected;
};

// The table shows the rules: the victory type wraps over 0..3 and the defeat type over 0..2, and
// the music wraps over 0..8. Row 7 steps the victory count for type 1 and the victory turn for
// type 2, and does nothing for types 0 and 3. Row 10 steps the defeat count for type 0 and the
// defeat turn for type 2. Rows 4, 6, 9 and 11 ignore LEFT and RIGHT.
TEST_F(EditorKeys, EveryStageDataRowStepsBothWaysIntoTheWrittenFile) {
  // Start values: targets 5, victory count 2 and turn 10, defeat count 1 and
  // turn 20; the types and the music as the row gives them.
  const RowCase cases[] = {
      {0, DIK_RIGHT, 0, 1, 0, "turns target", 6},
      {0, DIK_LEFT, 0, 1, 0, "turns target", 4},
      {1, DIK_RIGHT, 0, 1, 0, "allies lost target", 6},
      {1, DIK_LEFT, 0, 1, 0, "allies lost target", 4},
      {2, DIK_RIGHT, 0, 1, 0, "defended damage target", 6},
      {2, DIK_LEFT, 0, 1, 0, "defended damage target", 4},
      {3, DIK_RIGHT, 0, 1, 0, "magic damage target", 6},
      {3, DIK_LEFT, 0, 1, 0, "magic damage target", 4},
      {4, DIK_RIGHT, 0, 1, 0, "", 0},
      {4, DIK_LEFT, 0, 1, 0, "", 0},
      {5, DIK_RIGHT, 0, 1, 0, "victory type", 1},
      {5, DIK_RIGHT, 2, 1, 0, "victory type", 3},
      {5, DIK_RIGHT, 3, 1, 0, "victory type", 0},
      {5, DIK_LEFT, 0, 1, 0, "victory type", 3},
      {5, DIK_LEFT, 1, 1, 0, "victory type", 0},
      {6, DIK_RIGHT, 0, 1, 0, "", 0},
      {6, DIK_LEFT, 0, 1, 0, "", 0},
      {7, DIK_RIGHT, 0, 1, 0, "", 0},
      {7, DIK_RIGHT, 1, 1, 0, "victory count", 3},
      {7, DIK_LEFT, 1, 1, 0, "victory count", 1},
      {7, DIK_RIGHT, 2, 1, 0, "victory turn", 11},
      {7, DIK_LEFT, 2, 1, 0, "victory turn", 9},
      {7, DIK_RIGHT, 3, 1, 0, "", 0},
      {8, DIK_RIGHT, 0, 0, 0, "defeat type", 1},
      {8, DIK_RIGHT, 0, 1, 0, "defeat type", 2},
      {8, DIK_RIGHT, 0, 2, 0, "defeat type", 0},
      {8, DIK_LEFT, 0, 0, 0, "defeat type", 2},
      {8, DIK_LEFT, 0, 2, 0, "defeat type", 1},
      {9, DIK_RIGHT, 0, 1, 0, "", 0},
      {10, DIK_RIGHT, 0, 0, 0, "defeat count", 2},
      {10, DIK_LEFT, 0, 0, 0, "defeat count", 0},
      {10, DIK_RIGHT, 0, 1, 0, "", 0},
      {10, DIK_RIGHT, 0, 2, 0, "defeat turn", 21},
      {10, DIK_LEFT, 0, 2, 0, "defeat turn", 19},
      {11, DIK_RIGHT, 0, 1, 0, "", 0},
      {11, DIK_LEFT, 0, 1, 0, "", 0},
      {12, DIK_RIGHT, 0, 1, 3, "music", 4},
      {12, DIK_LEFT, 0, 1, 3, "music", 2},
      {12, DIK_RIGHT, 0, 1, 8, "music", 0},
      {12, DIK_LEFT, 0, 1, 0, "music", 8},
  };
  SimSceneData& d = sim();
  // Gives each case its own pair of file names (B0 and A0, then B1 and A1, and so on), so a read
  // can never pick up an earlier case's file.
  int n = 0;
  for (const RowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << (c.key == DIK_LEFT ? " LEFT" : " RIGHT")
                                    << " victory " << c.victoryType << " defeat " << c.defeatType << " music "
                                    << c.bgmIndex);
    StageData& s = *d.stageData;
    // The targets live on the stage record, not on the stage data, and a previous case may have
    // stepped one of them, so all four are reset to 5 on each pass.
    for (int& t : d.stageRecord->targets) t = 5;
    s.victoryType = c.victoryType;
    s.defeatType = c.defeatType;
    s.bgmIndex = c.bgmIndex;
    s.victoryCount = 2;
    s.victoryTurn = 10;
    s.defeatCount = 1;
    s.defeatTurn = 20;
    // Names for the conditions that need them, so the battle neither wins
    // nor loses between the frames.
    s.targetNames[0] = "骨兎クラブ";
    s.defendedNames[0] = "ペムリン";
    // The before file is written from the same state the press starts from, so the only difference
    // between the two files is the one key.
    const std::string before = "B" + std::to_string(n), after = "A" + std::to_string(n);
    ++n;
    ASSERT_NO_FATAL_FAILURE(writeAs(before));

    press({DIK_4});
    ASSERT_EQ(battle->mode, EDIT_STAGE_DATA);
    // The row is set directly rather than walked to with DOWN, so a case tests only LEFT or RIGHT
    // on that row.
    d.stageDataWindow->row = c.row;
    press({c.key});
    // LEFT and RIGHT change values, never the selected row.
    EXPECT_EQ(d.stageDataWindow->row, c.row);
    press({DIK_4});
    ASSERT_EQ(battle->mode, NATURAL);
    ASSERT_NO_FATAL_FAILURE(writeAs(after));

    const StageFile was = readBack(before), now = readBack(after);
    for (const Field& f : settingFields()) {
      // For example, in the case {7, RIGHT, 2, 1, 0, "victory turn", 11} the victory turn goes
      // from 10 to 11, and the other twenty fields must equal those read from the before file.
      const int expected = std::string(f.name) == c.changed ? c.expected : f.get(was.settings);
      EXPECT_EQ(f.get(now.settings), expected) << f.name;
    }
  }
}

// Z on the rows that take it: the victory area (only for the reach-area
// condition), names only from a selected unit, and the music played anew.
TEST_F(EditorKeys, ZOnTheStageDataRowsThatTakeIt) {
  SimSceneData& d = sim();
  StageData& s = *d.stageData;
  s.defeatType = DEFEAT_ALL_ALLIES;
  // No unit stands at 30,30, and one frame runs so that the selection is cleared to -1; rows 6 and
  // 9 then have no unit to take a name from.
  cursorTo(30, 30);  // no unit here
  ASSERT_TRUE(game.iterate());
  ASSERT_EQ(d.selectedUnit, -1);
  press({DIK_4});
  EditorWindow& w = *d.stageDataWindow;

  // Row 7 edits the victory area only when the condition is reaching it.
  s.victoryType = VICTORY_TARGETS;
  s.targetNames[0] = "骨兎クラブ";
  w.row = 7;
  // Under VICTORY_TARGETS, Z on row 7 leaves area editing off; the next Z, under
  // VICTORY_REACH_AREA, turns it on.
  press({DIK_Z});
  EXPECT_EQ(s.areaEditing, 0);
  s.victoryType = VICTORY_REACH_AREA;
  press({DIK_Z});
  ASSERT_EQ(s.areaEditing, 1);
  // RIGHT moves to the next area edge and UP raises that edge by one, so x2 goes from 0 to 4 and,
  // two edges on, y2 from 0 to 6; the read-back below checks both and that x1 and y1 stayed at 0.
  press({DIK_RIGHT});  // x2
  for (int i = 0; i < 4; ++i) press({DIK_UP});
  press({DIK_RIGHT});
  press({DIK_RIGHT});  // y2
  for (int i = 0; i < 6; ++i) press({DIK_UP});
  // A second Z ends area editing and leaves the window on the same row.
  press({DIK_Z});
  EXPECT_EQ(s.areaEditing, 0);
  EXPECT_EQ(w.row, 7);

  // Rows 6 and 9 take no name without a selected unit.
  const std::vector<std::string> targets = s.targetNames, defended = s.defendedNames;
  w.row = 6;
  press({DIK_Z});
  w.row = 9;
  press({DIK_Z});
  EXPECT_EQ(s.targetNames, targets);
  EXPECT_EQ(s.defendedNames, defended);

  // Row 12 loads the chosen music.
  s.bgmIndex = 7;
  w.row = 12;
  // Tracing is cleared first and switched on only around this press, so a matching load can only
  // come from the Z.
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  press({DIK_Z});
  bool loaded = false;
  // Any load of that file in the trace is enough; other sound calls are ignored.
  for (const dxtest::SoundCall& c : dxtest::soundTrace())
    loaded = loaded || (c.op == "load" && c.path == "Resource/音響/BGM/臨戦態勢.mp3");
  dxtest::enableTrace(false);
  EXPECT_TRUE(loaded);
  // Closes the stage-data window before the write, so the SPACE in writeAs reaches the NATURAL
  // keys.
  press({DIK_4});

  writeAs("AREA7");
  const StageFile back = readBack("AREA7");
  EXPECT_EQ(back.settings.victoryArea[1], 4);
  EXPECT_EQ(back.settings.victoryArea[3], 6);
  EXPECT_EQ(back.settings.victoryArea[0], 0);
  EXPECT_EQ(back.settings.victoryArea[2], 0);
  EXPECT_EQ(back.settings.bgmIndex, 7);
}

// ------------------------------------------------------- unit-data rows

struct UnitRowCase {
  int row;
  int key;
  // Side and facing are taken from the case; the other four stats are reset to 5 on each pass.
  int side, facing;  // start values; HP, attack, move and range start at 5
  const char* changed;
  int expected;
};

// A name that matches none of the checks falls through to y, so "y" and any misspelt name both
// read the y coordinate.
int unitField(const StageUnitRecord& u, const std::string& name) {
  if (name == "side") return u.side;
  if (name == "hp") return u.hp;
  if (name == "attack") return u.attack;
  if (name == "move") return u.move;
  if (name == "range") return u.range;
  if (name == "facing") return u.facing;
  if (name == "max hp") return u.maxHP;
  if (name == "x") return u.x;
  return u.y;
}

// Side toggles between ally and enemy; facing wraps over 1..4, so RIGHT from 4 gives 1 and LEFT
// from 1 gives 4.
TEST_F(EditorKeys, EveryUnitDataRowStepsBothWaysIntoTheWrittenFile) {
  const UnitRowCase cases[] = {
      {0, DIK_RIGHT, SIDE_ALLY, 2, "side", SIDE_ENEMY},
      {0, DIK_LEFT, SIDE_ENEMY, 2, "side", SIDE_ALLY},
      {1, DIK_RIGHT, SIDE_ALLY, 2, "hp", 6},
      {1, DIK_LEFT, SIDE_ALLY, 2, "hp", 4},
      {2, DIK_RIGHT, SIDE_ALLY, 2, "attack", 6},
      {2, DIK_LEFT, SIDE_ALLY, 2, "attack", 4},
      {3, DIK_RIGHT, SIDE_ALLY, 2, "move", 6},
      {3, DIK_LEFT, SIDE_ALLY, 2, "move", 4},
      {4, DIK_RIGHT, SIDE_ALLY, 2, "range", 6},
      {4, DIK_LEFT, SIDE_ALLY, 2, "range", 4},
      {5, DIK_RIGHT, SIDE_ALLY, 2, "facing", 3},
      {5, DIK_LEFT, SIDE_ALLY, 2, "facing", 1},
      {5, DIK_RIGHT, SIDE_ALLY, 4, "facing", 1},
      {5, DIK_LEFT, SIDE_ALLY, 1, "facing", 4},
  };
  const char* const fields[] = {"side", "hp", "attack", "move", "range", "facing", "max hp", "x", "y"};
  SimSceneData& d = sim();
  // The cursor is put on the unit at index 1, and one frame runs so that it becomes the selected
  // unit the window edits.
  cursorTo(11, 10);  // ジャック
  ASSERT_TRUE(game.iterate());
  ASSERT_EQ(d.selectedUnit, 1);
  Unit& jack = *d.units[1];
  int n = 0;
  for (const UnitRowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << (c.key == DIK_LEFT ? " LEFT" : " RIGHT"));
    jack.side = c.side;
    jack.facing = c.facing;
    // The stats are reset on every pass because the previous case stepped one of them.
    jack.hp = jack.attack = jack.move = jack.range = 5;
    press({DIK_3});
    ASSERT_EQ(battle->mode, EDIT_UNIT_DATA);
    d.unitDataWindow->row = c.row;
    press({c.key});
    press({DIK_3});
    ASSERT_EQ(battle->mode, NATURAL);
    const std::string name = "U" + std::to_string(n++);
    ASSERT_NO_FATAL_FAILURE(writeAs(name));
    const StageFile back = readBack(name);
    // The file keeps every unit in order, so index 1 in the file is the same unit as index 1 on
    // the map.
    ASSERT_EQ(back.units.size(), d.units.size());
    const StageUnitRecord& u = back.units[1];
    EXPECT_EQ(u.name, "ジャック");
    for (const char* f : fields) {
      // Fields the case does not change keep their start values: the side and facing from the
      // case, max HP as the unit holds it, position 11,10, and 5 for HP, attack, move and range.
      int expected = std::string(f) == c.changed ? c.expected : 0;
      if (std::string(f) != c.changed) {
        if (std::string(f) == "side")
          expected = c.side;
        else if (std::string(f) == "facing")
          expected = c.facing;
        else if (std::string(f) == "max hp")
          expected = jack.maxHP;
        else if (std::string(f) == "x")
          expected = 11;
        else if (std::string(f) == "y")
          expected = 10;
        else
          expected = 5;
      }
      EXPECT_EQ(unitField(u, f), expected) << f;
    }
    // Back to an ally, so the battle goes on between the rows.
    jack.side = SIDE_ALLY;
  }
}

// ---------------------------------------------------------------- painting

struct HeldCase {
  const char* name;
  int key;
  // Runs before the cursor is placed, to lay the chips, objects or palette choice that the check
  // then looks for.
  std::function<void(SimSceneData&)> setUp;
  // What the cell under the cursor, or the palette, holds after a frame.
  std::function<bool(SimSceneData&, int cell)> holds;
};

TEST_F(EditorKeys, AHeldPaintKeyActsOnEveryCellTheCursorPasses) {
  // All painting happens on row 20, starting at x 20 with RIGHT held.
  constexpr int kY = 20;
  const HeldCase cases[] = {
      {"W paints the chosen chip", DIK_W,
       [](SimSceneData& d) { d.paletteWindow->choices[EDITOR_TERRAIN] = 6; },
       [](SimSceneData& d, int cell) { return d.map->terrain[cell] == 7; }},
      {"R clears to chip 0", DIK_R, [](SimSceneData&) {},
       [](SimSceneData& d, int cell) { return d.map->terrain[cell] == 0; }},
      {"E takes the chip under the cursor", DIK_E,
       [](SimSceneData& d) {
         // The chips vary with x (2 to 6), so E leaves a different choice on neighbouring cells;
         // at x 23, for example, the chip is 5 and the choice becomes 4, one below the chip
         // number.
         for (int x = 0; x < MAP_SIZE; ++x) d.map->terrain[cellIndex(x, kY)] = 2 + x % 5;
       },
       [](SimSceneData& d, int cell) {
         return d.paletteWindow->choices[EDITOR_TERRAIN] == d.map->terrain[cell] - 1;
       }},
      {"S lays the chosen object", DIK_S,
       [](SimSceneData& d) { d.paletteWindow->choices[EDITOR_OBJECTS] = 3; },
       [](SimSceneData& d, int cell) { return d.map->object[cell] == 3; }},
      {"F clears the object", DIK_F,
       [](SimSceneData& d) {
         // Every object on the row is set to 2 first, so F clearing a cell to -1 is visible.
         for (int x = 0; x < MAP_SIZE; ++x) d.map->object[cellIndex(x, kY)] = 2;
       },
       [](SimSceneData& d, int cell) { return d.map->object[cell] == -1; }},
      {"D takes the object under the cursor", DIK_D,
       [](SimSceneData& d) {
         // Objects alternate between 4 and none, so D must take both a real object and the empty
         // choice -1.
         for (int x = 0; x < MAP_SIZE; ++x) d.map->object[cellIndex(x, kY)] = x % 2 == 0 ? 4 : -1;
       },
       [](SimSceneData& d, int cell) {
         return d.paletteWindow->choices[EDITOR_OBJECTS] == d.map->object[cell];
       }},
  };
  SimSceneData& d = sim();
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp(d);
    cursorTo(20, kY);
    std::vector<int> passed;
    // Keys left from the previous case are cleared before the paint key and RIGHT are both held
    // down.
    dxtest::clearKeys();
    dxtest::setKey(c.key, true);
    dxtest::setKey(DIK_RIGHT, true);
    // The editor keys act before the cursor moves in a frame: each frame
    // paints the cell the cursor stood on as the frame began.
    for (int frame = 0; frame < 40; ++frame) {
      // The cell is taken before the frame runs, because the frame paints where the cursor stood
      // when it began.
      const int x = d.cursorX, cell = cellIndex(d.cursorX, d.cursorY);
      ASSERT_TRUE(game.iterate());
      // The cursor need not move on every frame, so only a change of x is recorded.
      if (passed.empty() || passed.back() != x) passed.push_back(x);
      EXPECT_TRUE(c.holds(d, cell)) << "frame " << frame << " at x " << x;
    }
    dxtest::clearKeys();
    ASSERT_TRUE(game.iterate());
    // Fewer than three positions would mean the cursor never really ran while the paint key was
    // held.
    ASSERT_GE(passed.size(), 3u) << "the cursor runs while the key is held";
    // Painted cells keep their paint behind the cursor.
    if (c.key == DIK_W || c.key == DIK_R || c.key == DIK_S || c.key == DIK_F) {
      for (int x : passed) EXPECT_TRUE(c.holds(d, cellIndex(x, kY))) << "x " << x;
    }
  }
}

// ---------------------------------------------------------------- crystals

TEST_F(EditorKeys, OPlacesACrystalAndTakesItAwayAgain) {
  SimSceneData& d = sim();
  Map& m = *d.map;
  // Counted before the first O, because the stage may already hold crystals of its own.
  const size_t before = m.crystals.size();
  const int cell = cellIndex(25, 24);
  cursorTo(25, 24);
  // O on an empty cell adds a crystal with durability 3 there and marks the cell in both the
  // barrier and occupancy grids.
  press({DIK_O});
  ASSERT_EQ(m.crystals.size(), before + 1);
  EXPECT_EQ(m.crystals.back()->cellX, 25);
  EXPECT_EQ(m.crystals.back()->cellY, 24);
  EXPECT_EQ(m.crystals.back()->durability, 3);
  EXPECT_EQ(m.barrier[cell], BARRIER_CRYSTAL_CELL);
  EXPECT_EQ(m.occupancy[cell], OCC_CRYSTAL);

  // O on a cell that holds a crystal removes it and clears both marks.
  press({DIK_O});
  EXPECT_EQ(m.crystals.size(), before);
  EXPECT_NE(m.barrier[cell], BARRIER_CRYSTAL_CELL);
  EXPECT_NE(m.occupancy[cell], OCC_CRYSTAL);

  // A crystal placed by the editor is part of the written stage; one taken
  // away is not.
  press({DIK_O});
  cursorTo(30, 31);
  press({DIK_O});
  press({DIK_O});
  writeAs("CRYSTAL");
  const StageFile back = readBack("CRYSTAL");
  EXPECT_EQ(back.crystals, (std::vector<std::pair<int, int>>{{25, 24}}));
}

// ---------------------------------------------------------------- palettes

struct PaletteKeyCase {
  int key;
  int kind;
};

TEST_F(EditorKeys, EachPaletteKeyOpensItsPaletteAndClosesIt) {
  givePicturesToTables();
  SimSceneData& d = sim();
  dir.write("portrait.png", kTinyPng);
  // Two portraits, so that the unit palette has a first entry to show.
  d.portraitImages = {dxLoadImage("portrait.png", 0), dxLoadImage("portrait.png", 0)};
  // Each palette is opened and closed by the same key.
  const PaletteKeyCase cases[] = {{DIK_Q, EDITOR_TERRAIN}, {DIK_A, EDITOR_OBJECTS}, {DIK_1, EDITOR_UNITS}};
  for (const PaletteKeyCase& c : cases) {
    SCOPED_TRACE(c.kind);
    press({c.key});
    ASSERT_EQ(battle->mode, EDIT_PALETTE);
    EXPECT_EQ(d.paletteWindow->kind, c.kind);
    ASSERT_FALSE(d.paletteWindow->items.empty());
    // The first cell shows the first entry the palette offers.
    const int first = c.kind == EDITOR_TERRAIN   ? d.map->chipTable[1]->image
                      : c.kind == EDITOR_OBJECTS ? d.map->objectTable[0]->image
                                                 : d.portraitImages[0];
    EXPECT_EQ(d.paletteWindow->items[0], first);
    press({c.key});
    EXPECT_EQ(battle->mode, NATURAL);
    // Closing a palette leaves its kind as it was.
    EXPECT_EQ(d.paletteWindow->kind, c.kind);
  }
}

// Keys pressed from the palette's first cell, and the choice they should end on.
struct PaletteMove {
  std::vector<int> keys;
  int choice;
};

// The choice is the scrolled row times 5 plus the column. Two RIGHTs give 2, and DOWN then RIGHT
// give 5 + 1 = 6. Four DOWNs scroll one row past the 4 visible, and five RIGHTs stop at the last
// column, giving 4 * 5 + 4 = 24. Six DOWNs give 6 * 5 = 30.
TEST_F(EditorKeys, ThePaletteShowsWhatPaintingLays) {
  givePicturesToTables();
  SimSceneData& d = sim();
  Map& m = *d.map;
  EditorWindow& w = *d.paletteWindow;
  // Moves from the palette's first cell; the grid is 5 wide and 4 high and
  // scrolls down past its last row.
  const PaletteMove moves[] = {
      {{}, 0},
      {{DIK_RIGHT, DIK_RIGHT}, 2},
      {{DIK_DOWN, DIK_RIGHT}, 6},
      {{DIK_DOWN, DIK_DOWN, DIK_DOWN, DIK_DOWN, DIK_RIGHT, DIK_RIGHT, DIK_RIGHT, DIK_RIGHT, DIK_RIGHT}, 24},
      {{DIK_DOWN, DIK_DOWN, DIK_DOWN, DIK_DOWN, DIK_DOWN, DIK_DOWN}, 30},
  };
  struct Palette {
    int key;
    int kind;
    int paintKey;
  };
  const Palette palettes[] = {{DIK_Q, EDITOR_TERRAIN, DIK_W}, {DIK_A, EDITOR_OBJECTS, DIK_S}};
  int x = 20;
  for (const Palette& p : palettes) {
    for (const PaletteMove& mv : moves) {
      SCOPED_TRACE(testing::Message() << "palette " << p.kind << " choice " << mv.choice);
      // The outline and scroll are reset so that every move starts from the first cell.
      w.row = w.column = w.scrollRow = 0;
      press({p.key});
      ASSERT_EQ(battle->mode, EDIT_PALETTE);
      for (int k : mv.keys) press({k});
      ASSERT_EQ(w.choices[static_cast<size_t>(p.kind)], mv.choice);
      // The picture in the outlined cell.
      const size_t shown = static_cast<size_t>(w.row * w.columns + w.column);
      ASSERT_LT(shown, w.items.size());
      const int picture = w.items[shown];
      press({p.key});
      ASSERT_EQ(battle->mode, NATURAL);

      // Each move paints its own cell on row 40, starting at x 20, so no case paints over an
      // earlier one.
      cursorTo(x, 40);
      press({p.paintKey});
      const int cell = cellIndex(x, 40);
      ++x;
      if (p.kind == EDITOR_TERRAIN) {
        EXPECT_EQ(m.terrain[cell], mv.choice + 1);
        // The painted chip must show the same picture as the outlined palette cell; for terrain
        // the chip is the choice plus one.
        EXPECT_EQ(m.chipTable[static_cast<size_t>(m.terrain[cell])]->image, picture);
      } else {
        EXPECT_EQ(m.object[cell], mv.choice);
        EXPECT_EQ(m.objectTable[static_cast<size_t>(m.object[cell])]->image, picture);
      }
    }
  }
}

}  // namespace
