// Golem creation on the screen: the cursor chooses the material or corpse
// next to the unit, and the creation sound plays as the effect begins.
#include <string>

#include "battle/battle_state.h"
#include "battle/rules/crystals.h"
#include "battle/rules/golems.h"
#include "battle/scene/acting_unit.h"
#include "battle/scene/states/state_steps.h"
#include "battle/sim_scene_data.h"
#include "platform/dx.h"
#include "shell/keys.h"

int updateGolemCreation(SimSceneData& d) {
  Unit* unit = actingUnit(d);
  if (unit == nullptr || d.map == nullptr) return NATURAL;
  unit->facing = faceToward(d, d.cursorX, d.cursorY);
  const bool onUnit = d.cursorX == unit->cellX && d.cursorY == unit->cellY;
  if (keyPressed(DIK_Z) && !onUnit) {
    const bool reviver = unit->hasCommand("再生");
    if (materialAt(*d.map, d.cursorX, d.cursorY)) {
      const std::string name = unitMadeOf(d.map->object[cellIndex(d.cursorX, d.cursorY)], reviver);
      if (name.empty()) return GOLEM_CREATE;
      makeUnit(d, *d.unitSheets, *unit, d.cursorX, d.cursorY, name, reviver);
      d.cursorX = unit->cellX;
      d.cursorY = unit->cellY;
      dxPlaySound(d.golemCreateSound, PLAY_BACKGROUND, 1);
      return GOLEM_EFFECT;
    }
  }
  if (keyPressed(DIK_X)) {
    d.cursorX = unit->cellX;
    d.cursorY = unit->cellY;
    return NATURAL;
  }
  return GOLEM_CREATE;
}
