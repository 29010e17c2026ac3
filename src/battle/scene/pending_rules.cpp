// Battle rules that arrive with later work: each keeps the battle playable
// in the meantime and does nothing else.
#include "battle/scene/battle_state.h"
#include "battle/sim_scene_data.h"

void SimSceneData::updateGuideText() {}
void SimSceneData::buildConditionWindows() {}
void SimSceneData::buildConfirmDialog(int type) { dialogType = type; }
void SimSceneData::updateEditorWindow(EditorWindow*) {}
void SimSceneData::awardTitles() {}

int SimSceneData::updateConfirmDialog(int) {
  dialogAnswer = -1;
  menuCursor = 0;
  return NATURAL;
}

int SimSceneData::updateSystemMenu() { return NATURAL; }

// The result screen: until it exists a victory goes straight on.
void StageRecord::createResultWindow() {}
void StageRecord::evaluate() {}
int StageRecord::updateResult() { return 1; }
void StageRecord::drawResult() {}
