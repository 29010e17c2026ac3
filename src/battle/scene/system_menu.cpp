// The system menu of SIM_MENU and the yes/no dialog of CONFIRM: its five
// questions and what each answer does.
#include "battle/battle_state.h"
#include "battle/rules/upkeep.h"
#include "battle/scene/states/state_steps.h"
#include "battle/sim_scene_data.h"
#include "battle/units/skills.h"
#include "platform/dx.h"
#include "shell/keys.h"
#include "shell/window_layer.h"

namespace {

enum SystemMenuLine {
  MENU_END_TURN = 0,
  MENU_TO_TITLE = 1,
  MENU_RESTART = 2,
  MENU_OPTIONS = 3,
  MENU_GUIDE_BOOK = 4,
  MENU_BACK = 5,
};
constexpr int kLastMenuLine = MENU_BACK;

const char* questionOf(int type) {
  switch (type) {
    case CONFIRM_END_TURN:
      return "未行動のユニットが居ますが、ターン終了してよろしいですか？";
    case CONFIRM_CRYSTALLIZE:
      return "このゴーレムをクリスタル化しますか？";
    case CONFIRM_END_ACTION:
      return "行動を終了してよろしいですか？";
    case CONFIRM_RETURN_TITLE:
      return "タイトルに戻りますがよろしいですか？";
    case CONFIRM_RESTART:
      return "このステージをやり直しますか？";
    default:
      return nullptr;
  }
}

// Questions asked from the system menu go back to it; the others to the unit menu.
bool askedFromSystemMenu(int type) {
  return type == CONFIRM_END_TURN || type == CONFIRM_RETURN_TITLE || type == CONFIRM_RESTART;
}

}  // namespace

int SimSceneData::updateSystemMenu() {
  if (keyPressed(DIK_UP)) menuCursor = menuCursor <= 0 ? kLastMenuLine : menuCursor - 1;
  if (keyPressed(DIK_DOWN)) menuCursor = menuCursor >= kLastMenuLine ? 0 : menuCursor + 1;
  if (keyPressed(DIK_Z)) {
    switch (menuCursor) {
      case MENU_END_TURN: {
        int unready = 0;
        for (const Unit* u : units)
          if (u->side == SIDE_ALLY && !u->hasMoved && !u->hasActed) ++unready;
        if (unready > 0) {
          menuCursor = 1;  // the question opens on "いいえ"
          return updateConfirmDialog(CONFIRM_END_TURN);
        }
        endPlayerPhase(*this);
        menuCursor = 0;
        return NATURAL;
      }
      case MENU_TO_TITLE:
        return updateConfirmDialog(CONFIRM_RETURN_TITLE);
      case MENU_RESTART:
        menuCursor = 1;
        return updateConfirmDialog(CONFIRM_RESTART);
      case MENU_OPTIONS:
        optionRequested = 1;
        break;  // the menu stays under the option screen
      case MENU_GUIDE_BOOK:
        return GUIDE_BOOK;
      case MENU_BACK:
        menuCursor = 0;
        return NATURAL;
      default:
        break;
    }
  }
  if (keyPressed(DIK_X)) {
    menuCursor = 0;
    return NATURAL;
  }
  return SIM_MENU;
}

void SimSceneData::buildConfirmDialog(int type) {
  if (type != dialogType && dialogWindow != nullptr) {
    dialogWindow->lines.clear();
    if (const char* question = questionOf(type)) {
      dialogWindow->title = question;
      dialogWindow->lines = {"はい", "いいえ"};
    }
    dialogAnswer = -1;
  }
  dialogType = type;
}

int SimSceneData::updateConfirmDialog(int type) {
  // A dialog of the same kind as the last is not rebuilt: its answer stands.
  buildConfirmDialog(type);
  if (dialogAnswer == 1) {
    dialogAnswer = -1;
    menuCursor = 0;
    return askedFromSystemMenu(type) ? SIM_MENU : MENU;
  }
  if (dialogAnswer != 0) return CONFIRM;
  switch (type) {
    case CONFIRM_END_TURN:
      endPlayerPhase(*this);
      menuCursor = 0;
      dialogAnswer = -1;
      return NATURAL;
    case CONFIRM_CRYSTALLIZE: {
      placeCrystalAt(*this, cursorX, cursorY);
      if (selectedUnit >= 0 && selectedUnit < static_cast<int>(units.size()))
        units[selectedUnit]->hp = -10000;
      updateUnits(*this);  // takes the golem away at once
      menuCursor = 0;
      dialogAnswer = -1;
      selectedUnit = -1;
      return NATURAL;
    }
    case CONFIRM_END_ACTION:
      if (selectedUnit >= 0 && selectedUnit < static_cast<int>(units.size()))
        units[selectedUnit]->finished = 1;
      menuCursor = 0;
      dialogAnswer = -1;
      return NATURAL;
    case CONFIRM_RETURN_TITLE:
      return RETURN_TITLE;
    case CONFIRM_RESTART:
      return RESTART_STAGE;
    default:
      // No question of this kind: nothing to answer.
      dialogAnswer = -1;
      menuCursor = 0;
      return NATURAL;
  }
}
