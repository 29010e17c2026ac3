/*
 * The battle's screen state, whose destructor frees the text input handle when one is set.
 */
#include "battle/battle_screen.h"

#include "battle/battle_state.h"
#include "battle/editor/editor_window.h"
#include "battle/results/result_screen.h"
#include "platform/dx.h"
#include "shell/window_layer.h"

BattleScreen::BattleScreen() = default;

BattleScreen::~BattleScreen() {
  if (textInput != 0) dxDeleteTextInput(textInput);
}
