// The stage select: a carousel of cards per play mode over a castle whose
// colouring shows the difficulty. It sets playMode and difficulty and hands
// over to a story scene or a battle.
#pragma once

#include <string>
#include <vector>

#include "menus/stage_select/flip_chip.h"
#include "shell/layer.h"
#include "shell/scene.h"
#include "shell/system_data.h"
#include "shell/window_layer.h"

class Game;

class Flip3DSceneData : public SceneData {
 public:
  Flip3DSceneData();
  ~Flip3DSceneData() override;

  // Appends a card to the story list and to the layers the scene steps.
  void addChip(FlipChip* chip);
  // Sends the cards around the selection to their carousel slots when the
  // selection has changed since the last layout.
  void layoutCards();

  // The card lists, by play mode (story, extra, sub-scenario); owned.
  std::vector<FlipChip*> cards[3];
  int backgrounds[3] = {-1, -1, -1};  // by difficulty
  int subScenarioBackground = -1;
  Layer wipe;  // only its picture and pulse are used, by the opening wipe
  std::vector<int> wipeRules;
  int cursorFrames[4] = {-1, -1, -1, -1};
  WindowLayer skipBox;
  int skipCursor = 0;  // 0 "はい", 1 "いいえ"
  unsigned char skipBoxOpen = 0;
  int bgm = -1;
  int flipMs = 500;
  int selected[3] = {0, 0, 0};  // by play mode
  int titleFont = -1;
  int difficultyBanners[3] = {-1, -1, -1};
  int modeBanners[3] = {-1, -1, -1};
  std::vector<std::string> extraNames;
  bool chapterCleared[kChapterCount] = {};
  int clearedMark = -1;

 private:
  void addCard(int mode, FlipChip* chip);
};

class Flip3DSceneDraw : public SceneDraw {
 public:
  explicit Flip3DSceneDraw(Flip3DSceneData* d);
  void draw(int mode) override;

 private:
  Flip3DSceneData* flip;
};

class Flip3DSceneController : public SceneController {
 public:
  explicit Flip3DSceneController(Game* g);
  ~Flip3DSceneController() override;

  void onMouse(int x, int y) override;
  void update() override;
  void updateSkipConfirm();

 private:
  Flip3DSceneData* flip;
  // Replaces this scene and stops the music; false (nothing done) when the
  // screen is not built in.
  bool replaceWith(SceneController* next);
  bool startStory(const std::string& script);
  bool startBattle(const std::string& stage);
};

// "第" + n + "章.txt" and "STAGE" + n.
std::string chapterScriptName(int chapter);
std::string chapterStageName(int chapter);
