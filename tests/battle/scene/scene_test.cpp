// The battle scene: loading, the start script, music, the extra-stage
// opening, the cursor, the player's states and the unit menu.
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/map/ranges.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/scene/sim_scene_draw.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "battle/units/skills.h"
#include "battle/units/statuses.h"
#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/internal.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/layer.h"
#include "shell/scene_factory.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "shell/window_layer.h"
#include "support/headless.h"

namespace {

using namespace battletest;

// Until every load finishes, each frame draws only the loading picture and starts nothing. Once
// the loads are done, the first frame opens the chapter 1 start script with no loads pending, sets
// overlayActive and leaves the battle asleep under the story.
TEST_F(BattleScene, PendingLoadsShowOnlyTheLoadingPicture) {
  open();
  // A load that stays pending until the test lets it go.
  std::promise<void> release;
  // The future is shared so the queued task holds its own copy to wait on while the test keeps the
  // promise.
  std::shared_future<void> gate = release.get_future().share();
  // The first callable blocks on the gate and the second does nothing, so one load stays pending
  // until release.set_value() runs.
  platform::queueAsync([gate] { gate.wait(); }, [] {});
  dxtest::enableTrace(true);
  for (int i = 0; i < 5; ++i) {
    dxtest::clearTrace();
    ASSERT_TRUE(game.iterate());
    // The non-empty check keeps the loop below from passing on a frame that drew nothing.
    ASSERT_FALSE(dxtest::drawTrace().empty());
    for (const auto& call : dxtest::drawTrace()) EXPECT_EQ(call.handle, sim().loadingImage) << call.op;
  }
  EXPECT_TRUE(opened.stories.empty());
  EXPECT_EQ(battle->started, 0);
  release.set_value();
  waitForLoads();
  // Finishing the loads opens no story by itself; only the next frame does.
  EXPECT_TRUE(opened.stories.empty());
  ASSERT_TRUE(game.iterate());  // the first frame after the loads
  ASSERT_EQ(opened.stories.size(), 1u);
  EXPECT_EQ(opened.stories[0], "第1章スタート.txt");
  EXPECT_EQ(opened.loadsPendingAtStory, 0);
  EXPECT_TRUE(session().overlayActive);
  EXPECT_EQ(battle->updateFlag, 0);  // asleep under the story
}

// The music is already playing when the start script opens. After the story, a frame restarts it
// if it has stopped, but not while overlayActive is set.
TEST_F(BattleScene, MusicStartsBeforeTheStartScriptAndRestartsWithoutOverlay) {
  open();
  dxSetAsyncLoad(0);
  opened.bgm = sim().bgmSound = dxLoadSound("Resource/音響/BGM/test.wav", 3, -1);
  ASSERT_GT(opened.bgm, 0);
  throughStartScript();
  EXPECT_EQ(opened.musicPlayingAtStory, 1);
  EXPECT_EQ(dxIsSoundPlaying(opened.bgm), 1);
  dxStopSound(opened.bgm);
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(dxIsSoundPlaying(opened.bgm), 1);  // restarted
  session().overlayActive = true;              // as under the option screen
  dxStopSound(opened.bgm);
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(dxIsSoundPlaying(opened.bgm), 0);
}

// In extra play, the first frame after the start script shows the conditions and waits. Z sets
// conditionsShown, gives the victory and defeat windows and the start banner their tracks, and
// moves to SHOW_BATTLE_START. That state waits again until a second Z reaches NATURAL.
TEST_F(BattleScene, ExtraStageShowsConditionsThenBattleStartOnZ) {
  session().playMode = PLAY_EXTRA;
  open();
  throughStartScript();
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(battle->mode, SHOW_CONDITIONS);
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(battle->mode, SHOW_CONDITIONS);  // waits for Z
  press({DIK_Z});                            // the windows fade out, the banner fades in
  EXPECT_EQ(sim().conditionsShown, 1);
  EXPECT_FALSE(sim().victoryWindow->tracks.empty());
  EXPECT_FALSE(sim().defeatWindow->tracks.empty());
  EXPECT_EQ(battle->mode, SHOW_BATTLE_START);
  EXPECT_FALSE(sim().battleStartLayer->tracks.empty());
  // Three idle frames show the banner state does not end on its own.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.iterate());
  EXPECT_EQ(battle->mode, SHOW_BATTLE_START);
  press({DIK_Z});
  EXPECT_EQ(battle->mode, NATURAL);
}

// Outside extra play the conditions are skipped: the first frame goes to NATURAL with
// conditionsShown already 1.
TEST_F(BattleScene, StoryModeShowsNoConditions) {
  open();
  throughStartScript();
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(battle->mode, NATURAL);
  EXPECT_EQ(sim().conditionsShown, 1);
}

// Counts the frames that ask for the victory and defeat test.
class CountingBattle : public SimSceneController {
 public:
  using SimSceneController::SimSceneController;
  // The override only counts, so no frame in the test below can end the battle.
  void checkVictoryDefeat() override { ++checks; }
  int checks = 0;
};

// Outside debug mode, three frames ask for the victory and defeat test at least three times. In
// debug mode, three frames ask nothing. Once debug mode ends, one frame asks exactly once more.
TEST_F(BattleScene, DebugModeSkipsTheVictoryAndDefeatTest) {
  auto* counting = new CountingBattle(&game, "STAGE1");
  battle = counting;
  game.changeScene(counting, 1, 0);
  throughStartScript();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.iterate());
  // The count so far is kept to compare against after debug mode.
  const int asked = counting->checks;
  EXPECT_GE(asked, 3);
  session().debugMode = true;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.iterate());
  EXPECT_EQ(counting->checks, asked);
  session().debugMode = false;
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(counting->checks, asked + 1);
}

// STAGE99 is refused, so the first frame opens the stage select once and opens no start script.
TEST_F(BattleScene, RefusedStageReturnsToTheStageSelect) {
  open("STAGE99");
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(opened.stageSelects, 1);
  EXPECT_TRUE(opened.stories.empty());
}

