// The victory and defeat test of the battle (the upkeep itself is
// SimSceneData::updateUnits).
#pragma once

struct SimSceneData;

// The battle state after comparing the field with the stage's conditions:
// VICTORY or DEFEAT when one holds (a defeat wins over a victory found in the
// same frame), else the state given.
int victoryDefeatState(const SimSceneData& data, int state);
