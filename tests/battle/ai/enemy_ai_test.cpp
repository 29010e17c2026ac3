// The enemy's target choices and destinations, and the game's AI against the
// step-by-step reference on generated fields.
#include "battle/ai/enemy_ai.h"

#include <array>
#include <random>
#include <vector>

#include "battle/ai/ai_field.h"
#include "battle/ai/ai_reference.h"
#include "battle/map/ranges.h"
#include "gtest/gtest.h"

namespace battletest {
namespace {

// What the phase driver does before the enemy's first choice.
void prepare(Field& f, Unit* actor) {
  f.d.selectedUnit = f.indexOf(actor);
  std::fill(std::begin(f.m.moveRange), std::end(f.m.moveRange), 0);
  fillMoveRange(f.m, actor->cellX, actor->cellY, actor->move, actor->side, 1);
  std::fill(std::begin(f.m.attackRange), std::end(f.m.attackRange), 0);
  fillAttackRange(f.m, actor->cellX, actor->cellY, actor->range);
}

int targetBeforeMove(Field& f, Unit* actor) {
  prepare(f, actor);
  enemyAIOf(f.d).chooseTargetBeforeMove();
  return f.d.aiTargetUnit;
}

TEST(EnemyTarget, TemptLuresOverEveryOtherUnit) {
  struct Case {
    int temptedX, temptedY;  // the luring ally; a plain ally stands next to the enemy
    bool lureInReach;
  };
  for (const Case& c : {Case{16, 12, false}, Case{12, 13, true}}) {
    Field f;
    Unit* enemy = f.enemy(10, 10);
    Unit* lure = f.ally(c.temptedX, c.temptedY, 9);
    Unit* near = f.ally(11, 10, 1);  // weaker, nearer, defended
    f.d.stageData->defendedNames[0] = "ペムリン";
    near->name = "ペムリン";
    lure->name = "ミリア";
    f.tempt(lure);
    EXPECT_EQ(targetBeforeMove(f, enemy), f.indexOf(lure)) << c.lureInReach;
    // Once moved, the unit in range still comes first, then the lure.
    enemyAIOf(f.d).chooseTargetInRange();
    EXPECT_EQ(f.d.aiTargetUnit, f.indexOf(near));
  }
  // A Tempt whose area does not reach the enemy lures nothing.
  Field f;
  Unit* enemy = f.enemy(10, 10);
  Unit* far = f.ally(30, 30, 9);
  f.tempt(far);
  Unit* near = f.ally(12, 10);
  EXPECT_EQ(targetBeforeMove(f, enemy), f.indexOf(near));
}

TEST(EnemyTarget, TiesGoToTheLaterUnitAndTheDefendedListCountsPerEntry) {
  struct Case {
    int firstEntries, secondEntries;
    int secondHP;
    int chosen;  // 0 first ally, 1 second
  };
  const Case cases[] = {
      {0, 0, 5, 0},                // same HP: the first gets the HP and distance bonuses
      {0, 0, 4, 1},                // lower HP scores exactly as much as the first: the later wins the tie
      {1, 0, 5, 0}, {0, 1, 5, 1},  // +100 outweighs the first one's bonuses
      {1, 2, 5, 1},                // a name listed twice counts twice
      {2, 1, 5, 0},
  };
  for (const Case& c : cases) {
    Field f;
    Unit* enemy = f.enemy(10, 10);
    Unit* first = f.unit("ミリア", SIDE_ALLY, 13, 10);
    Unit* second = f.unit("ジャック", SIDE_ALLY, 10, 13, c.secondHP);
    for (int i = 0; i < c.firstEntries; ++i) f.d.stageData->defendedNames[i] = "ミリア";
    for (int i = 0; i < c.secondEntries; ++i) f.d.stageData->defendedNames[2 + i] = "ジャック";
    EXPECT_EQ(targetBeforeMove(f, enemy), f.indexOf(c.chosen == 0 ? first : second))
        << c.firstEntries << c.secondEntries << c.secondHP;
  }
  // After the move, two units in range with equal HP: the later one.
  Field f;
  Unit* enemy = f.enemy(10, 10);
  f.ally(11, 10);
  Unit* later = f.ally(10, 11);
  f.d.selectedUnit = f.indexOf(enemy);
  enemyAIOf(f.d).chooseTargetInRange();
  EXPECT_EQ(f.d.aiTargetUnit, f.indexOf(later));
  EXPECT_EQ(later->targeted, 1);
}

TEST(EnemyTarget, TheFirstUnitOfTheListTakesPartInEveryChoice) {
  // Two allies ahead of the enemy in the list; the first of them is unit 0.
  struct Case {
    int firstHP, firstX;    // the first ally at (firstX, 10)
    int secondHP, secondY;  // the second at (10, secondY)
    int chosen;             // 0 first, 1 second
  };
  const Case cases[] = {
      {5, 13, 4, 13, 1},  // 1000 + 20 + 1 against 1000 + 21: a tie, the later wins
      {5, 13, 3, 15, 1},  // the same tie from farther away
      {5, 13, 5, 13, 0},  // same HP: the first keeps its HP and distance bonuses
      {4, 13, 5, 12, 0},  // the second nearer but stronger: 1001
      {5, 14, 5, 13, 0},  // nearer but equal HP: 1011 against 1021
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.firstHP << "@" << c.firstX << " " << c.secondHP << "@" << c.secondY);
    Field f;
    Unit* first = f.unit("ミリア", SIDE_ALLY, c.firstX, 10, c.firstHP);
    f.unit("ジャック", SIDE_ALLY, 10, c.secondY, c.secondHP);
    Unit* enemy = f.enemy(10, 10);
    ASSERT_EQ(f.indexOf(first), 0);
    EXPECT_EQ(targetBeforeMove(f, enemy), c.chosen == 0 ? 0 : 1);
    EXPECT_EQ(f.d.aiTargetCrystal, -1);
  }

