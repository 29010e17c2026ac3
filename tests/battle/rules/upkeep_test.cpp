// The upkeep (statuses, finishing, fading, removal with corpses and counts,
// broken crystals) and every victory and defeat condition.
#include "battle/rules/upkeep.h"

#include "battle/ai/ai_field.h"
#include "battle/battle_state.h"
#include "gtest/gtest.h"

namespace battletest {
namespace {

// A status that counts how often it is applied.
class CountingStatus : public UnitState {
 public:
  // turns is handed on to UnitState as the status's turns. The test uses 0 and -1 as spent and 1
  // as lasting.
  CountingStatus(const char* name, int turns, int* applies)
      : UnitState(name, 4, turns, 0), applies(applies) {}
  // Counts each call and adds the status to the battlefield's areaStatuses on its first apply. The
  // test can then see upkeep take it off that list when it expires.
  void apply(Unit*, Battlefield* d) override {
    ++*applies;
    if (!registered) {
      d->areaStatuses.push_back(this);
      registered = 1;
    }
  }
  // A counter owned by the test, one for each status.
  int* applies;
};

TEST(Upkeep, StatusesApplyOnceAndExpireWhenTheirTurnsRunOut) {
  Field f;
  Unit* u = f.ally(10, 10);
  int appliesA = 0, appliesB = 0, appliesC = 0;
  // Three statuses with turns 0, 1 and -1. Only the one with 1 outlives the first update.
  auto* spent = new CountingStatus("麻痺", 0, &appliesA);  // applied once more, then gone
  auto* lasting = new CountingStatus("誘惑", 1, &appliesB);
  auto* spentToo = new CountingStatus("点火", -1, &appliesC);
  u->statuses = {spent, lasting, spentToo};
  updateUnits(f.d);
  EXPECT_EQ(appliesA, 1);
  EXPECT_EQ(appliesC, 1);  // the status that moved into the freed place is handled too
  ASSERT_EQ(u->statuses.size(), 1u);
  EXPECT_EQ(u->statuses[0], lasting);
  // Expired statuses leave areaStatuses too, even though each one added itself there when applied.
  ASSERT_EQ(f.d.areaStatuses.size(), 1u);
  EXPECT_EQ(f.d.areaStatuses[0], lasting);
  // A second update must not apply the lasting status again, so its counter stays at 1.
  updateUnits(f.d);
  EXPECT_EQ(appliesB, 1);  // applied stays set
  // Running its turns down to 0 makes the next update drop it from both lists.
  lasting->turnsLeft = 0;
  updateUnits(f.d);
  EXPECT_TRUE(u->statuses.empty());
  EXPECT_TRUE(f.d.areaStatuses.empty());
}

// An ally finishes only when moved, acted and the crystal action are all used. A golem with the
// same flags does not finish, and the enemy is left alone.
TEST(Upkeep, AlliesWithNothingLeftFinishExceptGolems) {
  Field f;
  Unit* done = f.ally(10, 10);
  Unit* golem = f.unit("ロックゴーレム", SIDE_ALLY, 11, 10);
  Unit* notYet = f.ally(12, 10);
  Unit* enemy = f.enemy(13, 10);
  for (Unit* u : {done, golem, notYet, enemy}) u->hasMoved = u->hasActed = u->crystalActionUsed = 1;
  // One flag still open keeps this ally from finishing.
  notYet->crystalActionUsed = 0;
  updateUnits(f.d);
  EXPECT_EQ(done->finished, 1);
  EXPECT_EQ(golem->finished, 0);
  EXPECT_EQ(notYet->finished, 0);
  EXPECT_EQ(enemy->finished, 0);
}

TEST(Upkeep, TheDeadFadeUntilTheirNumbersAreShownThenLeave) {
  Field f;
  // The ally at index 0 puts the dying enemy at index 1 and the later enemy at index 2, which is
  // the selected one.
  f.ally(9, 9);
  Unit* dying = f.enemy(10, 10);
  Unit* after = f.enemy(11, 10);
  f.d.selectedUnit = 2;
  dying->hp = 0;
  dying->damagePopups = {-5};
  // While a pop-up is pending, the dead unit only fades. After two updates its alpha is 235 and it
  // is still listed.
  updateUnits(f.d);
  updateUnits(f.d);
  EXPECT_EQ(dying->alpha, 235);
  ASSERT_EQ(f.d.units.size(), 3u);
  // Once its numbers are shown, the next update removes it, and every unit behind it moves down
  // one place.
  dying->damagePopups.clear();
  updateUnits(f.d);
  ASSERT_EQ(f.d.units.size(), 2u);
  EXPECT_EQ(f.d.units[1], after);
  EXPECT_EQ(f.d.selectedUnit, 1);  // the selection follows its unit
}

TEST(Upkeep, ARunningAttacksTargetIndexFollowsItsUnit) {
  Field f;
  // The order is dying 0, ally 1, target 2. Removing index 0 shifts the target to index 1, and
  // attackTarget must follow it.
  Unit* dying = f.enemy(10, 10);
  f.ally(9, 9);
  Unit* target = f.enemy(11, 10);
  dying->hp = 0;
  f.d.selectedUnit = 1;
  f.d.attackTarget = 2;
  updateUnits(f.d);
  ASSERT_EQ(f.d.units.size(), 2u);
  EXPECT_EQ(f.d.units[f.d.attackTarget], target);  // the effect stays on its target
  target->hp = 0;
  updateUnits(f.d);
  EXPECT_EQ(f.d.attackTarget, -1);  // gone: the effect has no target, not another unit
}

TEST(Upkeep, RemovalLeavesCorpsesAndCounts) {
  struct Case {
    const char* name;
    int side, hp, leavesCorpse;
    int object;  // at the cell afterwards
    int alliesLost, golemsLost, rabbitsLost, defendedLost, targetsDestroyed;
  };
  const Case cases[] = {
      {"ペムリン", SIDE_ALLY, 0, 1, -1, 1, 0, 0, 1, 0},
      {"ロックゴーレム", SIDE_ALLY, -3, 1, -1, 1, 1, 0, 0, 0},
      {"ロックゴーレム", SIDE_ALLY, -10000, 1, -1, 0, 0, 0, 0, 0},  // crystallised
      {"骨兎クラブ", SIDE_ALLY, 0, 1, 19, 1, 0, 1, 0, 0},
      {"骨兎スペード", SIDE_ENEMY, 0, 1, 22, 0, 0, 0, 0, 2},  // two target slots hold its name
      {"骨兎ジョーカー", SIDE_ENEMY, 0, 1, 46, 0, 0, 0, 0, 0},
      {"骨兎ハート", SIDE_ENEMY, 0, 0, -1, 0, 0, 0, 0, 0},  // killed by the joker: no corpse
      {"蜂", SIDE_ENEMY, 0, 1, -1, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Field f;
    // Slot 1 of the defended list holds the heroine. Slots 0 and 3 of the target list both hold
    // the spade rabbit, so its death counts as two targets.
    f.d.stageData->defendedNames[1] = "ペムリン";
    f.d.stageData->targetNames[0] = "骨兎スペード";
    f.d.stageData->targetNames[3] = "骨兎スペード";
    // One unit per case at (20, 21) with the row's HP. A golem at -3 dies ordinarily; the -10000
    // row is the crystallised one.
    Unit* u = f.unit(c.name, c.side, 20, 21, c.hp);
    u->leavesCorpse = static_cast<unsigned char>(c.leavesCorpse);
    // Field leaves the global statistics as they were, so only the change is compared.
    const GameStatistics before = systemData.statistics;
    updateUnits(f.d);
    // Every row is removed in a single update, since no row has a pop-up pending.
    EXPECT_TRUE(f.d.units.empty()) << c.name;
    // Only bone rabbits with leavesCorpse set leave an object. The heroine and the bee leave -1
    // even with the flag set.
    EXPECT_EQ(f.m.object[cellIndex(20, 21)], c.object) << c.name;
    // A crystallised golem counts in neither alliesLost nor golemsLost, unlike the same golem at
    // -3.
    EXPECT_EQ(f.d.stageRecord->alliesLost, c.alliesLost) << c.name;
    EXPECT_EQ(f.d.stageRecord->golemsLost, c.golemsLost) << c.name;
    EXPECT_EQ(systemData.statistics.golemsLost - before.golemsLost, c.golemsLost) << c.name;
    EXPECT_EQ(systemData.statistics.rabbitsLost - before.rabbitsLost, c.rabbitsLost) << c.name;
    EXPECT_EQ(f.d.defendedLost, c.defendedLost) << c.name;
    EXPECT_EQ(f.d.targetsDestroyed, c.targetsDestroyed) << c.name;
  }
  // A crystallised golem still counts for the defended list.
  Field f;
  // Two slots name the golem, and each matching slot counts once in defendedLost.
  f.d.stageData->defendedNames = {"ロックゴーレム", "ロックゴーレム", "", "", ""};
  f.unit("ロックゴーレム", SIDE_ALLY, 5, 5, -10000);
  updateUnits(f.d);
  EXPECT_EQ(f.d.defendedLost, 2);
  EXPECT_EQ(f.d.stageRecord->alliesLost, 0);
}

TEST(Upkeep, EveryBoneRabbitLeavesItsOwnCorpseOnEitherSide) {
  struct Case {
    const char* name;
    int object;
  };
  const Case cases[] = {
      {"骨兎クラブ", 19},   {"骨兎ハート", 20},     {"骨兎ダイヤ", 21},
      {"骨兎スペード", 22}, {"骨兎ジョーカー", 46},
  };
  for (const Case& c : cases) {
    for (int side : {SIDE_ALLY, SIDE_ENEMY}) {
      for (int leaves : {1, 0}) {
        Field f;
        f.m.object[cellIndex(33, 7)] = 5;  // a flower: a corpse replaces what lay there
        Unit* u = f.unit(c.name, side, 33, 7, 0);
        u->leavesCorpse = static_cast<unsigned char>(leaves);
        updateUnits(f.d);
        // With leavesCorpse at 0 the flower stays. The side makes no difference to either outcome.
        EXPECT_EQ(f.m.object[cellIndex(33, 7)], leaves ? c.object : 5) << c.name << " side " << side;
        // The corpse covers only the unit's own cell, never its neighbours.
        EXPECT_EQ(f.m.object[cellIndex(34, 7)], -1) << c.name;
        EXPECT_EQ(f.m.object[cellIndex(33, 8)], -1) << c.name;
      }
    }
  }
}

TEST(Upkeep, BrokenCrystalsLeaveTogetherAndTheBarriersAreRebuilt) {
  Field f;
  // Four crystals on a square's corners enclose its middle; two break at once.
  f.crystal(10, 10);
  f.crystal(14, 10);
  f.crystal(10, 14);
  f.crystal(14, 14);
  // A fifth crystal far away, so the renumbering of the survivors can be checked.
  f.crystal(30, 35);
  f.m.rebuildBarriers();
  ASSERT_GT(f.m.barrier[cellIndex(12, 12)], 0);
  // Durability 0 and below both count as broken. These are the crystals at (14, 10) and (14, 14),
  // removed in the same update.
  f.m.crystals[1]->durability = 0;
  f.m.crystals[3]->durability = -1;
  updateUnits(f.d);
  ASSERT_EQ(f.m.crystals.size(), 3u);
  // The survivors are packed together: (10, 14) moves from index 2 to 1 and (30, 35) from 4 to 2.
  // The broken cells read -1.
  EXPECT_EQ(f.m.crystalIndex[cellIndex(14, 10)], -1);
  EXPECT_EQ(f.m.crystalIndex[cellIndex(10, 14)], 1);
  EXPECT_EQ(f.m.crystalIndex[cellIndex(30, 35)], 2);
  // With only (10, 10) and (10, 14) of the square left, the middle carries no barrier, and neither
  // does the former crystal cell.
  EXPECT_EQ(f.m.barrier[cellIndex(12, 12)], 0);
  EXPECT_EQ(f.m.barrier[cellIndex(14, 14)], 0);
}

// ------------------------------------------------------- victory and defeat

TEST(VictoryDefeat, EveryConditionType) {
  // One row per victory and defeat condition. The bools decide which units are placed before the
  // check.
  struct Case {
    const char* what;
    int victoryType, victoryCount, victoryTurn;
    int defeatType, defeatCount, defeatTurn;
    int turn, enemyTurn, targetsDestroyed, defendedLost;
    bool enemiesLeft, targetLeft, allyInArea, defendedLeft, alliesLeft;
    int expected;
  };
  // Shorthand for the expected state in the rows.
  const int N = NATURAL, V = VICTORY, D = DEFEAT;
  // Going by the row names, victory types are 0 all enemies, 1 targets, 2 survive and 3 area.
  // Defeat types are 0 defended, 1 all allies and 2 turn limit. Where a victory and a defeat hold
  // together, as in the last two rows, DEFEAT is expected.
  const Case cases[] = {
      {"all enemies gone", 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, false, false, false, true, true, V},
      {"enemies left", 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, true, false, false, true, true, N},
      {"targets N=0, gone", 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, true, false, false, true, true, V},
      {"targets N=0, left", 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, true, true, false, true, true, N},
      {"targets N<0, only targets left", 1, -1, 0, 1, 0, 0, 1, 0, 0, 0, false, true, false, true, true, V},
      {"targets N<0, others left", 1, -1, 0, 1, 0, 0, 1, 0, 0, 0, true, true, false, true, true, N},
      {"targets N>0, enough", 1, 2, 0, 1, 0, 0, 1, 0, 2, 0, true, true, false, true, true, V},
      {"targets N>0, not yet", 1, 2, 0, 1, 0, 0, 1, 0, 1, 0, true, true, false, true, true, N},
      {"survive, reached", 2, 0, 5, 1, 0, 0, 5, 0, 0, 0, true, false, false, true, true, V},
      {"survive, not yet", 2, 0, 5, 1, 0, 0, 4, 1, 0, 0, true, false, false, true, true, N},
      {"area reached", 3, 0, 0, 1, 0, 0, 1, 0, 0, 0, true, false, true, true, true, V},
      {"area not reached", 3, 0, 0, 1, 0, 0, 1, 0, 0, 0, true, false, false, true, true, N},
      {"defended N=0, gone", 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, true, false, false, false, true, D},
      {"defended N=0, left", 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, true, false, false, true, true, N},
      {"defended N<0, only defended left", 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, true, false, false, true, false, D},
      {"defended N<0, others left", 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, true, false, false, true, true, N},
      {"defended N>0, enough lost", 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, true, false, false, true, true, D},
      {"defended N>0, none lost", 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, true, false, false, true, true, N},
      {"all allies gone", 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, true, false, false, false, false, D},
      {"turn reached in the enemy phase", 0, 0, 0, 2, 0, 3, 3, 1, 0, 0, true, false, false, true, true, D},
      {"turn reached in the player phase", 0, 0, 0, 2, 0, 3, 3, 0, 0, 0, true, false, false, true, true, N},
      {"survive and turn limit together", 2, 0, 3, 2, 0, 3, 3, 1, 0, 0, true, false, false, true, true, D},
      {"both sides gone", 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, false, false, false, false, false, D},
  };
  for (const Case& c : cases) {
    Field f;
    StageData& s = *f.d.stageData;
    s.victoryType = c.victoryType;
    s.victoryCount = c.victoryCount;
    s.victoryTurn = c.victoryTurn;
    s.defeatType = c.defeatType;
    s.defeatCount = c.defeatCount;
    s.defeatTurn = c.defeatTurn;
    // The area spans x 30 to 32 and y 40 to 41. The ally for it stands at (32, 41), one of its
    // corners.
    s.victoryArea[0] = 30;
    s.victoryArea[1] = 32;
    s.victoryArea[2] = 40;
    s.victoryArea[3] = 41;
    s.targetNames[0] = "黒のキング";
    s.defendedNames[0] = "ミリア";
    f.d.stageRecord->turn = c.turn;
    // The turn limit defeats only in the enemy phase (enemyTurn 1). Survive reaches its turn in
    // the player phase.
    f.d.enemyTurn = static_cast<unsigned char>(c.enemyTurn);
    f.d.targetsDestroyed = c.targetsDestroyed;
    f.d.defendedLost = c.defendedLost;
    // Every other unit stands at x 50 or beyond, outside the area.
    if (c.enemiesLeft) f.enemy(50, 50);
    if (c.targetLeft) f.unit("黒のキング", SIDE_ENEMY, 51, 50);
    if (c.allyInArea) f.ally(32, 41);
    if (c.defendedLeft) f.unit("ミリア", SIDE_ALLY, 52, 50);
    if (c.alliesLeft) f.ally(53, 50);
    EXPECT_EQ(victoryDefeatState(f.d, NATURAL), c.expected) << c.what;
  }
}

TEST(VictoryDefeat, TheAreaHoldsItsEdgeCellsAtBothCorners) {
  // The area is x 30..32, y 40..41, both ends included.
  struct Case {
    int x, y, side;
    bool inside;
  };
  const Case cases[] = {
      {30, 40, SIDE_ALLY, true},  {32, 41, SIDE_ALLY, true},   {30, 41, SIDE_ALLY, true},
      {32, 40, SIDE_ALLY, true},  {29, 40, SIDE_ALLY, false},  {30, 39, SIDE_ALLY, false},
      {33, 41, SIDE_ALLY, false}, {32, 42, SIDE_ALLY, false},  {29, 39, SIDE_ALLY, false},
      {33, 42, SIDE_ALLY, false}, {31, 40, SIDE_ENEMY, false}, {32, 41, SIDE_ENEMY, false},
  };
  for (const Case& c : cases) {
    Field f;
    StageData& s = *f.d.stageData;
    s.victoryType = VICTORY_REACH_AREA;
    s.defeatType = DEFEAT_ALL_ALLIES;
    s.victoryArea[0] = 30;
    s.victoryArea[1] = 32;
    s.victoryArea[2] = 40;
    s.victoryArea[3] = 41;
    // The far ally keeps the all-allies defeat away when the tested unit is an enemy. The far
    // enemy stands outside the area.
    f.ally(5, 5);
    f.enemy(60, 60);
    // Enemies inside the area never count.
    f.unit(c.side == SIDE_ALLY ? "ミリア" : "蜂", c.side, c.x, c.y);
    EXPECT_EQ(victoryDefeatState(f.d, NATURAL), c.inside ? VICTORY : NATURAL)
        << c.x << "," << c.y << " side " << c.side;
  }
}

TEST(VictoryDefeat, DyingUnitsCountUntilRemoved) {
  Field f;
  f.d.stageData->victoryType = VICTORY_ALL_ENEMIES;
  f.d.stageData->defeatType = DEFEAT_ALL_ALLIES;
  f.ally(10, 10);
  Unit* e = f.enemy(11, 10);
  // Dead with a pop-up pending, the enemy still stands in units, so the first check still finds an
  // enemy left.
  e->hp = -2;
  e->damagePopups = {-4};
  updateUnits(f.d);
  EXPECT_EQ(victoryDefeatState(f.d, NATURAL), NATURAL);
  // Once its numbers are shown it is removed, and the all-enemies victory follows.
  e->damagePopups.clear();
  updateUnits(f.d);
  EXPECT_EQ(victoryDefeatState(f.d, NATURAL), VICTORY);
}

}  // namespace
}  // namespace battletest
