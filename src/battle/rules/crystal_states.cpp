// The crystal states: setting a crystal next to the unit (with the preview
// crystal following the cursor), lifting one and throwing it along a line,
// and the start of crystal magic when the heroine chooses a standing crystal.
#include <algorithm>

#include "battle/battle_state.h"
#include "battle/effects/sim_effect_data.h"
#include "battle/sim_scene_data.h"
#include "platform/dx.h"
#include "shell/keys.h"

namespace {

constexpr int SHIFT_LINE_LENGTH = 5;
constexpr int kCrystalBreakRate = 55100;

Unit* actingUnit(SimSceneData& d) {
  if (d.selectedUnit < 0 || d.selectedUnit >= static_cast<int>(d.units.size())) return nullptr;
  return d.units[d.selectedUnit];
}

void facingStep(int facing, int& dx, int& dy) {
  dx = dy = 0;
  switch (facing) {
    case FACING_Y_MINUS:
      dy = -1;
      break;
    case FACING_X_PLUS:
      dx = 1;
      break;
    case FACING_Y_PLUS:
      dy = 1;
      break;
    case FACING_X_MINUS:
      dx = -1;
      break;
    default:
      break;
  }
}

bool impassable(const Map& m, int cell) {
  if (m.chipTable.empty()) return false;
  int t = m.terrain[cell];
  if (t < 0 || t >= static_cast<int>(m.chipTable.size())) t = 0;  // drawn as chip 0
  return m.chipTable[t] != nullptr && m.chipTable[t]->cost == COST_IMPASSABLE;
}

// The effect store's crystal-break sound, played here at its own rate.
void playCrystalBreak(SimSceneData& d) {
  const int sound = d.effectData != nullptr ? d.effectData->crystalBreakSound : -1;
  dxSetSoundFrequency(kCrystalBreakRate, sound);
  dxPlaySound(sound, PLAY_BACKGROUND, 1);
}

}  // namespace

int SimSceneData::updateCrystalPlacement() {
  Unit* unit = actingUnit(*this);
  if (unit == nullptr || map == nullptr) return NATURAL;
  Map& m = *map;
  unit->facing = faceToward(cursorX, cursorY);
  crystalPreview = 1;
  const bool onUnit = cursorX == unit->cellX && cursorY == unit->cellY;
  if (keyPressed(DIK_Z) && !onUnit) {
    const int cell = cellIndex(cursorX, cursorY);
    if (unitAt(cursorX, cursorY) != -1) {
      crystalPreview = 0;
      return CRYSTAL_PLACE;
    }
    crystalPreview = 0;
    if (m.terrain[cell] != 0 && m.occupancy[cell] == OCC_CRYSTAL && !m.cursorOnCrystal) {
      // The preview crystal stays as a real one.
      cursorX = unit->cellX;
      cursorY = unit->cellY;
      std::fill(std::begin(m.targetCells), std::end(m.targetCells), 0);
      previewCrystalX = previewCrystalY = -1;
      if (liftedCrystalX != -1) {
        unit->crystalActionUsed = 1;
        liftedCrystalX = liftedCrystalY = -1;
        nextCrystalDurability = CRYSTAL_MAX_DURABILITY;
      } else {
        unit->hasActed = 1;
      }
      unit->undoCell.x = unit->undoCell.y = 0;
      return NATURAL;
    }
    if (m.cursorOnCrystal && unit->name == "ペムリン") {
      playCrystalBreak(*this);
      magicCellX = cursorX;
      magicCellY = cursorY;
      for (const Unit* u : units)
        if (u->side == SIDE_ENEMY && cellInGrid(u->cellX, u->cellY) &&
            m.barrier[cellIndex(u->cellX, u->cellY)] > 0)
          moveCursorTo(u->cellX, u->cellY);
      return CRYSTAL_MAGIC;
    }
  }
  if (keyPressed(DIK_X)) {
    cursorX = unit->cellX;
    cursorY = unit->cellY;
    if (!m.cursorOnCrystal) {
      // A Z in this frame that placed nothing has turned the preview off, but
      // its crystal still stands: take it away, not a crystal at the cursor.
      crystalPreview = 1;
      removeCrystal();
    }
    crystalPreview = 0;
    if (liftedCrystalX != -1) {
      // The lifted crystal drops in front of the unit, durability kept.
      int dx = 0, dy = 0;
      facingStep(unit->facing, dx, dy);
      placeCrystal(unit->cellX + dx, unit->cellY + dy);
      liftedCrystalX = liftedCrystalY = -1;
      nextCrystalDurability = CRYSTAL_MAX_DURABILITY;
    }
    return NATURAL;
  }
  return CRYSTAL_PLACE;
}

int SimSceneData::updateCrystalShiftChoice() {
  Unit* unit = actingUnit(*this);
  if (unit == nullptr || map == nullptr) return NATURAL;
  Map& m = *map;
  unit->facing = faceToward(cursorX, cursorY);
  const bool onUnit = cursorX == unit->cellX && cursorY == unit->cellY;
  if (keyPressed(DIK_Z) && !onUnit && m.occupancy[cellIndex(cursorX, cursorY)] == OCC_CRYSTAL) {
    const int k = m.crystalIndex[cellIndex(cursorX, cursorY)];
    if (k >= 0 && k < static_cast<int>(m.crystals.size())) nextCrystalDurability = m.crystals[k]->durability;
    removeCrystal();
    markCrystalShiftLine(unit->facing);
    return CRYSTAL_PLACE;
  }
  if (keyPressed(DIK_X)) {
    cursorX = unit->cellX;
    cursorY = unit->cellY;
    return NATURAL;
  }
  return CRYSTAL_SHIFT;
}

void SimSceneData::markCrystalShiftLine(int facing) {
  if (map == nullptr) return;
  Map& m = *map;
  liftedCrystalX = cursorX;
  liftedCrystalY = cursorY;
  std::fill(std::begin(m.targetCells), std::end(m.targetCells), -1);
  if (!cellInGrid(cursorX, cursorY)) return;
  m.targetCells[cellIndex(cursorX, cursorY)] = 1;
  int dx = 0, dy = 0;
  facingStep(facing, dx, dy);
  if (dx == 0 && dy == 0) return;
  for (int i = 1; i <= SHIFT_LINE_LENGTH; ++i) {
    const int x = cursorX + i * dx, y = cursorY + i * dy;
    if (!cellInGrid(x, y)) break;  // the grid's edge ends the line
    const int cell = cellIndex(x, y);
    if (m.occupancy[cell] != OCC_EMPTY || impassable(m, cell)) break;
    m.targetCells[cell] = 1;
  }
}
