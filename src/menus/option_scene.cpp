/*
 * Runs the option screen as an overlay. A data object holds the loaded pictures, the selected item
 * and the confirm box, a draw object renders them, and a controller reads keys each frame. update
 * lets exactly one state react per frame: the reset confirmation first, then the finished message,
 * then the item list. The window mode is chosen as a pending value and applied only on Z. X starts
 * a fade of the board, and the overlay is popped once the board has no tween tracks left.
 */
#include "menus/option_scene.h"

#include "platform/dx.h"
#include "shell/game.h"
#include "shell/keys.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {

const char kCursorSheet[] = "Resource/画像/システム関連/command_cursol.png";
const char kBoard[] = "Resource/画像/システム関連/オプション画面/オプション画面土台.png";
const char kCheckMark[] = "Resource/画像/システム関連/オプション画面/チェックマーク.png";
const char kKnob[] = "Resource/画像/システム関連/オプション画面/サウンド黒玉.png";
const char kResetButton[] = "Resource/画像/システム関連/オプション画面/セーブ初期化.png";
const char kResetButtonSelected[] = "Resource/画像/システム関連/オプション画面/セーブ初期化選択.png";
const char kConfirmFrame[] = "Resource/画像/システム関連/p1_window3.png";

constexpr int kFadeMs = 200;

// Screen x of a slider knob for a volume in percent.
int knobX(int volume) { return volume * 370 / 100 + 230; }

}  // namespace

OptionSceneData::OptionSceneData() : confirm(kConfirmFrame, 300, 200, 230, 100) {
  item = OPTION_WINDOW_MODE;
  dxLoadImageSheet(kCursorSheet, 4, 4, 1, 60, 60, cursorFrames, 0);
  board.setImage(kBoard);
  checkMark = dxLoadImage(kCheckMark, 0);
  knob = dxLoadImage(kKnob, 0);
  resetButton = dxLoadImage(kResetButton, 0);
  resetButtonSelected = dxLoadImage(kResetButtonSelected, 0);
  // Centres the board on an 800 by 600 screen using its scaled size.
  board.x = static_cast<int>((800 - board.width * board.scale) * 0.5);
  board.y = static_cast<int>((600 - board.height * board.scale) * 0.5);
  board.fadeIn(kFadeMs);
  layers.push_back(&board);
  // The pending mode starts from the mode in force, so leaving without pressing Z changes nothing.
  pendingWindowMode = dxIsWindowed();
  confirm.title = "セーブデータを初期化してもよろしいですか？";
  confirm.titleSize = 24;
  confirm.lineSize = 32;
  resetDone = 0;
}

OptionSceneData::~OptionSceneData() {
  // Frees every handle the constructor loaded, including the confirm box's frame picture.
  for (int frame : cursorFrames) dxDeleteImage(frame);
  dxDeleteImage(board.image);
  dxDeleteImage(checkMark);
  dxDeleteImage(knob);
  dxDeleteImage(resetButton);
  dxDeleteImage(resetButtonSelected);
  dxDeleteImage(confirm.image);
}

OptionSceneDraw::OptionSceneDraw(OptionSceneData* d) : SceneDraw(d), option(d) {}

void OptionSceneDraw::draw(int) {
  OptionSceneData& d = *option;
  dxSetDrawBrightness(255, 255, 255);
  d.board.draw();
  // Everything on the board fades with it.
  dxSetBlendMode(BLEND_ALPHA, static_cast<int>(d.board.alpha));

  // The mark shows the mode in force, not the pending one.
  dxDrawImage(dxIsWindowed() == 1 ? 195 : 360, 188, d.checkMark, 1);
  dxDrawImage(knobX(session().bgmVolume), 280, d.knob, 1);
  dxDrawImage(knobX(session().seVolume), 360, d.knob, 1);
  dxDrawFormattedText(650, 295, white, "%d％", session().bgmVolume);
  dxDrawFormattedText(650, 370, white, "%d％", session().seVolume);

  // The cursor steps through its four cells every 10 frames, a full cycle per 40; a count of 25
  // gives (25 % 40) / 10 = 2.
  int cursor = d.cursorFrames[(session().activeFrameCount % 40) / 10];
  switch (d.item) {
    case OPTION_WINDOW_MODE:
      dxDrawImage(d.pendingWindowMode == 1 ? 145 : 315, 165, cursor, 1);
      break;
    case OPTION_BGM_VOLUME:
      dxDrawImage(knobX(session().bgmVolume) - 16, 268, cursor, 1);
      break;
    case OPTION_SE_VOLUME:
      dxDrawImage(knobX(session().seVolume) - 16, 348, cursor, 1);
      break;
    default:
      // Only the reset entry reaches here, because item stays within the four enum values.
      dxDrawImage(200, 430, cursor, 1);
      break;
  }
  dxDrawImage(290, 448, d.item == OPTION_RESET_SAVE ? d.resetButtonSelected : d.resetButton, 1);

  // Over a battle, a fixed notice line replaces the question and its cursor, and the darkened band
  // is drawn the same way.
  if (d.confirm.open) {
    dxSetBlendMode(BLEND_ALPHA, 150);
    dxDrawBox(0, 138, 800, 188, black, 1);
    dxSetBlendMode(BLEND_ALPHA, 255);
    if (d.fromBattle == 0) {
      d.confirm.draw();
      // The cursor moves down 50 pixels per answer line: cursor 1 puts it at y 268.
      dxDrawImage(300, 218 + 50 * d.confirm.cursor, cursor, 1);
    } else {
      dxSetDefaultFontSize(24);
      dxDrawText(150, 150, "初期化はタイトル画面でおこなって下さい。", white, 1);
      dxSetDefaultFontSize(16);
    }
  }
  if (d.resetDone) {
    dxSetBlendMode(BLEND_ALPHA, 150);
    dxDrawBox(0, 138, 800, 188, black, 1);
    dxSetBlendMode(BLEND_ALPHA, 255);
    dxSetDefaultFontSize(24);
    dxDrawText(200, 150, "セーブデータを初期化しました。", white, 1);
    dxSetDefaultFontSize(16);
  }
  dxSetBlendMode(BLEND_ALPHA, 255);
}

