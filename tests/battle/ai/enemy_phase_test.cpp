// The enemy phase in a running battle, and the stages' scripted events.
#include <cstdlib>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/units/statuses.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/keys.h"
#include "shell/session.h"

namespace battletest {
namespace {

int distance(const Unit* a, const Unit* b) {
  return std::abs(a->cellX - b->cellX) + std::abs(a->cellY - b->cellY);
}

// Frames until the phase is over (or the limit).
int runPhase(Game& game, SimSceneData& d, int limit = 2000) {
  int frames = 0;
  while (d.enemyTurn && frames < limit) {
    EXPECT_TRUE(game.iterate());
    ++frames;
  }
  return frames;
}

// The heroine carries a paralysis with two turns left and the cursor starts far away, so one enemy
// phase can be checked for the move, the strike, the flag reset, the cursor's return and the
// status countdown together.
TEST_F(BattleScene, EnemyWalksUpStrikesAndHandsTheTurnBack) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  Unit* heroine = d.units[0];
  Unit* enemy = d.units[2];
  auto* paralysis = new Paralyze();
  paralysis->turnsLeft = 2;
  paralysis->applied = 1;
  heroine->statuses.push_back(paralysis);
  // Any cell away from the heroine would do: the check is that the phase puts the cursor back on
  // her.
  d.cursorX = 30;  // elsewhere: the phase brings it back
  d.cursorY = 30;
  d.enemyTurn = 1;
  // The default limit of 2000 frames only keeps a stuck phase from hanging the test; the ASSERT on
  // the next line catches that case.
  const int frames = runPhase(game, d);
  ASSERT_EQ(d.enemyTurn, 0);
  EXPECT_GT(frames, 20);  // walked, then waited 20 frames before striking
  // The enemy starts at (14,10) and the allies at (10,10) and (11,10), so a move and strike must
  // leave it on a cell next to one of them.
  EXPECT_EQ(std::min(distance(enemy, d.units[0]), distance(enemy, d.units[1])), 1);
  // The sum is zero only if all three flags are cleared when control goes back to the allies.
  EXPECT_EQ(enemy->hasMoved + enemy->hasActed + enemy->finished, 0);
  // Every unit's targeted mark must be cleared when the phase ends, not just the struck unit's.
  for (const Unit* u : d.units) EXPECT_EQ(u->targeted, 0);
  EXPECT_EQ(d.cursorX, heroine->cellX);  // on the first ally
  EXPECT_EQ(d.cursorY, heroine->cellY);
  EXPECT_EQ(paralysis->turnsLeft, 1);  // a turn shorter, to be applied again
  EXPECT_EQ(battle->mode, NATURAL);
}

// With both allies gone the enemy has no destination: it should count as moved on the spot and
// then act after the twenty-frame wait.
TEST_F(BattleScene, EnemyWithNothingToGoForWaitsTwentyFramesAndActs) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  session().debugMode = true;  // no allies left would be a defeat
  // deleteUnit is followed by erasing the list's first two entries, so afterwards d.units[0] is
  // the bone rabbit.
  for (int i = 0; i < 2; ++i) d.deleteUnit(d.units[i]);
  d.units.erase(d.units.begin(), d.units.begin() + 2);
  d.enemyTurn = 1;
  ASSERT_TRUE(game.iterate());  // the driver: MOVE_CHOICE
  ASSERT_TRUE(game.iterate());  // no destination: moved at once
  EXPECT_EQ(d.units[0]->hasMoved, 1);
  // Still on its starting column 14: having nothing to go for, it did not walk.
  EXPECT_EQ(d.units[0]->cellX, 14);
  int frames = 0;
  while (d.units[0]->hasActed == 0 && frames < 100) {
    ASSERT_TRUE(game.iterate());
    ++frames;
  }
  // Between 20 and 22 frames: the wait of twenty, with a frame or two of slack for the state
  // change around it.
  EXPECT_GE(frames, 20);
  EXPECT_LE(frames, 22);
  runPhase(game, d);
  EXPECT_EQ(d.enemyTurn, 0);
}

