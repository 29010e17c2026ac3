// Crystal links and barriers.
//
// A crystal links with every other crystal on its column, row or either
// diagonal (two crystals on one cell never link), transitively. A group's
// barrier is its link lines plus what they enclose inside the group's
// bounding box: every box cell that a flood from the four box corners cannot
// reach without crossing a line. Each cell keeps the size of the largest group
// covering it; crystal cells hold BARRIER_CRYSTAL_CELL.
//
// The rebuild runs on every change of the crystal list, the moving preview
// crystal included, so it works per group rather than per crystal:
// - groups come from the four line families' buckets (a bucket holding two
//   different cells links everything in it), and the union of the lines
//   between every aligned pair of a group is, per bucket, one span from its
//   first to its last crystal;
// - the flood works on runs of free cells per column (80-bit masks), so a
//   group costs its box width, its line cells and the cells it covers.
// The literal per-crystal procedure (tests/battle/map/barrier_reference.cpp)
// gives the same layer and link sets.
#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "battle/map/map.h"

bool LinkSet::contains(int k) const { return std::binary_search(begin(), end(), k); }

void LinkSet::insert(int k) {
  if (contains(k)) return;
  auto copy = std::make_shared<std::vector<int>>(list());
  copy->insert(std::lower_bound(copy->begin(), copy->end(), k), k);
  members = std::move(copy);
}

