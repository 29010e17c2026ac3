// The steps of the battle's states that read the keys, move the cursor and
// play what the rules ask for; each calls the rules of its state.
#pragma once

struct SimSceneData;

// The enemy phase (enemy_turn_state.cpp): the cursor follows the enemy that acts.
int updateEnemyTurn(SimSceneData& data);
