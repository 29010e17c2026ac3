// The title as a player meets it on the generated content.
#include "e2e/e2e.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/system_data.h"
#include "shell/title_scene.h"
#include "support/headless.h"

namespace {

using e2e::WholeGameTest;

class TitleFlow : public WholeGameTest {};

TEST_F(TitleFlow, LogoSkipFadeInMenuAndGameEnd) {
  // A first start writes a fresh save file.
  EXPECT_TRUE(testsupport::fileExists(folder() + "/SYSTEM_DATA.bin"));

  auto* title = scene<TitleSceneController>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->mode, TITLE_LOGO);
  ASSERT_TRUE(step(10));
  EXPECT_EQ(title->mode, TITLE_LOGO);

  // Space skips the logo; the title picture fades in and the menu opens.
  ASSERT_TRUE(tap(DIK_SPACE));
  EXPECT_NE(title->mode, TITLE_LOGO);
  ASSERT_TRUE(stepUntil([&] { return title->mode == TITLE_MENU; }, 600));
  auto* data = static_cast<TitleSceneData*>(title->data);
  EXPECT_EQ(data->cursor, MENU_START);

  // Down held moves on its 1st, 15th, 20th and 25th frames.
  dxtest::setKey(DIK_DOWN, true);
  std::vector<int> moves;
  int last = data->cursor;
  for (int f = 1; f <= 25; ++f) {
    ASSERT_TRUE(step());
    if (data->cursor != last) moves.push_back(f);
    last = data->cursor;
  }
  dxtest::setKey(DIK_DOWN, false);
  ASSERT_TRUE(step());
  EXPECT_EQ(moves, (std::vector<int>{1, 15, 20, 25}));

  // Go to game end and hold Z: nothing on its first frame, quit on the second.
  while (data->cursor != MENU_GAME_END) ASSERT_TRUE(tap(DIK_DOWN));
  dxtest::setKey(DIK_Z, true);
  ASSERT_TRUE(step());
  EXPECT_EQ(game->quit, 0);
  step(2);
  EXPECT_TRUE(ended);
  EXPECT_EQ(game->quit, 1);
  dxtest::setKey(DIK_Z, false);
}

TEST_F(TitleFlow, EscapeQuitsFromTheLogo) {
  ASSERT_TRUE(step(3));
  dxtest::setKey(DIK_ESCAPE, true);
  EXPECT_FALSE(step());
  dxtest::setKey(DIK_ESCAPE, false);
}

}  // namespace