namespace {

using Column = unsigned __int128;  // bit y = row y of one column

constexpr int kFamilies = 4;  // column, row, diagonal x + y, anti-diagonal x - y
constexpr int kBuckets = 2 * MAP_SIZE - 1;

int bucketOf(int family, int x, int y) {
  switch (family) {
    case 0:
      return x;
    case 1:
      return y;
    case 2:
      return x + y;
    default:
      return x - y + MAP_SIZE - 1;
  }
}

// Position along a bucket's line: y on a column, x otherwise.
int alongOf(int family, int x, int y) { return family == 0 ? y : x; }

int lowestBit(Column m) {
  const auto lo = static_cast<unsigned long long>(m);
  if (lo != 0) return __builtin_ctzll(lo);
  return 64 + __builtin_ctzll(static_cast<unsigned long long>(m >> 64));
}

Column bitsFrom(int lo, int hi) {  // bits lo..hi inclusive
  const Column ones = ~static_cast<Column>(0);
  return (ones >> (127 - hi)) & (ones << lo);
}

struct DisjointSets {
  std::vector<int> parent;
  void reset(int n) {
    parent.resize(static_cast<size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
  }
  int find(int a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  }
  void join(int a, int b) {
    a = find(a);
    b = find(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
};

struct Bucket {
  int first = -1;       // first crystal found on the line
  bool linked = false;  // holds a second, different cell
  int lo = 0, hi = 0;   // extent along the line
  int stamp = -1;       // last group that drew it
};

// A maximal run of free cells in one column of a group's box.
struct Run {
  int x, lo, hi;
};

class BarrierBuilder {
 public:
  explicit BarrierBuilder(Map& m) : map(m) {}

  void rebuild() {
    std::fill(std::begin(map.barrier), std::end(map.barrier), 0);
    const int n = static_cast<int>(map.crystals.size());
    if (n == 0) return;
    findGroups(n);
    for (size_t g = 0; g < groups.size(); ++g) coverGroup(static_cast<int>(g));
    for (const Crystal* c : map.crystals)
      if (cellInGrid(c->cellX, c->cellY)) map.barrier[cellIndex(c->cellX, c->cellY)] = BARRIER_CRYSTAL_CELL;
  }

 private:
  bool onGrid(int k) const { return cellInGrid(map.crystals[k]->cellX, map.crystals[k]->cellY); }

  void findGroups(int n) {
    for (auto& family : buckets) std::fill(family, family + kBuckets, Bucket());
    for (int k = 0; k < n; ++k) {
      if (!onGrid(k)) continue;
      const int x = map.crystals[k]->cellX, y = map.crystals[k]->cellY;
      for (int f = 0; f < kFamilies; ++f) {
        Bucket& b = buckets[f][bucketOf(f, x, y)];
        const int along = alongOf(f, x, y);
        if (b.first == -1) {
          b.first = k;
          b.lo = b.hi = along;
          continue;
        }
        const Crystal& first = *map.crystals[b.first];
        if (first.cellX != x || first.cellY != y) b.linked = true;
        b.lo = std::min(b.lo, along);
        b.hi = std::max(b.hi, along);
      }
    }
    sets.reset(n);
    for (int k = 0; k < n; ++k) {
      if (!onGrid(k)) continue;
      for (int f = 0; f < kFamilies; ++f) {
        const Bucket& b = buckets[f][bucketOf(f, map.crystals[k]->cellX, map.crystals[k]->cellY)];
        if (b.linked) sets.join(k, b.first);
      }
    }
    // Groups in order of their lowest index; members ascending.
    groups.clear();
    groupOf.assign(static_cast<size_t>(n), -1);
    for (int k = 0; k < n; ++k) {
      const int root = sets.find(k);
      if (groupOf[root] == -1) {
        groupOf[root] = static_cast<int>(groups.size());
        groups.push_back(std::make_shared<std::vector<int>>());
      }
      groups[groupOf[root]]->push_back(k);
    }
    for (const auto& members : groups) {
      const LinkSet links = LinkSet::sharing(members);
      for (int k : *members) map.crystals[k]->links = links;
    }
  }

  void coverGroup(int g) {
    const std::vector<int>& members = *groups[g];
    // A lone crystal covers its own cell only, which ends as a crystal cell.
    if (members.size() < 2 || !onGrid(members[0])) return;
    const int v = static_cast<int>(members.size());
    int minX = MAP_SIZE, minY = MAP_SIZE, maxX = 0, maxY = 0;
    for (int k : members) {
      minX = std::min(minX, map.crystals[k]->cellX);
      minY = std::min(minY, map.crystals[k]->cellY);
      maxX = std::max(maxX, map.crystals[k]->cellX);
      maxY = std::max(maxY, map.crystals[k]->cellY);
    }
    drawLines(g, members, minX, maxX);
    const Column box = bitsFrom(minY, maxY);

    // Runs of free cells, column by column, joined where neighbours touch.
    runs.clear();
    firstRun.assign(static_cast<size_t>(maxX - minX + 2), 0);
    for (int x = minX; x <= maxX; ++x) {
      firstRun[x - minX] = static_cast<int>(runs.size());
      Column free = box & ~wall[x];
      while (free != 0) {
        const int lo = lowestBit(free);
        const int len = lowestBit(~(free >> lo));
        runs.push_back({x, lo, lo + len - 1});
        free &= ~bitsFrom(lo, lo + len - 1);
      }
    }
    firstRun[maxX - minX + 1] = static_cast<int>(runs.size());
    const int runCount = static_cast<int>(runs.size());
    runSets.reset(runCount);
    for (int x = minX; x < maxX; ++x) {
      int a = firstRun[x - minX], b = firstRun[x - minX + 1];
      const int aEnd = b, bEnd = firstRun[x - minX + 2];
      while (a < aEnd && b < bEnd) {
        if (runs[a].lo <= runs[b].hi && runs[b].lo <= runs[a].hi) runSets.join(a, b);
        if (runs[a].hi < runs[b].hi)
          ++a;
        else
          ++b;
      }
    }
    cellsInSet.assign(static_cast<size_t>(runCount), 0);
    for (int r = 0; r < runCount; ++r) cellsInSet[runSets.find(r)] += runs[r].hi - runs[r].lo + 1;

    // The flood from a corner: a free corner reaches its region when it can
    // step out of its own cell and back; a corner under a line still spreads
    // into its free neighbours.
    outside.assign(static_cast<size_t>(runCount), 0);
    const int corners[4][2] = {{minX, minY}, {minX, maxY}, {maxX, minY}, {maxX, maxY}};
    for (const auto& c : corners) {
      const int r = runAt(c[0], c[1], minX, maxX, minY, maxY);
      if (r >= 0) {
        if (cellsInSet[runSets.find(r)] >= 2) outside[runSets.find(r)] = 1;
        continue;
      }
      const int steps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
      for (const auto& s : steps) {
        const int n = runAt(c[0] + s[0], c[1] + s[1], minX, maxX, minY, maxY);
        if (n >= 0) outside[runSets.find(n)] = 1;
      }
    }

    for (int x = minX; x <= maxX; ++x) {
      Column covered = box;
      for (int r = firstRun[x - minX]; r < firstRun[x - minX + 1]; ++r)
        if (outside[runSets.find(r)]) covered &= ~bitsFrom(runs[r].lo, runs[r].hi);
      int* column = map.barrier + cellIndex(x, 0);
      while (covered != 0) {
        const int y = lowestBit(covered);
        column[y] = std::max(column[y], v);
        covered &= covered - 1;
      }
    }
  }

  // The lines between every aligned pair of the group: per linked bucket,
  // one span from its first crystal to its last.
  void drawLines(int g, const std::vector<int>& members, int minX, int maxX) {
    for (int x = minX; x <= maxX; ++x) wall[x] = 0;
    for (int k : members) {
      const int x = map.crystals[k]->cellX, y = map.crystals[k]->cellY;
      for (int f = 0; f < kFamilies; ++f) {
        const int key = bucketOf(f, x, y);
        Bucket& b = buckets[f][key];
        if (!b.linked || b.stamp == g) continue;
        b.stamp = g;
        for (int along = b.lo; along <= b.hi; ++along) {
          switch (f) {
            case 0:
              wall[key] |= static_cast<Column>(1) << along;
              break;
            case 1:
              wall[along] |= static_cast<Column>(1) << key;
              break;
            case 2:
              wall[along] |= static_cast<Column>(1) << (key - along);
              break;
            default:
              wall[along] |= static_cast<Column>(1) << (along - (key - (MAP_SIZE - 1)));
              break;
          }
        }
      }
    }
  }

  // The run holding a free box cell; -1 for a line cell or a cell off the box.
  int runAt(int x, int y, int minX, int maxX, int minY, int maxY) const {
    if (x < minX || x > maxX || y < minY || y > maxY) return -1;
    for (int r = firstRun[x - minX]; r < firstRun[x - minX + 1]; ++r)
      if (runs[r].lo <= y && y <= runs[r].hi) return r;
    return -1;
  }

  Map& map;
  Bucket buckets[kFamilies][kBuckets];
  DisjointSets sets;
  std::vector<int> groupOf;
  std::vector<std::shared_ptr<std::vector<int>>> groups;
  Column wall[MAP_SIZE] = {};
  std::vector<Run> runs;
  std::vector<int> firstRun;
  DisjointSets runSets;
  std::vector<int> cellsInSet;
  std::vector<unsigned char> outside;
};

}  // namespace

void Map::rebuildBarriers() {
  // Its scratch lives on the stack; it keeps no state between rebuilds.
  BarrierBuilder builder(*this);
  builder.rebuild();
}
