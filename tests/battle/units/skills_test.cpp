// The five skills and the three statuses on a bare battle: no pictures, no
// loop, just the rules on a map and a unit list.
#include "battle/units/skills.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_map.h"
#include "battle/units/statuses.h"
#include "support/headless.h"

namespace {

// Each test gets a fresh SimSceneData on a default StageFile's map and a fresh SkillExecutor, so
// targets, statuses, areas and the putItem cycle never carry over from one test to the next.
class Skills : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::startHeadlessRun();
    d = std::make_unique<SimSceneData>();
    d->map = mapFromStage(StageFile());
    d->skillExecutor = std::make_unique<SkillExecutor>();
  }

  // Takes the name's table entry, then sets side, cell and both hp and maxHP, so units start at
  // full health of 10 unless told otherwise; each joins d->units, where the skills find the units
  // they hit.
  Unit* add(const char* name, int side, int x, int y, int hp = 10) {
    Unit* u = new Unit(name, false);
    u->side = side;
    u->cellX = x;
    u->cellY = y;
    u->hp = u->maxHP = hp;
    d->units.push_back(u);
    return u;
  }

  SkillExecutor& skills() { return *d->skillExecutor; }
  std::unique_ptr<SimSceneData> d;
};

// Running paralyze sets hasMoved and applied at once; one count-down brings turnsLeft to 1 and
// clears applied, and a second run resets turnsLeft to 2 on the same status rather than adding
// another.
TEST_F(Skills, ParalyzeTwiceRenewsTheOneStatus) {
  Unit* enemy = add("蜂", SIDE_ENEMY, 5, 5);
  skills().run("paralyze", enemy, d.get());
  ASSERT_EQ(enemy->statuses.size(), 1u);
  EXPECT_EQ(enemy->statuses[0]->name, STATUS_PARALYZE);
  EXPECT_EQ(enemy->hasMoved, 1);  // applied at once
  EXPECT_EQ(enemy->statuses[0]->applied, 1);
  EXPECT_TRUE(d->areaStatuses.empty());  // paralysis has no area

  countDownStatuses(*enemy);  // one enemy phase has passed
  EXPECT_EQ(enemy->statuses[0]->turnsLeft, 1);
  EXPECT_EQ(enemy->statuses[0]->applied, 0);
  skills().run("paralyze", enemy, d.get());
  ASSERT_EQ(enemy->statuses.size(), 1u);
  EXPECT_EQ(enemy->statuses[0]->turnsLeft, 2);
}

// A second charm renews the one tempt status to 2 turns and lists it only once in areaStatuses, by
// address.
TEST_F(Skills, CharmTwiceLeavesOneTemptAreaOfEightSteps) {
  Unit* golem = add("フラワーゴーレム", SIDE_ALLY, 20, 20);
  skills().run("charm", golem, d.get());
  countDownStatuses(*golem);
  skills().run("charm", golem, d.get());
  ASSERT_EQ(golem->statuses.size(), 1u);
  const UnitState& tempt = *golem->statuses[0];
  EXPECT_EQ(tempt.name, STATUS_TEMPT);
  EXPECT_EQ(tempt.turnsLeft, 2);
  EXPECT_EQ(tempt.applied, 1);  // a persistent status is not cleared by the count-down
  ASSERT_EQ(d->areaStatuses.size(), 1u);
  EXPECT_EQ(d->areaStatuses[0], &tempt);
  // The area reads 9 at the golem and 1 at eight steps of x plus y distance: (28,20) is 8 across
  // and (24,24) is 4 plus 4, while (29,20) at nine steps reads 0.
  EXPECT_EQ(tempt.area[cellIndex(20, 20)], 9);
  EXPECT_EQ(tempt.area[cellIndex(28, 20)], 1);  // 8 steps
  EXPECT_EQ(tempt.area[cellIndex(29, 20)], 0);
  EXPECT_EQ(tempt.area[cellIndex(24, 24)], 1);
}

TEST_F(Skills, TemptAreaAtTheGridCornerStaysOnTheGrid) {
  Unit* golem = add("フラワーゴーレム", SIDE_ALLY, 0, 79);
  skills().run("charm", golem, d.get());
  const UnitState& tempt = *golem->statuses[0];
  EXPECT_EQ(tempt.area[cellIndex(0, 79)], 9);
  EXPECT_EQ(tempt.area[cellIndex(8, 79)], 1);
  EXPECT_EQ(tempt.area[cellIndex(0, 71)], 1);
}

