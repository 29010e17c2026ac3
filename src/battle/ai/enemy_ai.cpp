// The enemies: their three decisions, and the phase in which they act.
#include "battle/ai/enemy_ai.h"

#include <algorithm>
#include <cstdlib>

#include "battle/battle_model.h"
#include "battle/battle_state.h"
#include "battle/map/map.h"
#include "battle/map/ranges.h"
#include "battle/units/statuses.h"
#include "platform/dx.h"
#include "shell/session.h"

// The enemy's three decisions. The attack-from grid the rules describe is
// never materialised: a cell is within range - 1 of a target exactly when its
// distance says so, so each test walks only the diamond around the target and
// stops at the first cell that answers it. The ties fall as in a full scan
// (x outer, y inner, units and crystals in list order); the literal procedure
// is kept as the tests' reference and compared on generated fields.
namespace {

constexpr int kNone = 10000;

int distance(int x1, int y1, int x2, int y2) { return std::abs(x1 - x2) + std::abs(y1 - y2); }

bool isCandidate(const Unit* u, const Unit* actor) {
  return u != actor && u->side != SIDE_ENEMY && u->hp > 0;
}

// Some cell within range - 1 of (tx, ty) the actor can walk to and stand on
// (its own cell counts even when another enemy is listed there).
bool hasReachableAttackCell(const Map& m, int tx, int ty, int range, int ax, int ay) {
  const int reach = range - 1;
  if (reach < 0 || !cellInGrid(tx, ty)) return false;
  for (int x = std::max(0, tx - reach); x <= std::min(MAP_SIZE - 1, tx + reach); ++x) {
    const int rest = reach - std::abs(x - tx);
    for (int y = std::max(0, ty - rest); y <= std::min(MAP_SIZE - 1, ty + rest); ++y) {
      const int c = cellIndex(x, y);
      if (m.moveRange[c] > 0 && (m.occupancy[c] != OCC_ENEMY || (x == ax && y == ay))) return true;
    }
  }
  return false;
}

// Zeroes the box of cells within r of (x, y), clipped to the grid.
void clearBox(int* layer, int x, int y, int r) {
  for (int cx = std::max(0, x - r); cx <= std::min(MAP_SIZE - 1, x + r); ++cx) {
    const int y1 = std::max(0, y - r), y2 = std::min(MAP_SIZE - 1, y + r);
    std::fill(layer + cellIndex(cx, y1), layer + cellIndex(cx, y2) + 1, 0);
  }
}

}  // namespace

bool temptCovers(const Unit& unit, int x, int y) {
  const UnitState* tempt = findStatus(unit, STATUS_TEMPT);
  return tempt != nullptr && cellInGrid(x, y) && tempt->area[cellIndex(x, y)] > 0;
}

int countNameEntries(const std::vector<std::string>& list, const std::string& name) {
  return static_cast<int>(std::count(list.begin(), list.end(), name));
}

void EnemyAI::chooseTargetBeforeMove() {
  BattleModel& d = *data;
  d.aiTargetUnit = d.aiTargetCrystal = -1;
  if (d.selectedUnit < 0 || d.selectedUnit >= static_cast<int>(d.units.size())) return;
  const Unit& actor = *d.units[d.selectedUnit];
  const int ax = actor.cellX, ay = actor.cellY, range = actor.range;
  static const std::vector<std::string> kNoNames;
  const std::vector<std::string>& defended = d.stageData ? d.stageData->defendedNames : kNoNames;

  int bestScore = 0, bestHP = kNone, bestDist = kNone;
  for (size_t i = 0; i < d.units.size(); ++i) {
    const Unit* u = d.units[i];
    if (!isCandidate(u, &actor)) continue;
    const int dist = distance(ax, ay, u->cellX, u->cellY);
    int score = 0;
    if (temptCovers(*u, ax, ay)) score = 10000;
    if (hasReachableAttackCell(*map, u->cellX, u->cellY, range, ax, ay)) {
      d.aiReachable = 1;
      score += 1000;
    }
    score += 100 * countNameEntries(defended, u->name);
    if (u->hp == bestHP)
      score += 10;
    else if (u->hp < bestHP)
      score += static_cast<int>(i) + 20;
    if (dist < bestDist) {
      score += 1;
      if (d.aiReachable == 0 && bestDist != kNone) score += 500;
    }
    if (score >= bestScore) {
      bestScore = score;
      bestDist = dist;
      bestHP = u->hp;
      d.aiTargetUnit = static_cast<int>(i);
    }
  }

  // No unit to reach: a crystal close by, the most worn first.
  if (bestScore < 10000 && d.aiReachable == 0 && !map->crystals.empty()) {
    int minDur = kNone, refDist = bestDist;
    for (size_t j = 0; j < map->crystals.size(); ++j) {
      const Crystal& c = *map->crystals[j];
      const int dc = distance(ax, ay, c.cellX, c.cellY);
      if (dc > (refDist >= 5 ? 2 : 3)) continue;
      if (!(c.durability < minDur || (c.durability == minDur && dc < refDist))) continue;
      if (!hasReachableAttackCell(*map, c.cellX, c.cellY, range, ax, ay)) continue;
      d.aiTargetUnit = -1;
      d.aiTargetCrystal = static_cast<int>(j);
      minDur = c.durability;
      refDist = dc;
    }
  }
  d.aiReachable = 0;
}

