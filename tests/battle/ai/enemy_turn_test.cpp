// The enemy phase's driver on a bare field: the cursor goes to each enemy in
// turn and the map scrolls with it, then back to the first ally.
#include <gtest/gtest.h>

#include "battle/ai/ai_field.h"
#include "battle/ai/enemy_ai.h"
#include "battle/battle_state.h"
#include "battle/scene/states/state_steps.h"

namespace battletest {
namespace {

// Where the cursor's cell is drawn on the screen.
struct Point {
  double x, y;
  bool operator==(const Point&) const = default;
};
Point cursorOnScreen(const SimSceneData& d) {
  return {48.0 * (d.cursorX - d.cursorY) + d.scrollX, 29.0 * (d.cursorX + d.cursorY) + d.scrollY};
}

TEST(EnemyTurn, TheViewFollowsTheCursorFromEnemyToEnemy) {
  Field f;
  f.ally(5, 7);
  Unit* first = f.enemy(20, 10);
  Unit* second = f.enemy(20, 14);
  f.d.cursorX = 10;
  f.d.cursorY = 10;
  f.d.scrollX = -120;
  f.d.scrollY = 40;
  const Point start = cursorOnScreen(f.d);
  f.d.enemyTurn = 1;

  struct Step {
    Unit* acting;  // nullptr: the phase ends
    int cursorX, cursorY;
  };
  const Step steps[] = {{first, 20, 10}, {second, 20, 14}, {nullptr, 5, 7}};
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "to " << s.cursorX << "," << s.cursorY);
    const int next = updateEnemyTurn(f.d);
    EXPECT_EQ(f.d.cursorX, s.cursorX);
    EXPECT_EQ(f.d.cursorY, s.cursorY);
    EXPECT_EQ(cursorOnScreen(f.d), start);  // the map moved, the cursor did not
    if (s.acting != nullptr) {
      EXPECT_EQ(next, MOVE_CHOICE);
      EXPECT_EQ(f.d.selectedUnit, f.indexOf(s.acting));
      s.acting->hasMoved = s.acting->hasActed = 1;  // as its move and attack would
    } else {
      EXPECT_EQ(f.d.enemyTurn, 0);
    }
  }
}

TEST(EnemyTurn, TheFirstUnitOfTheListIsStruckWhenInRange) {
  // The enemy has moved; its choice in range falls on unit 0. After the
  // twenty-frame wait it strikes it, or, out of range, gives up its action.
  {
    // The wait is counted across battles: let one left over by an earlier
    // test run out first.
    Field before;
    before.enemy(10, 10);
    before.d.enemyTurn = 1;
    before.d.selectedUnit = 0;
    SimAttackChoiceState leftover(&before.d);
    for (int i = 0; i < 20 && leftover.update() == ATTACK_CHOICE; ++i) {
    }
  }
  for (const bool inRange : {true, false}) {
    SCOPED_TRACE(inRange ? "in range" : "out of range");
    Field f;
    Unit* first = f.ally(inRange ? 10 : 20, inRange ? 9 : 10);
    Unit* enemy = f.enemy(10, 10);
    f.ally(30, 30, 9);  // stronger: unit 0 keeps the choice out of range too
    enemy->hasMoved = 1;
    enemy->facing = FACING_Y_PLUS;
    f.d.enemyTurn = 1;
    ASSERT_EQ(updateEnemyTurn(f.d), ATTACK_CHOICE);
    EXPECT_EQ(f.d.aiTargetUnit, 0);
    EXPECT_EQ(first->targeted, 1);
    SimAttackChoiceState choice(&f.d);
    int frames = 1, next = choice.update();
    while (next == ATTACK_CHOICE && frames < 100) {
      next = choice.update();
      ++frames;
    }
    EXPECT_EQ(frames, 20);
    if (inRange) {
      EXPECT_EQ(next, ATTACK);
      EXPECT_EQ(enemy->facing, FACING_Y_MINUS);  // toward unit 0
      EXPECT_EQ(first->targeted, 1);
      EXPECT_EQ(enemy->hasActed, 0);  // the attack will set it
    } else {
      EXPECT_EQ(next, NATURAL);
      EXPECT_EQ(first->targeted, 0);
      EXPECT_EQ(enemy->hasActed, 1);
    }
  }
}

}  // namespace
}  // namespace battletest
