#include "battle/map/ranges.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Neighbour order of every flood and search: y - 1, x + 1, y + 1, x - 1.
constexpr int kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
constexpr int kUnreachable = INT_MAX / 2;

int chipCost(const Map& map, int cell) {
  if (map.chipTable.empty()) return 1;
  int t = map.terrain[cell];
  // An out-of-table value is drawn (and repaired) as chip 0.
  if (t < 0 || t >= static_cast<int>(map.chipTable.size())) t = 0;
  return map.chipTable[t]->cost;
}

}  // namespace

// ------------------------------------------------------------------ floods

bool everyChipCostsAPoint(const Map& map) {
  for (const MapChip* chip : map.chipTable)
    if (chip != nullptr && chip->cost < 1) return false;
  return true;
}

namespace {

// Whether a neighbour may be entered by the move flood.
bool floodEnters(const Map& map, int n, int other, bool fromStart, int firstStepFlag) {
  const int occ = map.occupancy[n];
  if (occ == other || occ == OCC_OBJECT) return false;
  return occ != OCC_CRYSTAL || (fromStart && firstStepFlag == 1);
}

// Buckets are used up to this many points; beyond, the heap.
constexpr int kBucketPoints = 1024;

}  // namespace

void fillMoveRange(Map& map, int x, int y, int points, int side, int firstStepFlag) {
  if (!cellInGrid(x, y)) return;
  const int other = side == OCC_ALLY ? OCC_ENEMY : OCC_ALLY;
  const int start = cellIndex(x, y);
  map.moveRange[start] = points;
  // Largest points left first: each cell ends with the best value any allowed
  // walk leaves, which is what re-entering on every improvement gives, in
  // time bounded by the cells rather than by the points. Storage is kept
  // from call to call: the enemy phase floods several times a turn.
  if (points >= 1 && points <= kBucketPoints && everyChipCostsAPoint(map)) {
    // Every step costs at least a point: one bucket per value, highest first.
    // (Layers hold no negative values, so nothing below 1 is ever entered.)
    static thread_local std::vector<std::vector<int>> buckets;
    if (static_cast<int>(buckets.size()) <= points) buckets.resize(points + 1);
    buckets[points].push_back(start);
    for (int p = points; p >= 1; --p) {
      std::vector<int>& bucket = buckets[p];
      for (size_t k = 0; k < bucket.size(); ++k) {
        const int c = bucket[k];
        if (map.moveRange[c] != p) continue;  // improved since it was queued
        const bool fromStart = c == start;
        const int cx = c / MAP_SIZE, cy = c % MAP_SIZE;
        for (const auto& s : kStep) {
          const int nx = cx + s[0], ny = cy + s[1];
          if (!cellInGrid(nx, ny)) continue;
          const int n = cellIndex(nx, ny);
          const long long q = static_cast<long long>(p) - chipCost(map, n);
          if (q < 1 || q <= map.moveRange[n] || !floodEnters(map, n, other, fromStart, firstStepFlag))
            continue;
          map.moveRange[n] = static_cast<int>(q);
          buckets[q].push_back(n);
        }
      }
      bucket.clear();
    }
    return;
  }
  using Entry = std::pair<long long, int>;
  static thread_local std::vector<Entry> open;
  open.clear();
  open.push_back({points, start});
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end());
    const auto [p, c] = open.back();
    open.pop_back();
    if (map.moveRange[c] != p) continue;  // improved since it was queued
    const bool fromStart = c == start;
    const int cx = c / MAP_SIZE, cy = c % MAP_SIZE;
    for (const auto& s : kStep) {
      const int nx = cx + s[0], ny = cy + s[1];
      if (!cellInGrid(nx, ny)) continue;
      const int n = cellIndex(nx, ny);
      const long long q = p - chipCost(map, n);
      if (q <= map.moveRange[n] || !floodEnters(map, n, other, fromStart, firstStepFlag)) continue;
      map.moveRange[n] = static_cast<int>(q);
      open.push_back({q, n});
      std::push_heap(open.begin(), open.end());
    }
  }
}

