// The crystal states on the screen: setting a crystal next to the unit (with
// the preview crystal following the cursor), lifting one and throwing it
// along a line, and the start of crystal magic when the heroine chooses a
// standing crystal.
#include <algorithm>

#include "battle/battle_state.h"
#include "battle/effects/sim_effect_data.h"
#include "battle/rules/crystals.h"
#include "battle/scene/acting_unit.h"
#include "battle/scene/states/state_steps.h"
#include "battle/sim_scene_data.h"
#include "platform/dx.h"
#include "shell/keys.h"

namespace {

constexpr int kCrystalBreakRate = 55100;

// The effect store's crystal-break sound, played here at its own rate.
void playCrystalBreak(SimSceneData& d) {
  const int sound = d.effectData != nullptr ? d.effectData->crystalBreakSound : -1;
  dxSetSoundFrequency(kCrystalBreakRate, sound);
  dxPlaySound(sound, PLAY_BACKGROUND, 1);
}

}  // namespace

void placeCrystalAt(SimSceneData& d, int x, int y) {
  if (!placeCrystal(d, x, y, d.crystalPreview != 0) || !d.crystalPreview) return;
  d.previewCrystalX = x;
  d.previewCrystalY = y;
}

void removeCursorCrystal(SimSceneData& d) {
  int x = d.cursorX, y = d.cursorY;
  if (d.crystalPreview) {
    if (d.map == nullptr) return;
    x = d.previewCrystalX;
    y = d.previewCrystalY;
    d.previewCrystalX = d.previewCrystalY = -1;
  }
  removeCrystal(d, x, y);
}

int updateCrystalPlacement(SimSceneData& d) {
  Unit* unit = actingUnit(d);
  if (unit == nullptr || d.map == nullptr) return NATURAL;
  Map& m = *d.map;
  unit->facing = faceToward(d, d.cursorX, d.cursorY);
  d.crystalPreview = 1;
  const bool onUnit = d.cursorX == unit->cellX && d.cursorY == unit->cellY;
  if (keyPressed(DIK_Z) && !onUnit) {
    const int cell = cellIndex(d.cursorX, d.cursorY);
    if (d.unitAt(d.cursorX, d.cursorY) != -1) {
      d.crystalPreview = 0;
      return CRYSTAL_PLACE;
    }
    d.crystalPreview = 0;
    if (m.terrain[cell] != 0 && m.occupancy[cell] == OCC_CRYSTAL && !m.cursorOnCrystal) {
      d.cursorX = unit->cellX;
      d.cursorY = unit->cellY;
      d.previewCrystalX = d.previewCrystalY = -1;
      keepPreviewCrystal(d, *unit);
      return NATURAL;
    }
    if (m.cursorOnCrystal && unit->name == "ペムリン") {
      playCrystalBreak(d);
      d.magicCellX = d.cursorX;
      d.magicCellY = d.cursorY;
      for (const Unit* u : d.units)
        if (u->side == SIDE_ENEMY && cellInGrid(u->cellX, u->cellY) &&
            m.barrier[cellIndex(u->cellX, u->cellY)] > 0)
          d.moveCursorTo(u->cellX, u->cellY);
      return CRYSTAL_MAGIC;
    }
  }
  if (keyPressed(DIK_X)) {
    d.cursorX = unit->cellX;
    d.cursorY = unit->cellY;
    if (!m.cursorOnCrystal) {
      // A Z in this frame that placed nothing has turned the preview off, but
      // its crystal still stands: take it away, not a crystal at the cursor.
      d.crystalPreview = 1;
      removeCursorCrystal(d);
    }
    d.crystalPreview = 0;
    dropLiftedCrystal(d, *unit);
    return NATURAL;
  }
  return CRYSTAL_PLACE;
}

int updateCrystalShiftChoice(SimSceneData& d) {
  Unit* unit = actingUnit(d);
  if (unit == nullptr || d.map == nullptr) return NATURAL;
  Map& m = *d.map;
  unit->facing = faceToward(d, d.cursorX, d.cursorY);
  const bool onUnit = d.cursorX == unit->cellX && d.cursorY == unit->cellY;
  if (keyPressed(DIK_Z) && !onUnit && m.occupancy[cellIndex(d.cursorX, d.cursorY)] == OCC_CRYSTAL) {
    liftCrystal(d, d.cursorX, d.cursorY);
    removeCursorCrystal(d);
    markCrystalShiftLine(d, d.cursorX, d.cursorY, unit->facing);
    return CRYSTAL_PLACE;
  }
  if (keyPressed(DIK_X)) {
    d.cursorX = unit->cellX;
    d.cursorY = unit->cellY;
    return NATURAL;
  }
  return CRYSTAL_SHIFT;
}
