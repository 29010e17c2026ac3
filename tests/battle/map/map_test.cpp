/*
 * Checks how a stage becomes a battle map. fillMapFromStage copies terrain, objects and crystals
 * and derives the barrier line between crystals. rebuildOccupancy then merges units, crystals and
 * object footprints into one occupancy grid. loadCellTables fills the chip and object tables with
 * costs, material flags, footprints and drawing offsets. cellsWhere turns any layer into a set of
 * coordinates, so whole regions compare at once.
 */
#include "battle/map/map.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_map.h"
#include "platform/dx.h"
#include "support/headless.h"

namespace {

// Scans every cell and keeps the coordinates whose value matches. A std::set orders them, so one
// EXPECT_EQ compares a region regardless of scan order.
std::set<std::pair<int, int>> cellsWhere(const int* layer, int value) {
  std::set<std::pair<int, int>> out;
  for (int x = 0; x < MAP_SIZE; ++x)
    for (int y = 0; y < MAP_SIZE; ++y)
      if (layer[cellIndex(x, y)] == value) out.insert({x, y});
  return out;
}

TEST(Map, TakesTheMapPartAndComputesBarriers) {
  StageFile s;
  s.terrain[cellIndex(3, 4)] = 36;
  s.object[cellIndex(5, 6)] = 11;
  s.crystals = {{10, 10}, {10, 14}};
  Map map;
  fillMapFromStage(map, s);
  EXPECT_EQ(map.terrain[cellIndex(3, 4)], 36);
  EXPECT_EQ(map.object[cellIndex(5, 6)], 11);
  // A cell the stage did not set reads -1 after the fill, so 0 is a real object; object 0 is the 2
  // by 2 tree used below.
  EXPECT_EQ(map.object[cellIndex(0, 0)], -1);
  ASSERT_EQ(map.crystals.size(), 2u);
  // Each crystal starts with durability 3, and crystalIndex maps its cell back to its position in
  // the crystals list, here 1 for the second.
  EXPECT_EQ(map.crystals[1]->durability, 3);
  EXPECT_EQ(map.crystalIndex[cellIndex(10, 14)], 1);
  EXPECT_EQ(map.occupancy[cellIndex(10, 10)], OCC_CRYSTAL);
  EXPECT_EQ(map.brightness, 255);
  // A line between the two, the crystals on 10000.
  EXPECT_EQ(cellsWhere(map.barrier, 2), (std::set<std::pair<int, int>>{{10, 11}, {10, 12}, {10, 13}}));
  // The two crystal cells themselves carry BARRIER_CRYSTAL_CELL rather than the line's value.
  EXPECT_EQ(cellsWhere(map.barrier, BARRIER_CRYSTAL_CELL),
            (std::set<std::pair<int, int>>{{10, 10}, {10, 14}}));
}

// Each test starts on the map of a default stage. addUnit places a unit on a cell and side,
// appends it to battle.units and returns it so the test can change it further.
class Occupancy : public ::testing::Test {
 protected:
  Occupancy() { battle.map = mapFromStage(StageFile()); }
  Unit* addUnit(const char* name, int x, int y, int side) {
    auto* u = new Unit(name, false);
    u->cellX = x;
    u->cellY = y;
    u->side = side;
    battle.units.push_back(u);
    return u;
  }
  SimSceneData battle;
};

// Shared cells resolve in the order the name gives: the ally at (8, 8) is hidden by a crystal, and
// the crystal at (9, 9) by object 3.
TEST_F(Occupancy, ObjectOverCrystalOverUnit) {
  addUnit("ペムリン", 5, 5, SIDE_ALLY);
  addUnit("蜂", 6, 6, SIDE_ENEMY);
  Unit* dead = addUnit("蜂", 7, 7, SIDE_ENEMY);
  dead->hp = 0;  // still fading out: still there
  addUnit("ペムリン", 8, 8, SIDE_ALLY);
  addUnit("ペムリン", 11, 11, SIDE_ALLY);
  battle.map->crystals.push_back(new Crystal(8, 8, 3));
  battle.map->crystals.push_back(new Crystal(9, 9, 3));
  battle.map->object[cellIndex(9, 9)] = 3;
  battle.map->object[cellIndex(10, 10)] = 0;  // the tree covers (11, 11)
  battle.rebuildOccupancy();
  const int* occ = battle.map->occupancy;
  EXPECT_EQ(occ[cellIndex(5, 5)], OCC_ALLY);
  EXPECT_EQ(occ[cellIndex(6, 6)], OCC_ENEMY);
  EXPECT_EQ(occ[cellIndex(7, 7)], OCC_ENEMY);
  EXPECT_EQ(occ[cellIndex(8, 8)], OCC_CRYSTAL);
  EXPECT_EQ(occ[cellIndex(9, 9)], OCC_OBJECT);
  EXPECT_EQ(occ[cellIndex(11, 11)], OCC_OBJECT);
  // Five object cells: the tree's footprint from (10, 10) to (11, 11), plus the single cell of
  // object 3 at (9, 9).
  EXPECT_EQ(cellsWhere(occ, OCC_OBJECT).size(), 5u);
  // Nine busy cells: those five, the crystal at (8, 8), and the units still shown at (5, 5), (6,
  // 6) and (7, 7).
  EXPECT_EQ(cellsWhere(occ, OCC_EMPTY).size(), 6400u - 9u);
}

// Footprints grow towards +x and +y, and cells past the last row or column are dropped. Object 2,
// two cells high, keeps only (79, 79). The tree at x = 78 keeps all four cells, and at x = 79 only
// its own column.
TEST_F(Occupancy, LargeObjectsAtTheEdges) {
  battle.map->object[cellIndex(79, 79)] = 2;
  battle.map->object[cellIndex(78, 10)] = 0;
  battle.map->object[cellIndex(79, 40)] = 0;
  battle.rebuildOccupancy();
  EXPECT_EQ(
      cellsWhere(battle.map->occupancy, OCC_OBJECT),
      (std::set<std::pair<int, int>>{{79, 79}, {78, 10}, {79, 10}, {78, 11}, {79, 11}, {79, 40}, {79, 41}}));
}

// The tables load pictures and a sound: with the platform up and ended after.
using CellTables = testsupport::PlatformTest;

// With the tables loaded, the tree still covers (10, 10) through (11, 11).
TEST_F(CellTables, FootprintsOfTheLoadedTable) {
  SimSceneData battle;
  battle.map = mapFromStage(StageFile());
  battle.map->loadCellTables();
  ASSERT_EQ(battle.map->chipTable.size(), static_cast<size_t>(CHIP_COUNT));
  ASSERT_EQ(battle.map->objectTable.size(), static_cast<size_t>(OBJECT_COUNT));
  battle.map->object[cellIndex(10, 10)] = 0;
  battle.rebuildOccupancy();
  EXPECT_EQ(cellsWhere(battle.map->occupancy, OCC_OBJECT),
            (std::set<std::pair<int, int>>{{10, 10}, {11, 10}, {10, 11}, {11, 11}}));
}

TEST_F(CellTables, CostsMaterialsAndOffsets) {
  Map map;
  fillMapFromStage(map, StageFile());
  map.loadCellTables();
  // Blocked chips: 0, 32..36; everything else passable.
  for (int i = 0; i < CHIP_COUNT; ++i) {
    const bool blocked = i == 0 || (i >= 32 && i <= 36);
    EXPECT_EQ(map.chipTable[i]->cost, blocked ? COST_IMPASSABLE : 1) << i;
  }
  EXPECT_STREQ(chipEntry(36).file, "Grass(25).png");
  EXPECT_STREQ(chipEntry(55).file, "魔界床.png");
  const std::set<int> materials = {1, 11, 19, 20, 21, 22, 23, 27, 28, 42, 43, 46, 47, 48};
  for (int i = 0; i < OBJECT_COUNT; ++i)
    EXPECT_EQ(map.objectTable[i]->isMaterial, materials.count(i) ? 1 : 0) << i;
  // Object 0 is the tree whose two-wide footprint the occupancy tests rely on.
  const MapObject* tree = map.objectTable[0];
  EXPECT_EQ(tree->footprintW, 2);
  EXPECT_EQ(tree->offsetX, 20);
  EXPECT_EQ(tree->offsetY, 80);
  EXPECT_EQ(map.objectTable[2]->footprintH, 2);
  EXPECT_EQ(map.objectTable[19]->offsetY, 29);
  EXPECT_EQ(map.objectTable[40]->frameCount, 4);
  EXPECT_EQ(map.objectTable[40]->animSpeed, 15);
  EXPECT_EQ(map.objectTable[40]->offsetX, -2);   // 96 wide: not centred
  EXPECT_EQ(map.objectTable[42]->offsetX, -18);  // 64 wide: -16, then -2
  EXPECT_EQ(map.objectTable[42]->offsetY, 60);
  EXPECT_EQ(map.objectTable[43]->frameCount, 3);
  EXPECT_EQ(map.objectTable[43]->animSpeed, 20);
  EXPECT_EQ(objectPicturePath(39), "Resource/画像/オブジェクト/.png");
}

}  // namespace
