// The enemy phase on the screen: the cursor goes to the enemy that acts, and
// back to the player's first unit when the phase ends.
#include "battle/ai/enemy_ai.h"
#include "battle/scene/states/state_steps.h"
#include "battle/sim_scene_data.h"

int updateEnemyTurn(SimSceneData& d) {
  const EnemyTurnStep step = stepEnemyTurn(d);
  if (step.moveCursor) d.moveCursorTo(step.cursorX, step.cursorY);
  return step.state;
}