// Ignition starts with 1 turn left; once the count-down leaves 0, a second run neither adds a
// status nor sets it back.
TEST_F(Skills, ExplosionOnAnIgnitedGolemChangesNothing) {
  Unit* bomber = add("ボンバーゴーレム", SIDE_ALLY, 5, 5, 7);
  skills().run("explosion", bomber, d.get());
  ASSERT_EQ(bomber->statuses.size(), 1u);
  EXPECT_EQ(bomber->statuses[0]->name, STATUS_IGNITION);
  EXPECT_EQ(bomber->statuses[0]->turnsLeft, 1);
  countDownStatuses(*bomber);
  skills().run("explosion", bomber, d.get());
  ASSERT_EQ(bomber->statuses.size(), 1u);
  EXPECT_EQ(bomber->statuses[0]->turnsLeft, 0);  // not set back
}

// With 7 HP and maxHP raised to 12, the blast is 14, twice the HP left. Around (5,5) it hits the
// enemies at (6,6) and (4,5) but not (7,5), spares the ally at (5,6), and takes the golem itself
// to 7 - 14 = -7.
TEST_F(Skills, BomberGolemBlowsUpItsBlockAfterTheEnemyPhase) {
  Unit* bomber = add("ボンバーゴーレム", SIDE_ALLY, 5, 5, 7);
  bomber->maxHP = 12;  // the blast follows the HP it has left
  Unit* inBlock = add("蜂", SIDE_ENEMY, 6, 6);
  Unit* beside = add("蜂", SIDE_ENEMY, 4, 5);
  Unit* outside = add("蜂", SIDE_ENEMY, 7, 5);
  Unit* ally = add("ペムリン", SIDE_ALLY, 5, 6);
  skills().run("explosion", bomber, d.get());
  // Only the fuse burns here: nobody is hurt while turnsLeft is still 1.
  stepStatuses(*bomber, *d);  // the player phase: the fuse burns
  EXPECT_EQ(inBlock->hp, 10);
  ASSERT_EQ(bomber->statuses.size(), 1u);

  countDownStatuses(*bomber);  // end of the enemy phase
  // With turnsLeft at 0 this step sets off the blast, then removes the status and its area entry.
  stepStatuses(*bomber, *d);   // the next frame's upkeep
  EXPECT_EQ(inBlock->hp, 10 - 14);
  EXPECT_EQ(beside->hp, 10 - 14);
  EXPECT_EQ(inBlock->damagePopups, std::vector<int>{-14});
  EXPECT_EQ(outside->hp, 10);
  EXPECT_EQ(ally->hp, 10);
  EXPECT_EQ(bomber->hp, -7);
  EXPECT_EQ(bomber->damagePopups, std::vector<int>{-14});
  EXPECT_TRUE(bomber->statuses.empty());
  EXPECT_TRUE(d->areaStatuses.empty());
}

// At (0,0) the block is cut to the 2 by 2 cells on the grid; with 3 HP the blast is 6.
TEST_F(Skills, ExplosionAtTheGridCornerMarksOnlyGridCells) {
  Unit* bomber = add("ボンバーゴーレム", SIDE_ALLY, 0, 0, 3);
  Unit* enemy = add("蜂", SIDE_ENEMY, 1, 1);
  skills().run("explosion", bomber, d.get());
  const UnitState& fuse = *bomber->statuses[0];
  int covered = 0;
  for (int v : fuse.area) covered += v > 0;
  EXPECT_EQ(covered, 4);
  countDownStatuses(*bomber);
  stepStatuses(*bomber, *d);
  EXPECT_EQ(enemy->hp, 10 - 6);
}

// The cross around (0,0) takes in the enemy below but not the diagonal one, the ally on it is
// spared, and each enemy hit takes 7.
TEST_F(Skills, DragonAtTheMapEdgeHitsOnlyEnemiesOnItsCross) {
  Unit* jack = add("ジャック", SIDE_ALLY, 3, 3, 50);
  jack->attack = 5;
  Unit* centre = add("蜂", SIDE_ENEMY, 0, 0);
  Unit* below = add("蜂", SIDE_ENEMY, 0, 1);
  Unit* ally = add("ペムリン", SIDE_ALLY, 1, 0);
  Unit* diagonal = add("蜂", SIDE_ENEMY, 1, 1);
  d->selectedUnit = 0;
  skills().targetX = 0;
  skills().targetY = 0;
  skills().run("dragon", jack, d.get());
  EXPECT_EQ(centre->hp, 10 - 7);
  EXPECT_EQ(below->hp, 10 - 7);
  EXPECT_EQ(below->damagePopups, std::vector<int>{-7});
  EXPECT_EQ(ally->hp, 10);
  EXPECT_EQ(diagonal->hp, 10);
  EXPECT_EQ(jack->hp, 50);  // the HP cost is the attack's, not the skill's
}

