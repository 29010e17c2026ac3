#include "battle/battle_screen.h"

#include "battle/battle_state.h"
#include "battle/editor/editor_window.h"
#include "battle/results/result_screen.h"
#include "platform/dx.h"
#include "shell/window_layer.h"

BattleScreen::BattleScreen() = default;

BattleScreen::~BattleScreen() {
  for (GameState*& s : gameStates) {
    delete s;
    s = nullptr;
  }
  if (textInput != 0) dxDeleteTextInput(textInput);
  // A window leaves its picture to the battle that loaded it.
  for (WindowLayer* w : {dialogWindow, guideWindow, victoryWindow, defeatWindow}) {
    if (w != nullptr) dxDeleteImage(w->image, 0);
    delete w;
  }
}
