// The steps of the battle's states that read the keys, move the cursor and
// play what the rules ask for: the enemy phase, the crystal states, golem
// creation and the attack; each calls the rules of its state.
#include "battle/scene/states/state_steps.h"

#include <algorithm>
#include <string>

#include "battle/ai/enemy_ai.h"
#include "battle/battle_state.h"
#include "battle/effects/sim_effect_data.h"
#include "battle/rules/attack.h"
#include "battle/rules/crystals.h"
#include "battle/rules/golems.h"
#include "battle/scene/acting_unit.h"
#include "battle/sim_scene_data.h"
#include "platform/dx.h"
#include "shell/keys.h"
#include "shell/session.h"

// The enemy phase on the screen: the cursor goes to the enemy that acts, and
// back to the player's first unit when the phase ends.
int updateEnemyTurn(SimSceneData& d) {
  const EnemyTurnStep step = stepEnemyTurn(d);
  if (step.moveCursor) d.moveCursorTo(step.cursorX, step.cursorY);
  return step.state;
}

// The crystal states on the screen: setting a crystal next to the unit (with
// the preview crystal following the cursor), lifting one and throwing it
// along a line, and the start of crystal magic when the heroine chooses a
// standing crystal.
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

// Golem creation on the screen: the cursor chooses the material or corpse
// next to the unit, and the creation sound plays as the effect begins.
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

// The ATTACK state on the screen: the rules dim the map, run the attack's
// clock and settle it; the state plays the attacker's effect in between and
// readies the effect store for the next attack.
namespace {

void resetEffect(SimSceneData& d) {
  if (d.effectData == nullptr) return;
  d.effectData->soundPlayed = 0;
  d.effectData->frameCounter = 0;
}

}  // namespace

void playAttackEffect(SimSceneData& d, const Unit& attacker) {
  if (d.effectData == nullptr) return;
  int target = -1;
  const AttackEffect effect = attackEffectShown(d, attacker, target);
  d.effectData->animate(effect, target);
}

int SimAttackState::update() {
  SimSceneData& d = *data;
  Unit* attacker = attackingUnit(d);
  if (attacker == nullptr) {
    abandonAttack(d);
    resetEffect(d);
    return NATURAL;
  }
  if (!beginAttackFrame(d, *attacker, session().activeFrameCount)) return ATTACK;
  playAttackEffect(d, *attacker);
  if (!settleAttack(d, *attacker, session().activeFrameCount)) return ATTACK;
  resetEffect(d);
  return NATURAL;
}
