// The unit whose action is under way, shared by the battle's states.
#pragma once

#include "battle/battle_model.h"

// nullptr while no unit is chosen.
inline Unit* actingUnit(BattleModel& d) {
  if (d.selectedUnit < 0 || d.selectedUnit >= static_cast<int>(d.units.size())) return nullptr;
  return d.units[d.selectedUnit];
}
