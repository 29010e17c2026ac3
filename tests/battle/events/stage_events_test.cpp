// The scripted events of chapter 9, the first sub-scenario and the final
// chapter: on which turn each fires for every difficulty, what it changes on
// the map, who arrives and which scenes it pushes.
#include "battle/events/stage_events.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/ai/ai_field.h"
#include "battle/battle_state.h"
#include "gtest/gtest.h"
#include "shell/session.h"
#include "support/headless.h"

namespace {

using namespace battletest;

// The scene around the events: its state, a wait timer on a clock the test
// moves, the scripts pushed and the battle's cursor.
class Host : public StageEventHost {
 public:
  // Tests set this to GOLEM_CREATE to stand for a golem creation still running, which holds back
  // the final chapter's second scene.
  int battleState() const override { return state; }
  // The first call after a finished wait arms the timer at the current clock. Later calls return
  // false until ms have passed, and the call that returns true disarms it. With now at 0 and a 300
  // ms wait, 299 gives false and 300 gives true. One slot serves every wait, so waits can only run
  // one after another.
  bool waitMs(unsigned ms) override {
    if (armedAt < 0) armedAt = now;
    if (now - armedAt < static_cast<long>(ms)) return false;
    armedAt = -1;
    return true;
  }
  // Every pushed scene is kept in order, so a test can check both which scenes ran and that none
  // ran twice.
  void pushScript(const std::string& script) override { scripts.push_back(script); }
  // Goes to the battle that start set, so the cursor checks read the field's own cursor.
  void moveCursorTo(int x, int y) override { battle->moveCursorTo(x, y); }

  SimSceneData* battle = nullptr;
  int state = NATURAL;
  // The test clock in ms, moved only by assigning now; armedAt is -1 while no wait is running.
  long now = 0, armedAt = -1;
  std::vector<std::string> scripts;
};

// Pushing a scene leaves session().overlayActive set, and a test clears it to stand for the scene
// having ended. The fixture clears it around each test, so no test starts inside a scene.
class StageEventRules : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    session().overlayActive = false;
  }
  void TearDown() override {
    field.reset();
    session().overlayActive = false;
    PlatformTest::TearDown();
  }
  // Starts a fresh field whose stage record name decides which events can run. It is called once
  // per case and also resets the host's scripts, clock and wait, so cases share no state.
  SimSceneData& start(const char* recordName) {
    field = std::make_unique<Field>();
    field->d.stageRecord->name = recordName;
    field->d.stageEventFlags.assign(4, 0);
    host = Host();
    host.battle = &field->d;
    session().overlayActive = false;
    return field->d;
  }
  // Counts units by name, to see that an arrival happens exactly once.
  int unitsNamed(const std::string& name) const {
    return static_cast<int>(std::count_if(field->d.units.begin(), field->d.units.end(),
                                          [&](const Unit* u) { return u->name == name; }));
  }

  std::unique_ptr<Field> field;
  Host host;
};

