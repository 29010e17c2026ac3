#include "menus/option_scene.h"

#include <cstdio>

#include "menu_fixture.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/globals.h"
#include "shell/system_data.h"
#include "shell/title_scene.h"

namespace {

using menutest::MenuTest;

class OptionTest : public MenuTest {
 protected:
  // Pushed the way the title (keep-below 0) or the battle (1) pushes it,
  // through the factory entry the menus registered.
  OptionSceneController* open(int fromBattle) {
    overlayActive = true;
    auto* option = dynamic_cast<OptionSceneController*>(sceneFactory().option(game.get(), fromBattle));
    EXPECT_NE(option, nullptr);
    game->pushOverlay(option, fromBattle ? 1 : 0);
    return option;
  }
  static OptionSceneData& dataOf(OptionSceneController* c) { return *static_cast<OptionSceneData*>(c->data); }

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
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item << " start " << c.start << " frames " << c.frames);
    dataOf(option).item = c.item;
    bgmVolume = seVolume = c.start;
    hold(c.key, c.frames);
    EXPECT_EQ(c.item == OPTION_BGM_VOLUME ? bgmVolume : seVolume, c.expected);
    EXPECT_EQ(c.item == OPTION_BGM_VOLUME ? seVolume : bgmVolume, c.start);
  }
}

TEST_F(OptionTest, TheTitleBelowPlaysTheNewVolumeInTheSameFrame) {
  game->changeScene(new TitleSceneController(game.get()), 1, 0);
  bgmVolume = 50;
  seVolume = 20;
  OptionSceneController* option = open(0);
  dataOf(option).item = OPTION_BGM_VOLUME;
  frames(2);
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  dxtest::setKey(DIK_RIGHT, true);
  frames(1);
  bool heard = false;
  for (const dxtest::SoundCall& call : dxtest::soundTrace()) {
    if (call.op == "volume" && call.arg == static_cast<int>(51 * 2.55)) heard = true;
  }
  EXPECT_TRUE(heard);
  EXPECT_EQ(game->sceneStack->slots[0]->updateFlag, 0);  // the title only draws
}

TEST_F(OptionTest, EntriesMoveWithinTheList) {
  OptionSceneData& d = dataOf(open(0));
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
  dir->write("Resource/画像/システム関連/オプション画面/チェックマーク.png",
             menutest::pngBytes(8, 8, 0xFFFF0000));
  dxSetWindowMode(1);
  OptionSceneData& d = dataOf(open(0));
  ASSERT_NE(d.checkMark, -1);
  ASSERT_EQ(d.pendingWindowMode, 1);
  press(DIK_RIGHT);
  EXPECT_EQ(d.pendingWindowMode, 0);
  EXPECT_EQ(windowModeSetting, 1);
  EXPECT_EQ(dxIsWindowed(), 1);

  auto checkMarkX = [&]() {
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    frames(1);
    for (const dxtest::DrawCall& call : dxtest::drawTrace()) {
      if (call.op == "image" && call.handle == d.checkMark) return call.x[0];
    }
    return -1;
  };
  EXPECT_EQ(checkMarkX(), 195);  // the mode in force
  press(DIK_Z);
  EXPECT_EQ(windowModeSetting, 0);
  EXPECT_EQ(dxIsWindowed(), 0);
  EXPECT_EQ(checkMarkX(), 360);
  press(DIK_LEFT);
  press(DIK_Z);
  EXPECT_EQ(windowModeSetting, 1);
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
    EXPECT_EQ(d.confirm.open, 1);
    EXPECT_EQ(textDrawn(kAsk), c.fromBattle == 0);
    EXPECT_EQ(textDrawn(kElsewhere), c.fromBattle == 1);
    if (c.answerYes) press(DIK_UP);  // from "いいえ" to "はい"
    dxtest::clearTrace();
    press(DIK_Z);
    EXPECT_EQ(d.confirm.open, 0);
    EXPECT_EQ(d.resetDone, c.resets ? 1 : 0);
    EXPECT_EQ(systemData.stageRecords[3].unlocked, c.resets ? 0 : 1);
    EXPECT_EQ(systemData.statistics.golemsMade, c.resets ? 0 : 5);
    EXPECT_EQ(systemData.flags[SAVE_FLAG_SUB_SCENARIO_MODE], c.resets ? 0 : 1);
    EXPECT_EQ(systemData.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED], 1);  // kept by the reset
    EXPECT_EQ(saveFileExists(), c.resets);
    EXPECT_EQ(textDrawn(kDone), c.resets);
    if (c.resets) {
      press(DIK_X);
      EXPECT_EQ(d.resetDone, 0);
      EXPECT_EQ(option->closing, 0);  // X took the message away, not the screen
    }

    game->popOverlay();
  }
}

TEST_F(OptionTest, ClosingSavesOnlyInStoryModeAndPopsAfterTheFade) {
  for (int mode : {PLAY_STORY, PLAY_EXTRA, PLAY_SUB_SCENARIO}) {
    SCOPED_TRACE(mode);
    playMode = mode;
    OptionSceneController* option = open(0);
    frames(15);  // the fade-in
    std::remove("SYSTEM_DATA.bin");
    bgmVolume = 33;
    press(DIK_X);
    EXPECT_EQ(option->closing, 1);
    EXPECT_EQ(saveFileExists(), mode == PLAY_STORY);
    EXPECT_EQ(game->sceneStack->slots[1], option);  // still fading
    frames(14);
    EXPECT_EQ(game->sceneStack->slots[1], nullptr);
    EXPECT_EQ(game->sceneStack->slots[0]->updateFlag, 1);  // the title resumes
    EXPECT_FALSE(overlayActive);
  }
}

}  // namespace
