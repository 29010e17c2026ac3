// The enemy phase: the enemies act one by one in list order, each in three
// calls (choose and move, choose and strike, finish), and the phase hands the
// field back to the player when all are done.
#include <algorithm>

#include "battle/ai/enemy_ai.h"
#include "battle/battle_state.h"
#include "battle/map/ranges.h"
#include "battle/sim_scene_data.h"
#include "battle/units/statuses.h"

EnemyAI& enemyAIOf(SimSceneData& d) {
  if (d.enemyAI == nullptr) d.enemyAI = std::make_unique<EnemyAI>(&d, d.map);
  d.enemyAI->data = &d;
  d.enemyAI->map = d.map;
  return *d.enemyAI;
}

namespace {

bool anyUnitDying(const SimSceneData& d) {
  return std::any_of(d.units.begin(), d.units.end(), [](const Unit* u) { return u->hp <= 0; });
}

void clearLayer(int* layer) { std::fill(layer, layer + kMapCells, 0); }

}  // namespace

int SimSceneData::updateEnemyTurn() {
  if (map == nullptr) {
    enemyTurn = 0;
    return NATURAL;
  }
  EnemyAI& ai = enemyAIOf(*this);
  Map& m = *map;
  for (size_t i = 0; i < units.size(); ++i) {
    // Dying units fade out first; the upkeep removes them.
    if (anyUnitDying(*this)) return NATURAL;
    Unit& u = *units[i];
    if (u.side != SIDE_ENEMY || u.finished) continue;
    selectedUnit = static_cast<int>(i);
    moveCursorTo(u.cellX, u.cellY);
    if (!u.hasMoved) {
      clearLayer(m.moveRange);
      fillMoveRange(m, u.cellX, u.cellY, u.move, u.side, 1);
      clearLayer(m.attackRange);
      fillAttackRange(m, u.cellX, u.cellY, u.range);
      ai.chooseTargetBeforeMove();
      return MOVE_CHOICE;
    }
    if (!u.hasActed) {
      clearLayer(m.attackRange);
      fillAttackRange(m, u.cellX, u.cellY, u.range);
      ai.chooseTargetInRange();
      return ATTACK_CHOICE;
    }
    u.finished = 1;
    u.hasMoved = 0;
    u.hasActed = 0;
    for (Unit* other : units) other->targeted = 0;
  }
  if (anyUnitDying(*this)) return NATURAL;
  for (const Unit* u : units)
    if (!u->damagePopups.empty()) return NATURAL;  // the damage numbers still show

  // The player's turn: everyone ready again, every status a turn shorter.
  enemyTurn = 0;
  for (Unit* u : units) {
    u->hasActed = u->hasMoved = u->finished = 0;
    countDownStatuses(*u);
  }
  for (const Unit* u : units) {
    if (u->side == SIDE_ALLY) {
      moveCursorTo(u->cellX, u->cellY);
      break;
    }
  }
  return NATURAL;
}