void EnemyAI::chooseTargetInRange() {
  BattleModel& d = *data;
  d.aiTargetUnit = d.aiTargetCrystal = -1;
  if (d.selectedUnit < 0 || d.selectedUnit >= static_cast<int>(d.units.size())) return;
  const Unit& actor = *d.units[d.selectedUnit];
  const int ax = actor.cellX, ay = actor.cellY, reach = actor.range - 1;
  static const std::vector<std::string> kNoNames;
  const std::vector<std::string>& defended = d.stageData ? d.stageData->defendedNames : kNoNames;
  auto inRange = [&](int x, int y) {
    return cellInGrid(x, y) && reach >= 0 && distance(ax, ay, x, y) <= reach;
  };

  int bestScore = 0, bestHP = kNone;
  for (size_t i = 0; i < d.units.size(); ++i) {
    const Unit* u = d.units[i];
    if (!isCandidate(u, &actor)) continue;
    int score = inRange(u->cellX, u->cellY) ? 10000 : 0;
    if (temptCovers(*u, ax, ay)) score += 1000;
    score += 100 * countNameEntries(defended, u->name);
    if (bestHP >= u->hp) score += 10;
    if (score >= bestScore) {
      bestScore = score;
      bestHP = u->hp;
      d.aiTargetUnit = static_cast<int>(i);
    }
  }

  if (bestScore < 10000 && !map->crystals.empty()) {
    int minDur = kNone, bestDist = kNone;
    for (size_t j = 0; j < map->crystals.size(); ++j) {
      const Crystal& c = *map->crystals[j];
      if (!inRange(c.cellX, c.cellY)) continue;
      const int dc = distance(ax, ay, c.cellX, c.cellY);
      if (c.durability < minDur || (c.durability == minDur && dc < bestDist)) {
        d.aiTargetUnit = -1;
        d.aiTargetCrystal = static_cast<int>(j);
        minDur = c.durability;
        bestDist = dc;
      }
    }
  }

  if (d.aiTargetUnit != -1 || d.aiTargetCrystal != -1) {
    if (d.aiTargetUnit != -1)
      d.units[d.aiTargetUnit]->targeted = 1;
    else
      map->crystals[d.aiTargetCrystal]->targeted = 1;
    if (session().debugMode) {
      dxLogFormat("アタックターゲット=%d", d.aiTargetUnit);
      dxLogFormat("クリスタルターゲット=%d", d.aiTargetCrystal);
    }
  } else {
    d.aiTargetUnit = d.selectedUnit;  // the actor itself: nothing to strike
  }
  d.aiReachable = 0;
}

