// The battle's effects over the map: the crystal-magic and golem-creation
// animations (which tell the state driver when they end) and the running
// attack effect.
#pragma once

struct SimSceneData;

void drawBattleEffects(SimSceneData& data, int state);

// Each drawn alone (tests).
void drawCrystalMagicAnimation(SimSceneData& data);
void drawGolemCreationAnimation(SimSceneData& data);
void drawRunningAttackEffect(SimSceneData& data);