// A unit at 0 HP, or damage numbers still on screen, must hold the enemy phase back until they are
// gone.
TEST_F(BattleScene, PhaseWaitsForTheDyingAndForDamageNumbers) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  session().debugMode = true;  // the test holds a unit at 0 HP
  d.units[1]->hp = 0;
  d.units[1]->damagePopups = {-3};  // keeps the upkeep from removing it
  d.enemyTurn = 1;
  // Thirty frames with the unit dying: the enemy has not moved and no other mode has begun.
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(game.iterate());
  EXPECT_EQ(d.units[2]->hasMoved, 0);
  EXPECT_EQ(battle->mode, NATURAL);
  // Giving back HP lets the phase go on; damage numbers alone still keep it open.
  d.units[1]->hp = 5;
  // The draw takes the numbers away as it shows them: keep one up.
  for (int i = 0; i < 2000 && d.units[2]->finished == 0; ++i) {
    d.units[1]->damagePopups = {-3};
    ASSERT_TRUE(game.iterate());
  }
  ASSERT_EQ(d.units[2]->finished, 1);
  // Everyone has acted, but the numbers still show: the phase holds.
  for (int i = 0; i < 10; ++i) {
    d.units[1]->damagePopups = {-3};
    ASSERT_TRUE(game.iterate());
    EXPECT_EQ(d.enemyTurn, 1);
  }
  d.units[1]->damagePopups.clear();
  ASSERT_TRUE(game.iterate());
  // Once the numbers are cleared, one frame is enough to end the phase.
  EXPECT_EQ(d.enemyTurn, 0);
}

// Two runs of the same stage must put every unit on the same cells after three enemy phases: the
// phase must not depend on anything that differs between runs.
TEST_F(BattleScene, AnEnemyPhaseIsTheSameEveryTime) {
  std::vector<int> cells[2];
  for (int run = 0; run < 2; ++run) {
    if (run == 1) {
      // The second run restarts the stage through the scene itself rather than opening a new one.
      battle->mode = RESTART_STAGE;
      ASSERT_TRUE(game.iterate());
      // The restart leaves a new controller in the first scene slot, so battle is fetched again
      // from there.
      battle = dynamic_cast<SimSceneController*>(game.sceneStack->slots[0]);
      ASSERT_NE(battle, nullptr);
      // throughStartScript asserts exactly one story, so the first run's stories must be cleared.
      opened.stories.clear();
    } else {
      open();
    }
    throughStartScript();
    SimSceneData& d = sim();
    for (int turn = 0; turn < 3; ++turn) {
      d.enemyTurn = 1;
      runPhase(game, d);
      // After each of the three phases every unit's cell is appended, giving six values per unit
      // per run.
      for (const Unit* u : d.units) {
        cells[run].push_back(u->cellX);
        cells[run].push_back(u->cellY);
      }
    }
  }
  EXPECT_EQ(cells[0], cells[1]);
}

// ------------------------------------------------------------ stage events

class StageEvents : public BattleTestBase {
 protected:
  // The same one-ally, one-enemy stage is written under four stage names, so each event test can
  // open the name its event is keyed on.
  void SetUp() override {
    BattleTestBase::SetUp();
    StageFile stage;
    std::fill(std::begin(stage.terrain), std::end(stage.terrain), 1);
    stage.units.push_back(unitRecord("ペムリン", SIDE_ALLY, 20, 20));
    stage.units.push_back(unitRecord("蜂", SIDE_ENEMY, 60, 60));
    stage.settings.cursorStartX = 20;
    stage.settings.cursorStartY = 20;
    stage.settings.defeatType = DEFEAT_ALL_ALLIES;
    for (const char* name : {"STAGE9", "STAGE9_HARD", "STAGE12", "STAGE13"}) {
      ASSERT_NO_FATAL_FAILURE(writeStage(stage, name));
    }
    dir.write("Resource/画像/システム関連/NOWLOADING.png", kTinyPng);
    ASSERT_NO_FATAL_FAILURE(startGame());
  }
  void closeStory() {
    opened.closeStory = true;
    ASSERT_TRUE(game.iterate());
    opened.closeStory = false;
  }
};

// Jack's event is due on turn 6 at difficulty 0 and on turn 8 at difficulty 1; at turn 6 the
// second case must still see only the start story.
TEST_F(StageEvents, ChapterNineJackArrivesOnTheTurnOfTheDifficulty) {
  struct Case {
    int difficulty, turn;
  };
  for (const Case& c : {Case{0, 6}, Case{1, 8}}) {
    session().difficulty = c.difficulty;
    // Cleared per case because throughStartScript expects exactly one story.
    opened.stories.clear();
    open("STAGE9");
    throughStartScript();
    SimSceneData& d = sim();
    // Forced to turn 6 for both cases: only the difficulty-0 case opens the second story within
    // three frames.
    d.stageRecord->turn = 6;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.iterate());
    EXPECT_EQ(opened.stories.size(), c.turn == 6 ? 2u : 1u) << c.difficulty;
    if (c.turn != 6) {
      d.stageRecord->turn = c.turn;
      d.enemyTurn = 1;  // the turn has come, but its enemy phase runs first
      // Marking the enemy finished would let the phase end; the story must still wait while
      // enemyTurn is set.
      d.units[1]->finished = 1;
      ASSERT_TRUE(game.iterate());
      EXPECT_EQ(opened.stories.size(), 1u);
      d.enemyTurn = 0;
      d.units[1]->finished = 0;
      ASSERT_TRUE(game.iterate());
    }
    ASSERT_EQ(opened.stories.size(), 2u);
    EXPECT_EQ(opened.stories[1], "ジャック見参1.txt");
    EXPECT_EQ(d.selectedUnit, -1);
    EXPECT_EQ(d.units.size(), 2u);
    closeStory();
    ASSERT_TRUE(game.iterate());
    // Jack stands on the map before the second scene shows.
    ASSERT_EQ(opened.stories.size(), 3u);
    EXPECT_EQ(opened.stories[2], "ジャック見参2.txt");
    ASSERT_EQ(d.units.size(), 3u);
    EXPECT_EQ(d.units[2]->name, "ジャック");
    EXPECT_EQ(d.units[2]->cellX, 36);
    EXPECT_EQ(d.units[2]->cellY, 19);
    // Jack's arrival changes the terrain on his cell and the one beside it to chip 31.
    EXPECT_EQ(d.map->terrain[cellIndex(36, 19)], 31);
    EXPECT_EQ(d.map->terrain[cellIndex(35, 19)], 31);
    EXPECT_EQ(d.cursorX, 36);
    closeStory();
    // Five more frames with no new story: the event does not fire again within the battle.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(game.iterate());
    EXPECT_EQ(opened.stories.size(), 3u);  // once per battle
  }
}

