/*
 * Tests the option overlay through the fixture. Each test pushes the overlay the way the title or
 * a battle does, then drives keys frame by frame. It checks the session volumes and window mode,
 * the save-reset dialog, when the save file is written, and the closing fade. The draw and sound
 * traces of the dx test layer are read too, with positions and handles taken from the scene's
 * data.
 */
#include "menus/option_scene.h"

#include <cstdio>

#include "menu_fixture.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "shell/title_scene.h"

namespace {

using menutest::MenuTest;

class OptionTest : public MenuTest {
 protected:
  // Pushed the way the title (keep-below 0) or the battle (1) pushes it,
  // through the factory entry the menus registered.
  OptionSceneController* open(int fromBattle) {
    // Set by hand, the way the screen that opens the overlay would. The closing test expects the
    // overlay to clear it again.
    session().overlayActive = true;
    auto* option = dynamic_cast<OptionSceneController*>(sceneFactory().option(game.get(), fromBattle));
    EXPECT_NE(option, nullptr);
    // The second argument picks which slot below keeps updating. Over the title it is 0, so the
    // title stops updating and only draws.
    game->pushOverlay(option, fromBattle ? 1 : 0);
    return option;
  }
  static OptionSceneData& dataOf(OptionSceneController* c) { return *static_cast<OptionSceneData*>(c->data); }

  // Compares the exact bytes of each traced text call, so the argument must be the same string the
  // scene draws.
  static bool textDrawn(const char* sjis) {
    for (const dxtest::DrawCall& call : dxtest::drawTrace()) {
      if (call.op == "text" && call.text == sjis) return true;
    }
    return false;
  }
  static bool saveFileExists() { return testsupport::fileExists("SYSTEM_DATA.bin"); }
};

struct VolumeCase {
  int item;
  int key;
  int start;
  int frames;
  int expected;
};

TEST_F(OptionTest, VolumesMoveByTheEvenRepeatRule) {
  // Acts on frames 1, 12, 14, 16, ...; clamped to 0..100.
  const VolumeCase cases[] = {
      {OPTION_BGM_VOLUME, DIK_RIGHT, 50, 1, 51},   {OPTION_BGM_VOLUME, DIK_RIGHT, 50, 11, 51},
      {OPTION_BGM_VOLUME, DIK_RIGHT, 50, 14, 53},  {OPTION_BGM_VOLUME, DIK_RIGHT, 0, 207, 99},
      {OPTION_BGM_VOLUME, DIK_RIGHT, 0, 208, 100}, {OPTION_BGM_VOLUME, DIK_RIGHT, 100, 1, 100},
      {OPTION_BGM_VOLUME, DIK_LEFT, 100, 12, 98},  {OPTION_SE_VOLUME, DIK_LEFT, 1, 30, 0},
      {OPTION_SE_VOLUME, DIK_RIGHT, 20, 16, 24},
  };
  OptionSceneController* option = open(0);
  // Every case reuses one overlay. Each hold ends with a released frame, so the repeat count
  // starts fresh for the next case. Worked case: 0 held right for 207 frames moves on frame 1 and
  // on the even frames 12 to 206. That is 1 + 98 = 99 steps, and frame 208 reaches 100.
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item << " start " << c.start << " frames " << c.frames);
    dataOf(option).item = c.item;
    session().bgmVolume = session().seVolume = c.start;
    hold(c.key, c.frames);
    EXPECT_EQ(c.item == OPTION_BGM_VOLUME ? session().bgmVolume : session().seVolume, c.expected);
    // Both volumes start at c.start, so this shows the keys change only the selected entry's
    // volume.
    EXPECT_EQ(c.item == OPTION_BGM_VOLUME ? session().seVolume : session().bgmVolume, c.start);
  }
}