// A held key moves the cursor on its first frame and then on every fifth frame past ten, so 30
// frames give five moves. Each move right takes 48 and 29 off the scroll, which keeps the cursor's
// screen point. The map area's limits stop the cursor at each edge.
TEST_F(BattleScene, CursorRepeatsAndStaysInTheMapArea) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  d.cursorX = 20;
  d.cursorY = 20;
  const double sx = d.scrollX, sy = d.scrollY;
  int moves = 0;
  // keyCount holds how many frames the key has been down, so setting it to n gives the n-th frame
  // of one press.
  for (int n = 1; n <= 30; ++n) {
    game.keyCount[DIK_RIGHT] = n;
    const int before = d.cursorX;
    d.moveCursorFree();
    moves += d.cursorX != before;
    if (d.cursorX != before) {
      // Frame 10 itself does not move the cursor, since a repeat needs n above 10.
      EXPECT_TRUE(n == 1 || (n > 10 && n % 5 == 0)) << n;
    }
  }
  game.keyCount[DIK_RIGHT] = 0;
  EXPECT_EQ(moves, 5);  // 1, 15, 20, 25, 30
  // Each step right adds 48 to 48·(x−y) and 29 to 29·(x+y), so the scroll loses both five times
  // over.
  EXPECT_DOUBLE_EQ(d.scrollX, sx - 5 * 48);
  EXPECT_DOUBLE_EQ(d.scrollY, sy - 5 * 29);

  // All four limits are 5 or 25, so each edge case below starts on a limit and must not move past
  // it.
  d.stageData->mapArea[0] = 5;
  d.stageData->mapArea[1] = 25;
  d.stageData->mapArea[2] = 5;
  d.stageData->mapArea[3] = 25;
  struct Edge {
    int key, x, y;
  };
  for (const Edge& e :
       {Edge{DIK_RIGHT, 25, 10}, Edge{DIK_LEFT, 5, 10}, Edge{DIK_UP, 10, 5}, Edge{DIK_DOWN, 10, 25}}) {
    d.cursorX = e.x;
    d.cursorY = e.y;
    game.keyCount[e.key] = 1;
    d.moveCursorFree();
    game.keyCount[e.key] = 0;
    EXPECT_EQ(d.cursorX, e.x);
    EXPECT_EQ(d.cursorY, e.y);
  }

  // The limited cursor keeps to marked cells, and to the map.
  std::vector<int> layer(kMapCells, 0);
  // Only (0, 0) and (1, 0) are marked. From (0, 0), up and left would leave the map and down
  // reaches the unmarked (0, 1), so only right moves, to x 1.
  layer[cellIndex(0, 0)] = layer[cellIndex(1, 0)] = 1;
  d.cursorX = d.cursorY = 0;
  for (int key : {DIK_UP, DIK_LEFT, DIK_DOWN}) {
    game.keyCount[key] = 1;
    d.moveCursorInRange(layer.data());
    game.keyCount[key] = 0;
    EXPECT_EQ(d.cursorX, 0);
    EXPECT_EQ(d.cursorY, 0);
  }
  game.keyCount[DIK_RIGHT] = 1;
  d.moveCursorInRange(layer.data());
  game.keyCount[DIK_RIGHT] = 0;
  EXPECT_EQ(d.cursorX, 1);
}

// Moving the cursor 7 columns on and 3 rows back shifts the scroll by the same projected amount,
// so the cursor's screen point stays put.
TEST_F(BattleScene, PlacedCursorKeepsItsScreenPoint) {
  open();
  SimSceneData& d = sim();
  const double px = 48 * (d.cursorX - d.cursorY) + d.scrollX, py = 29 * (d.cursorX + d.cursorY) + d.scrollY;
  d.moveCursorTo(d.cursorX + 7, d.cursorY - 3);
  EXPECT_DOUBLE_EQ(48 * (d.cursorX - d.cursorY) + d.scrollX, px);
  EXPECT_DOUBLE_EQ(29 * (d.cursorX + d.cursorY) + d.scrollY, py);
}

// X in the free state on a moved unit puts it back on its undo cell with the saved facing. It also
// clears hasMoved, moves the cursor there and recomputes the area statuses. An undo cell held by
// an enemy, or one with 0 for x or y, leaves the unit at (12, 12).
TEST_F(BattleScene, UndoPutsTheUnitBackUnlessBlockedOrUnrecorded) {
  open();
  throughStartScript();
  struct Case {
    int undoX, undoY;
    bool blocked;
    bool back;
  };
  const Case cases[] = {
      {10, 10, false, true}, {10, 10, true, false}, {0, 10, false, false}, {10, 0, false, false}};
  for (const Case& c : cases) {
    SimSceneData& d = sim();
    Unit& u = *d.units[0];
    u.cellX = 12;
    u.cellY = 12;
    u.facing = FACING_Y_PLUS;
    u.hasMoved = 1;
    u.undoCell.x = c.undoX;
    u.undoCell.y = c.undoY;
    u.undoCell.facing = FACING_X_PLUS;
    // Occupancy is rebuilt with the unit at (12, 12) before an enemy may be written onto the undo
    // cell.
    d.rebuildOccupancy();
    if (c.blocked) d.map->occupancy[cellIndex(c.undoX, c.undoY)] = OCC_ENEMY;
    d.cursorX = d.cursorY = 12;
    UnitState area;
    // applied starts at 1 so the check can see whether the undo recomputed it. The local is taken
    // out of areaStatuses before the iteration ends, so no pointer to it outlives the loop body.
    area.applied = 1;
    d.areaStatuses.push_back(&area);
    game.keyCount[DIK_X] = 1;
    EXPECT_EQ(d.gameStates[STATE_SLOT_NATURAL]->update(), NATURAL);
    game.keyCount[DIK_X] = 0;
    d.areaStatuses.clear();
    EXPECT_EQ(area.applied, c.back ? 0 : 1);  // areas follow the unit back
    EXPECT_EQ(u.cellX == c.undoX && u.cellY == c.undoY, c.back)
        << c.undoX << "," << c.undoY << " " << c.blocked;
    if (c.back) {
      EXPECT_EQ(u.facing, FACING_X_PLUS);
      EXPECT_EQ(u.hasMoved, 0);
      EXPECT_EQ(d.cursorX, c.undoX);
    } else {
      EXPECT_EQ(u.cellX, 12);
    }
  }
}

// Z in move choice does nothing on the unit's own cell or an ally's cell. On the free cell two
// rows down, it starts the walk, records a path length of 3 and saves the start x of 10 in
// undoCell.
TEST_F(BattleScene, MoveChoiceIgnoresZOnOccupiedCells) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  d.selectedUnit = 0;
  fillMoveRange(*d.map, 10, 10, 5, SIDE_ALLY, 0);
  game.keyCount[DIK_Z] = 1;
  for (auto [x, y] : {std::pair{10, 10}, std::pair{11, 10}}) {  // its own cell, an ally's
    d.cursorX = x;
    d.cursorY = y;
    EXPECT_EQ(d.gameStates[STATE_SLOT_MOVE_CHOICE]->update(), MOVE_CHOICE);
  }
  d.cursorX = 10;
  d.cursorY = 12;
  EXPECT_EQ(d.gameStates[STATE_SLOT_MOVE_CHOICE]->update(), MOVEING);
  game.keyCount[DIK_Z] = 0;
  EXPECT_EQ(d.map->pathLength, 3);
  EXPECT_EQ(d.units[0]->undoCell.x, 10);
}

