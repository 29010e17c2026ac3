/*
 * Works out the enemy's choices the slow way: for each candidate unit or crystal it fills the
 * attack-from grid, scans all 80 × 80 cells against moveRange and occupancy, then clears the grid
 * again. The two target choosers write aiTargetUnit or aiTargetCrystal into the scene data.
 * chooseMoveDestination reads that choice and writes pathTargetX and pathTargetY. The choosers and
 * the destination read moveRange and attackRange that the caller has already filled for the
 * selected unit. aiReachable is shared scratch: the choosers set it during a scan and put it back
 * to 0 before returning.
 */
#include "battle/ai/ai_reference.h"

#include <algorithm>
#include <cstdlib>

#include "battle/map/ranges.h"
#include "battle/sim_scene_data.h"
#include "battle/units/statuses.h"

namespace battletest {
namespace {

// Manhattan distance; every distance comparison below uses this, not path length.
int dist(int x1, int y1, int x2, int y2) { return std::abs(x1 - x2) + std::abs(y1 - y2); }
void clear(int* layer) { std::fill(layer, layer + kMapCells, 0); }

// Only the first status with this name is read; its area value at the actor's cell decides, and
// later statuses of that name are never looked at.
bool tempts(const Unit& u, int ax, int ay) {
  for (const UnitState* s : u.statuses)
    if (s->name == "誘惑") return s->area[cellIndex(ax, ay)] > 0;
  return false;
}

// Each matching entry counts, so a name listed twice adds 200 to a score.
int defendedCount(const SimSceneData& d, const std::string& name) {
  int n = 0;
  for (const std::string& e : d.stageData->defendedNames) n += e == name;
  return n;
}

}  // namespace

// The score is built from a Tempt reaching the actor (+10000), a free strike cell within the move
// range (+1000, added once), +100 per defended entry, HP bonuses against the best so far, and
// nearness. Example: unit 0 with HP 5 at 3 cells gets 1000+20+1 = 1021; unit 1 with HP 4 at 3
// cells gets 1000+1+20 = 1021. The >= comparison then hands the tie to the later unit.
void ReferenceAI::chooseTargetBeforeMove() {
  d.aiTargetUnit = d.aiTargetCrystal = -1;
  int bestScore = 0, bestHP = 10000, bestDist = 10000;
  const Unit& a = *d.units[d.selectedUnit];
  const int ax = a.cellX, ay = a.cellY;
  for (size_t i = 0; i < d.units.size(); ++i) {
    const Unit& u = *d.units[i];
    if (&u == &a || u.side == 20 || u.hp <= 0) continue;
    const int dd = dist(ax, ay, u.cellX, u.cellY);
    int score = 0;
    if (tempts(u, ax, ay)) score = 10000;
    clear(m.attackFrom);
    fillDistance(u.cellX, u.cellY, m.attackFrom, a.range);
    for (int x = 0; x < 80; ++x) {
      for (int y = 0; y < 80; ++y) {
        const int c = cellIndex(x, y);
        if (m.attackFrom[c] > 0 && m.moveRange[c] > 0 && (m.occupancy[c] != 20 || (x == ax && y == ay))) {
          d.aiReachable = 1;
          if (score % 10000 == 0) score += 1000;
        }
      }
    }
    clear(m.attackFrom);
    score += 100 * defendedCount(d, u.name);
    if (u.hp == bestHP)
      score += 10;
    else if (u.hp < bestHP)
      score += static_cast<int>(i) + 20;
    if (dd < bestDist) {
      score += 1;
      // aiReachable is not cleared between candidates, so once any unit is reachable, no later
      // candidate gets the +500 for being nearer.
      if (d.aiReachable == 0 && bestDist != 10000) score += 500;
    }
    if (score >= bestScore) {
      bestScore = score;
      bestDist = dd;
      bestHP = u.hp;
      d.aiTargetUnit = static_cast<int>(i);
    }
  }
  // Crystals are considered only when no Tempt score won and no unit was reachable.
  if (bestScore < 10000 && d.aiReachable == 0 && !m.crystals.empty()) {
    int minDur = 10000, refDist = bestDist;
    for (size_t j = 0; j < m.crystals.size(); ++j) {
      const Crystal& c = *m.crystals[j];
      const int dc = dist(ax, ay, c.cellX, c.cellY);
      // refDist starts as the chosen unit's distance and becomes the distance of each crystal
      // taken. A unit at 5 cells sets the limit to 2; a crystal taken at 2 then raises the limit
      // to 3 for the crystals after it.
      const int limit = refDist >= 5 ? 2 : 3;
      if (dc > limit) continue;
      clear(m.attackFrom);
      fillDistance(c.cellX, c.cellY, m.attackFrom, a.range);
      bool any = false;
      for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 80; ++y) {
          const int k = cellIndex(x, y);
          if (m.attackFrom[k] > 0 && m.moveRange[k] > 0 && (m.occupancy[k] != 20 || (x == ax && y == ay)))
            any = true;
        }
      clear(m.attackFrom);
      // Lower durability wins; with equal durability, a crystal nearer than the last one taken
      // replaces it.
      if (any && (c.durability < minDur || (c.durability == minDur && dc < refDist))) {
        d.aiTargetUnit = -1;
        d.aiTargetCrystal = static_cast<int>(j);
        minDur = c.durability;
        refDist = dc;
      }
    }
  }
  d.aiReachable = 0;
}