namespace {
// Cells at distance d < value get value - d where they hold less; the centre
// takes the value whatever it held.
void fillDiamond(int x, int y, int* grid, int value) {
  if (!cellInGrid(x, y)) return;
  grid[cellIndex(x, y)] = value;
  // Compared, not subtracted: value - 1 overflows for the lowest int.
  if (value <= 1) return;
  const int reach = std::min(value - 1, 2 * MAP_SIZE);
  for (int cx = std::max(0, x - reach); cx <= std::min(MAP_SIZE - 1, x + reach); ++cx) {
    const int rest = reach - std::abs(cx - x);
    for (int cy = std::max(0, y - rest); cy <= std::min(MAP_SIZE - 1, y + rest); ++cy) {
      const int d = std::abs(cx - x) + std::abs(cy - y);
      if (d == 0) continue;
      const int v = value - d;
      int& cell = grid[cellIndex(cx, cy)];
      if (v > 0 && cell < v) cell = v;
    }
  }
}
}  // namespace

void fillAttackRange(Map& map, int x, int y, int range) { fillDiamond(x, y, map.attackRange, range); }

void fillDistance(int x, int y, int* grid, int value) { fillDiamond(x, y, grid, value); }

// ------------------------------------------------------------- path search

namespace {

void resetSearch(Map& map) {
  for (int i = 0; i < PATH_MAX; ++i) {
    map.pathStack[i] = MapCell{0, 0};
    map.bestPath[i] = MapCell{0, 0};
  }
  std::fill(std::begin(map.pathVisited), std::end(map.pathVisited), 0);
  map.stackDepth = 0;
  map.pathLength = PATH_MAX;
}

// What the search needs to know about its ends.
struct PathEnds {
  int start;
  int target;
  int endOffset;  // 1: the path ends on the target; 2: the target is occupied

  PathEnds(const Map& map, int startX, int startY)
      : start(cellIndex(startX, startY)),
        target(cellIndex(map.pathTargetX, map.pathTargetY)),
        endOffset(target == start || map.occupancy[target] == OCC_EMPTY ? 1 : 2) {}
};

int cellOf(const MapCell& c) { return cellIndex(c.x, c.y); }

// The current stack becomes the best path when it is shorter and ends on a
// cell a unit may stand on.
void acceptIfBetter(Map& map, const PathEnds& ends) {
  if (map.stackDepth >= map.pathLength) return;
  const int e = cellOf(map.pathStack[map.stackDepth - ends.endOffset]);
  const int occ = map.occupancy[e];
  if (occ != OCC_EMPTY && occ != OCC_CRYSTAL && e != ends.start) return;
  map.pathLength = map.stackDepth;
  for (int i = 0; i < map.pathLength; ++i) map.bestPath[i] = map.pathStack[i];
}

void push(Map& map, int c) {
  map.pathVisited[c] = 1;
  map.pathStack[map.stackDepth] = MapCell{c / MAP_SIZE, c % MAP_SIZE};
  map.stackDepth += 1;
}

void pop(Map& map, int c) {
  map.stackDepth -= 1;
  map.pathVisited[c] = 0;
}

void markBestPath(Map& map) {
  for (int i = 0; i < map.pathLength; ++i) map.pathVisited[cellOf(map.bestPath[i])] = 1;
}

void visitExhaustive(Map& map, const PathEnds& ends, int c, PathSearchStats* stats) {
  // A path of PATH_MAX cells could never be taken (the best is shorter).
  if (map.stackDepth >= PATH_MAX) return;
  if (stats) ++stats->visits;
  push(map, c);
  if (c == ends.target) acceptIfBetter(map, ends);
  const int cx = c / MAP_SIZE, cy = c % MAP_SIZE;
  for (const auto& s : kStep) {
    const int nx = cx + s[0], ny = cy + s[1];
    if (!cellInGrid(nx, ny)) continue;
    const int n = cellIndex(nx, ny);
    if (map.moveRange[n] < map.moveRange[c] && map.pathVisited[n] == 0) visitExhaustive(map, ends, n, stats);
  }
  pop(map, c);
}

// The pruned search. Along a strictly falling path no cell of the stack can
// come again, so what lies beyond a cell does not depend on how the search
// got there: the fewest steps from each cell to an acceptable arrival at the
// target (`toTarget`) is a fixed lower bound. A branch is entered only when
// it can still give a strictly shorter path; then it always gives one, so the
// search runs along a handful of paths instead of all of them.
class PrunedSearch {
 public:
  PrunedSearch(Map& map, const PathEnds& ends, PathSearchStats* stats)
      : map_(map), ends_(ends), stats_(stats) {
    // The scratch grids live from search to search; a new stamp empties them.
    if (++stamp_ == 0) {
      std::fill(std::begin(stampOf_), std::end(stampOf_), 0u);
      stamp_ = 1;
    }
    measure();
  }