// The whole move is done through keys. Z on the unit opens its menu on the move command, Z opens
// move choice, two DOWNs reach (10, 12) and Z starts the walk. Afterwards the unit has moved and
// occupies its new cell, the menu skips the move command and X closes it.
TEST_F(BattleScene, PlayerMovesAUnitThroughTheMenu) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  ASSERT_EQ(d.cursorX, 10);
  ASSERT_EQ(d.cursorY, 10);
  press({DIK_Z});
  ASSERT_EQ(battle->mode, MENU);
  EXPECT_EQ(d.selectedUnit, 0);
  ASSERT_EQ(d.units[0]->commands[d.menuCursor]->name, "移動");
  press({DIK_Z});
  ASSERT_EQ(battle->mode, MOVE_CHOICE);
  EXPECT_GT(d.map->moveRange[cellIndex(10, 12)], 0);
  press({DIK_DOWN});
  press({DIK_DOWN});
  EXPECT_EQ(d.cursorY, 12);
  press({DIK_Z});
  ASSERT_EQ(battle->mode, MOVEING);
  UnitState area;
  area.applied = 1;
  d.areaStatuses.push_back(&area);
  // The walk gets up to 30 frames; the loop stops as soon as the mode leaves MOVEING.
  for (int i = 0; i < 30 && battle->mode == MOVEING; ++i) ASSERT_TRUE(game.iterate());
  d.areaStatuses.clear();
  EXPECT_EQ(area.applied, 0);  // recomputed around the unit's new cell
  EXPECT_EQ(battle->mode, NATURAL);
  EXPECT_EQ(d.units[0]->cellY, 12);
  EXPECT_EQ(d.units[0]->hasMoved, 1);
  EXPECT_EQ(d.map->occupancy[cellIndex(10, 12)], OCC_ALLY);
  // Back to the menu: the move is no longer offered, the cursor skips it.
  press({DIK_Z});
  ASSERT_EQ(battle->mode, MENU);
  EXPECT_NE(d.units[0]->commands[d.menuCursor]->name, "移動");
  press({DIK_X});
  EXPECT_EQ(battle->mode, NATURAL);
}

// Move needs the unit not to have moved, action needs it not to have acted, and crystal shift
// needs it not to have shifted, whatever the other two flags are. Crystallize and wait are
// available with every flag set, and an unknown kind such as 99 gives −1.
TEST_F(BattleScene, EveryCommandKindHasItsAvailability) {
  Unit u("ペムリン");
  struct Case {
    int kind;
    unsigned char moved, acted, shifted;
    int available;
  };
  const Case cases[] = {
      {CMD_MOVE, 0, 1, 1, 1},        {CMD_MOVE, 1, 0, 0, 0},          {CMD_ACTION, 1, 0, 1, 1},
      {CMD_ACTION, 0, 1, 0, 0},      {CMD_CRYSTAL_SHIFT, 1, 1, 0, 1}, {CMD_CRYSTAL_SHIFT, 0, 0, 1, 0},
      {CMD_CRYSTALLIZE, 1, 1, 1, 1}, {CMD_WAIT, 1, 1, 1, 1},          {99, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    u.hasMoved = c.moved;
    u.hasActed = c.acted;
    u.crystalActionUsed = c.shifted;
    UnitCommand command{"x", c.kind};
    EXPECT_EQ(SimSceneData::commandAvailable(u, command), c.available) << c.kind;
  }
}

TEST_F(BattleScene, MenuCommandsLeadToTheirStates) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  Unit& u = *d.units[0];
  struct Case {
    const char* name;
    int kind;
    unsigned char moved, acted;
    int hp;
    int next;
    int cursorAfter;
    // Cases without a skill leave skills[0] empty.
    const char* skill = "";
  };
  const Case cases[] = {
      {"移動", CMD_MOVE, 0, 0, 10, MOVE_CHOICE, 0},
      {"移動", CMD_MOVE, 1, 0, 10, CONFIRM, 1},  // skipped to 待機
      {"攻撃", CMD_ACTION, 0, 0, 10, ATTACK_CHOICE, 0},
      {"特技", CMD_ACTION, 0, 0, 10, ATTACK_CHOICE, 0, "dragon"},
      {"特技", CMD_ACTION, 0, 0, 10, MENU, 0, "charm"},  // runs at once, no target
      {"クリスタル", CMD_ACTION, 0, 0, 10, CRYSTAL_PLACE, 0},
      {"ゴーレム生成", CMD_ACTION, 0, 0, 10, GOLEM_CREATE, 0},
      {"再生", CMD_ACTION, 0, 0, 4, GOLEM_CREATE, 0},
      {"再生", CMD_ACTION, 0, 0, 3, MENU, 2},
      {"結晶化", CMD_CRYSTALLIZE, 0, 0, 10, CONFIRM, 0},
      {"結晶飛ばし", CMD_CRYSTAL_SHIFT, 0, 0, 10, CRYSTAL_SHIFT, 0},
      {"待機", CMD_WAIT, 0, 0, 10, CONFIRM, -1},
  };
  for (const Case& c : cases) {
    u.skills[0] = c.skill;
    // The undo cell is set to 7 so a command that clears it to 0 shows up in the skill checks.
    u.undoCell.x = u.undoCell.y = 7;
    u.commands.clear();
    // Four lines, the command on the first; the others always available.
    u.commands.push_back(std::make_unique<UnitCommand>(UnitCommand{c.name, c.kind}));
    for (int i = 0; i < 3; ++i)
      u.commands.push_back(std::make_unique<UnitCommand>(UnitCommand{"待機", CMD_WAIT}));
    u.hasMoved = c.moved;
    u.hasActed = c.acted;
    u.crystalActionUsed = 0;
    u.hp = c.hp;
    d.selectedUnit = 0;
    d.skillAttack = 0;
    d.menuCursor = 0;
    // Z is held for this one update only.
    game.keyCount[DIK_Z] = 1;
    const int next = d.gameStates[STATE_SLOT_UNIT_MENU]->update();
    game.keyCount[DIK_Z] = 0;
    EXPECT_EQ(next, c.next) << c.name;
    if (c.cursorAfter >= 0) {
      EXPECT_EQ(d.menuCursor, c.cursorAfter) << c.name;
    }
    // An aimed skill turns on skillAttack and leaves the unit free to act and undo. One that runs
    // at once marks the unit as having acted and clears the undo x.
    if (std::string(c.name) == "特技") {
      const bool aimed = c.next == ATTACK_CHOICE;
      EXPECT_EQ(d.skillAttack, aimed ? 1 : 0) << c.skill;
      EXPECT_EQ(u.hasActed, aimed ? 0 : 1) << c.skill;
      EXPECT_EQ(u.undoCell.x, aimed ? 7 : 0) << c.skill;
    }
    // The crystal command marks (10, 9) with 1 and (10, 8) with −1 in the target cells.
    if (std::string(c.name) == "クリスタル") {
      EXPECT_EQ(d.map->targetCells[cellIndex(10, 9)], 1);
      EXPECT_EQ(d.map->targetCells[cellIndex(10, 8)], -1);
    }
  }
}

