// The enemy phase's driver on a bare field: the cursor goes to each enemy in
// turn and the map scrolls with it, then back to the first ally.
#include <gtest/gtest.h>

#include "ai_field.h"
#include "battle/ai/enemy_ai.h"
#include "battle/battle_state.h"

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
    const int next = f.d.updateEnemyTurn();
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

}  // namespace
}  // namespace battletest
