// The barrier rebuild: the shapes of the design's examples, and the fast
// rebuild against the literal per-crystal procedure on many generated fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "battle/map/barrier_reference.h"
#include "battle/map/map.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_map.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;
using CellSet = std::set<std::pair<int, int>>;

// Every cell holding value, so whole shapes compare as sets.
CellSet cellsWhere(const int* layer, int value) {
  CellSet out;
  for (int x = 0; x < MAP_SIZE; ++x)
    for (int y = 0; y < MAP_SIZE; ++y)
      if (layer[cellIndex(x, y)] == value) out.insert({x, y});
  return out;
}

// Returns a map loaded from a stage holding only these crystals, released to the caller.
Map* mapWith(const Cells& crystals) {
  StageFile s;
  s.crystals = crystals;
  return mapFromStage(s).release();
}

TEST(Barriers, ShapesOfTheExamples) {
  // The triangle (10,10) (14,10) (10,14): the row, the column, the
  // anti-diagonal x + y = 24 and everything they enclose.
  CellSet triangle;
  for (int x = 10; x <= 14; ++x)
    for (int y = 10; y <= 14; ++y)
      if (x + y <= 24) triangle.insert({x, y});
  const CellSet triangleCrystals{{10, 10}, {14, 10}, {10, 14}};
  // The triangle's cells minus its crystals, which hold BARRIER_CRYSTAL_CELL instead.
  CellSet triangleValue3;
  for (const auto& c : triangle)
    if (!triangleCrystals.count(c)) triangleValue3.insert(c);

  struct Case {
    const char* name;
    Cells crystals;
    int value;          // the group value checked
    CellSet withValue;  // exactly the cells holding it
    CellSet zeroCells;  // cells that must stay 0
    std::vector<size_t> linkSizes;
  };
  // In the column case the line cells (10,11) to (10,13) enclose nothing more, so exactly they
  // hold 2. The anti-diagonal pair has no cell between them, so no cell holds 2.
  const Case cases[] = {
      {"two on a column",
       {{10, 10}, {10, 14}},
       2,
       {{10, 11}, {10, 12}, {10, 13}},
       {{9, 12}, {11, 12}},
       {2, 2}},
      {"anti-diagonal neighbours", {{5, 6}, {6, 5}}, 2, {}, {{5, 5}, {6, 6}}, {2, 2}},
      {"triangle",
       {{10, 10}, {14, 10}, {10, 14}},
       3,
       triangleValue3,
       {{14, 14}, {13, 14}, {14, 11}},
       {3, 3, 3}},
      {"unaligned fourth",
       {{10, 10}, {14, 10}, {10, 14}, {21, 23}},
       3,
       triangleValue3,
       {{20, 23}, {21, 22}},
       {3, 3, 3, 1}},
      {"fourth on the diagonal", {{10, 10}, {14, 10}, {10, 14}, {20, 20}}, 4, {}, {}, {4, 4, 4, 4}},
      {"crystal on the line",
       {{10, 10}, {30, 10}, {30, 30}, {20, 10}},
       4,
       {},
       {{15, 25}, {10, 11}},
       {4, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Map> map(mapWith(c.crystals));
    CellSet crystalCells(c.crystals.begin(), c.crystals.end());
    EXPECT_EQ(cellsWhere(map->barrier, BARRIER_CRYSTAL_CELL), crystalCells);
    // The exact set is checked when given, and for value 2 even when empty; the value-4 shapes are
    // checked after the loop.
    if (!c.withValue.empty() || c.value == 2) {
      EXPECT_EQ(cellsWhere(map->barrier, c.value), c.withValue);
    }
    for (const auto& [x, y] : c.zeroCells) EXPECT_EQ(map->barrier[cellIndex(x, y)], 0) << x << "," << y;
    // A crystal aligned with none, such as (21,23), keeps a link set of only itself.
    for (size_t k = 0; k < c.linkSizes.size(); ++k) EXPECT_EQ(map->crystals[k]->links.size(), c.linkSizes[k]);
  }

  // The group of four through (20, 20): the diagonal from (10, 10) to
  // (20, 20) joins the triangle; a cell on it and the triangle hold 4.
  std::unique_ptr<Map> four(mapWith({{10, 10}, {14, 10}, {10, 14}, {20, 20}}));
  EXPECT_EQ(four->barrier[cellIndex(15, 15)], 4);
  EXPECT_EQ(four->barrier[cellIndex(11, 11)], 4);
  EXPECT_EQ(four->barrier[cellIndex(14, 14)], 4);  // enclosed now
  // (10,20) lies in the group's box but is reached from its corner, so it stays 0.
  EXPECT_EQ(four->barrier[cellIndex(10, 20)], 0);

  // A crystal on the row line: value 4 on the lines and inside the triangle.
  std::unique_ptr<Map> line(mapWith({{10, 10}, {30, 10}, {30, 30}, {20, 10}}));
  // (20,10) on the row links all four. (30,30) shares the diagonal of (10,10) and the column of
  // (30,10), so the walled area is the part of the box with x at least y. (20,21), (15,25) and
  // (10,11) lie past the diagonal.
  for (const auto& [x, y] : CellSet{{25, 10}, {30, 20}, {25, 20}, {20, 20}, {29, 12}})
    EXPECT_EQ(line->barrier[cellIndex(x, y)], 4) << x << "," << y;
  EXPECT_EQ(line->barrier[cellIndex(20, 21)], 0);
}

TEST(Barriers, RemovingACrystalLowersOrOpensTheGroup) {
  std::unique_ptr<Map> map(mapWith({{10, 10}, {14, 10}, {10, 14}}));
  ASSERT_EQ(map->barrier[cellIndex(11, 11)], 3);
  // Without the corner at (10, 10) the two left form one diagonal line.
  delete map->crystals[0];
  // Crystals are held by raw pointer; each is deleted here before its entry is erased.
  map->crystals.erase(map->crystals.begin());
  map->rebuildBarriers();
  EXPECT_EQ(map->barrier[cellIndex(11, 11)], 0);
  EXPECT_EQ(cellsWhere(map->barrier, 2), (CellSet{{13, 11}, {12, 12}, {11, 13}}));
  EXPECT_EQ(cellsWhere(map->barrier, 3), CellSet{});
  // Indices shift down with the erase, so the two left are crystals 0 and 1.
  EXPECT_EQ(std::vector<int>(map->crystals[0]->links.begin(), map->crystals[0]->links.end()),
            (std::vector<int>{0, 1}));
  // The last one gone: nothing is left of the barrier.
  for (Crystal* c : map->crystals) delete c;
  map->crystals.clear();
  map->rebuildBarriers();
  // With no crystal left, not even a crystal mark remains.
  EXPECT_EQ(cellsWhere(map->barrier, 0).size(), static_cast<size_t>(kMapCells));
}

// ------------------------------------------------------------ against the reference

void expectSameAsReference(const Cells& cells, const std::string& what) {
  SCOPED_TRACE(what);
  ReferenceBarriers ref(cells);
  ref.rebuildBarriers();
  // The reference's shortcut for large fields agrees with it.
  ReferenceBarriers once(cells);
  once.rebuildBarriers(true);
  EXPECT_TRUE(std::equal(std::begin(once.barrier), std::end(once.barrier), std::begin(ref.barrier)));
  EXPECT_EQ(once.links, ref.links);
  std::unique_ptr<Map> map(mapWith(cells));
  int differing = 0;
  // Every differing cell is counted, but only the first three are reported.
  for (int i = 0; i < kMapCells; ++i)
    if (map->barrier[i] != ref.barrier[i] && ++differing <= 3)
      ADD_FAILURE() << "cell (" << i / MAP_SIZE << ", " << i % MAP_SIZE << "): " << map->barrier[i]
                    << " against " << ref.barrier[i];
  EXPECT_EQ(differing, 0);
  for (size_t k = 0; k < cells.size(); ++k) {
    const std::set<int> fast(map->crystals[k]->links.begin(), map->crystals[k]->links.end());
    // Stops at the first crystal whose links differ.
    if (fast != ref.links[k]) {
      ADD_FAILURE() << "links of crystal " << k << " differ";
      break;
    }
  }
}

// Cells are drawn independently, so repeats are likely in small boxes. A repeated cell never links
// to its twin.
Cells randomCells(std::mt19937& rng, int count, int x0, int y0, int w, int h) {
  Cells out;
  std::uniform_int_distribution<int> dx(0, w - 1), dy(0, h - 1);
  for (int i = 0; i < count; ++i) out.push_back({x0 + dx(rng), y0 + dy(rng)});
  return out;
}

TEST(Barriers, FastRebuildMatchesTheLiteralProcedure) {
  // A fixed seed, so every run checks the same fields.
  std::mt19937 rng(20261214);
  int fields = 0;
  // Sparse and dense fields, small boxes (many enclosed pockets), repeated
  // cells, fields at the grid's edges.
  for (int round = 0; round < 60; ++round) {
    // Gives 1 to 58 crystals: round 19 gives 1 + 19 * 3 = 58, and round 20 starts again at 1.
    const int count = 1 + round % 20 * 3;
    expectSameAsReference(randomCells(rng, count, 0, 0, 80, 80), "whole grid " + std::to_string(round));
    expectSameAsReference(randomCells(rng, count, 30, 30, 12, 12), "12 x 12 " + std::to_string(round));
    expectSameAsReference(randomCells(rng, 2 + round % 7, 0, 0, 5, 5),
                          "corner 5 x 5 " + std::to_string(round));
    expectSameAsReference(randomCells(rng, 3 + round % 9, 72, 70, 8, 10),
                          "far edge " + std::to_string(round));
    fields += 4;
  }
  // Lines, rings and crosses.
  Cells ring, cross, diagonalPairs, rows;
  // The sides hold a crystal every 4 cells from 20 to 60. i = 0 and i = 40 push each corner twice,
  // so the ring also repeats cells.
  for (int i = 0; i <= 40; i += 4) {
    ring.push_back({20 + i, 20});
    ring.push_back({20, 20 + i});
    ring.push_back({60, 20 + i});
    ring.push_back({20 + i, 60});
  }
  for (int i = 0; i < 80; i += 3) {
    cross.push_back({i, 40});
    cross.push_back({40, i});
    cross.push_back({i, i});
    cross.push_back({i, 79 - i});
  }
  // All lie on the diagonal y = x + 1, each next to the last: one chain of 76 crystals with no
  // cell between neighbours.
  for (int i = 0; i < 38; ++i)
    diagonalPairs.push_back({2 * i, 2 * i + 1}), diagonalPairs.push_back({2 * i + 1, 2 * i + 2});
  for (int y = 0; y < 80; y += 7)
    for (int x = y % 3; x < 80; x += 5) rows.push_back({x, y});
  for (const auto& [cells, name] : {std::pair{ring, "ring"}, std::pair{cross, "cross"},
                                    std::pair{diagonalPairs, "diagonal pairs"}, std::pair{rows, "rows"}}) {
    expectSameAsReference(cells, name);
    ++fields;
  }
  // 60 rounds of 4 fields, plus the 4 shapes, make 244.
  EXPECT_GT(fields, 200);
}

TEST(Barriers, LinkSetsAreSharedButCopiesStayPut) {
  std::unique_ptr<Map> map(mapWith({{10, 10}, {10, 14}, {40, 41}}));
  // A copy of the first crystal's links, taken before the rebuild.
  const LinkSet before = map->crystals[0]->links;
  delete map->crystals[1];
  map->crystals.erase(map->crystals.begin() + 1);
  map->rebuildBarriers();
  // The copy still lists both crystals, while the crystal's own set now holds only itself: the
  // rebuild gives the crystal a new set rather than changing the one the copy holds.
  EXPECT_EQ(std::vector<int>(before.begin(), before.end()), (std::vector<int>{0, 1}));
  EXPECT_EQ(map->crystals[0]->links.size(), 1u);
  // LinkSet keeps its members sorted and once each: inserting 4, 2, 4 reads back as 2, 4.
  LinkSet s;
  s.insert(4);
  s.insert(2);
  s.insert(4);
  EXPECT_EQ(std::vector<int>(s.begin(), s.end()), (std::vector<int>{2, 4}));
  EXPECT_TRUE(s.contains(2));
  EXPECT_EQ(s.count(3), 0u);
}

}  // namespace