// Z on the enemy at (14, 10) shows its move range and stays in the free state. Z on an empty cell
// opens the system menu, and X on no unit hides the range again.
TEST_F(BattleScene, ZOnAnEnemyShowsItsRangeAndOnNothingOpensTheSystemMenu) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  d.cursorX = 14;
  d.cursorY = 10;
  game.keyCount[DIK_Z] = 1;
  EXPECT_EQ(d.gameStates[STATE_SLOT_NATURAL]->update(), NATURAL);
  EXPECT_GT(d.map->moveRange[cellIndex(14, 12)], 0);
  d.cursorX = 30;
  EXPECT_EQ(d.gameStates[STATE_SLOT_NATURAL]->update(), SIM_MENU);
  game.keyCount[DIK_Z] = 0;
  game.keyCount[DIK_X] = 1;
  // The cursor is still on (30, 10), where no unit stands.
  d.gameStates[STATE_SLOT_NATURAL]->update();  // X on no unit hides the range
  game.keyCount[DIK_X] = 0;
  EXPECT_EQ(d.map->moveRange[cellIndex(14, 12)], 0);
}

// With 36 chapter records and the first 12 unlocked, the battle has four guide pages. Unlocking
// records 13, 26 and 33 makes nine, and the ninth page's handle comes from the picture file
// written here.
TEST_F(BattleScene, GuideBookHasFourOrNinePages) {
  const std::vector<StageRecord> before = systemData.stageRecords;
  systemData.stageRecords.clear();
  for (int i = 0; i < 36; ++i) systemData.stageRecords.emplace_back("STAGE");
  for (int i = 0; i < 12; ++i) systemData.stageRecords[i].unlocked = 1;
  open();
  EXPECT_EQ(sim().guidePages.size(), 4u);
  systemData.stageRecords[13].unlocked = 1;
  systemData.stageRecords[26].unlocked = 1;
  systemData.stageRecords[33].unlocked = 1;
  dir.write("Resource/画像/立ち絵/ミリア特技解説.png", kTinyPng);
  // The second battle is built after the unlocks so it counts the pages again, and the loop that
  // follows polls the async count until the page pictures are loaded.
  open();
  while (dxGetAsyncLoadCount() != 0) dxWaitMilliseconds(1);
  ASSERT_EQ(sim().guidePages.size(), 9u);
  EXPECT_EQ(dxtest::handlePath(sim().guidePages[8]), "Resource/画像/立ち絵/ミリア特技解説.png");
  systemData.stageRecords = before;
}

// At difficulty 2 the stage's record is STAGE1_NIGHTMARE and is marked unlocked on opening. The
// map is read from the matching file, which here holds an encoded default StageFile.
TEST_F(BattleScene, NightmareRecordNameAndUnlocked) {
  session().difficulty = 2;
  StageFile stage;
  std::vector<unsigned char> bytes;
  std::string fault;
  ASSERT_TRUE(encodeStageFile(stage, bytes, fault));
  dir.write("Resource/マップデータ/STAGE1_NIGHTMARE.bin", bytes);
  open();
  EXPECT_EQ(sim().stageRecord->name, "STAGE1_NIGHTMARE");
  EXPECT_EQ(sim().stageRecord->unlocked, 1);
  EXPECT_TRUE(sim().map->fileLoaded);
  session().difficulty = 0;
}

}  // namespace

namespace {

// This fixture also gives the overhead cursor, the grid line, the crystal frames and the first map
// object their own 1-pixel pictures. Its drawFrame takes the frame count that drives animations.
class BattleDraw : public BattleScene {
 protected:
  void SetUp() override {
    BattleScene::SetUp();
    open();
    throughStartScript();
    dxSetAsyncLoad(0);
    SimSceneData& d = sim();
    d.overheadCursorImage = picture();
    d.gridLineImage = picture();
    for (int& f : d.crystalFrames) f = picture();
    for (Unit* u : d.units) {
      for (int& f : u->idleFrontFrames) f = picture();
      for (int& f : u->idleBackFrames) f = picture();
    }
    d.map->objectTable[0]->image = picture();
    dxtest::enableTrace(true);
  }

  int picture() {
    static int n = 0;
    const std::string path = "tiny" + std::to_string(n++) + ".png";
    dir.write(path, kTinyPng);
    return dxLoadImage(path.c_str(), 0);
  }

  std::vector<dxtest::DrawCall> drawFrame(int state, uint32_t frame) {
    session().activeFrameCount = frame;
    dxtest::clearTrace();
    battle->draw->draw(state);
    return dxtest::drawTrace();
  }

  static const dxtest::DrawCall* find(const std::vector<dxtest::DrawCall>& calls, int handle) {
    for (const auto& c : calls)
      if (c.handle == handle) return &c;
    return nullptr;
  }
};

// The overhead cursor sits 3 right of and 65 above its cell and bobs down by k pixels. Frames 0,
// 10, 49, 50 and 123 give 0, 1, 4, 0 and 2, which matches (frame % 50) / 10. During MOVEING
// neither the cursor nor the grid line is drawn.
TEST_F(BattleDraw, OverheadCursorBobsAndHidesWhileWalking) {
  SimSceneData& d = sim();
  const int px = 48 * (d.cursorX - d.cursorY) + static_cast<int>(d.scrollX);
  const int py = 29 * (d.cursorX + d.cursorY) + static_cast<int>(d.scrollY);
  const std::pair<uint32_t, int> bobs[] = {{0, 0}, {10, 1}, {49, 4}, {50, 0}, {123, 2}};
  for (auto [frame, k] : bobs) {
    const auto calls = drawFrame(NATURAL, frame);
    const auto* c = find(calls, d.overheadCursorImage);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->x[0], px + 3);
    EXPECT_EQ(c->y[0], py - 65 + k) << frame;
    ASSERT_NE(find(calls, d.gridLineImage), nullptr);
  }
  const auto walking = drawFrame(MOVEING, 0);
  EXPECT_EQ(find(walking, d.overheadCursorImage), nullptr);
  EXPECT_EQ(find(walking, d.gridLineImage), nullptr);
}

// A crystal at durability 1 of 3 draws with red 85, a third of 255; calls with blend parameter 128
// are left out of the check. At map brightness 200, a finished unit draws at 128 and a ready one
// at 255.
TEST_F(BattleDraw, WornCrystalsDarkenAndFinishedUnitsDim) {
  SimSceneData& d = sim();
  d.map->crystals.push_back(new Crystal(d.cursorX + 1, d.cursorY, 1));
  d.map->crystalIndex[cellIndex(d.cursorX + 1, d.cursorY)] = 0;
  d.rebuildOccupancy();
  const auto calls = drawFrame(NATURAL, 0);
  bool crystalSeen = false;
  for (const auto& c : calls) {
    if (c.handle != d.crystalFrames[0] || c.blendParam == 128) continue;
    crystalSeen = true;
    EXPECT_EQ(c.r, 85);  // durability 1 of 3
  }
  EXPECT_TRUE(crystalSeen);

  d.map->brightness = 200;
  d.units[0]->finished = 1;
  const auto dimmed = drawFrame(NATURAL, 0);
  const auto* finished = find(dimmed, d.units[0]->idleFrontFrames[0]);
  const auto* ready = find(dimmed, d.units[1]->idleFrontFrames[0]);
  ASSERT_NE(finished, nullptr);
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(finished->r, 128);
  EXPECT_EQ(ready->r, 255);
}