// The object cycles 11, 1, 23, 27, 28, 42, 43, 47, and the repeat skips 47, so use 16 gives 11;
// specialMaterialPlaced turns 1 when 47 goes down at use 8 and stays there.
TEST_F(Skills, PutItemCyclesTheMaterialsWithTheSpecialOneOnce) {
  skills().targetX = 30;
  skills().targetY = 31;
  std::vector<int> placed;
  for (int use = 1; use <= 16; ++use) {
    skills().run("putItem", nullptr, d.get());
    placed.push_back(d->map->object[cellIndex(30, 31)]);
    EXPECT_EQ(d->specialMaterialPlaced, use >= 8 ? 1 : 0) << use;
  }
  const std::vector<int> expected = {11, 1, 23, 27, 28, 42, 43, 47, 11, 1, 23, 27, 28, 42, 43, 11};
  EXPECT_EQ(placed, expected);
}

// An empty id and an unknown one both run without giving the unit any status.
TEST_F(Skills, OnlyCharmRunsWithoutATargetAndUnknownIdsDoNothing) {
  EXPECT_FALSE(SkillExecutor::needsTarget("charm"));
  EXPECT_TRUE(SkillExecutor::needsTarget("paralyze"));
  EXPECT_TRUE(SkillExecutor::needsTarget("putItem"));
  Unit* u = add("蜂", SIDE_ENEMY, 5, 5);
  skills().run("", u, d.get());
  skills().run("fly", u, d.get());
  EXPECT_TRUE(u->statuses.empty());
}

// Each row is driven through whole turns: a player frame, the turn-end clear, the hasMoved reset,
// the enemy phase's first frame, its count-down and one more frame.
TEST_F(Skills, EachStatusLastsItsTurnsThroughThePhases) {
  struct Row {
    const char* skill;
    const char* unit;
    int side;
    const char* status;
    int enemyPhases;  // enemy phases it stands through
  };
  const Row rows[] = {
      {"paralyze", "蜂", SIDE_ENEMY, STATUS_PARALYZE, 2},
      {"charm", "フラワーゴーレム", SIDE_ALLY, STATUS_TEMPT, 2},
      {"explosion", "ボンバーゴーレム", SIDE_ALLY, STATUS_IGNITION, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.skill);
    for (Unit* u : d->units) d->deleteUnit(u);
    d->units.clear();
    Unit* u = add(r.unit, r.side, 20, 20, 7);
    skills().run(r.skill, u, d.get());  // given in the player phase
    int phases = 0;
    // Capped at four phases so that a status that never ends fails the count instead of looping
    // on.
    for (int phase = 1; phase <= 4 && findStatus(*u, r.status) != nullptr; ++phase) {
      stepStatuses(*u, *d);  // a player-phase frame
      clearStatusesAtTurnEnd(*u);
      u->hasMoved = 0;       // the enemy phase begins
      stepStatuses(*u, *d);  // its first frame
      if (findStatus(*u, r.status) == nullptr) break;
      ++phases;
      if (r.side == SIDE_ENEMY) {
        // stepStatuses marks a paralysed enemy as moved again right after the reset.
        EXPECT_EQ(u->hasMoved, 1) << "phase " << phase;  // it cannot walk
      }
      if (r.status == STATUS_TEMPT) {
        EXPECT_EQ(d->areaStatuses.size(), 1u) << "phase " << phase;
      }
      countDownStatuses(*u);  // the enemy phase ends
      stepStatuses(*u, *d);   // the next frame
    }
    EXPECT_EQ(phases, r.enemyPhases);
    EXPECT_EQ(findStatus(*u, r.status), nullptr);
    EXPECT_TRUE(d->areaStatuses.empty());
    if (r.status == STATUS_IGNITION) {
      // The blast is twice its 7 HP, leaving -7.
      EXPECT_EQ(u->hp, -7);  // it blew up on the frame after its enemy phase
    }
  }
}

}  // namespace
