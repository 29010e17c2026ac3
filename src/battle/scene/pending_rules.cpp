// Battle rules that arrive with later work: each keeps the battle playable
// in the meantime and does nothing else.
#include "battle/scene/battle_state.h"
#include "battle/sim_scene_data.h"

void SimSceneData::updateEditorWindow(EditorWindow*) {}