TEST_F(StageEventRules, JackArrivesOnHisTurnForEachDifficulty) {
  struct Case {
    const char* stage;
    int turn;
  };
  const Case cases[] = {{"STAGE9", 6}, {"STAGE9_HARD", 8}, {"STAGE9_NIGHTMARE", 10}};
  for (const Case& c : cases) {
    SimSceneData& d = start(c.stage);
    d.selectedUnit = 0;
    int firstTurn = -1;
    // The scan stops at the first turn whose ally phase pushes a scene. For STAGE9_HARD, turns 1
    // to 7 push nothing and turn 8 pushes the first scene.
    for (int turn = 1; turn <= 12 && firstTurn == -1; ++turn) {
      d.stageRecord->turn = turn;
      d.enemyTurn = 1;  // the turn counter rises as the enemy phase begins: nothing yet
      runStageEvents(d, d, host);
      ASSERT_TRUE(host.scripts.empty()) << c.stage << " turn " << turn;
      d.enemyTurn = 0;
      runStageEvents(d, d, host);
      if (!host.scripts.empty()) firstTurn = turn;
    }
    EXPECT_EQ(firstTurn, c.turn) << c.stage;
    // The first call pushes only the first scene, shows the overlay and clears the selection; Jack
    // is not placed yet.
    EXPECT_EQ(host.scripts, std::vector<std::string>{"ジャック見参1.txt"}) << c.stage;
    EXPECT_TRUE(session().overlayActive) << c.stage;
    EXPECT_EQ(d.selectedUnit, -1) << c.stage;
    EXPECT_EQ(unitsNamed("ジャック"), 0) << c.stage;  // the call ends after the first scene

    runStageEvents(d, d, host);  // the first scene still runs
    EXPECT_EQ(host.scripts.size(), 1u) << c.stage;
    session().overlayActive = false;  // it has removed itself
    // The next call pushes the second scene, places Jack at (36, 19) and moves the cursor onto
    // him.
    runStageEvents(d, d, host);
    EXPECT_EQ(host.scripts, (std::vector<std::string>{"ジャック見参1.txt", "ジャック見参2.txt"})) << c.stage;
    ASSERT_EQ(unitsNamed("ジャック"), 1) << c.stage;
    EXPECT_EQ(d.units.back()->cellX, 36) << c.stage;
    EXPECT_EQ(d.units.back()->cellY, 19) << c.stage;
    EXPECT_EQ(d.cursorX, 36) << c.stage;
    EXPECT_EQ(d.cursorY, 19) << c.stage;
    // The two cells of his arrival change, the cells beside them do not.
    const Map& m = *d.map;
    EXPECT_EQ(m.terrain[cellIndex(36, 19)], 31) << c.stage;
    EXPECT_EQ(m.terrain[cellIndex(35, 19)], 31) << c.stage;
    EXPECT_EQ(m.terrain[cellIndex(34, 19)], 0) << c.stage;
    EXPECT_EQ(m.terrain[cellIndex(37, 19)], 0) << c.stage;
    EXPECT_EQ(m.terrain[cellIndex(36, 18)], 0) << c.stage;
    EXPECT_EQ(m.terrain[cellIndex(36, 20)], 0) << c.stage;

    // Up to two turns past the arrival, with no scene showing, the event must neither push a scene
    // nor add a second Jack.
    session().overlayActive = false;
    for (int turn = c.turn; turn <= c.turn + 2; ++turn) {
      d.stageRecord->turn = turn;
      runStageEvents(d, d, host);
    }
    EXPECT_EQ(host.scripts.size(), 2u) << c.stage;  // once per battle
    EXPECT_EQ(unitsNamed("ジャック"), 1) << c.stage;
  }
}

TEST_F(StageEventRules, SubScenarioEnemiesStepOutOneAfterAnotherAtTurnFour) {
  SimSceneData& d = start("STAGE13");
  Map& m = *d.map;
  // Five object cells on row 44, x 35 to 39, so the test can tell which of them the event clears.
  for (int x = 35; x <= 39; ++x) m.object[cellIndex(x, 44)] = 5;
  d.stageRecord->turn = 3;
  runStageEvents(d, d, host);
  EXPECT_EQ(m.object[cellIndex(36, 44)], 5);  // not before turn 4
  d.stageRecord->turn = 4;
  d.enemyTurn = 1;
  runStageEvents(d, d, host);
  EXPECT_EQ(m.object[cellIndex(36, 44)], 5);  // nor in the enemy phase
  d.enemyTurn = 0;
  d.selectedUnit = 0;
  // In the ally phase of turn 4 the event starts at clock 0. It clears three cells, drops the
  // selection and moves the cursor, but no unit arrives yet.
  runStageEvents(d, d, host);
  // Three cells are cleared for the arrivals, the ones at either end stay.
  EXPECT_EQ(m.object[cellIndex(35, 44)], 5);
  EXPECT_EQ(m.object[cellIndex(36, 44)], -1);
  EXPECT_EQ(m.object[cellIndex(37, 44)], -1);
  EXPECT_EQ(m.object[cellIndex(38, 44)], -1);
  EXPECT_EQ(m.object[cellIndex(39, 44)], 5);
  EXPECT_EQ(d.selectedUnit, -1);
  EXPECT_EQ(d.cursorX, 36);
  EXPECT_EQ(d.cursorY, 44);
  EXPECT_TRUE(d.units.empty());

  struct Step {
    long at;  // ms since the event began
    int units;
    const char* arrived;
    int x;
  };
  // Each arrival is probed one ms before its time and at it: 300, 800 and 1300 ms after the start,
  // one unit each. The first lands at x 36 and the next two on either side of it.
  const Step steps[] = {{299, 0, nullptr, 0},     {300, 1, "骨兎スペード", 36}, {799, 1, nullptr, 0},
                        {800, 2, "シャドウ", 35}, {1299, 2, nullptr, 0},        {1300, 3, "シャドウ", 37}};
  for (const Step& s : steps) {
    host.now = s.at;
    runStageEvents(d, d, host);
    // Asserted so that back() below reads the unit that has just arrived.
    ASSERT_EQ(static_cast<int>(d.units.size()), s.units) << s.at;
    if (s.arrived == nullptr) continue;
    const Unit& u = *d.units.back();
    EXPECT_EQ(u.name, s.arrived) << s.at;
    EXPECT_EQ(u.cellX, s.x) << s.at;
    EXPECT_EQ(u.cellY, 44) << s.at;
    EXPECT_EQ(u.facing, FACING_Y_MINUS) << s.at;
    EXPECT_EQ(u.side, SIDE_ENEMY) << s.at;
  }
  // The scene follows at 2100 ms. At 5000 nothing more is pushed or placed, so the event runs
  // once.
  host.now = 2099;
  runStageEvents(d, d, host);
  EXPECT_TRUE(host.scripts.empty());
  host.now = 2100;
  runStageEvents(d, d, host);
  EXPECT_EQ(host.scripts, std::vector<std::string>{"サブシナリオ1_新手の敵.txt"});
  EXPECT_TRUE(session().overlayActive);
  host.now = 5000;
  runStageEvents(d, d, host);
  EXPECT_EQ(host.scripts.size(), 1u);
  EXPECT_EQ(d.units.size(), 3u);
}