int EnemyAI::chooseMoveDestination() {
  BattleModel& d = *data;
  Map& m = *map;
  if (d.aiTargetUnit == -1 && d.aiTargetCrystal == -1) return -1;
  if (d.selectedUnit < 0 || d.selectedUnit >= static_cast<int>(d.units.size())) return -1;
  const Unit& actor = *d.units[d.selectedUnit];
  const MapObject* target = nullptr;
  if (d.aiTargetUnit != -1) {
    if (d.aiTargetUnit < static_cast<int>(d.units.size())) target = d.units[d.aiTargetUnit];
  } else if (d.aiTargetCrystal < static_cast<int>(m.crystals.size())) {
    target = m.crystals[d.aiTargetCrystal];
  }
  if (target == nullptr) return -1;
  const int tx = target->cellX, ty = target->cellY;
  const int ax = actor.cellX, ay = actor.cellY;
  if (!cellInGrid(tx, ty) || !cellInGrid(ax, ay)) return -1;

  // The shortest path toward the target over the wide flood.
  m.pathTargetX = tx;
  m.pathTargetY = ty;
  std::fill(m.moveRange, m.moveRange + kMapCells, 0);
  fillMoveRange(m, ax, ay, AI_RANGE_FLOOD_POINTS, actor.side, 0);
  findPath(m, ax, ay);

  // The real move range; staying put is the default. The wide flood marked
  // only its diamond when every step costs a point.
  const bool diamondFloods = everyChipCostsAPoint(m);
  if (diamondFloods)
    clearBox(m.moveRange, ax, ay, AI_RANGE_FLOOD_POINTS);
  else
    std::fill(m.moveRange, m.moveRange + kMapCells, 0);
  fillMoveRange(m, ax, ay, actor.move, actor.side, 0);
  m.pathTargetX = ax;
  m.pathTargetY = ay;

  const bool pathFound = m.pathLength < PATH_MAX;
  const int reach = actor.range - 1;
  const int targetRange = m.attackRange[cellIndex(tx, ty)];
  const int self = cellIndex(ax, ay);
  bool found = false;
  int bestDev = kNone, bestD = kNone, bestA = kNone;

  if (targetRange <= 0 && pathFound) {
    // Along the path as far as the move allows, stopping within reach.
    const int steps = std::min(actor.move, PATH_MAX);
    for (int k = 0; k < steps; ++k) {
      const MapCell n = m.bestPath[k];
      const int c = cellIndex(n.x, n.y);
      if (m.moveRange[c] < 1 || (m.occupancy[c] != OCC_EMPTY && c != self)) continue;
      const int dT = distance(n.x, n.y, tx, ty), dA = distance(n.x, n.y, ax, ay);
      if (dT <= reach) {
        found = true;
        const int dev = reach - dT;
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
  if (targetRange == 1 && pathFound) return 1;  // at the edge of the range already

  // The free reachable cell nearest range - 1 from the target. Only cells the
  // flood marked count (and the actor's own), so the box of the flood holds
  // every candidate, in the same scan order.
  int x1 = 0, x2 = MAP_SIZE - 1, y1 = 0, y2 = MAP_SIZE - 1;
  if (diamondFloods) {
    const int r = std::max(0, actor.move);
    x1 = std::max(0, ax - r);
    x2 = std::min(MAP_SIZE - 1, ax + r);
    y1 = std::max(0, ay - r);
    y2 = std::min(MAP_SIZE - 1, ay + r);
  }
  for (int x = x1; x <= x2; ++x) {
    for (int y = y1; y <= y2; ++y) {
      const int c = cellIndex(x, y);
      if (!((m.moveRange[c] > 0 && m.occupancy[c] == OCC_EMPTY) || c == self)) continue;
      const int dT = distance(x, y, tx, ty), dA = distance(x, y, ax, ay);
      const int dev = dT - reach;
      if (dT <= reach) {
        found = true;
        if (bestDev > 0 || std::abs(dev) < std::abs(bestDev)) {
          m.pathTargetX = x;
          m.pathTargetY = y;
          bestDev = dev;
          bestD = dT;
          bestA = dA;
        }
      } else if (!found && (dT < bestD || (dT == bestD && dA < bestA))) {
        m.pathTargetX = x;
        m.pathTargetY = y;
        bestDev = dev;
        bestD = dT;
        bestA = dA;
      }
    }
  }
  return found ? 1 : 0;
}

// The enemy phase: the enemies act one by one in list order, each in three
// calls (choose and move, choose and strike, finish), and the phase hands the
// field back to the player when all are done.
EnemyAI enemyAIOf(BattleModel& d) { return EnemyAI(&d, d.map.get()); }

namespace {

bool anyUnitDying(const BattleModel& d) {
  return std::any_of(d.units.begin(), d.units.end(), [](const Unit* u) { return u->hp <= 0; });
}

void clearLayer(int* layer) { std::fill(layer, layer + kMapCells, 0); }

}  // namespace

EnemyTurnStep stepEnemyTurn(BattleModel& d) {
  EnemyTurnStep step{NATURAL};
  if (d.map == nullptr) {
    d.enemyTurn = 0;
    return step;
  }
  // The cursor only shifts the scroll by the distance it goes, so going
  // through every unit looked at ends where going to the last one would.
  auto lookAt = [&step](const Unit& u) {
    step.moveCursor = true;
    step.cursorX = u.cellX;
    step.cursorY = u.cellY;
  };
  EnemyAI ai = enemyAIOf(d);
  Map& m = *d.map;
  for (size_t i = 0; i < d.units.size(); ++i) {
    // Dying units fade out first; the upkeep removes them.
    if (anyUnitDying(d)) return step;
    Unit& u = *d.units[i];
    if (u.side != SIDE_ENEMY || u.finished) continue;
    d.selectedUnit = static_cast<int>(i);
    lookAt(u);
    if (!u.hasMoved) {
      clearLayer(m.moveRange);
      fillMoveRange(m, u.cellX, u.cellY, u.move, u.side, 1);
      clearLayer(m.attackRange);
      fillAttackRange(m, u.cellX, u.cellY, u.range);
      ai.chooseTargetBeforeMove();
      step.state = MOVE_CHOICE;
      return step;
    }
    if (!u.hasActed) {
      clearLayer(m.attackRange);
      fillAttackRange(m, u.cellX, u.cellY, u.range);
      ai.chooseTargetInRange();
      step.state = ATTACK_CHOICE;
      return step;
    }
    u.finished = 1;
    u.hasMoved = 0;
    u.hasActed = 0;
    for (Unit* other : d.units) other->targeted = 0;
  }
  if (anyUnitDying(d)) return step;
  for (const Unit* u : d.units)
    if (!u->damagePopups.empty()) return step;  // the damage numbers still show

  // The player's turn: everyone ready again, every status a turn shorter.
  d.enemyTurn = 0;
  for (Unit* u : d.units) {
    u->hasActed = u->hasMoved = u->finished = 0;
    countDownStatuses(*u);
  }
  for (const Unit* u : d.units) {
    if (u->side == SIDE_ALLY) {
      lookAt(*u);
      break;
    }
  }
  return step;
}
