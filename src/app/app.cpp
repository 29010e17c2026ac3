#include "app/app.h"

#include "archive/file_router.h"
#include "battle/scene/sim_scene_controller.h"
#include "menus/menus.h"
#include "shell/game.h"
#include "shell/system_data.h"
#include "shell/title_scene.h"
#include "story/novel_scene.h"

void registerAllScenes() {
  registerTitleScene();
  registerStoryScenes();
  registerMenuScenes();
  registerBattleScenes();
}

void startGameServices() {
  // Every file the game opens, the save file included, goes through the
  // router, so it must be in place before the save data is read.
  installFileRouter();
  registerAllScenes();
  initSystemData();
}

int appMain(int, char**) {
  startGameServices();
  {
    Game game;
    game.run();
    // The platform has ended: the scenes still in the stack release nothing
    // more than their own memory.
    game.clearScenes();
  }
  return 0;
}
