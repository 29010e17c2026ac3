// The attacking unit's own sprite: which picture of its attack sheet shows.
#include "battle/effects/attack_animation.h"

#include <string>
#include <vector>

#include "battle/battle_model.h"
#include "battle/units/unit.h"
#include "shell/session.h"

namespace {

bool onMultipleOf(int n) { return n > 0 && session().activeFrameCount % static_cast<uint32_t>(n) == 0; }

// Steps the once-played attack sheet and holds it at its cap.
int stepOnce(Unit& u, int every, int cap) {
  if (onMultipleOf(every)) u.attackFrame += 1;
  if (u.attackFrame >= cap) u.attackFrame = cap;
  return u.attackFrame;
}

}  // namespace

void updateAttackAnimation(BattleModel& model, int& spriteFrame) {
  std::vector<Unit*>& units = model.units;
  if (units.empty()) return;
  int a = 0;
  for (size_t i = 0; i < units.size(); ++i)
    if (units[i]->attacking) a = static_cast<int>(i);
  Unit& u = *units[a];
  const bool back = u.facing == FACING_Y_MINUS || u.facing == FACING_X_MINUS;
  const int k = back ? ANIM_ATTACK_BACK : ANIM_ATTACK_FRONT;
  const int speed = u.animSpeed[k];
  const int period = speed * u.animFrameCount[k] - 1;
  // The sheet cycles, its last picture one frame shorter than the others.
  int g = speed > 0 && period > 0
              ? static_cast<int>(session().activeFrameCount % static_cast<uint32_t>(period)) / speed
              : 0;

  const AttackSheetPlay play = attackSheetPlayOf(u.name);
  if (play.kind == AttackSheetPlay::ONCE_AT_OWN_PACE)
    g = stepOnce(u, u.animSpeed[ANIM_ATTACK_FRONT], u.animFrameCount[ANIM_ATTACK_FRONT] - 1);
  else if (play.kind == AttackSheetPlay::ONCE)
    g = stepOnce(u, play.every, play.cap);

  const SkillSheet* skill = model.skillAttack ? skillSheetOf(u.name) : nullptr;
  if (skill != nullptr && onMultipleOf(skill->stepEvery)) {
    // A skill sheet pauses on its hold picture for a while.
    if (u.attackFrame == skill->holdPicture) {
      model.jackSkillHoldTicks += 1;
      if (model.jackSkillHoldTicks >= skill->holdSteps) {
        u.attackFrame = skill->holdPicture + 1;
        model.jackSkillHoldTicks = 0;
      }
    } else {
      u.attackFrame += 1;
    }
  }
  spriteFrame = g;
}
