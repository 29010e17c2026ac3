// The upkeep of every battle frame, the turn handed to the enemy, and the
// victory and defeat test of the battle.
#pragma once

struct BattleModel;

// Statuses applied and expired, allies with nothing left to do finished, the
// dead faded out, counted and removed, broken crystals taken off the map.
void updateUnits(BattleModel& model);
// Every area status follows its unit again (applied = 0).
void resetAreaStatuses(BattleModel& model);
// The player's units are ready again and the enemy phase begins.
void endPlayerPhase(BattleModel& model);
// The battle state after comparing the field with the stage's conditions:
// VICTORY or DEFEAT when one holds (a defeat wins over a victory found in the
// same frame), else the state given.
int victoryDefeatState(const BattleModel& model, int state);
