// Movement and attack on the grid: the three floods and the path search along
// the move-range layer.
#pragma once

#include "battle/map/map.h"

// Marks in map.moveRange the largest number of points left on any allowed
// walk from (x, y); unreached cells keep 0. The caller clears the layer.
// Units of the other side, objects and (except as the first step when
// firstStepFlag is 1) crystals block; own-side units do not.
void fillMoveRange(Map& map, int x, int y, int points, int side, int firstStepFlag);
// Whether every chip costs at least one point: then a flood of p points marks
// only cells closer than p to its start.
bool everyChipCostsAPoint(const Map& map);
// Cells at distance d < range get range - d in map.attackRange (caller clears).
void fillAttackRange(Map& map, int x, int y, int range);
// Cells at distance d < value get value - d in any 80 x 80 grid (caller clears).
void fillDistance(int x, int y, int* grid, int value);

// Counters of one search, for the benchmarks and tests.
struct PathSearchStats {
  long long visits = 0;
};

// The shortest path from (startX, startY) to (map.pathTargetX, map.pathTargetY)
// along strictly falling move values. Result in map.bestPath / map.pathLength
// (PATH_MAX when none), with the entries past the length left as the longer
// best paths found earlier in the same search wrote them. Branches that cannot
// give a strictly shorter acceptable path are cut, so the paths taken as best
// are exactly those of the plain enumeration, in the same order.
void findPath(Map& map, int startX, int startY, PathSearchStats* stats = nullptr);
void findPath(Map& map, const MapObject& unit);
// The plain enumeration of every falling path, without cuts: the reference the
// pruned search is checked and measured against.
void findPathExhaustive(Map& map, int startX, int startY, PathSearchStats* stats = nullptr);