// Only a unit's first status gets an icon, 32 right of the cell's point. Paralysis draws 50 up,
// with frames 0, 5 and 10 giving pictures 0, 1 and 0. Ignition draws 70 up, with frames 0, 9, 10
// and 25 giving pictures 0, 0, 1 and 0. In MOVEING no icon is drawn.
TEST_F(BattleDraw, FirstStatusShowsItsIconAboveTheUnitsCell) {
  SimSceneData& d = sim();
  for (int& f : d.paralysisFrames) f = picture();
  for (int& f : d.ignitionFrames) f = picture();
  Unit& u = *d.units[0];
  d.scrollX += 0.5;  // the exact point truncates the sum
  const int px = static_cast<int>(48 * (u.cellX - u.cellY) + d.scrollX);
  const int py = static_cast<int>(29 * (u.cellX + u.cellY) + d.scrollY);
  auto* paralysis = new Paralyze();
  auto* ignition = new UnitState(STATUS_IGNITION, 2, 1, 0);
  u.statuses = {paralysis, ignition};
  struct Case {
    int state;
    uint32_t frame;
    int picture;  // -1: no icon
    int dy;
  };
  const Case cases[] = {
      {NATURAL, 0, d.paralysisFrames[0], -50},
      {NATURAL, 5, d.paralysisFrames[1], -50},
      {NATURAL, 10, d.paralysisFrames[0], -50},
      {MOVEING, 5, -1, 0},
  };
  for (const Case& c : cases) {
    const auto calls = drawFrame(c.state, c.frame);
    for (int f : d.ignitionFrames) EXPECT_EQ(find(calls, f), nullptr);  // only the first status
    if (c.picture == -1) {
      for (int f : d.paralysisFrames) EXPECT_EQ(find(calls, f), nullptr);
      continue;
    }
    const auto* icon = find(calls, c.picture);
    ASSERT_NE(icon, nullptr) << c.frame;
    EXPECT_EQ(icon->x[0], px + 32);
    EXPECT_EQ(icon->y[0], py + c.dy);
  }
  // The order is swapped, so ignition is now the first status.
  u.statuses = {ignition, paralysis};
  for (auto [frame, k] : {std::pair<uint32_t, int>{0, 0}, {9, 0}, {10, 1}, {25, 0}}) {
    const auto calls = drawFrame(NATURAL, frame);
    const auto* icon = find(calls, d.ignitionFrames[k]);
    ASSERT_NE(icon, nullptr) << frame;
    EXPECT_EQ(icon->x[0], px + 32);
    EXPECT_EQ(icon->y[0], py - 70);
  }
}

// An area status tints each cell with a non-zero area value, but only once applied and never
// during MOVEING. With the cursor cell at 3 and its x+1 neighbour at 1, two tiles are drawn, the
// second 48 right and 29 down. Both use alpha |sin(phase)·40| + 20, which lies between 20 and 60.
TEST_F(BattleDraw, AppliedAreaStatusesTintTheirCells) {
  SimSceneData& d = sim();
  d.skillRangeImage = picture();
  UnitState area(STATUS_TEMPT, 4, 2, 1);
  area.area[cellIndex(d.cursorX, d.cursorY)] = 3;
  area.area[cellIndex(d.cursorX + 1, d.cursorY)] = 1;
  d.areaStatuses.push_back(&area);
  auto tinted = [&](int state) {
    const auto calls = drawFrame(state, 0);
    std::vector<dxtest::DrawCall> hits;
    for (const auto& c : calls)
      if (c.handle == d.skillRangeImage) hits.push_back(c);
    return hits;
  };
  EXPECT_TRUE(tinted(NATURAL).empty());  // not applied yet
  area.applied = 1;
  const auto hits = tinted(NATURAL);
  ASSERT_EQ(hits.size(), 2u);
  const int px = 48 * (d.cursorX - d.cursorY) + static_cast<int>(d.scrollX);
  const int py = 29 * (d.cursorX + d.cursorY) + static_cast<int>(d.scrollY);
  EXPECT_EQ(hits[0].x[0], px);
  EXPECT_EQ(hits[0].y[0], py);
  EXPECT_EQ(hits[1].x[0], px + 48);  // x + 1
  EXPECT_EQ(hits[1].y[0], py + 29);
  // The phase is read after the draw, so it is the value the frame used once it had advanced it.
  const int alpha = static_cast<int>(std::fabs(std::sin(battle->simDraw()->markerPulsePhase) * 40) + 20);
  for (const auto& h : hits) {
    EXPECT_EQ(h.blendMode, BLEND_ALPHA);
    EXPECT_EQ(h.blendParam, alpha);
    EXPECT_GE(h.blendParam, 20);
    EXPECT_LE(h.blendParam, 60);
  }
  EXPECT_TRUE(tinted(MOVEING).empty());
  d.areaStatuses.clear();
}

// While Jack's skill plays, sheet picture k is drawn for attack frame k, never mirrored. Frames 12
// to 43 draw it at the target cell shifted 198 right and 92 up; the others draw it at Jack's own
// point shifted 10 right and 4 down. Both are then moved 68 left and 100 up. Frame 70 draws
// picture 55 and sets attackFrame back to 55.
TEST_F(BattleDraw, JacksSkillSheetJumpsToItsTargetAndHoldsTheLastPicture) {
  SimSceneData& d = sim();
  Unit& jack = *d.units[1];
  ASSERT_EQ(jack.name, "ジャック");
  for (int& f : jack.specialFrames) f = picture();
  jack.attacking = 1;
  d.skillAttack = 1;
  d.skillExecutor->targetX = 13;
  d.skillExecutor->targetY = 9;
  const int sx = static_cast<int>(d.scrollX), sy = static_cast<int>(d.scrollY);
  const int bx = sx + 48 * (jack.cellX - jack.cellY) + 8, by = sy + 29 * (jack.cellX + jack.cellY) + 8;
  // For the target (13, 9): 48·4 + 198 = 390 and 29·22 − 92 = 546, each plus the scroll.
  const int tx = sx + 48 * (13 - 9) + 198, ty = sy + 29 * (13 + 9) - 92;
  struct Case {
    int attackFrame, picture;
    bool atTarget;
  };
  for (const Case& c : {Case{0, 0, false}, Case{11, 11, false}, Case{12, 12, true}, Case{43, 43, true},
                        Case{44, 44, false}, Case{70, 55, false}}) {
    jack.attackFrame = c.attackFrame;
    const auto calls = drawFrame(ATTACK, 0);
    const auto* sheet = find(calls, jack.specialFrames[c.picture]);
    ASSERT_NE(sheet, nullptr) << c.attackFrame;
    EXPECT_EQ(sheet->op, "image");  // never mirrored
    EXPECT_EQ(sheet->x[0], (c.atTarget ? tx : bx + 10) - 68) << c.attackFrame;
    EXPECT_EQ(sheet->y[0], (c.atTarget ? ty : by + 4) - 100) << c.attackFrame;
  }
  EXPECT_EQ(jack.attackFrame, 55);
  jack.attacking = 0;
  d.skillAttack = 0;
}

