/*
 * Wires the menu screens into the shared scene factory: each slot gets a function that builds the
 * matching controller on the heap, ready for a later scene change.
 */
#include "menus/menus.h"

#include "menus/gallery/collection_scene.h"
#include "menus/option_scene.h"
#include "menus/stage_select/stage_select.h"
#include "shell/scene_factory.h"

namespace {

SceneController* makeOption(Game* game, int fromBattle) {
  return new OptionSceneController(game, fromBattle);
}

SceneController* makeStageSelect(Game* game) { return new Flip3DSceneController(game); }

SceneController* makeCollection(Game* game) { return new CollectionSceneController(game); }

}  // namespace

// Until this runs, the three factory slots keep whatever they held before.
void registerMenuScenes() {
  sceneFactory().option = makeOption;
  sceneFactory().stageSelect = makeStageSelect;
  sceneFactory().collection = makeCollection;
}