TEST_F(OptionTest, TheTitleBelowPlaysTheNewVolumeInTheSameFrame) {
  game->changeScene(new TitleSceneController(game.get()), 1, 0);
  session().bgmVolume = 50;
  session().seVolume = 20;
  OptionSceneController* option = open(0);
  dataOf(option).item = OPTION_BGM_VOLUME;
  // Two idle frames let the overlay settle before the traced frame.
  frames(2);
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  dxtest::setKey(DIK_RIGHT, true);
  frames(1);
  bool heard = false;
  for (const dxtest::SoundCall& call : dxtest::soundTrace()) {
    // The volume call scales the percentage to 0..255 and truncates: 51 * 2.55 = 130.05 gives 130.
    if (call.op == "volume" && call.arg == static_cast<int>(51 * 2.55)) heard = true;
  }
  EXPECT_TRUE(heard);
  // The title only draws, but the new volume is still heard from the title's music in the same
  // frame as the key press.
  EXPECT_EQ(game->sceneStack->slots[0]->updateFlag, 0);  // the title only draws
}

TEST_F(OptionTest, EntriesMoveWithinTheList) {
  OptionSceneData& d = dataOf(open(0));
  // Up at the top entry and right on the last entry leave the selection in place. Left on the
  // reset entry moves it back to the SE volume.
  press(DIK_UP);
  EXPECT_EQ(d.item, OPTION_WINDOW_MODE);
  for (int i = 0; i < 5; ++i) press(DIK_DOWN);
  EXPECT_EQ(d.item, OPTION_RESET_SAVE);
  press(DIK_RIGHT);
  EXPECT_EQ(d.item, OPTION_RESET_SAVE);
  press(DIK_LEFT);
  EXPECT_EQ(d.item, OPTION_SE_VOLUME);
}

TEST_F(OptionTest, WindowModeChangesOnlyWithZ) {
  // The check mark image must exist for its handle to be loaded; the asserts below depend on that.
  dir->write("Resource/画像/システム関連/オプション画面/チェックマーク.png",
             menutest::pngBytes(8, 8, 0xFFFF0000));
  dxSetWindowMode(1);
  OptionSceneData& d = dataOf(open(0));
  ASSERT_NE(d.checkMark, -1);
  ASSERT_EQ(d.pendingWindowMode, 1);
  // Left and right only change the pending choice. Neither the session setting nor the real window
  // mode moves until Z.
  press(DIK_RIGHT);
  EXPECT_EQ(d.pendingWindowMode, 0);
  EXPECT_EQ(session().windowModeSetting, 1);
  EXPECT_EQ(dxIsWindowed(), 1);

  // Draws one traced frame and returns the x of the check mark, or -1 if it was not drawn.
  auto checkMarkX = [&]() {
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    frames(1);
    for (const dxtest::DrawCall& call : dxtest::drawTrace()) {
      if (call.op == "image" && call.handle == d.checkMark) return call.x[0];
    }
    return -1;
  };
  // The mark follows the mode in force, not the pending one: 195 for windowed (1), 360 after Z
  // applies 0.
  EXPECT_EQ(checkMarkX(), 195);  // the mode in force
  press(DIK_Z);
  EXPECT_EQ(session().windowModeSetting, 0);
  EXPECT_EQ(dxIsWindowed(), 0);
  EXPECT_EQ(checkMarkX(), 360);
  press(DIK_LEFT);
  press(DIK_Z);
  EXPECT_EQ(session().windowModeSetting, 1);
  EXPECT_EQ(dxIsWindowed(), 1);
}

struct ResetCase {
  int fromBattle;
  bool answerYes;
  bool resets;
  const char* message;  // shown after the Z on the reset entry, or null
};

