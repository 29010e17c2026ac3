// The upkeep of every battle frame (statuses applied and expired, allies with
// nothing left to do finished, the dead faded out, counted and removed, broken
// crystals taken off the map), the end of the player's phase and the test of
// the stage's victory and defeat conditions.
#include "battle/rules/upkeep.h"

#include <algorithm>

#include "battle/battle_model.h"
#include "battle/battle_state.h"
#include "battle/units/statuses.h"
#include "shell/system_data.h"

namespace {

constexpr int kCrystallisedHp = -10000;
constexpr int kFadeStep = 10;

// The object a dead bone rabbit leaves at its cell, -1 for none.
int corpseObjectOf(const std::string& name) {
  static const struct {
    const char* mark;
    int object;
  } kCorpses[] = {
      {"骨兎クラブ", 19},   {"骨兎ハート", 20},     {"骨兎ダイヤ", 21},
      {"骨兎スペード", 22}, {"骨兎ジョーカー", 46},
  };
  for (const auto& c : kCorpses)
    if (name.find(c.mark) != std::string::npos) return c.object;
  return -1;
}

int countEqual(const std::vector<std::string>& list, const std::string& name) {
  return static_cast<int>(std::count(list.begin(), list.end(), name));
}

// Counts a unit that leaves the battle, leaves its corpse and frees it.
void removeDeadUnit(BattleModel& d, size_t i) {
  Unit* unit = d.units[i];
  if (unit->leavesCorpse == 1 && d.map != nullptr && cellInGrid(unit->cellX, unit->cellY)) {
    const int corpse = corpseObjectOf(unit->name);
    if (corpse != -1) d.map->object[cellIndex(unit->cellX, unit->cellY)] = corpse;
  }
  if (unit->side == SIDE_ALLY && unit->hp != kCrystallisedHp) {
    if (d.stageRecord) d.stageRecord->alliesLost += 1;
    if (isGolemName(unit->name)) {
      systemData.statistics.golemsLost += 1;
      if (d.stageRecord) d.stageRecord->golemsLost += 1;
    }
    if (isBoneRabbitName(unit->name)) systemData.statistics.rabbitsLost += 1;
  }
  if (d.stageData) {
    d.defendedLost += countEqual(d.stageData->defendedNames, unit->name);
    d.targetsDestroyed += countEqual(d.stageData->targetNames, unit->name);
  }
  d.units.erase(d.units.begin() + static_cast<long>(i));
  if (static_cast<int>(i) < d.selectedUnit) d.selectedUnit -= 1;
  // A running attack's effect keeps following its target (none once it is gone).
  if (static_cast<int>(i) < d.attackTarget)
    d.attackTarget -= 1;
  else if (static_cast<int>(i) == d.attackTarget)
    d.attackTarget = -1;
  d.deleteUnit(unit);  // its statuses leave areaStatuses with it
}

// Broken crystals leave the map; the barriers are built again from the rest.
void removeBrokenCrystals(Map& m) {
  bool removed = false;
  for (size_t j = 0; j < m.crystals.size();) {
    Crystal* c = m.crystals[j];
    if (c->durability > 0) {
      ++j;
      continue;
    }
    if (cellInGrid(c->cellX, c->cellY)) m.barrier[cellIndex(c->cellX, c->cellY)] = 0;
    m.crystals.erase(m.crystals.begin() + static_cast<long>(j));
    delete c;
    removed = true;
  }
  if (!removed) return;
  std::fill(std::begin(m.crystalIndex), std::end(m.crystalIndex), -1);
  for (size_t j = 0; j < m.crystals.size(); ++j) {
    const Crystal* c = m.crystals[j];
    if (cellInGrid(c->cellX, c->cellY)) m.crystalIndex[cellIndex(c->cellX, c->cellY)] = static_cast<int>(j);
  }
  m.rebuildBarriers();
}

}  // namespace

void updateUnits(BattleModel& d) {
  for (size_t i = 0; i < d.units.size();) {
    Unit& unit = *d.units[i];
    stepStatuses(unit, d);
    if (unit.side == SIDE_ALLY && unit.hasMoved == 1 && unit.hasActed == 1 && unit.crystalActionUsed == 1 &&
        unit.finished == 0 && !isGolemName(unit.name))
      unit.finished = 1;
    if (unit.hp <= 0) unit.alpha -= kFadeStep;
    if (unit.hp <= 0 && unit.damagePopups.empty()) {
      removeDeadUnit(d, i);
      continue;  // the next unit has moved into this place
    }
    ++i;
  }
  if (d.map != nullptr) removeBrokenCrystals(*d.map);
}

void resetAreaStatuses(BattleModel& d) {
  for (UnitState* s : d.areaStatuses) s->applied = 0;
}

void endPlayerPhase(BattleModel& d) {
  d.enemyTurn = 1;
  for (Unit* u : d.units) {
    u->hasActed = 0;
    u->hasMoved = 0;
    u->finished = 0;
    u->crystalActionUsed = 0;
    clearStatusesAtTurnEnd(*u);  // the upkeep applies them again
  }
  if (d.stageRecord != nullptr) d.stageRecord->turn += 1;
}

int victoryDefeatState(const BattleModel& d, int state) {
  if (d.stageData == nullptr) return state;
  const StageData& s = *d.stageData;
  int allies = 0, enemies = 0, targets = 0, defended = 0;
  bool allyInArea = false;
  for (const Unit* u : d.units) {
    if (u->side == SIDE_ALLY) {
      allies += 1;
      if (u->cellX >= s.victoryArea[0] && u->cellX <= s.victoryArea[1] && u->cellY >= s.victoryArea[2] &&
          u->cellY <= s.victoryArea[3])
        allyInArea = true;
    }
    if (u->side == SIDE_ENEMY) enemies += 1;
    targets += countEqual(s.targetNames, u->name);
    defended += countEqual(s.defendedNames, u->name);
  }
  const int turn = d.stageRecord ? d.stageRecord->turn : 0;

  // A defeat found in the same frame as a victory wins: it is tested last.
  switch (s.victoryType) {
    case VICTORY_ALL_ENEMIES:
      if (enemies == 0) state = VICTORY;
      break;
    case VICTORY_TARGETS:
      if (s.victoryCount == 0 && targets == 0) state = VICTORY;
      if (s.victoryCount < 0 && (targets == 0 || targets == enemies)) state = VICTORY;
      if (s.victoryCount > 0 && d.targetsDestroyed >= s.victoryCount) state = VICTORY;
      break;
    case VICTORY_SURVIVE_TURNS:
      if (turn >= s.victoryTurn) state = VICTORY;
      break;
    case VICTORY_REACH_AREA:
      if (allyInArea) state = VICTORY;
      break;
    default:
      break;
  }
  switch (s.defeatType) {
    case DEFEAT_DEFENDED_LOST:
      if (s.defeatCount == 0 && defended == 0) state = DEFEAT;
      if (s.defeatCount < 0 && (defended == 0 || defended == allies)) state = DEFEAT;
      if (s.defeatCount > 0 && d.defendedLost >= s.defeatCount) state = DEFEAT;
      break;
    case DEFEAT_ALL_ALLIES:
      if (allies == 0) state = DEFEAT;
      break;
    case DEFEAT_TURN_REACHED:
      if (turn >= s.defeatTurn && d.enemyTurn) state = DEFEAT;
      break;
    default:
      break;
  }
  return state;
}
