// The option screen: window mode, music and effect volume and the save
// reset, on a board pushed over the title or over a battle.
#pragma once

#include "shell/layer.h"
#include "shell/scene.h"
#include "shell/window_layer.h"

class Game;

enum OptionItem {
  OPTION_WINDOW_MODE = 0,
  OPTION_BGM_VOLUME = 1,
  OPTION_SE_VOLUME = 2,
  OPTION_RESET_SAVE = 3,
};

class OptionSceneData : public SceneData {
 public:
  OptionSceneData();
  ~OptionSceneData() override;

  Layer board;
  int checkMark = -1;
  int knob = -1;
  int item = OPTION_WINDOW_MODE;
  int resetButton = -1;
  int resetButtonSelected = -1;
  int cursorFrames[4] = {-1, -1, -1, -1};
  int pendingWindowMode = 1;  // 1 windowed, 0 full screen; applied by Z
  int fromBattle = 0;
  ConfirmLayer confirm;
  int resetDone = 0;  // the "done" message is up
};

class OptionSceneDraw : public SceneDraw {
 public:
  explicit OptionSceneDraw(OptionSceneData* d);
  void draw(int mode) override;

 private:
  OptionSceneData* option;
};

class OptionSceneController : public SceneController {
 public:
  OptionSceneController(Game* g, int fromBattle);
  void update() override;

  unsigned char closing = 0;

 private:
  OptionSceneData* option;
  void updateConfirm();
  void updateEntries();
};
