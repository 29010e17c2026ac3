// The ATTACK state on the screen: the rules dim the map, run the attack's
// clock and settle it; the state plays the attacker's effect in between and
// readies the effect store for the next attack.
#include "battle/battle_state.h"
#include "battle/effects/sim_effect_data.h"
#include "battle/rules/attack.h"
#include "battle/scene/states/state_steps.h"
#include "battle/sim_scene_data.h"
#include "shell/session.h"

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