// The tree at (5, 5) draws at alpha 60 when the cursor stands on one of the four see-through
// offsets. At the other offsets, including the tree's own cell, it draws without that blend.
TEST_F(BattleDraw, TreeTurnsSeeThroughOverTheCursor) {
  SimSceneData& d = sim();
  d.map->object[cellIndex(5, 5)] = 0;
  d.map->objectTable[0]->frameCount = 0;
  const int tree = d.map->objectTable[0]->image;
  struct Case {
    int x, y;
    bool seeThrough;
  };
  // Relative to the tree's anchor: one column left and up to two rows up,
  // or one row up and up to two columns left.
  for (const Case& c : {Case{-1, -2, true}, Case{-1, 0, true}, Case{-2, -1, true}, Case{0, -1, true},
                        Case{-1, 1, false}, Case{1, -1, false}, Case{0, 0, false}}) {
    d.cursorX = 5 + c.x;
    d.cursorY = 5 + c.y;
    const auto calls = drawFrame(NATURAL, 0);
    const auto* t = find(calls, tree);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->blendMode == BLEND_ALPHA && t->blendParam == 60, c.seeThrough) << c.x << "," << c.y;
  }
}

// An ally bone rabbit wears its heart 40 pixels above its own picture; an
// enemy one does not.
TEST_F(BattleDraw, AllyBoneRabbitWearsItsHeartAboveIt) {
  SimSceneData& d = sim();
  Unit& rabbit = *d.units[2];
  // Unit 2 of the loaded stage must carry this name for the test to mean anything.
  ASSERT_NE(rabbit.name.find("骨兎"), std::string::npos);
  const int heart = picture();
  for (int& h : d.heartImages) h = heart;
  int body = picture();
  for (int& f : rabbit.idleFrontFrames) f = body;
  for (int& f : rabbit.idleBackFrames) f = body;
  rabbit.side = SIDE_ALLY;
  d.scrollX = 208;  // the rabbit's cell (14, 10) mid-screen
  d.scrollY = -396;
  auto calls = drawFrame(NATURAL, 0);
  const auto* b = find(calls, body);
  const auto* h = find(calls, heart);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(h, nullptr);
  // The heart shares the body's x and sits exactly 40 pixels higher.
  EXPECT_EQ(h->x[0], b->x[0]);
  EXPECT_EQ(h->y[0], b->y[0] - 40);
  // The same rabbit on the enemy side draws no heart.
  rabbit.side = SIDE_ENEMY;
  calls = drawFrame(NATURAL, 0);
  EXPECT_EQ(find(calls, heart), nullptr);
}

// The fog drifts one pixel every two frames and wraps every 1600 frames, two
// copies side by side at 140.
TEST_F(BattleDraw, FogDriftsHalfAPixelPerFrame) {
  SimSceneData& d = sim();
  d.fogImage = picture();
  for (const auto& [frame, x] :
       {std::pair{0u, 0}, {1u, 0}, {2u, 1}, {1000u, 500}, {1599u, 799}, {1601u, 0}}) {
    const auto calls = drawFrame(NATURAL, frame);
    std::vector<int> xs;
    for (const auto& c : calls) {
      if (c.handle != d.fogImage) continue;
      xs.push_back(c.x[0]);
      EXPECT_EQ(c.y[0], 0);
      EXPECT_EQ(c.blendMode, BLEND_ALPHA);
      EXPECT_EQ(c.blendParam, 140);
    }
    // Worked: frame 1000 gives x 500, with copies at −300 and 500. Frame 1601 wraps to 0, with
    // copies at −800 and 0.
    EXPECT_EQ(xs, (std::vector<int>{x - 800, x})) << frame;
  }
  d.fogImage = 0;
}

// A terrain value outside the chip table is drawn, and kept, as chip 0.
TEST_F(BattleDraw, OutOfTableTerrainIsRepairedToChipZero) {
  SimSceneData& d = sim();
  Map& m = *d.map;
  d.scrollX = 208;  // these cells mid-screen
  d.scrollY = -396;
  const int cells[] = {cellIndex(10, 11), cellIndex(11, 11), cellIndex(12, 11)};
  m.terrain[cells[0]] = 999;
  m.terrain[cells[1]] = -3;
  // chipTable.size() is one past the last valid chip, the smallest value that is too large.
  m.terrain[cells[2]] = static_cast<int>(m.chipTable.size());
  const int chip0 = picture();
  m.chipTable[0]->image = chip0;
  const auto calls = drawFrame(NATURAL, 0);
  // The draw writes 0 back into the terrain as well as drawing chip 0.
  for (int cell : cells) EXPECT_EQ(m.terrain[cell], 0) << cell;
  int tiles = 0;
  for (const auto& c : calls) tiles += c.handle == chip0;
  // The check is at least three because other cells on screen may also use chip 0.
  EXPECT_GE(tiles, 3);
}

}  // namespace

