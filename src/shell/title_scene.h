// The title screen: circle logo with its voice on the first start, the
// title picture fading in, the title music and the four-entry menu.
#pragma once

#include <vector>

#include "shell/scene.h"

// Phases of the title, kept in SceneController::mode.
enum TitlePhase {
  TITLE_MENU = 0,
  TITLE_LOGO = 1,
  TITLE_FADE_IN = 2,
  TITLE_STARTING = 3,
  TITLE_LEAVING = 5,
};

enum TitleMenuItem {
  MENU_START = 0,
  MENU_COLLECTION = 1,
  MENU_OPTION = 2,
  MENU_GAME_END = 3,
};

class TitleSceneData : public SceneData {
 public:
  TitleSceneData();
  ~TitleSceneData() override;

  int bgm;
  int cursor = MENU_START;
  int logoImage;
  int titleImage;
  int titleLogoImage;
  int upArrowImages[2];         // lit, plain
  int downArrowImages[2];       // lit, plain
  std::vector<int> menuImages;  // in TitleMenuItem order
  int cursorSound;
  int startSound;
  unsigned wavePhaseStart = 0;
  unsigned waveAmplitudeStart = 0;
  unsigned char upMoved = 0;
  unsigned char downMoved = 0;
  bool picturesReady = false;  // every picture loaded (or failed)
};

class TitleSceneDraw : public SceneDraw {
 public:
  explicit TitleSceneDraw(TitleSceneData* data);
  void draw(int mode) override;
  // The title picture as even one-pixel rows swinging sideways.
  void drawWave(int amplitude, int factor);

 private:
  // Waits for the pictures still loading once a draw would show them.
  void awaitPictures();

  TitleSceneData* title_;
};

class TitleSceneController : public SceneController {
 public:
  explicit TitleSceneController(Game* game);
  void update() override;

 private:
  TitleSceneData* title_;
};

// Makes the title the screen that sceneFactory().title builds.
void registerTitleScene();