  // Once moved: unit 0 in range is struck, marked and walked to.
  struct InRange {
    int firstHP, secondHP;
    bool secondInRange;
    int chosen;
  };
  const InRange after[] = {
      {5, 5, false, 0},  // 10010 against 10
      {5, 5, true, 1},   // a tie: the later
      {4, 5, true, 0},   // 10010 against 10000
      {5, 4, true, 1},
  };
  for (const InRange& c : after) {
    SCOPED_TRACE(::testing::Message() << c.firstHP << " " << c.secondHP << " " << c.secondInRange);
    Field f;
    Unit* first = f.unit("ミリア", SIDE_ALLY, 11, 10, c.firstHP);
    Unit* second = f.unit("ジャック", SIDE_ALLY, c.secondInRange ? 10 : 20, 11, c.secondHP);
    f.enemy(10, 10);
    f.d.selectedUnit = 2;
    enemyAIOf(f.d).chooseTargetInRange();
    EXPECT_EQ(f.d.aiTargetUnit, c.chosen);
    EXPECT_EQ(first->targeted, c.chosen == 0 ? 1 : 0);
    EXPECT_EQ(second->targeted, c.chosen == 1 ? 1 : 0);
  }

  // Unit 0 alone and out of range is still the target after the move (the
  // attack then finds it out of reach); before the move it is walked toward.
  Field f;
  Unit* far = f.ally(20, 10);
  Unit* enemy = f.enemy(10, 10);
  f.d.selectedUnit = 1;
  enemyAIOf(f.d).chooseTargetInRange();
  EXPECT_EQ(f.d.aiTargetUnit, 0);
  EXPECT_EQ(far->targeted, 1);
  far->targeted = 0;
  EXPECT_EQ(targetBeforeMove(f, enemy), 0);
  EXPECT_EQ(enemyAIOf(f.d).chooseMoveDestination(), 0);
  EXPECT_EQ(f.m.pathTargetX, 14);  // as far along its path as the move reaches
  EXPECT_EQ(f.m.pathTargetY, 10);
}

TEST(EnemyTarget, ACrystalIsTakenWithinTwoOrThreeCellsByTheUnitsDistance) {
  // The only ally is walled in (no cell to strike it from); the limit for a
  // crystal is 3 while the chosen unit is nearer than 5 cells, else 2.
  struct Case {
    const char* name;
    int allyDist;                              // the ally at (10 + allyDist, 10); 0: no ally at all
    std::vector<std::array<int, 3>> crystals;  // x, y, durability
    int expectCrystal;                         // -1: the ally stays the target (or nothing)
  };
  const Case cases[] = {
      {"unit at 4, crystal at 3", 4, {{7, 10, 3}}, 0},
      {"unit at 5, crystal at 3", 5, {{7, 10, 3}}, -1},
      {"unit at 5, crystal at 2", 5, {{8, 10, 3}}, 0},
      {"unit at 4, crystal at 4", 4, {{6, 10, 3}}, -1},
      {"no unit, crystal at 2", 0, {{10, 8, 3}}, 0},
      {"no unit, crystal at 3", 0, {{10, 7, 3}}, -1},
      // The crystal taken at 2 sets the distance: a worn one at 3 follows.
      {"unit at 5, crystals at 2 then 3", 5, {{8, 10, 3}, {10, 7, 1}}, 1},
      {"unit at 5, crystals at 3 then 2", 5, {{10, 7, 1}, {8, 10, 3}}, 1},
      // Equal durability: the nearer one replaces the one before it.
      {"unit at 4, equal crystals at 3 then 2", 4, {{7, 10, 2}, {10, 8, 2}}, 1},
      {"unit at 4, equal crystals at 2 then 3", 4, {{10, 8, 2}, {7, 10, 2}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field f;
    Unit* enemy = f.enemy(10, 10);
    if (c.allyDist > 0) {
      const int ax = 10 + c.allyDist;
      f.ally(ax, 10);
      for (int x = ax - 2; x <= ax + 2; ++x)
        for (int y = 8; y <= 12; ++y)
          if (x != ax || y != 10) f.wall(x, y);
    }
    for (const auto& k : c.crystals) f.crystal(k[0], k[1], k[2]);
    const int unit = targetBeforeMove(f, enemy);
    EXPECT_EQ(f.d.aiTargetCrystal, c.expectCrystal);
    EXPECT_EQ(unit, c.expectCrystal != -1 || c.allyDist == 0 ? -1 : 1);
  }
}

TEST(EnemyTarget, NobodyReachableDrawsItToTheNearestAndOnlyThenToACrystal) {
  auto walledAlly = [](Field& f, int x, int y) {
    f.ally(x, y);
    for (int wx = x - 2; wx <= x + 2; ++wx)
      for (int wy = y - 2; wy <= y + 2; ++wy)
        if (wx != x || wy != y) f.wall(wx, wy);
  };
  {
    // Neither can be struck: the nearer later one outweighs the first's HP
    // bonus by 500.
    Field f;
    Unit* enemy = f.enemy(10, 10);
    walledAlly(f, 18, 10);
    walledAlly(f, 10, 16);
    EXPECT_EQ(targetBeforeMove(f, enemy), 2);
    EXPECT_EQ(f.d.aiTargetCrystal, -1);
  }
  {
    // One reachable unit anywhere in the list keeps the enemy off crystals,
    // even when the last candidate cannot be reached.
    Field f;
    Unit* enemy = f.enemy(10, 10);
    f.ally(13, 10);
    walledAlly(f, 10, 18);
    f.crystal(8, 10, 1);
    EXPECT_EQ(targetBeforeMove(f, enemy), 1);
    EXPECT_EQ(f.d.aiTargetCrystal, -1);
    EXPECT_EQ(f.d.aiReachable, 0);
  }
}

TEST(EnemyTarget, CrystalsByDistanceAndDurability) {
  struct Case {
    int allyX, allyY;  // out of reach (walled in, or far away)
    int crystalX, crystalY, durability;
    int crystal2X, crystal2Y, durability2;  // -1: none
    int expectCrystal;                      // -1: the ally stays the target
  };
  const Case cases[] = {
      {30, 30, 12, 10, 3, -1, -1, 0, 0},   // distance 2: taken
      {30, 30, 13, 10, 3, -1, -1, 0, -1},  // distance 3 with the unit 40 away: not
      {10, 13, 13, 10, 3, -1, -1, 0, 0},   // distance 3 with the unit 3 away (walled in): taken
      {30, 30, 11, 11, 3, 9, 11, 1, 1},    // durabilities 3 and 1: the worn one
      {30, 30, 11, 11, 1, 9, 11, 1, 0},    // equal durability, equal distance: the first stays
  };
  for (const Case& c : cases) {
    Field f;
    Unit* enemy = f.enemy(10, 10);
    f.ally(c.allyX, c.allyY);
    for (int x = c.allyX - 2; x <= c.allyX + 2; ++x)
      for (int y = c.allyY - 2; y <= c.allyY + 2; ++y)
        if (std::abs(x - c.allyX) + std::abs(y - c.allyY) == 2 || (x != c.allyX || y != c.allyY))
          f.wall(x, y);
    f.crystal(c.crystalX, c.crystalY, c.durability);
    if (c.crystal2X != -1) f.crystal(c.crystal2X, c.crystal2Y, c.durability2);
    const int unit = targetBeforeMove(f, enemy);
    EXPECT_EQ(f.d.aiTargetCrystal, c.expectCrystal) << c.crystalX << "," << c.crystalY;
    EXPECT_EQ(unit, c.expectCrystal == -1 ? 1 : -1);
  }
}

TEST(EnemyTarget, AfterMovingTheCrystalInRangeOrNothing) {
  Field f;
  Unit* enemy = f.enemy(10, 10);
  f.ally(30, 30);
  Crystal* worn = f.crystal(10, 11, 1);
  f.crystal(11, 10, 3);
  f.d.selectedUnit = f.indexOf(enemy);
  enemyAIOf(f.d).chooseTargetInRange();
  EXPECT_EQ(f.d.aiTargetUnit, -1);
  EXPECT_EQ(f.d.aiTargetCrystal, 0);
  EXPECT_EQ(worn->targeted, 1);

  // Nobody at all: the actor itself stands for "no target", nothing marked.
  Field alone;
  Unit* only = alone.enemy(10, 10);
  alone.d.selectedUnit = 0;
  enemyAIOf(alone.d).chooseTargetInRange();
  EXPECT_EQ(alone.d.aiTargetUnit, 0);
  EXPECT_EQ(only->targeted, 0);
  prepare(alone, only);
  enemyAIOf(alone.d).chooseTargetBeforeMove();
  EXPECT_EQ(enemyAIOf(alone.d).chooseMoveDestination(), -1);
}

TEST(EnemyDestination, StaysStepsBackOrWalksUp) {
  struct Case {
    int move, range, targetX, targetY;
    int result, destX, destY;
  };
  const Case cases[] = {
      {5, 2, 11, 10, 1, 10, 10},  // next to it, range 2: stays
      {5, 4, 11, 10, 1, 8, 10},   // range 4 next to it: back to the first free cell at 3 (scan order)
      {5, 2, 14, 10, 1, 13, 10},  // four ahead: three steps, stops next to it
      {3, 2, 20, 10, 0, 12, 10},  // too far: as far as the move allows along the path
  };
  for (const Case& c : cases) {
    Field f;
    Unit* enemy = f.enemy(10, 10, c.move, c.range);
    Unit* target = f.ally(c.targetX, c.targetY);
    prepare(f, enemy);
    f.d.aiTargetUnit = f.indexOf(target);
    EXPECT_EQ(enemyAIOf(f.d).chooseMoveDestination(), c.result) << c.range << " " << c.targetX;
    EXPECT_EQ(f.m.pathTargetX, c.destX) << c.range << " " << c.targetX;
    EXPECT_EQ(f.m.pathTargetY, c.destY) << c.range << " " << c.targetX;
    EXPECT_EQ(f.m.moveRange[cellIndex(10, 10)], c.move);  // the real move range is left
  }
}

// ------------------------------------------------------------ differential

// Everything the choices write, to compare the two procedures.
struct Outcome {
  int unit, crystal, result, pathX, pathY, pathLength;
  std::vector<int> moveRange, targeted;
  bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(const Field& f, int result) {
  Outcome o{f.d.aiTargetUnit, f.d.aiTargetCrystal, result, f.m.pathTargetX,
            f.m.pathTargetY,  f.m.pathLength,      {},     {}};
  o.moveRange.assign(std::begin(f.m.moveRange), std::end(f.m.moveRange));
  for (const Unit* u : f.d.units) o.targeted.push_back(u->targeted);
  for (const Crystal* c : f.m.crystals) o.targeted.push_back(c->targeted);
  return o;
}

void resetMarks(Field& f) {
  for (Unit* u : f.d.units) u->targeted = 0;
  for (Crystal* c : f.m.crystals) c->targeted = 0;
}

TEST(EnemyAIDifferential, SameDecisionsAsTheStepByStepProcedure) {
  std::mt19937 rng(20261214);
  auto roll = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int compared = 0, crystalTargets = 0, moved = 0;
  for (int field = 0; field < 60; ++field) {
    Field f;
    // A 24 x 24 arena (sometimes at the map's corner) with walls and mud.
    const int ox = field % 3 == 0 ? 0 : 20, oy = field % 3 == 0 ? 0 : 30;
    for (int i = 0; i < 60; ++i) f.m.terrain[cellIndex(ox + roll(24), oy + roll(24))] = 1 + roll(2);
    auto freeCell = [&](int& x, int& y) {
      do {
        x = ox + roll(24);
        y = oy + roll(24);
      } while (f.m.occupancy[cellIndex(x, y)] != OCC_EMPTY || f.m.terrain[cellIndex(x, y)] == 1);
    };
    const char* names[] = {"ペムリン", "ミリア", "ジャック"};
    for (int i = 0; i < 2 + roll(5); ++i) {
      int x, y;
      freeCell(x, y);
      Unit* a = f.unit(names[roll(3)], SIDE_ALLY, x, y, 1 + roll(4));
      if (roll(6) == 0) f.tempt(a);
      if (roll(8) == 0) a->hp = 0;  // dying: no candidate
    }
    for (int i = 0; i < 2 + roll(4); ++i) {
      int x, y;
      freeCell(x, y);
      f.unit("蜂", SIDE_ENEMY, x, y, 5, 2 + roll(5), 1 + roll(5));
    }
    for (int i = 0; i < 2 + roll(8); ++i) {
      int x, y;
      freeCell(x, y);
      f.crystal(x, y, 1 + roll(3));
    }
    f.d.stageData->defendedNames[0] = names[roll(3)];
    f.d.stageData->defendedNames[1] = names[roll(3)];

    for (size_t i = 0; i < f.d.units.size(); ++i) {
      Unit* actor = f.d.units[i];
      if (actor->side != SIDE_ENEMY) continue;
      ReferenceAI reference{f.d, f.m};
      // Before the move, and the destination.
      prepare(f, actor);
      reference.chooseTargetBeforeMove();
      const int refResult = reference.chooseMoveDestination();
      const Outcome expected = outcomeOf(f, refResult);
      prepare(f, actor);
      enemyAIOf(f.d).chooseTargetBeforeMove();
      const int result = enemyAIOf(f.d).chooseMoveDestination();
      ASSERT_EQ(outcomeOf(f, result), expected) << "field " << field << " enemy " << i;
      crystalTargets += expected.crystal != -1;
      // The enemy stands at its destination; the choice in range.
      if (result != -1 && f.m.occupancy[cellIndex(f.m.pathTargetX, f.m.pathTargetY)] == OCC_EMPTY) {
        actor->cellX = f.m.pathTargetX;
        actor->cellY = f.m.pathTargetY;
        f.d.rebuildOccupancy();
        ++moved;
      }
      std::fill(std::begin(f.m.attackRange), std::end(f.m.attackRange), 0);
      fillAttackRange(f.m, actor->cellX, actor->cellY, actor->range);
      reference.chooseTargetInRange();
      const Outcome expectedAfter = outcomeOf(f, 0);
      resetMarks(f);
      enemyAIOf(f.d).chooseTargetInRange();
      ASSERT_EQ(outcomeOf(f, 0), expectedAfter) << "field " << field << " enemy " << i << " after moving";
      resetMarks(f);
      ++compared;
    }
  }
  // The fields exercise the branches, not only the easy ones.
  EXPECT_GT(compared, 150);
  EXPECT_GT(crystalTargets, 3);
  EXPECT_GT(moved, 50);
}

}  // namespace
}  // namespace battletest
