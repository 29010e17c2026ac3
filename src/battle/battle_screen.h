// The screen state of a battle: the cursor and scroll, the crystal preview,
// the menus, windows and dialogs, the state objects and the stage editor.
#pragma once

#include <memory>
#include <string>

#include "battle/layer_with_picture.h"

class EditorWindow;
class GameState;
class ResultScreen;
class WindowLayer;

struct BattleScreen {
  BattleScreen();
  ~BattleScreen();
  BattleScreen(const BattleScreen&) = delete;
  BattleScreen& operator=(const BattleScreen&) = delete;

  std::unique_ptr<ResultScreen> resultScreen;  // shows the record once the battle is won
  double scrollX = 0.0, scrollY = 0.0;
  int cursorX = 0, cursorY = 0;
  int guidePage = 0;
  LayerWithPicture<WindowLayer> guideWindow;
  std::unique_ptr<GameState> gameStates[5];
  unsigned char optionRequested = 0;
  std::unique_ptr<EditorWindow> paletteWindow;
  std::unique_ptr<EditorWindow> unitDataWindow;
  std::unique_ptr<EditorWindow> stageDataWindow;
  int conditionsShown = 0;
  double walkScrollX = 0.0, walkScrollY = 0.0;
  unsigned char crystalPreview = 0;
  int menuCursor = 0;
  int textInput = 0;
  std::string editorMessage;  // Shift-JIS: what the editor's last write did
  int previewCrystalX = -1, previewCrystalY = -1;
  unsigned char effectFinished = 0;
  int dialogAnswer = -1;
  int dialogType = -1;  // no dialog kind has this value
  LayerWithPicture<WindowLayer> dialogWindow;
  int crystalMagicStartFrame = 0, golemEffectStartFrame = 0, popupStartFrame = 0;
  int attackSpriteFrame = 0;
  LayerWithPicture<WindowLayer> victoryWindow;
  LayerWithPicture<WindowLayer> defeatWindow;
  // The cell at which the crystal preview last placed its crystal.
  int previewCursorX = 0, previewCursorY = 0;
  unsigned char previewPlaced = 0;
};