namespace {

// The actor stands at (10, 10) with an attack range of 3 and the cursor on (11, 10), and Z accepts
// only a legal target. A plain attack takes an enemy but not an ally or an empty cell. The
// ファイアーゴーレム skill takes an allied golem but not the enemy. Jack's skill takes an empty cell only
// with an enemy beside it. On acceptance the cursor returns to the actor and the skill aims at
// (11, 10).
TEST_F(BattleScene, AttackChoiceTakesOnlyItsTargets) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  struct Case {
    const char* actor;
    unsigned char skill;
    const char* onCursor;  // unit placed on the cursor cell, or null
    int side;
    int next;
    int otherX = 11;  // the placed unit's x (the cursor is on (11, 10))
  };
  const Case cases[] = {
      {"ペムリン", 0, "骨兎クラブ", SIDE_ENEMY, ATTACK},
      {"ペムリン", 0, "ジャック", SIDE_ALLY, ATTACK_CHOICE},  // no ally is a target
      {"ペムリン", 0, nullptr, 0, ATTACK_CHOICE},
      {"ファイアーゴーレム", 1, "骨兎クラブ", SIDE_ENEMY, ATTACK_CHOICE},
      {"ファイアーゴーレム", 1, "ボンバーゴーレム", SIDE_ALLY, ATTACK},
      {"ファイアーゴーレム", 0, "骨兎クラブ", SIDE_ENEMY, ATTACK},
      {"ミリア", 1, nullptr, 0, ATTACK},                             // empty cell with terrain
      {"ジャック", 1, nullptr, 0, ATTACK_CHOICE},                    // no enemy next to the cell
      {"ジャック", 1, "骨兎クラブ", SIDE_ENEMY, ATTACK, 12},         // an enemy next to the empty cell
      {"ジャック", 0, "骨兎クラブ", SIDE_ENEMY, ATTACK_CHOICE, 12},  // ... only for the skill
      {"ミリア", 1, "骨兎クラブ", SIDE_ENEMY, ATTACK, 12},           // her skill wants only an empty cell
  };
  for (const Case& c : cases) {
    // The units are deleted and rebuilt for each case, so only the actor and the one placed unit
    // remain.
    for (Unit* u : d.units) delete u;
    d.units.clear();
    Unit* actor = new Unit(c.actor);
    actor->cellX = actor->cellY = 10;
    actor->side = SIDE_ALLY;
    d.units.push_back(actor);
    if (c.onCursor) {
      Unit* other = new Unit(c.onCursor);
      other->side = c.side;
      other->cellX = c.otherX;
      other->cellY = 10;
      d.units.push_back(other);
    }
    d.rebuildOccupancy();
    // The attack range is cleared first so only this case's fill marks cells.
    std::fill(d.map->attackRange, d.map->attackRange + kMapCells, 0);
    fillAttackRange(*d.map, 10, 10, 3);
    d.selectedUnit = 0;
    d.skillAttack = c.skill;
    d.enemyTurn = 0;
    d.cursorX = 11;
    d.cursorY = 10;
    game.keyCount[DIK_Z] = 1;
    EXPECT_EQ(d.gameStates[STATE_SLOT_ATTACK_CHOICE]->update(), c.next) << c.actor << " " << int(c.skill);
    game.keyCount[DIK_Z] = 0;
    if (c.next == ATTACK) {
      EXPECT_EQ(d.cursorX, 10);                 // the cursor goes back to the actor
      EXPECT_EQ(d.skillExecutor->targetX, 11);  // the skill aims at the chosen cell
      EXPECT_EQ(d.skillExecutor->targetY, 10);
    }
    // The target is reset so a stale value cannot satisfy the next accepted case.
    d.skillExecutor->targetX = d.skillExecutor->targetY = 0;
  }
}

// On the enemy turn the choice waits. With aiChoiceDelay at 0, updates 1 to 19 stay in
// ATTACK_CHOICE, the 20th strikes and the delay goes back to 0. A second choice, here on a
// targeted crystal, therefore waits its full 20 frames again.
TEST_F(BattleScene, EnemyStrikesOnTheTwentiethFrameOfItsChoice) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  d.enemyTurn = 1;
  d.selectedUnit = 2;  // the enemy at (14, 10)
  fillAttackRange(*d.map, 14, 10, 3);
  d.units[0]->cellX = 13;  // an ally in reach, marked by the AI
  d.units[0]->cellY = 10;
  d.units[0]->targeted = 1;
  d.aiChoiceDelay = 0;
  for (int frame = 1; frame < 20; ++frame)
    EXPECT_EQ(d.gameStates[STATE_SLOT_ATTACK_CHOICE]->update(), ATTACK_CHOICE);
  EXPECT_EQ(d.gameStates[STATE_SLOT_ATTACK_CHOICE]->update(), ATTACK);
  EXPECT_EQ(d.aiChoiceDelay, 0);

  // A crystal as the target: the next enemy still waits its 20 frames.
  d.units[0]->targeted = 0;
  d.map->crystals.push_back(new Crystal(14, 11, 3));
  d.map->crystals.back()->targeted = 1;
  for (int frame = 1; frame < 20; ++frame)
    EXPECT_EQ(d.gameStates[STATE_SLOT_ATTACK_CHOICE]->update(), ATTACK_CHOICE);
  EXPECT_EQ(d.gameStates[STATE_SLOT_ATTACK_CHOICE]->update(), ATTACK);
  EXPECT_EQ(d.aiChoiceDelay, 0);
  d.enemyTurn = 0;
}

TEST_F(BattleScene, ConfirmAndGuideBookKeys) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  battle->mode = CONFIRM;
  for (int start : {0, 1, 3}) {
    d.menuCursor = start;
    game.keyCount[DIK_UP] = game.keyCount[DIK_DOWN] = 1;
    battle->handleStateInput();
    EXPECT_EQ(d.menuCursor, 0) << start;  // both in one frame: "はい"
  }
  game.keyCount[DIK_UP] = game.keyCount[DIK_DOWN] = 0;
  battle->returnState = MENU;
  game.keyCount[DIK_X] = 1;
  battle->handleStateInput();
  game.keyCount[DIK_X] = 0;
  EXPECT_EQ(battle->mode, MENU);

  battle->mode = GUIDE_BOOK;
  const int pages = static_cast<int>(d.guidePages.size());
  ASSERT_GE(pages, 4);
  d.guidePage = 0;
  // Two presses past the end check that the page is clamped, not wrapped.
  for (int i = 0; i < pages + 2; ++i) {
    game.keyCount[DIK_RIGHT] = 1;
    battle->handleStateInput();
  }
  game.keyCount[DIK_RIGHT] = 0;
  EXPECT_EQ(d.guidePage, pages - 1);
  game.keyCount[DIK_LEFT] = 1;
  battle->handleStateInput();
  game.keyCount[DIK_LEFT] = 0;
  EXPECT_EQ(d.guidePage, pages - 2);
  game.keyCount[DIK_Z] = 1;
  battle->handleStateInput();
  game.keyCount[DIK_Z] = 0;
  EXPECT_EQ(battle->mode, NATURAL);
}