// The scores here are: target inside the actor's range +10000, Tempt +1000, +100 per defended
// entry, +10 when its HP is no higher than the best so far. Example: in range with HP 5 gives
// 10010, out of range gives 10; ties go to the later unit.
void ReferenceAI::chooseTargetInRange() {
  d.aiTargetUnit = d.aiTargetCrystal = -1;
  int bestScore = 0, bestHP = 10000;
  const Unit& a = *d.units[d.selectedUnit];
  const int ax = a.cellX, ay = a.cellY;
  for (size_t i = 0; i < d.units.size(); ++i) {
    const Unit& u = *d.units[i];
    if (&u == &a || u.side == 20 || u.hp <= 0) continue;
    int score = 0;
    clear(m.attackFrom);
    fillDistance(ax, ay, m.attackFrom, a.range);
    if (m.attackFrom[cellIndex(u.cellX, u.cellY)] > 0) score = 10000;
    clear(m.attackFrom);
    if (tempts(u, ax, ay)) score += 1000;
    score += 100 * defendedCount(d, u.name);
    if (bestHP >= u.hp) score += 10;
    if (score >= bestScore) {
      bestScore = score;
      bestHP = u.hp;
      d.aiTargetUnit = static_cast<int>(i);
    }
  }
  if (bestScore < 10000 && !m.crystals.empty()) {
    int minDur = 10000, bestDist = 10000;
    for (size_t j = 0; j < m.crystals.size(); ++j) {
      const Crystal& c = *m.crystals[j];
      clear(m.attackFrom);
      fillDistance(ax, ay, m.attackFrom, a.range);
      const bool in = m.attackFrom[cellIndex(c.cellX, c.cellY)] > 0;
      clear(m.attackFrom);
      const int dc = dist(ax, ay, c.cellX, c.cellY);
      if (in && (c.durability < minDur || (c.durability == minDur && dc < bestDist))) {
        d.aiTargetUnit = -1;
        d.aiTargetCrystal = static_cast<int>(j);
        minDur = c.durability;
        bestDist = dc;
      }
    }
  }
  // With no target, the actor's own index is stored and nothing is marked.
  if (d.aiTargetUnit != -1)
    d.units[d.aiTargetUnit]->targeted = 1;
  else if (d.aiTargetCrystal != -1)
    m.crystals[d.aiTargetCrystal]->targeted = 1;
  else
    d.aiTargetUnit = d.selectedUnit;
  d.aiReachable = 0;
}