TEST_F(StageEventRules, OnlyTheseStagesHaveEvents) {
  // These names differ from the event stages by suffix or number. The golem flags are set and the
  // clock moves 1000 ms a turn, so neither a flag nor a wait is what keeps them quiet. Twelve
  // turns reach two past Jack's latest turn.
  for (const char* name : {"STAGE13_HARD", "STAGE9_EASY", "STAGE19", "Ex9", "STAGE1"}) {
    SimSceneData& d = start(name);
    d.specialMaterialPlaced = d.specialGolemMade = 1;
    for (int turn = 1; turn <= 12; ++turn) {
      d.stageRecord->turn = turn;
      host.now += 1000;
      runStageEvents(d, d, host);
    }
    EXPECT_TRUE(host.scripts.empty()) << name;
    EXPECT_TRUE(d.units.empty()) << name;
  }
}

TEST_F(StageEventRules, FinalChapterScenesForEveryDifficulty) {
  for (const char* name : {"STAGE12", "STAGE12_HARD", "STAGE12_NIGHTMARE"}) {
    SimSceneData& d = start(name);
    runStageEvents(d, d, host);
    EXPECT_TRUE(host.scripts.empty()) << name;
    d.specialMaterialPlaced = 1;
    d.selectedUnit = 0;
    runStageEvents(d, d, host);
    EXPECT_EQ(host.scripts, std::vector<std::string>{"しまぱん騒動1.txt"}) << name;
    EXPECT_EQ(d.selectedUnit, -1) << name;
    // A further call with nothing new pushes nothing.
    runStageEvents(d, d, host);
    EXPECT_EQ(host.scripts.size(), 1u) << name;
    // The golem is made while the creation is still running: the scene waits.
    d.specialGolemMade = 1;
    host.state = GOLEM_CREATE;
    runStageEvents(d, d, host);
    EXPECT_EQ(host.scripts.size(), 1u) << name;
    // The overlay left by the first scene is never cleared in this test, so at the call above only
    // the battle state held the second scene back; back at NATURAL the scene is pushed.
    host.state = NATURAL;
    d.selectedUnit = 0;
    runStageEvents(d, d, host);
    EXPECT_EQ(host.scripts, (std::vector<std::string>{"しまぱん騒動1.txt", "しまぱん騒動2.txt"})) << name;
    EXPECT_EQ(d.selectedUnit, -1) << name;
    runStageEvents(d, d, host);
    EXPECT_EQ(host.scripts.size(), 2u) << name;
  }
}

}  // namespace