// B toggles a pin on the cursor cell and V toggles the crystal preview. 2, T and K act only in
// debug mode: 2 adds a unit on the cursor cell and a second press removes it. T gives the unit
// under the cursor a three-turn status, and K removes every unit and clears the selection.
TEST_F(BattleScene, PinsPreviewAndDebugKeys) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  GameState& natural = *d.gameStates[STATE_SLOT_NATURAL];
  auto tap = [&](int key) {
    game.keyCount[key] = 1;
    natural.update();
    game.keyCount[key] = 0;
  };
  d.cursorX = 30;
  d.cursorY = 30;
  tap(DIK_B);
  ASSERT_EQ(d.map->pinnedCells.x.size(), 1u);
  tap(DIK_B);
  EXPECT_TRUE(d.map->pinnedCells.x.empty());
  tap(DIK_V);
  EXPECT_EQ(d.crystalPreview, 1);
  tap(DIK_V);
  EXPECT_EQ(d.crystalPreview, 0);

  const size_t units = d.units.size();
  tap(DIK_2);  // debug keys do nothing outside debug mode
  EXPECT_EQ(d.units.size(), units);
  session().debugMode = true;
  tap(DIK_2);
  ASSERT_EQ(d.units.size(), units + 1);
  EXPECT_EQ(d.units.back()->name, "ペムリン");
  // The new unit's cell holds its side as the occupancy value.
  EXPECT_EQ(d.map->occupancy[cellIndex(30, 30)], d.units.back()->side);
  tap(DIK_2);
  EXPECT_EQ(d.units.size(), units);

  // T paralyses the unit under the cursor, for three turns; the upkeep
  // applies it. Nothing on an empty cell.
  tap(DIK_T);
  d.cursorX = 10;
  d.cursorY = 10;
  tap(DIK_T);
  ASSERT_EQ(d.units[0]->statuses.size(), 1u);
  const UnitState& p = *d.units[0]->statuses[0];
  EXPECT_EQ(p.name, "麻痺");
  EXPECT_EQ(p.kind, 2);
  EXPECT_EQ(p.turnsLeft, 3);
  EXPECT_EQ(p.persistent, 0);
  EXPECT_EQ(p.applied, 0);
  EXPECT_EQ(p.registered, 0);
  session().debugMode = false;
  // T outside debug mode adds no second status.
  tap(DIK_T);
  EXPECT_EQ(d.units[0]->statuses.size(), 1u);  // a debug key only
  session().debugMode = true;
  tap(DIK_K);
  EXPECT_TRUE(d.units.empty());
  EXPECT_EQ(d.selectedUnit, -1);
  session().debugMode = false;
}

}  // namespace

namespace {

// The fixture lays out 36 chapter records as BattleFlow does, unlocks only STAGE1 and opens a
// battle past its start script. saved() checks whether a save file exists in the test directory,
// and TearDown restores the records before the base teardown.
class BattleEnd : public BattleScene {
 protected:
  void SetUp() override {
    BattleScene::SetUp();
    before = systemData.stageRecords;
    systemData.stageRecords.clear();
    for (int c = 1; c <= 12; ++c) {
      for (const char* suffix : {"", "_HARD", "_NIGHTMARE"}) {
        systemData.stageRecords.emplace_back("STAGE" + std::to_string(c) + suffix);
        systemData.stageRecords.back().difficulty = static_cast<int>(systemData.stageRecords.size() - 1) % 3;
      }
    }
    systemData.stageRecords[0].unlocked = 1;
    open();
    throughStartScript();
  }
  void TearDown() override {
    systemData.stageRecords = before;
    BattleScene::TearDown();
  }
  bool saved(const char* name) const { return testsupport::fileExists(dir.path() + "/" + name); }

  std::vector<StageRecord> before;
};

// Victory opens the chapter 1 clear script, marks the battle over and clears STAGE1 once. It
// unlocks records 3 to 5 but not 6 and writes both save files. The stage select opens only on the
// frame after the clear script ends, and the clear is not counted a second time.
TEST_F(BattleEnd, VictoryRecordsSavesAndHandsOverAfterTheClearScript) {
  battle->mode = VICTORY;
  ASSERT_NO_FATAL_FAILURE(finishResult());
  ASSERT_EQ(opened.stories.size(), 2u);
  EXPECT_EQ(opened.stories[1], "第1章クリア.txt");
  EXPECT_EQ(battle->battleOver, 1);
  const auto& list = systemData.stageRecords;
  EXPECT_EQ(list[0].cleared, 1);
  EXPECT_EQ(list[0].clears, 1);
  for (int i : {3, 4, 5}) EXPECT_EQ(list[i].unlocked, 1) << i;
  EXPECT_EQ(list[6].unlocked, 0);
  EXPECT_TRUE(saved("SYSTEM_DATA.bin"));
  EXPECT_TRUE(saved("SYSTEM_DATA_bk.bin"));
  EXPECT_EQ(opened.stageSelects, 0);
  opened.closeStory = true;
  ASSERT_TRUE(game.iterate());  // the clear script ends
  opened.closeStory = false;
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(opened.stageSelects, 1);
  EXPECT_EQ(list[0].clears, 1);  // once only
}

// One frame in DEFEAT opens the game-over script, counts one game over and writes only
// SYSTEM_DATA.bin, not the backup. The battle then leaves slot 0.
TEST_F(BattleEnd, DefeatCountsTheGameOverAndSavesOnce) {
  battle->mode = DEFEAT;
  ASSERT_TRUE(game.iterate());
  ASSERT_EQ(opened.stories.size(), 2u);
  EXPECT_EQ(opened.stories[1], "第1章ゲームオーバー.txt");
  EXPECT_EQ(systemData.stageRecords[0].gameOvers, 1);
  EXPECT_TRUE(saved("SYSTEM_DATA.bin"));
  EXPECT_FALSE(saved("SYSTEM_DATA_bk.bin"));
  EXPECT_EQ(dynamic_cast<SimSceneController*>(game.sceneStack->slots[0]), nullptr);
}

// Restart puts a new, not yet started battle for STAGE1 in slot 0. Once its loads finish, it opens
// the chapter 1 start script again within 200 frames.
TEST_F(BattleEnd, RestartBuildsTheSameStageAgain) {
  battle->mode = RESTART_STAGE;
  ASSERT_TRUE(game.iterate());
  auto* again = dynamic_cast<SimSceneController*>(game.sceneStack->slots[0]);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->stageName, "STAGE1");
  EXPECT_EQ(again->started, 0);
  // The fixture now works on the new controller.
  battle = again;
  opened.stories.clear();
  waitForLoads();
  for (int i = 0; i < 200 && opened.stories.empty(); ++i) ASSERT_TRUE(game.iterate());
  ASSERT_EQ(opened.stories.size(), 1u);
  EXPECT_EQ(opened.stories[0], "第1章スタート.txt");
}

}  // namespace

namespace {

// With the preview on, one frame sets cursorOnCrystal to 1 on the crystal's cell (12, 10), and
// back to 0 one cell away.
TEST_F(BattleScene, PreviewKnowsWhenTheCursorStandsOnACrystal) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  d.map->crystals.push_back(new Crystal(12, 10, 3));
  d.map->crystalIndex[cellIndex(12, 10)] = 0;
  // The barriers are rebuilt so the new crystal is part of the map's barrier data before the frame
  // runs.
  d.map->rebuildBarriers();
  d.crystalPreview = 1;
  d.cursorX = 12;
  d.cursorY = 10;
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(d.map->cursorOnCrystal, 1);
  d.cursorX = 13;
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(d.map->cursorOnCrystal, 0);
}

}  // namespace