OptionSceneController::OptionSceneController(Game* g, int fromBattle) {
  game = g;
  session().mouseLeftLatch = 0;
  session().mouseRightLatch = 0;
  option = new OptionSceneData();
  data = option;
  draw = new OptionSceneDraw(option);
  option->fromBattle = fromBattle;
  closing = 0;
}

void OptionSceneController::update() {
  // This order gives the confirm box priority over the finished message, and both over the
  // entries.
  if (option->confirm.open) {
    updateConfirm();
  } else if (option->resetDone) {
    // Either key dismisses the message; the entries take input again from the next frame.
    if (keyPressed(DIK_Z) || keyPressed(DIK_X)) option->resetDone = 0;
  } else {
    updateEntries();
  }
}

void OptionSceneController::updateConfirm() {
  ConfirmLayer& confirm = option->confirm;
  if (option->fromBattle != 0) {
    // Over a battle the question only says where the reset is done.
    if (keyPressed(DIK_Z) || keyPressed(DIK_X)) confirm.open = 0;
    return;
  }
  // Only cursor 0 resets the save data. Any other choice just closes the box once update reports
  // 1.
  if (confirm.update() == 1) {
    if (confirm.cursor == 0) {
      systemData.reset();
      option->resetDone = 1;
    }
    confirm.open = 0;
  }
}

void OptionSceneController::updateEntries() {
  OptionSceneData& d = *option;
  if (keyPressed(DIK_Z)) {
    if (d.item == OPTION_WINDOW_MODE) {
      // The pending mode is applied to the window and recorded in the session, so the check mark
      // follows from the next draw.
      dxSetWindowMode(d.pendingWindowMode);
      session().windowModeSetting = d.pendingWindowMode;
    } else if (d.item == OPTION_RESET_SAVE) {
      d.confirm.open = 1;
      // Returning here keeps this frame's arrow and X keys from acting on the entries behind the
      // newly opened box.
      return;
    }
  }
  if (keyRepeatEven(DIK_RIGHT)) {
    if (d.item == OPTION_WINDOW_MODE) {
      // Right and left both toggle the same two-valued setting, so either key flips it.
      d.pendingWindowMode = d.pendingWindowMode == 1 ? 0 : 1;
    } else if (d.item == OPTION_BGM_VOLUME) {
      // Volumes stay within 0..100 and change by one per even repeat of the key.
      if (session().bgmVolume < 100) ++session().bgmVolume;
    } else if (d.item == OPTION_SE_VOLUME) {
      if (session().seVolume < 100) ++session().seVolume;
    }
  }
  if (keyRepeatEven(DIK_LEFT)) {
    if (d.item == OPTION_WINDOW_MODE) {
      d.pendingWindowMode = d.pendingWindowMode == 1 ? 0 : 1;
    } else if (d.item == OPTION_BGM_VOLUME) {
      if (session().bgmVolume > 0) --session().bgmVolume;
    } else if (d.item == OPTION_SE_VOLUME) {
      if (session().seVolume > 0) --session().seVolume;
    } else {
      // Left on the reset button jumps back to the effect volume.
      d.item = OPTION_SE_VOLUME;
    }
  }
  // Up and down move through the four items and stop at the first and the last.
  if (keyPressed(DIK_UP) && d.item > OPTION_WINDOW_MODE) --d.item;
  if (keyPressed(DIK_DOWN) && d.item < OPTION_RESET_SAVE) ++d.item;
  if (keyPressed(DIK_X)) {
    // System data is saved only in story play mode.
    if (session().playMode == PLAY_STORY) systemData.save(0);
    d.board.alpha = 255;
    // The board fades from 255 to 0 over 200 ms. closing stays set, so the check below runs on
    // every later frame.
    d.board.addTween(0, kFadeMs, TWEEN_ALPHA);
    closing = 1;
  }
  // Once the fade tween has ended and its track list is empty, the overlay is removed.
  if (closing && d.board.tracks.empty()) {
    game->popOverlay();  // deletes this controller: nothing may follow
  }
}
