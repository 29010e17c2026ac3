#include "battle/sim_scene_data.h"

SimSceneData::SimSceneData() = default;

SimSceneData::~SimSceneData() {
  // The layers are the screen's and the assets'; the scene's list only points at them.
  layers.clear();
  resultScreen.reset();  // it points at the record
}
