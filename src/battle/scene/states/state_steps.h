// The steps of the battle's states that read the keys, move the cursor and
// play what the rules ask for; each calls the rules of its state.
#pragma once

struct SimSceneData;
struct Unit;

// The enemy phase: the cursor follows the enemy that acts.
int updateEnemyTurn(SimSceneData& data);

// The crystal states: setting a crystal next to the
// unit, choosing a crystal to throw, and the start of crystal magic.
int updateCrystalPlacement(SimSceneData& data);
int updateCrystalShiftChoice(SimSceneData& data);
// A crystal on the cell; while the preview shows it is the preview's crystal.
void placeCrystalAt(SimSceneData& data, int x, int y);
// The preview's crystal while the preview shows, else the crystal under the
// cursor, taken away.
void removeCursorCrystal(SimSceneData& data);

// Golem creation and revival.
int updateGolemCreation(SimSceneData& data);

// One frame of the attacker's effect.
void playAttackEffect(SimSceneData& data, const Unit& attacker);
