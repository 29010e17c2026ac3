// Crystal placing, the throw, crystal magic's damage and the aim.
#include <gtest/gtest.h>

#include "battle/battle_state.h"
#include "battle/rules/crystals.h"
#include "battle/rules_fixture.h"
#include "battle/scene/states/state_steps.h"

namespace rulestest {
namespace {

class Crystals : public RulesTest {};

StageFile withCrystals(std::vector<std::pair<int, int>> cells) {
  StageFile s;
  s.crystals = std::move(cells);
  return s;
}

TEST_F(Crystals, MagicStrikesEnemiesWhereTheBarrierChanges) {
  // Four on a row: value 4 on the cells between them. Another pair apart.
  build(withCrystals({{10, 10}, {12, 10}, {14, 10}, {16, 10}, {40, 45}, {40, 49}}));
  Unit* heroine = add("ペムリン", SIDE_ALLY, 10, 9);
  Unit* first = add("蜂", SIDE_ENEMY, 11, 10);
  Unit* second = add("蜂", SIDE_ENEMY, 15, 10);
  Unit* apart = add("蜂", SIDE_ENEMY, 40, 47);
  Unit* ally = add("ジャック", SIDE_ALLY, 13, 10);
  for (Unit* u : {first, second, apart, ally}) u->hp = 20;
  ASSERT_EQ(m().barrier[cellIndex(11, 10)], 4);
  d().stageRecord->maxMagicDamage = 2;
  act(heroine, 10, 9);
  d().magicCellX = 12;  // any crystal of the group
  d().magicCellY = 10;

  castCrystalMagic(d(), d().cursorX, d().cursorY);

  EXPECT_EQ(first->hp, 14);
  EXPECT_EQ(second->hp, 14);
  EXPECT_EQ(first->damagePopups, std::vector<int>{-6});
  EXPECT_EQ(apart->hp, 20);  // its barrier did not change
  EXPECT_EQ(ally->hp, 20);   // allies are never hurt
  EXPECT_EQ(d().stageRecord->magicCasts, 1);
  EXPECT_EQ(d().stageRecord->maxMagicDamage, 6);
  EXPECT_EQ(systemData.statistics.magicDamage, 12);
  ASSERT_EQ(m().crystals.size(), 2u);
  EXPECT_EQ(m().crystalIndex[cellIndex(40, 49)], 1);
  EXPECT_EQ(m().crystalIndex[cellIndex(10, 10)], -1);
  EXPECT_EQ(m().occupancy[cellIndex(12, 10)], OCC_EMPTY);
  EXPECT_EQ(m().barrier[cellIndex(11, 10)], 0);
}

TEST_F(Crystals, MagicOnALoneCrystalHitsNobody) {
  build(withCrystals({{10, 10}, {20, 21}}));
  Unit* heroine = add("ペムリン", SIDE_ALLY, 10, 9);
  Unit* enemy = add("蜂", SIDE_ENEMY, 11, 10);
  enemy->hp = 5;
  act(heroine, 10, 10);  // no magic cell: the cursor's
  castCrystalMagic(d(), d().cursorX, d().cursorY);
  EXPECT_EQ(enemy->hp, 5);
  EXPECT_EQ(d().stageRecord->magicCasts, 0);
  EXPECT_EQ(systemData.statistics.magicDamage, 0);
  ASSERT_EQ(m().crystals.size(), 1u);
  EXPECT_EQ(m().crystals[0]->cellX, 20);
}

TEST_F(Crystals, ZOnAStandingCrystalIsMagicOnlyForTheHeroine) {
  for (const char* name : {"ハートの女王", "ペムリン"}) {
    SCOPED_TRACE(name);
    build(withCrystals({{11, 10}}));
    Unit* unit = add(name, SIDE_ALLY, 10, 10);
    act(unit, 11, 10);
    m().cursorOnCrystal = 1;  // the preview found a real crystal there
    keys({DIK_Z});
    const int next = updateCrystalPlacement(d());
    const bool heroine = std::string(name) == "ペムリン";
    EXPECT_EQ(next, heroine ? CRYSTAL_MAGIC : CRYSTAL_PLACE);
    EXPECT_EQ(unit->hasActed, 0);
    EXPECT_EQ(m().crystals.size(), 1u);
    if (heroine) {
      EXPECT_EQ(d().magicCellX, 11);
    }
  }
}

TEST_F(Crystals, PlacingCommitsThePreviewAndSpendsTheAction) {
  build();
  Unit* heroine = add("ペムリン", SIDE_ALLY, 10, 10);
  act(heroine, 10, 11);
  d().crystalPreview = 1;
  placeCrystalAt(d(), d().cursorX, d().cursorY);  // the preview of this frame
  ASSERT_EQ(d().previewCrystalX, 10);
  keys({DIK_Z});
  EXPECT_EQ(updateCrystalPlacement(d()), NATURAL);
  EXPECT_EQ(heroine->hasActed, 1);
  EXPECT_EQ(heroine->facing, FACING_Y_PLUS);
  EXPECT_EQ(d().crystalPreview, 0);
  EXPECT_EQ(d().previewCrystalX, -1);
  ASSERT_EQ(m().crystals.size(), 1u);
  EXPECT_EQ(m().crystals[0]->durability, 3);
  EXPECT_EQ(d().cursorY, 10);
  // Removing a preview that does not stand removes nothing.
  d().crystalPreview = 1;
  removeCursorCrystal(d());
  EXPECT_EQ(m().crystals.size(), 1u);
}

TEST_F(Crystals, RemovingTheLastCrystalClearsItsCell) {
  // Otherwise the preview, taken away and put back every frame, would find
  // its own old cell marked as a crystal's and never stand on an empty field.
  build();
  Unit* heroine = add("ペムリン", SIDE_ALLY, 10, 10);
  act(heroine, 10, 11);
  d().crystalPreview = 1;
  placeCrystalAt(d(), 10, 11);
  ASSERT_EQ(m().barrier[cellIndex(10, 11)], BARRIER_CRYSTAL_CELL);
  removeCursorCrystal(d());
  EXPECT_TRUE(m().crystals.empty());
  EXPECT_EQ(d().previewCrystalX, -1);
  EXPECT_EQ(m().barrier[cellIndex(10, 11)], 0);
  EXPECT_EQ(m().crystalIndex[cellIndex(10, 11)], -1);
  EXPECT_EQ(m().occupancy[cellIndex(10, 11)], OCC_EMPTY);
}

TEST_F(Crystals, ThrowLineStopsBeforeTheFirstBlockedCellAndAtTheEdge) {
  struct Case {
    const char* name;
    int unitX;
    int blockX;      // -1: nothing in the way
    int blockKind;   // 0 unit, 1 object, 2 crystal, 3 blocked chip
    int lastMarked;  // last x marked 1 beyond the lifted cell
  };
  const Case cases[] = {
      {"open ground", 10, -1, 0, 16}, {"a unit", 10, 14, 0, 13},         {"an object", 10, 13, 1, 12},
      {"a crystal", 10, 15, 2, 14},   {"a blocked chip", 10, 12, 3, 11}, {"the grid edge", 75, -1, 0, 79},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageFile s = withCrystals({{c.unitX + 1, 10}});
    if (c.blockKind == 1 && c.blockX >= 0) s.object[cellIndex(c.blockX, 10)] = 3;
    if (c.blockKind == 2 && c.blockX >= 0) s.crystals.push_back({c.blockX, 10});
    if (c.blockKind == 3 && c.blockX >= 0) s.terrain[cellIndex(c.blockX, 10)] = 32;
    build(s);
    if (c.blockKind == 3 && c.blockX >= 0) {
      ASSERT_EQ(m().chipTable[32]->cost, COST_IMPASSABLE);
    }
    Unit* unit = add("ジャック", SIDE_ALLY, c.unitX, 10);
    if (c.blockKind == 0 && c.blockX >= 0) add("蜂", SIDE_ENEMY, c.blockX, 10);
    act(unit, c.unitX + 1, 10);
    keys({DIK_Z});
    ASSERT_EQ(updateCrystalShiftChoice(d()), CRYSTAL_PLACE);
    EXPECT_EQ(unit->facing, FACING_X_PLUS);
    EXPECT_EQ(d().liftedCrystalX, c.unitX + 1);
    for (int x = c.unitX - 1; x < MAP_SIZE; ++x) {
      const bool marked = x >= c.unitX + 1 && x <= c.lastMarked;
      EXPECT_EQ(m().targetCells[cellIndex(x, 10)], marked ? 1 : -1) << "x " << x;
    }
    EXPECT_EQ(m().targetCells[cellIndex(c.unitX + 2, 11)], -1);
  }
}

TEST_F(Crystals, AThrowRunsOnAwayFromTheUnitInEveryFacing) {
  struct Case {
    int facing, dx, dy;  // the lifted crystal stands one step (dx, dy) from the unit
  };
  const Case cases[] = {
      {FACING_Y_MINUS, 0, -1}, {FACING_X_PLUS, 1, 0}, {FACING_Y_PLUS, 0, 1}, {FACING_X_MINUS, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facing);
    build(withCrystals({{20 + c.dx, 20 + c.dy}}));
    m().crystals[0]->durability = 2;
    Unit* unit = add("ジャック", SIDE_ALLY, 20, 20);
    act(unit, 20 + c.dx, 20 + c.dy);
    keys({DIK_Z});
    ASSERT_EQ(updateCrystalShiftChoice(d()), CRYSTAL_PLACE);
    EXPECT_EQ(unit->facing, c.facing);
    // The lifted cell and the five beyond it, nothing past or beside them.
    for (int i = -1; i <= 7; ++i) {
      const int x = 20 + i * c.dx, y = 20 + i * c.dy;
      EXPECT_EQ(m().targetCells[cellIndex(x, y)], i >= 1 && i <= 6 ? 1 : -1) << "step " << i;
    }
    EXPECT_EQ(m().targetCells[cellIndex(20 + 2 * c.dx + c.dy, 20 + 2 * c.dy + c.dx)], -1);
    // Thrown to the far end of the line.
    const int tx = 20 + 6 * c.dx, ty = 20 + 6 * c.dy;
    d().cursorX = tx;
    d().cursorY = ty;
    d().crystalPreview = 1;
    placeCrystalAt(d(), tx, ty);
    keys({DIK_Z});
    EXPECT_EQ(updateCrystalPlacement(d()), NATURAL);
    ASSERT_EQ(m().crystals.size(), 1u);
    EXPECT_EQ(m().crystals[0]->cellX, tx);
    EXPECT_EQ(m().crystals[0]->cellY, ty);
    EXPECT_EQ(m().crystals[0]->durability, 2);
    EXPECT_EQ(m().occupancy[cellIndex(20 + c.dx, 20 + c.dy)], OCC_EMPTY);
    EXPECT_EQ(unit->crystalActionUsed, 1);
  }
}

TEST_F(Crystals, CancellingAfterALiftDropsTheCrystalInFrontWithItsDurability) {
  build(withCrystals({{11, 10}}));
  m().crystals[0]->durability = 1;
  Unit* unit = add("ジャック", SIDE_ALLY, 10, 10);
  act(unit, 11, 10);
  keys({DIK_Z});
  ASSERT_EQ(updateCrystalShiftChoice(d()), CRYSTAL_PLACE);
  ASSERT_TRUE(m().crystals.empty());
  EXPECT_EQ(d().nextCrystalDurability, 1);
  d().cursorX = 14;  // along the line
  keys({DIK_X});
  EXPECT_EQ(updateCrystalPlacement(d()), NATURAL);
  ASSERT_EQ(m().crystals.size(), 1u);
  EXPECT_EQ(m().crystals[0]->cellX, 11);
  EXPECT_EQ(m().crystals[0]->durability, 1);
  EXPECT_EQ(m().occupancy[cellIndex(11, 10)], OCC_CRYSTAL);
  EXPECT_EQ(unit->crystalActionUsed, 0);
  EXPECT_EQ(unit->hasActed, 0);
  EXPECT_EQ(d().liftedCrystalX, -1);
  EXPECT_EQ(d().nextCrystalDurability, 3);
}

TEST_F(Crystals, ZThatCommitsNothingThenXInOneFrameLeavesNoFreeCrystal) {
  // Z on a bare cell (chip 0) places nothing and turns the preview off; an X
  // in the same frame must still take the preview crystal away.
  for (const bool lifted : {true, false}) {
    SCOPED_TRACE(lifted ? "after a lift" : "a plain placement");
    build(withCrystals(lifted ? std::vector<std::pair<int, int>>{{11, 10}}
                              : std::vector<std::pair<int, int>>{}));
    Unit* unit = add("ペムリン", SIDE_ALLY, 10, 10);
    act(unit, 11, 10);
    if (lifted) {
      keys({DIK_Z});
      ASSERT_EQ(updateCrystalShiftChoice(d()), CRYSTAL_PLACE);
      ASSERT_TRUE(m().crystals.empty());
    }
    d().cursorX = 12;
    m().terrain[cellIndex(12, 10)] = 0;
    d().crystalPreview = 1;
    placeCrystalAt(d(), 12, 10);  // the preview of this frame
    keys({DIK_Z, DIK_X});
    EXPECT_EQ(updateCrystalPlacement(d()), NATURAL);
    EXPECT_EQ(d().crystalPreview, 0);
    EXPECT_EQ(d().previewCrystalX, -1);
    EXPECT_EQ(m().crystalIndex[cellIndex(12, 10)], -1);
    EXPECT_EQ(m().occupancy[cellIndex(12, 10)], OCC_EMPTY);
    // Only the lifted crystal, dropped back in front of the unit.
    ASSERT_EQ(m().crystals.size(), lifted ? 1u : 0u);
    if (lifted) {
      EXPECT_EQ(m().crystals[0]->cellX, 11);
    }
    EXPECT_EQ(unit->hasActed, 0);
  }
}

TEST_F(Crystals, AThrowKeepsTheDurabilityAndUsesTheCrystalAction) {
  build(withCrystals({{11, 10}}));
  m().crystals[0]->durability = 1;
  Unit* unit = add("ジャック", SIDE_ALLY, 10, 10);
  act(unit, 11, 10);
  keys({DIK_Z});
  ASSERT_EQ(updateCrystalShiftChoice(d()), CRYSTAL_PLACE);
  // Three cells on, where the preview stands.
  d().cursorX = 14;
  d().crystalPreview = 1;
  placeCrystalAt(d(), 14, 10);
  keys({DIK_Z});
  EXPECT_EQ(updateCrystalPlacement(d()), NATURAL);
  ASSERT_EQ(m().crystals.size(), 1u);
  EXPECT_EQ(m().crystals[0]->cellX, 14);
  EXPECT_EQ(m().crystals[0]->durability, 1);
  EXPECT_EQ(unit->crystalActionUsed, 1);
  EXPECT_EQ(unit->hasActed, 0);
  EXPECT_EQ(d().nextCrystalDurability, 3);
  placeCrystalAt(d(), 20, 20);
  EXPECT_EQ(m().crystals.back()->durability, 3);
}

TEST_F(Crystals, TheStageKeepsItsLargestMagicHit) {
  // A group of four strikes for 6 (two enemies inside it), a lone pair for 3,
  // a triangle of three for 4 (4.5, the fraction dropped). No two groups are
  // aligned, so each cast takes one.
  struct Cast {
    std::vector<std::pair<int, int>> crystals;
    std::vector<std::pair<int, int>> enemies;
    int damage;
  };
  const Cast four{{{10, 10}, {12, 10}, {14, 10}, {16, 10}}, {{11, 10}, {15, 10}}, 6};
  const Cast pair{{{30, 31}, {30, 34}}, {{30, 32}}, 3};
  const Cast three{{{51, 50}, {55, 50}, {51, 54}}, {{52, 51}}, 4};
  struct Case {
    const char* name;
    std::vector<const Cast*> casts;
    int maxDamage;
  };
  const Case cases[] = {
      {"large, then small", {&four, &pair}, 6},
      {"small, then large", {&pair, &four}, 6},
      {"small, middle, large", {&pair, &three, &four}, 6},
      {"middle, then small", {&three, &pair}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageFile s;
    for (const Cast* cast : c.casts)
      s.crystals.insert(s.crystals.end(), cast->crystals.begin(), cast->crystals.end());
    build(s);
    Unit* heroine = add("ペムリン", SIDE_ALLY, 70, 70);
    std::vector<Unit*> enemies;
    for (const Cast* cast : c.casts)
      for (auto [x, y] : cast->enemies) {
        enemies.push_back(add("蜂", SIDE_ENEMY, x, y));
        enemies.back()->hp = 20;
      }
    systemData.statistics = GameStatistics();
    int total = 0;
    size_t e = 0;
    for (const Cast* cast : c.casts) {
      act(heroine, 70, 70);
      d().magicCellX = cast->crystals[0].first;
      d().magicCellY = cast->crystals[0].second;
      castCrystalMagic(d(), d().cursorX, d().cursorY);
      for (size_t k = 0; k < cast->enemies.size(); ++k, ++e) {
        EXPECT_EQ(enemies[e]->hp, 20 - cast->damage) << e;
        total += cast->damage;
      }
    }
    EXPECT_EQ(d().stageRecord->maxMagicDamage, c.maxDamage);
    EXPECT_EQ(d().stageRecord->magicCasts, static_cast<int>(c.casts.size()));
    EXPECT_EQ(systemData.statistics.magicDamage, total);
  }
}

TEST_F(Crystals, TheViewFollowsTheCursorToTheLastEnemyTheMagicStrikes) {
  // Z on the group's crystal: the cursor visits every enemy on a barrier and
  // the map scrolls with it, so the cursor's place on the screen stays.
  build(withCrystals({{10, 10}, {14, 10}, {10, 14}}));
  Unit* heroine = add("ペムリン", SIDE_ALLY, 9, 10);
  add("蜂", SIDE_ENEMY, 11, 11);
  add("蜂", SIDE_ENEMY, 30, 30);  // outside every barrier
  add("蜂", SIDE_ENEMY, 12, 11);
  act(heroine, 10, 10);
  d().scrollX = 100;
  d().scrollY = 50;
  m().cursorOnCrystal = 1;
  keys({DIK_Z});
  ASSERT_EQ(updateCrystalPlacement(d()), CRYSTAL_MAGIC);
  EXPECT_EQ(d().cursorX, 12);
  EXPECT_EQ(d().cursorY, 11);
  // Two cells along x and one along y from (10, 10).
  EXPECT_DOUBLE_EQ(d().scrollX, 100 - (2 * 48 - 1 * 48));
  EXPECT_DOUBLE_EQ(d().scrollY, 50 - (2 * 29 + 1 * 29));
  EXPECT_EQ(d().magicCellX, 10);
  EXPECT_EQ(d().magicCellY, 10);
}

TEST_F(Crystals, ACommittedCrystalEndsTheUnitsUndo) {
  // The unit walked from (8, 10) to (10, 10); once it has set or thrown a
  // crystal, X on it in the free cursor must not walk it back.
  for (const bool thrown : {false, true}) {
    for (const bool commit : {true, false}) {
      SCOPED_TRACE(std::string(thrown ? "thrown" : "placed") + (commit ? ", committed" : ", not committed"));
      build(withCrystals(thrown ? std::vector<std::pair<int, int>>{{11, 10}}
                                : std::vector<std::pair<int, int>>{}));
      Unit* unit = add("ペムリン", SIDE_ALLY, 10, 10);
      unit->hasMoved = 1;
      unit->undoCell = {8, 10, FACING_Y_MINUS};
      act(unit, 11, 10);
      if (thrown) {
        keys({DIK_Z});
        ASSERT_EQ(updateCrystalShiftChoice(d()), CRYSTAL_PLACE);
        d().cursorX = 13;
      }
      if (commit) {
        d().crystalPreview = 1;
        placeCrystalAt(d(), d().cursorX, d().cursorY);  // the preview of this frame
        keys({DIK_Z});
        ASSERT_EQ(updateCrystalPlacement(d()), NATURAL);
        ASSERT_EQ(m().crystals.size(), 1u);
      } else if (thrown) {
        placeCrystalAt(d(), 13, 10);  // thrown some other way: the undo stays
      }
      act(unit, 10, 10);
      keys({DIK_X});
      SimNaturalState natural(&d());
      natural.update();
      EXPECT_EQ(unit->cellX, commit ? 10 : 8);
      EXPECT_EQ(unit->hasMoved, commit ? 1 : 0);
    }
  }
}

TEST_F(Crystals, FacingTowardACell) {
  build();
  Unit* unit = add("ペムリン", SIDE_ALLY, 10, 10);
  act(unit, 10, 10);
  unit->facing = FACING_Y_PLUS;
  struct Case {
    int x, y, facing;
  };
  // On a diagonal the order of preference is 1, 2, 4, 3.
  const Case cases[] = {{10, 8, 1},  {13, 11, 2}, {7, 9, 4},
                        {10, 12, 3}, {11, 9, 1},  {11, 11, 2},
                        {9, 11, 4},  {9, 9, 1},   {10, 10, FACING_Y_PLUS}};
  for (const Case& c : cases) EXPECT_EQ(faceToward(d(), c.x, c.y), c.facing) << c.x << "," << c.y;
  faceToward(d(), 11, 10);  // one step along x: down-right on the screen
  EXPECT_NEAR(d().aimCos, 0.857, 0.001);
  EXPECT_NEAR(d().aimSin, 0.514, 0.001);
}

}  // namespace
}  // namespace rulestest
