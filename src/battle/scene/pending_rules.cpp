// Battle rules that arrive with later work: each keeps the battle playable
// in the meantime and does nothing else.
#include "battle/scene/battle_state.h"
#include "battle/scene/unit_state.h"
#include "battle/sim_scene_data.h"

void SimSceneData::updateUnits() {}
void SimSceneData::updateGuideText() {}
void SimSceneData::removeCrystal() {}
void SimSceneData::placeCrystal(int, int) {}
void SimSceneData::faceToward(int, int) {}
void SimSceneData::updateAttackAnimation() {}
void SimSceneData::castCrystalMagic() {}
void SimSceneData::buildConditionWindows() {}
void SimSceneData::buildConfirmDialog(int type) { dialogType = type; }
void SimSceneData::awardTitles() {}

// What statuses and skills do to the battle comes with their rules.
void Paralyze::apply(Unit*, SimSceneData*) {}
void SkillExecutor::run(const std::string&, Unit*, SimSceneData*) {}

// The enemy phase ends at once: the player's units are ready again.
int SimSceneData::updateEnemyTurn() {
  enemyTurn = 0;
  return NATURAL;
}

int SimSceneData::updateConfirmDialog(int) {
  dialogAnswer = -1;
  menuCursor = 0;
  return NATURAL;
}

int SimSceneData::updateSystemMenu() { return NATURAL; }
int SimSceneData::updateCrystalPlacement() { return NATURAL; }
int SimSceneData::updateGolemCreation() { return NATURAL; }
int SimSceneData::updateCrystalShiftChoice() { return NATURAL; }

// The result screen: until it exists a victory goes straight on.
void StageRecord::createResultWindow() {}
void StageRecord::evaluate() {}
int StageRecord::updateResult() { return 1; }
void StageRecord::drawResult() {}