TEST_F(OptionTest, SaveResetWorksOnlyOverTheTitle) {
  const char* const kAsk = "セーブデータを初期化してもよろしいですか？";
  const char* const kDone = "セーブデータを初期化しました。";
  const char* const kElsewhere = "初期化はタイトル画面でおこなって下さい。";
  const ResetCase cases[] = {
      {0, true, true, kDone},
      {0, false, false, nullptr},
      {1, true, false, kElsewhere},
  };
  // The same overlay data is not reused. Each case sets the progress again, removes the save file
  // and opens a new overlay, which is popped at the end.
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "fromBattle " << c.fromBattle << " yes " << c.answerYes);
    systemData.stageRecords[3].unlocked = 1;
    systemData.statistics.golemsMade = 5;
    systemData.flags[SAVE_FLAG_SUB_SCENARIO_MODE] = 1;
    systemData.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED] = 1;
    std::remove("SYSTEM_DATA.bin");

    OptionSceneController* option = open(c.fromBattle);
    OptionSceneData& d = dataOf(option);
    d.item = OPTION_RESET_SAVE;
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    press(DIK_Z);
    // Z on the reset entry always opens the box. Over a battle it shows the go-to-the-title
    // message instead of the question.
    EXPECT_EQ(d.confirm.open, 1);
    EXPECT_EQ(textDrawn(kAsk), c.fromBattle == 0);
    EXPECT_EQ(textDrawn(kElsewhere), c.fromBattle == 1);
    // The confirmation cursor starts on the "no" answer, so only cases answering yes move it.
    if (c.answerYes) press(DIK_UP);  // from "いいえ" to "はい"
    dxtest::clearTrace();
    press(DIK_Z);
    EXPECT_EQ(d.confirm.open, 0);
    // A reset happens only from the title with yes. Over a battle, even yes leaves the progress
    // and the save file untouched.
    EXPECT_EQ(d.resetDone, c.resets ? 1 : 0);
    EXPECT_EQ(systemData.stageRecords[3].unlocked, c.resets ? 0 : 1);
    EXPECT_EQ(systemData.statistics.golemsMade, c.resets ? 0 : 5);
    EXPECT_EQ(systemData.flags[SAVE_FLAG_SUB_SCENARIO_MODE], c.resets ? 0 : 1);
    EXPECT_EQ(systemData.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED], 1);  // kept by the reset
    // The reset also writes the save file; the file was removed at the start of the case.
    EXPECT_EQ(saveFileExists(), c.resets);
    EXPECT_EQ(textDrawn(kDone), c.resets);
    if (c.resets) {
      // After a reset the next X dismisses the done message. The overlay does not start closing.
      press(DIK_X);
      EXPECT_EQ(d.resetDone, 0);
      EXPECT_EQ(option->closing, 0);  // X took the message away, not the screen
    }

    game->popOverlay();
  }
}

TEST_F(OptionTest, ClosingSavesOnlyInStoryModeAndPopsAfterTheFade) {
  // Story, extra and sub-scenario modes run in turn. Each opens a new overlay and waits for it to
  // be popped.
  for (int mode : {PLAY_STORY, PLAY_EXTRA, PLAY_SUB_SCENARIO}) {
    SCOPED_TRACE(mode);
    session().playMode = mode;
    OptionSceneController* option = open(0);
    frames(15);  // the fade-in
    std::remove("SYSTEM_DATA.bin");
    session().bgmVolume = 33;
    press(DIK_X);
    EXPECT_EQ(option->closing, 1);
    // Closing writes the save only in story mode. The file was removed first, so its presence
    // shows a write happened in this frame.
    EXPECT_EQ(saveFileExists(), mode == PLAY_STORY);
    // Right after X the overlay is still in slot 1 while it fades. The 14 frames below finish the
    // fade, the slot is emptied and the title updates again.
    EXPECT_EQ(game->sceneStack->slots[1], option);  // still fading
    frames(14);
    EXPECT_EQ(game->sceneStack->slots[1], nullptr);
    EXPECT_EQ(game->sceneStack->slots[0]->updateFlag, 1);  // the title resumes
    EXPECT_FALSE(session().overlayActive);
  }
}

TEST_F(OptionTest, ASecondXRestartsTheFadeAndSavesAgain) {
  session().playMode = PLAY_STORY;
  OptionSceneController* option = open(0);
  OptionSceneData& d = dataOf(option);
  frames(15);  // the fade-in
  press(DIK_X);
  frames(5);
  // Five frames into the closing fade the board is partly transparent. This is the window in which
  // a second X is tested.
  ASSERT_LT(d.board.alpha, 255);
  ASSERT_EQ(game->sceneStack->slots[1], option);
  // The keys still act while it fades.
  d.item = OPTION_BGM_VOLUME;
  session().bgmVolume = 40;
  press(DIK_RIGHT);
  EXPECT_EQ(session().bgmVolume, 41);
  std::remove("SYSTEM_DATA.bin");
  // X is held for one frame and released without an extra frame, so the next frames(12) count from
  // the second press.
  dxtest::setKey(DIK_X, true);
  frames(1);
  dxtest::setKey(DIK_X, false);
  // The second X puts the board back to full opacity, writes the save again, and starts the fade
  // over.
  EXPECT_EQ(d.board.alpha, 255);
  EXPECT_TRUE(saveFileExists());
  std::vector<unsigned char> saved = testsupport::readFile("SYSTEM_DATA.bin");
  ASSERT_GE(saved.size(), 4u);
  // The saved file holds the BGM volume as a little-endian 16-bit value at bytes 2 and 3. It shows
  // the 41 set during the fade.
  EXPECT_EQ(saved[2] | saved[3] << 8, 41);
  frames(12);
  // Still open 12 frames after the second X and gone 3 frames later, so the fade restarts from the
  // beginning.
  EXPECT_EQ(game->sceneStack->slots[1], option);  // a whole new 200 ms fade
  frames(3);
  EXPECT_EQ(game->sceneStack->slots[1], nullptr);
}

