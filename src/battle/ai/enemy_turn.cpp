// The enemy phase: the enemies act one by one in list order, each in three
// calls (choose and move, choose and strike, finish), and the phase hands the
// field back to the player when all are done.
#include <algorithm>

#include "battle/ai/enemy_ai.h"
#include "battle/battle_model.h"
#include "battle/battle_state.h"
#include "battle/map/ranges.h"
#include "battle/units/statuses.h"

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