// The reinforcements are timed in real milliseconds, since their spacing is measured against the
// clock rather than the frame count.
TEST_F(StageEvents, SubScenarioEnemiesStepOutOneAfterAnother) {
  open("STAGE13");
  throughStartScript();
  SimSceneData& d = sim();
  d.stageRecord->turn = 4;
  // Object 5 is placed on (37,44); the event removes it, as checked at the end.
  d.map->object[cellIndex(37, 44)] = 5;
  const unsigned start = dxGetMilliseconds();
  std::vector<unsigned> arrivals;
  size_t units = d.units.size();
  // Runs until the second story opens, with five seconds as the limit.
  while (opened.stories.size() < 2 && dxGetMilliseconds() - start < 5000) {
    ASSERT_TRUE(game.iterate());
    // Each change in the unit count is taken as one arrival, and its time is recorded.
    if (d.units.size() != units) {
      arrivals.push_back(dxGetMilliseconds() - start);
      units = d.units.size();
    }
  }
  ASSERT_EQ(arrivals.size(), 3u);
  ASSERT_EQ(opened.stories.size(), 2u);
  EXPECT_EQ(opened.stories[1], "サブシナリオ1_新手の敵.txt");
  const unsigned scriptAt = dxGetMilliseconds() - start;
  // 300, 500, 500 and 800 ms apart (give or take a frame).
  EXPECT_NEAR(arrivals[0], 300, 40);
  EXPECT_NEAR(arrivals[1] - arrivals[0], 500, 40);
  EXPECT_NEAR(arrivals[2] - arrivals[1], 500, 40);
  EXPECT_NEAR(scriptAt - arrivals[2], 800, 40);
  EXPECT_EQ(d.units[2]->name, "骨兎スペード");
  EXPECT_EQ(d.units[2]->side, SIDE_ENEMY);
  EXPECT_EQ(d.units[2]->facing, FACING_Y_MINUS);
  EXPECT_EQ(d.units[3]->name, "シャドウ");
  EXPECT_EQ(d.units[3]->cellX, 35);
  EXPECT_EQ(d.units[4]->cellX, 37);
  EXPECT_EQ(d.map->object[cellIndex(37, 44)], -1);
  EXPECT_EQ(d.cursorX, 36);
  EXPECT_EQ(d.cursorY, 44);
}

// Each of the two final-chapter scenes follows its own flag, and the golem's scene waits for its
// effect to end.
TEST_F(StageEvents, FinalChapterScenesFollowTheMaterialAndTheGolem) {
  open("STAGE12");
  throughStartScript();
  SimSceneData& d = sim();
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(opened.stories.size(), 1u);
  d.specialMaterialPlaced = 1;
  ASSERT_TRUE(game.iterate());
  ASSERT_EQ(opened.stories.size(), 2u);
  EXPECT_EQ(opened.stories[1], "しまぱん騒動1.txt");
  closeStory();
  d.specialGolemMade = 1;
  // While the mode is GOLEM_EFFECT, the golem flag alone must not open the second scene.
  battle->mode = GOLEM_EFFECT;  // the golem's animation still plays
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(opened.stories.size(), 2u);
  d.effectFinished = 1;  // the animation ends: back in NATURAL
  ASSERT_TRUE(game.iterate());
  // The scene is checked only after a second frame, once the effect has ended.
  ASSERT_TRUE(game.iterate());
  ASSERT_EQ(opened.stories.size(), 3u);
  EXPECT_EQ(opened.stories[2], "しまぱん騒動2.txt");
}

}  // namespace
}  // namespace battletest