struct OptionDrawCase {
  int item;
  int pendingWindowMode;
  int cursorX, cursorY;
};

TEST_F(OptionTest, TheBoardShowsKnobsPercentagesAndTheCursor) {
  // These images must exist so the knob, reset button and cursor handles are loaded and can be
  // matched in the trace.
  for (const char* path : {"Resource/画像/システム関連/オプション画面/サウンド黒玉.png",
                           "Resource/画像/システム関連/オプション画面/セーブ初期化.png",
                           "Resource/画像/システム関連/オプション画面/セーブ初期化選択.png"}) {
    dir->write(path, menutest::pngBytes(8, 8, 0xFF202020));
  }
  dir->write("Resource/画像/システム関連/command_cursol.png", menutest::pngBytes(240, 60, 0xFFFFFFFF));
  session().bgmVolume = 40;  // knob at 40 * 370 / 100 + 230 = 378
  session().seVolume = 75;   // 277.5 truncated: 507
  const OptionDrawCase cases[] = {
      {OPTION_WINDOW_MODE, 1, 145, 165}, {OPTION_WINDOW_MODE, 0, 315, 165}, {OPTION_BGM_VOLUME, 1, 362, 268},
      {OPTION_SE_VOLUME, 1, 491, 348},   {OPTION_RESET_SAVE, 1, 200, 430},
  };
  OptionSceneData& d = dataOf(open(0));
  // Twenty frames pass the fade-in; the drawn positions are checked only after that.
  frames(20);  // past the fade-in
  for (const OptionDrawCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item << " pending " << c.pendingWindowMode);
    d.item = c.item;
    // Setting the data fields directly moves the cursor without key input, which would also change
    // the volumes or the selection.
    d.pendingWindowMode = c.pendingWindowMode;
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    frames(1);
    dxtest::enableTrace(false);
    std::vector<std::pair<int, int>> knobs;
    int cursorHandle = 0, cursorX = -1, cursorY = -1, resetHandle = 0;
    bool bgmText = false, seText = false;
    for (const dxtest::DrawCall& call : dxtest::drawTrace()) {
      // Matches draws of any op with the knob handle. It expects exactly two per frame, BGM first,
      // then SE.
      if (call.handle == d.knob) knobs.emplace_back(call.x[0], call.y[0]);
      for (int frame : d.cursorFrames) {
        if (call.op == "image" && call.handle == frame) {
          cursorHandle = frame;
          cursorX = call.x[0];
          cursorY = call.y[0];
        }
      }
      if (call.handle == d.resetButton || call.handle == d.resetButtonSelected) resetHandle = call.handle;
      if (call.op == "text" && call.text == "40％") bgmText = call.x[0] == 650 && call.y[0] == 295;
      if (call.op == "text" && call.text == "75％") seText = call.x[0] == 650 && call.y[0] == 370;
    }
    EXPECT_EQ(knobs, (std::vector<std::pair<int, int>>{{378, 280}, {507, 360}}));
    EXPECT_EQ(cursorX, c.cursorX);
    EXPECT_EQ(cursorY, c.cursorY);
    // Ten frames each of the four cursor frames.
    EXPECT_EQ(cursorHandle, d.cursorFrames[((session().activeFrameCount - 1) % 40) / 10]);
    // Only the reset entry shows the selected version of the button.
    EXPECT_EQ(resetHandle, c.item == OPTION_RESET_SAVE ? d.resetButtonSelected : d.resetButton);
    EXPECT_TRUE(bgmText);
    EXPECT_TRUE(seText);
  }
}

}  // namespace