// Returns -1 when there is no target. It returns 1 when it finds a cell within range-1 of the
// target, or when the actor stays because the target is already in attack range, and 0 otherwise.
// The default destination is the actor's own cell.
int ReferenceAI::chooseMoveDestination() {
  if (d.aiTargetUnit == -1 && d.aiTargetCrystal == -1) return -1;
  const Unit& a = *d.units[d.selectedUnit];
  const int ax = a.cellX, ay = a.cellY, R = a.range;
  int tx, ty;
  if (d.aiTargetUnit != -1) {
    tx = d.units[d.aiTargetUnit]->cellX;
    ty = d.units[d.aiTargetUnit]->cellY;
  } else {
    tx = m.crystals[d.aiTargetCrystal]->cellX;
    ty = m.crystals[d.aiTargetCrystal]->cellY;
  }
  m.pathTargetX = tx;
  m.pathTargetY = ty;
  clear(m.moveRange);
  // A move of 20 lets findPath reach a distant target; moveRange is then refilled with the real
  // move so callers see it unchanged.
  fillMoveRange(m, ax, ay, 20, a.side, 0);
  findPath(m, ax, ay);
  clear(m.moveRange);
  fillMoveRange(m, ax, ay, a.move, a.side, 0);
  m.pathTargetX = ax;
  m.pathTargetY = ay;
  const bool found99 = m.pathLength < 99;
  bool found = false;
  int bestDev = 10000, bestD = 10000, bestA = 10000;
  // When the target is out of attack range, the code walks the first move steps of the path. Each
  // free step overwrites the destination until one within range-1 is found, so the farthest
  // reachable step is kept.
  if (m.attackRange[cellIndex(tx, ty)] <= 0 && found99) {
    for (int k = 0; k < a.move && k < 99; ++k) {
      const MapCell n = m.bestPath[k];
      const int c = cellIndex(n.x, n.y);
      if (!(m.moveRange[c] >= 1 && (m.occupancy[c] == 0 || (n.x == ax && n.y == ay)))) continue;
      const int dT = dist(n.x, n.y, tx, ty), dA = dist(n.x, n.y, ax, ay);
      if (dT <= R - 1) {
        found = true;
        const int dev = (R - 1) - dT;
        if (dev < bestDev || (dT <= bestD && dA < bestA)) {
          m.pathTargetX = n.x;
          m.pathTargetY = n.y;
          bestDev = dev;
          bestD = dT;
          bestA = dA;
        }
      } else if (!found) {
        m.pathTargetX = n.x;
        m.pathTargetY = n.y;
        bestD = dT;
        bestA = dA;
      }
    }
    return found ? 1 : 0;
  }
  if (m.attackRange[cellIndex(tx, ty)] == 1 && found99) return 1;
  // The whole map is scanned in x-then-y order. Example: range 4 with the target at (11,10): the
  // first cell found at distance 3 is (8,10), with dev 0, and no later cell replaces it.
  for (int x = 0; x < 80; ++x) {
    for (int y = 0; y < 80; ++y) {
      const int c = cellIndex(x, y);
      if (!((m.moveRange[c] > 0 && m.occupancy[c] == 0) || (x == ax && y == ay))) continue;
      const int dT = dist(x, y, tx, ty), dA = dist(x, y, ax, ay), dev = dT - (R - 1);
      if (dT <= R - 1) {
        found = true;
        if (bestDev > 0 || std::abs(dev) < std::abs(bestDev)) {
          m.pathTargetX = x;
          m.pathTargetY = y;
          bestDev = dev;
          bestD = dT;
          bestA = dA;
        }
      } else if (!found) {
        if (dT < bestD || (dT == bestD && dA < bestA)) {
          m.pathTargetX = x;
          m.pathTargetY = y;
          bestDev = dev;
          bestD = dT;
          bestA = dA;
        }
      }
    }
  }
  return found ? 1 : 0;
}

}  // namespace battletest
