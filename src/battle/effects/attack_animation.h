// The attacking unit's own sprite: which picture of its attack sheet shows.
#pragma once

struct BattleModel;

// One frame of the sprite of the last unit marked attacking: steps its sheet
// and sets spriteFrame to the picture that shows; without units nothing moves.
void updateAttackAnimation(BattleModel& model, int& spriteFrame);
