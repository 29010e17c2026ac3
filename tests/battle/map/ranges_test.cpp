// Floods, the path search (pruned against the plain enumeration) and the walk.
#include "battle/map/ranges.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "battle/map/map.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_map.h"
#include "battle/units/unit.h"
#include "battle/units/unit_walk.h"
#include "gtest/gtest.h"

namespace {

// An open map of cost-1 chips; chip 1 is impassable.
std::unique_ptr<Map> openMap() {
  auto map = mapFromStage(StageFile());
  map->chipTable.push_back(new MapChip{-1, 1});
  map->chipTable.push_back(new MapChip{-1, COST_IMPASSABLE});
  map->chipTable.push_back(new MapChip{-1, 2});
  return map;
}

int at(const int* layer, int x, int y) { return layer[cellIndex(x, y)]; }
void put(int* layer, int x, int y, int v) { layer[cellIndex(x, y)] = v; }

TEST(MoveFlood, OpenGroundMarksTheDiamond) {
  auto map = openMap();
  fillMoveRange(*map, 10, 10, 5, SIDE_ALLY, 0);
  int marked = 0;
  for (int x = 0; x < MAP_SIZE; ++x) {
    for (int y = 0; y < MAP_SIZE; ++y) {
      const int d = std::abs(x - 10) + std::abs(y - 10);
      EXPECT_EQ(at(map->moveRange, x, y), d <= 4 ? 5 - d : 0) << x << "," << y;
      marked += at(map->moveRange, x, y) > 0;
    }
  }
  EXPECT_EQ(marked, 41);
}

TEST(MoveFlood, CrystalIsEnteredOnlyAsTheFirstStep) {
  struct Case {
    int crystalX, crystalY, flag;
    bool entered;
  };
  const Case cases[] = {
      {10, 9, 0, false},
      {10, 9, 1, true},  // neighbour of the start
      {10, 8, 1, false},
      {10, 8, 0, false},  // two steps away: never
  };
  for (const Case& c : cases) {
    auto map = openMap();
    put(map->occupancy, c.crystalX, c.crystalY, OCC_CRYSTAL);
    fillMoveRange(*map, 10, 10, 5, SIDE_ALLY, c.flag);
    EXPECT_EQ(at(map->moveRange, c.crystalX, c.crystalY) > 0, c.entered) << c.crystalY << " " << c.flag;
    if (c.entered) {
      EXPECT_EQ(at(map->moveRange, 10, 9), 4);
      EXPECT_EQ(at(map->moveRange, 10, 8), 3);  // the flood goes on beyond it
    }
  }
}

TEST(MoveFlood, SidesObjectsAndImpassableChipsBlock) {
  struct Case {
    int side, occupant, terrain;
    bool passes;
  };
  const Case cases[] = {
      {SIDE_ENEMY, OCC_ENEMY, 0, true}, {SIDE_ENEMY, OCC_ALLY, 0, false},  {SIDE_ALLY, OCC_ALLY, 0, true},
      {SIDE_ALLY, OCC_ENEMY, 0, false}, {SIDE_ALLY, OCC_OBJECT, 0, false}, {SIDE_ENEMY, OCC_EMPTY, 1, false},
  };
  for (const Case& c : cases) {
    auto map = openMap();
    // A one-cell corridor along x = 10 (walls of impassable chips beside it).
    for (int y = 0; y < MAP_SIZE; ++y) {
      put(map->terrain, 9, y, 1);
      put(map->terrain, 11, y, 1);
    }
    put(map->occupancy, 10, 8, c.occupant);
    put(map->terrain, 10, 8, c.terrain);
    fillMoveRange(*map, 10, 10, 5, c.side, 0);
    EXPECT_EQ(at(map->moveRange, 10, 7) > 0, c.passes) << c.side << " " << c.occupant << " " << c.terrain;
    EXPECT_EQ(at(map->moveRange, 9, 10), 0);
  }
}

TEST(MoveFlood, CostlyChipsTakeMorePoints) {
  auto map = openMap();
  put(map->terrain, 10, 9, 2);
  fillMoveRange(*map, 10, 10, 5, SIDE_ALLY, 0);
  EXPECT_EQ(at(map->moveRange, 10, 9), 3);
  EXPECT_EQ(at(map->moveRange, 10, 8), 2);  // through it beats going round
}

TEST(AttackAndDistanceFloods, Diamonds) {
  auto map = openMap();
  fillAttackRange(*map, 5, 5, 1);
  int marked = 0;
  for (int v : map->attackRange) marked += v > 0;
  EXPECT_EQ(marked, 1);
  std::fill(std::begin(map->attackRange), std::end(map->attackRange), 0);
  fillAttackRange(*map, 0, 0, 3);
  EXPECT_EQ(at(map->attackRange, 0, 0), 3);
  EXPECT_EQ(at(map->attackRange, 1, 1), 1);
  EXPECT_EQ(at(map->attackRange, 0, 2), 1);
  EXPECT_EQ(at(map->attackRange, 0, 3), 0);
  std::vector<int> grid(kMapCells, 0);
  fillDistance(40, 40, grid.data(), 9);
  EXPECT_EQ(grid[cellIndex(40, 40)], 9);
  EXPECT_EQ(grid[cellIndex(44, 44)], 1);
  EXPECT_EQ(grid[cellIndex(44, 45)], 0);
}

// A range of 1 or less lights the unit's own cell only, down to the lowest
// int (once an overflow lit the whole map); the largest stays bounded.
TEST(AttackAndDistanceFloods, ExtremeRangesStayInTheirDiamond) {
  auto map = openMap();
  for (int range : {INT_MIN, INT_MIN + 1, -2, 0, 1}) {
    std::fill(std::begin(map->attackRange), std::end(map->attackRange), 0);
    fillAttackRange(*map, 40, 40, range);
    int marked = 0;
    for (int v : map->attackRange) marked += v > 0;
    EXPECT_EQ(marked, range == 1 ? 1 : 0) << range;
    EXPECT_EQ(at(map->attackRange, 40, 40), range) << range;
  }
  std::fill(std::begin(map->attackRange), std::end(map->attackRange), 0);
  fillAttackRange(*map, 0, 0, INT_MAX);
  for (int v : map->attackRange) EXPECT_GT(v, INT_MAX - 200);
}

TEST(PathSearch, OwnCellOccupiedTargetAndNoPath) {
  auto map = openMap();
  put(map->occupancy, 10, 10, OCC_ENEMY);
  fillMoveRange(*map, 10, 10, 5, SIDE_ENEMY, 0);
  map->pathTargetX = 10;
  map->pathTargetY = 10;
  findPath(*map, 10, 10);
  EXPECT_EQ(map->pathLength, 1);

  // An ally two cells straight ahead: start, middle, target.
  put(map->occupancy, 10, 8, OCC_ALLY);
  std::fill(std::begin(map->moveRange), std::end(map->moveRange), 0);
  fillMoveRange(*map, 10, 10, 5, SIDE_ENEMY, 0);
  map->pathTargetY = 8;
  findPath(*map, 10, 10);
  ASSERT_EQ(map->pathLength, 3);
  EXPECT_EQ(map->bestPath[1].y, 9);
  EXPECT_EQ(map->bestPath[2].y, 8);
  EXPECT_EQ(map->pathVisited[cellIndex(10, 9)], 1);

  // Out of reach: nothing found, the best path is all (0, 0).
  map->pathTargetX = 30;
  findPath(*map, 10, 10);
  EXPECT_EQ(map->pathLength, PATH_MAX);
  for (const MapCell& c : map->bestPath) EXPECT_TRUE(c.x == 0 && c.y == 0);
}

// Everything a search leaves that the battle can read.
struct SearchResult {
  int length;
  std::vector<int> path;  // all PATH_MAX entries
  std::vector<int> visited;
  bool operator==(const SearchResult&) const = default;
};

SearchResult resultOf(const Map& map) {
  SearchResult r{map.pathLength, {}, {map.pathVisited, map.pathVisited + kMapCells}};
  for (const MapCell& c : map.bestPath) r.path.push_back(cellIndex(c.x, c.y));
  return r;
}

TEST(PathSearch, PrunedEqualsExhaustiveOnGeneratedMaps) {
  std::mt19937 rng(20261214);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int found = 0, occupiedTargets = 0;
  long long prunedVisits = 0, fullVisits = 0;
  for (int round = 0; round < 600; ++round) {
    auto map = openMap();
    const int sx = pick(0, 25), sy = pick(0, 25);  // near the edges too
    const int density = pick(0, 40);               // percent of busy cells
    for (int x = std::max(0, sx - 14); x <= std::min(79, sx + 14); ++x) {
      for (int y = std::max(0, sy - 14); y <= std::min(79, sy + 14); ++y) {
        if (pick(0, 99) >= density) continue;
        static const int kBusy[] = {OCC_ALLY, OCC_ENEMY, OCC_CRYSTAL, OCC_OBJECT};
        const int kind = pick(0, 5);
        if (kind < 4)
          put(map->occupancy, x, y, kBusy[kind]);
        else
          put(map->terrain, x, y, kind == 4 ? 1 : 2);
      }
    }
    const int side = pick(0, 1) ? SIDE_ALLY : SIDE_ENEMY;
    put(map->occupancy, sx, sy, side);
    fillMoveRange(*map, sx, sy, pick(1, 11), side, pick(0, 1));
    map->pathTargetX = std::clamp(sx + pick(-9, 9), 0, 79);
    map->pathTargetY = std::clamp(sy + pick(-9, 9), 0, 79);
    occupiedTargets += at(map->occupancy, map->pathTargetX, map->pathTargetY) != OCC_EMPTY;

    PathSearchStats full, pruned;
    findPathExhaustive(*map, sx, sy, &full);
    const SearchResult expected = resultOf(*map);
    findPath(*map, sx, sy, &pruned);
    ASSERT_EQ(resultOf(*map), expected) << "round " << round;
    found += expected.length < PATH_MAX;
    prunedVisits += pruned.visits;
    fullVisits += full.visits;
  }
  EXPECT_GT(found, 150);  // the table holds real paths, not only misses
  EXPECT_GT(occupiedTargets, 50);
  EXPECT_LT(prunedVisits * 20, fullVisits);
}

// Layers no flood makes (random values, long falls, out-of-reach targets)
// and the AI's wide flood on busy ground: the cuts rest on the falling rule
// alone, so they must hold on any layer.
TEST(PathSearch, PrunedEqualsExhaustiveOnArbitraryLayersAndWideFloods) {
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int found[2] = {0, 0};
  for (int round = 0; round < 300; ++round) {
    auto map = openMap();
    const int sx = pick(0, 79), sy = pick(0, 79);
    const bool wide = round % 3 == 0;
    for (int x = std::max(0, sx - 12); x <= std::min(79, sx + 12); ++x) {
      for (int y = std::max(0, sy - 12); y <= std::min(79, sy + 12); ++y) {
        if (wide) {
          if (pick(0, 99) < 45) put(map->occupancy, x, y, pick(0, 1) ? OCC_OBJECT : OCC_ALLY);
        } else {
          // Falling away from the start, with noise and holes.
          const int d = std::abs(x - sx) + std::abs(y - sy);
          put(map->moveRange, x, y, pick(0, 19) == 0 ? 0 : std::max(0, 30 - 2 * d + pick(-2, 2)));
          if (pick(0, 9) == 0) put(map->occupancy, x, y, OCC_ENEMY);
        }
      }
    }
    if (wide) {
      put(map->occupancy, sx, sy, OCC_ENEMY);
      fillMoveRange(*map, sx, sy, 20, SIDE_ENEMY, 1);
    } else {
      put(map->moveRange, sx, sy, 30);
    }
    map->pathTargetX = std::clamp(sx + pick(-8, 8), 0, 79);
    map->pathTargetY = std::clamp(sy + pick(-8, 8), 0, 79);
    findPathExhaustive(*map, sx, sy);
    const SearchResult expected = resultOf(*map);
    findPath(*map, sx, sy);
    ASSERT_EQ(resultOf(*map), expected) << "round " << round;
    found[wide] += expected.length < PATH_MAX && expected.length > 1;
  }
  EXPECT_GT(found[0], 40);
  EXPECT_GT(found[1], 20);
}

TEST(PathSearch, LeftoverEntriesOfLongerBestPathsStay) {
  // A detour found first, then a shorter path: the tail of the detour stays.
  auto map = openMap();
  for (int x = 0; x < MAP_SIZE; ++x)
    for (int y = 0; y < MAP_SIZE; ++y) put(map->moveRange, x, y, 0);
  // Hand-made falling values: up (y - 1) first leads round a long way.
  const int cells[][3] = {{5, 5, 9}, {5, 4, 8}, {6, 4, 7}, {7, 4, 6}, {7, 5, 5}, {6, 5, 4}, {6, 6, 3}};
  for (const auto& c : cells) put(map->moveRange, c[0], c[1], c[2]);
  map->pathTargetX = 6;
  map->pathTargetY = 6;
  // Second way: (5,5) -> (5,6) -> (6,6), found later (neighbour order).
  put(map->moveRange, 5, 6, 8);
  PathSearchStats s1, s2;
  findPathExhaustive(*map, 5, 5, &s1);
  const SearchResult expected = resultOf(*map);
  // Found in turn: the 7-cell detour, a 5-cell cut through (6, 5), then
  // the 3-cell way; each shorter one overwrote only its own length.
  EXPECT_EQ(expected.length, 3);
  EXPECT_EQ(expected.path[3], cellIndex(6, 5));
  EXPECT_EQ(expected.path[4], cellIndex(6, 6));
  EXPECT_EQ(expected.path[5], cellIndex(6, 5));
  EXPECT_EQ(expected.path[6], cellIndex(6, 6));
  findPath(*map, 5, 5, &s2);
  EXPECT_EQ(resultOf(*map), expected);
}

TEST(Walk, StepsTurnsScrollsAndFootsteps) {
  auto map = openMap();
  Unit unit("ペムリン");
  unit.cellX = 10;
  unit.cellY = 10;
  fillMoveRange(*map, 10, 10, 6, SIDE_ALLY, 0);
  map->pathTargetX = 13;
  map->pathTargetY = 10;
  findPath(*map, unit);
  ASSERT_EQ(map->pathLength, 4);
  map->walkFrameCount = 0;
  map->walkTileCount = 0;
  double sx = 100, sy = 50;
  int frames = 0;
  int tileCountAfterSecond = -1;
  while (walkStep(*map, sx, unit, sy) == 0) {
    ++frames;
    EXPECT_EQ(unit.facing, FACING_X_PLUS);
    if (frames == 14) tileCountAfterSecond = map->walkTileCount;
    ASSERT_LT(frames, 100);
  }
  EXPECT_EQ(frames, 21);
  EXPECT_EQ(tileCountAfterSecond, 0);  // the footstep played after tile two
  EXPECT_EQ(map->walkTileCount, 1);
  EXPECT_EQ(unit.cellX, 13);
  EXPECT_EQ(unit.walkStart.x, 10);
  EXPECT_EQ(unit.walkOriginX, NO_CELL);
  EXPECT_NEAR(sx, 100 - 3 * 48, 1e-9);
  EXPECT_NEAR(sy, 50 - 3 * 29, 1e-9);

  // The next walk of one tile plays it again.
  std::fill(std::begin(map->moveRange), std::end(map->moveRange), 0);
  fillMoveRange(*map, 13, 10, 3, SIDE_ALLY, 0);
  map->pathTargetX = 13;
  map->pathTargetY = 9;
  findPath(*map, unit);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(walkStep(*map, sx, unit, sy), 0);
  EXPECT_EQ(map->walkTileCount, 0);
  EXPECT_EQ(unit.facing, FACING_Y_MINUS);
  EXPECT_EQ(walkStep(*map, sx, unit, sy), 1);

  // A one-cell path ends on the first call.
  map->pathTargetY = 9;
  findPath(*map, unit);
  EXPECT_EQ(map->pathLength, 1);
  EXPECT_EQ(walkStep(*map, sx, unit, sy), 1);
}

}  // namespace
