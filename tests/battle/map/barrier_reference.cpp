/*
 * Rebuilds the barrier layer one crystal at a time in index order. For each crystal, linkCrystal
 * and linkCrystalPair grow its link set through every crystal sharing a row, column or diagonal
 * with a member, and draw each linked pair's line into wallScratch. computeBarrierArea then fills
 * from the four corners of the group's bounding box and gives every cell left unreached the
 * group's size. mergeBarrier keeps the largest value per cell and marks the crystal cells. Before
 * each linkCrystal, barrierCrystal must name the set being grown and wallScratch must be cleared.
 */
#include "battle/map/barrier_reference.h"

#include <algorithm>

ReferenceBarriers::ReferenceBarriers(std::vector<std::pair<int, int>> cells)
    : crystals(std::move(cells)), links(crystals.size()) {
  std::fill(std::begin(barrier), std::end(barrier), 0);
  std::fill(std::begin(wallScratch), std::end(wallScratch), 0);
}

void ReferenceBarriers::rebuildBarriers(bool oncePerGroup) {
  std::fill(std::begin(barrier), std::end(barrier), 0);
  links.assign(crystals.size(), {});
  std::vector<int> exploredBy(crystals.size(), -1);
  for (int k = 0; k < static_cast<int>(crystals.size()); ++k) {
    // A member of a group already explored takes its first explorer's set. Its area would add
    // nothing, since merging keeps the maximum.
    if (oncePerGroup && exploredBy[k] != -1) {
      links[k] = links[exploredBy[k]];
      continue;
    }
    links[k].clear();
    barrierCrystal = k;
    // Cleared for each crystal, so another group's lines cannot wall in this one.
    std::fill(std::begin(wallScratch), std::end(wallScratch), 0);
    linkCrystal(k, links[k]);
    computeBarrierArea(k);
    for (int m : links[k]) exploredBy[m] = k;
  }
}

void ReferenceBarriers::linkCrystal(int k, std::set<int>& set) {
  if (set.empty()) set.insert(k);
  const auto [kx, ky] = crystals[k];
  for (int i = 0; i < static_cast<int>(crystals.size()); ++i) {
    if (i == k) continue;
    const auto [ix, iy] = crystals[i];
    // Any crystal sharing a column, row, diagonal or anti-diagonal links, however far away and
    // whatever lies between. Two crystals on the same cell never link.
    if ((ix == kx && iy < ky) || (ix + iy == kx + ky && kx < ix) || (iy == ky && kx < ix) ||
        (ix - iy == kx - ky && kx < ix) || (ix == kx && ky < iy) || (ix + iy == kx + ky && kx > ix) ||
        (iy == ky && kx > ix) || (ix - iy == kx - ky && kx > ix))
      linkCrystalPair(k, i);
  }
}

void ReferenceBarriers::linkCrystalPair(int k, int i) {
  const auto [kx, ky] = crystals[k];
  // Steps both offsets toward zero and marks each cell, so the line runs from the cell next to i
  // up to k's own cell. From (10,10) to (10,14) it marks (10,13), (10,12), (10,11) and (10,10).
  int dx = crystals[i].first - kx, dy = crystals[i].second - ky;
  while (dx != 0 || dy != 0) {
    if (dx != 0) dx += dx > 0 ? -1 : 1;
    if (dy != 0) dy += dy > 0 ? -1 : 1;
    wallScratch[cellIndex(kx + dx, ky + dy)] = 1;
  }
  // The set grown is barrierCrystal's, not the caller's. Each new member is explored in turn, so
  // the set ends as the whole chain of aligned crystals.
  std::set<int>& set = links[barrierCrystal];
  if (set.count(i) == 0) {
    set.insert(i);
    linkCrystal(i, set);
  }
}

void ReferenceBarriers::computeBarrierArea(int k) {
  const std::set<int>& set = links[k];
  // Takes the size of the link set of the group's lowest-numbered crystal: 3 for a triangle of
  // three. A lone crystal gets a one-cell box and value 1, which mergeBarrier then overwrites with
  // the crystal mark.
  const int v = static_cast<int>(links[*set.begin()].size());
  Box box{MAP_SIZE, MAP_SIZE, 0, 0};
  for (int m : set) {
    box.minX = std::min(box.minX, crystals[m].first);
    box.minY = std::min(box.minY, crystals[m].second);
    box.maxX = std::max(box.maxX, crystals[m].first);
    box.maxY = std::max(box.maxY, crystals[m].second);
  }
  std::vector<unsigned char> outside(kMapCells, 0);
  // A corner start is expanded even when it is a wall. For the crystals (5,6) and (6,5), the cell
  // (5,5) is reached from (5,6) and so stays outside.
  fillOutside(box, outside, box.minX, box.minY);
  fillOutside(box, outside, box.minX, box.maxY);
  fillOutside(box, outside, box.maxX, box.minY);
  fillOutside(box, outside, box.maxX, box.maxY);
  std::vector<int> result(kMapCells, 0);
  for (int x = box.minX; x <= box.maxX; ++x)
    for (int y = box.minY; y <= box.maxY; ++y)
      if (!outside[cellIndex(x, y)]) result[cellIndex(x, y)] = v;
  mergeBarrier(result);
}

void ReferenceBarriers::fillOutside(const Box& box, std::vector<unsigned char>& outside, int x, int y) {
  // An explicit stack in place of the recursion: the marked set is the same.
  std::vector<std::pair<int, int>> stack{{x, y}};
  static const int kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  while (!stack.empty()) {
    const auto [cx, cy] = stack.back();
    stack.pop_back();
    for (const auto& s : kStep) {
      const int nx = cx + s[0], ny = cy + s[1];
      if (nx < box.minX || nx > box.maxX || ny < box.minY || ny > box.maxY) continue;
      const int n = cellIndex(nx, ny);
      if (outside[n] || wallScratch[n]) continue;
      outside[n] = 1;
      stack.push_back({nx, ny});
    }
  }
}

void ReferenceBarriers::mergeBarrier(const std::vector<int>& result) {
  for (int i = 0; i < kMapCells; ++i) barrier[i] = std::max(barrier[i], result[i]);
  for (const auto& [x, y] : crystals) barrier[cellIndex(x, y)] = BARRIER_CRYSTAL_CELL;
}