  void run() { visit(ends_.start); }

 private:
  bool standable(int c) const {
    const int occ = map_.occupancy[c];
    return occ == OCC_EMPTY || occ == OCC_CRYSTAL || c == ends_.start;
  }

  // The step c -> target is taken only from a cell the path may end before.
  bool entersTarget(int c) const { return ends_.endOffset == 1 || standable(c); }

  int toTarget(int c) const { return stampOf_[c] == stamp_ ? toTarget_[c] : kUnreachable; }
  void setToTarget(int c, int steps) {
    stampOf_[c] = stamp_;
    toTarget_[c] = steps;
  }

  // Breadth-first from the target along the falling steps taken backwards.
  void measure() {
    int tail = 0;
    setToTarget(ends_.target, 0);
    queue_[tail++] = ends_.target;
    for (int head = 0; head < tail; ++head) {
      const int n = queue_[head];
      const int steps = toTarget(n) + 1;
      if (steps >= PATH_MAX) break;
      const int nx = n / MAP_SIZE, ny = n % MAP_SIZE;
      for (const auto& s : kStep) {
        const int cx = nx + s[0], cy = ny + s[1];
        if (!cellInGrid(cx, cy)) continue;
        const int c = cellIndex(cx, cy);
        if (toTarget(c) != kUnreachable || map_.moveRange[n] >= map_.moveRange[c]) continue;
        if (n == ends_.target && !entersTarget(c)) continue;
        setToTarget(c, steps);
        queue_[tail++] = c;
      }
    }
  }

  void visit(int c) {
    if (stats_) ++stats_->visits;
    push(map_, c);
    if (c == ends_.target) {
      acceptIfBetter(map_, ends_);
    } else {
      const int cx = c / MAP_SIZE, cy = c % MAP_SIZE;
      for (const auto& s : kStep) {
        const int nx = cx + s[0], ny = cy + s[1];
        if (!cellInGrid(nx, ny)) continue;
        const int n = cellIndex(nx, ny);
        if (map_.moveRange[n] >= map_.moveRange[c] || map_.pathVisited[n] != 0) continue;
        if (n == ends_.target && !entersTarget(c)) continue;
        const int rest = n == ends_.target ? 0 : toTarget(n);
        if (rest == kUnreachable) continue;
        // The path through n has at least this many cells; it must be shorter.
        if (map_.stackDepth + 1 + rest >= map_.pathLength) continue;
        visit(n);
      }
    }
    pop(map_, c);
  }

  Map& map_;
  const PathEnds& ends_;
  PathSearchStats* stats_;
  // Fewest steps to the target, valid where stampOf_ holds this search's stamp.
  static thread_local int toTarget_[kMapCells];
  static thread_local unsigned stampOf_[kMapCells];
  static thread_local unsigned stamp_;
  static thread_local int queue_[kMapCells];
};
thread_local int PrunedSearch::toTarget_[kMapCells];
thread_local unsigned PrunedSearch::stampOf_[kMapCells];
thread_local unsigned PrunedSearch::stamp_ = 0;
thread_local int PrunedSearch::queue_[kMapCells];

bool searchable(const Map& map, int startX, int startY) {
  return cellInGrid(startX, startY) && cellInGrid(map.pathTargetX, map.pathTargetY);
}

}  // namespace

void findPath(Map& map, int startX, int startY, PathSearchStats* stats) {
  resetSearch(map);
  if (!searchable(map, startX, startY)) return;
  const PathEnds ends(map, startX, startY);
  PrunedSearch(map, ends, stats).run();
  markBestPath(map);
}

void findPath(Map& map, const MapObject& unit) { findPath(map, unit.cellX, unit.cellY); }

void findPathExhaustive(Map& map, int startX, int startY, PathSearchStats* stats) {
  resetSearch(map);
  if (!searchable(map, startX, startY)) return;
  const PathEnds ends(map, startX, startY);
  visitExhaustive(map, ends, ends.start, stats);
  markBestPath(map);
}
