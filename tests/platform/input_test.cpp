// Scripted input, the virtual clock, text fields and async loading.
#include <SDL.h>

#include <cstring>

#include "fixtures.h"

using namespace fixtures;

namespace {

class InputTest : public PlatformTest {};

TEST_F(InputTest, KeyboardSnapshotUsesDirectInputCodes) {
  unsigned char keys[256];
  dxtest::setKey(DIK_Z, true);
  dxtest::setKey(DIK_RCONTROL, true);
  dxtest::setKey(DIK_UP, true);
  dxProcessMessages();
  dxGetKeyboardState(keys);
  EXPECT_EQ(keys[44], 1);
  EXPECT_EQ(keys[157], 1);
  EXPECT_EQ(keys[200], 1);
  EXPECT_EQ(keys[DIK_X], 0);
  dxtest::setKey(DIK_Z, false);
  dxGetKeyboardState(keys);
  EXPECT_EQ(keys[DIK_Z], 0);
  EXPECT_EQ(keys[DIK_UP], 1);  // held until changed
  dxtest::clearKeys();
  dxGetKeyboardState(keys);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(keys[i], 0) << i;

  dxtest::setJoypad(PAD_UP | PAD_BUTTON_2);
  EXPECT_EQ(dxGetJoypadState(PAD_ID_1), PAD_UP | PAD_BUTTON_2);
  EXPECT_EQ(dxGetJoypadState(2), 0);
  dxtest::setMouse(400, 300, MOUSE_LEFT);
  int x = 0, y = 0;
  dxGetMousePosition(&x, &y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 300);
  EXPECT_EQ(dxGetMouseButtons(), MOUSE_LEFT);

  EXPECT_EQ(dxIsWindowActive(), 1);
  dxtest::setWindowActive(false);
  EXPECT_EQ(dxIsWindowActive(), 0);
  dxtest::setWindowActive(true);
  EXPECT_EQ(dxIsWindowActive(), 1);
}

// A key pressed and released between two frames' message reads is seen as
// held for the next frame only.
TEST_F(InputTest, KeyTappedBetweenFramesIsHeldForOneFrame) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  e.type = SDL_KEYUP;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  dxProcessMessages();
  unsigned char keys[256];
  dxGetKeyboardState(keys);
  EXPECT_EQ(keys[DIK_ESCAPE], 1);
  EXPECT_EQ(keys[DIK_Z], 0);
  dxProcessMessages();
  dxGetKeyboardState(keys);
  EXPECT_EQ(keys[DIK_ESCAPE], 0);
}

// Keys pressed while a text field is edited are the field's until released,
// scripted or real: the game sees neither the Escape that cancels the field
// nor a letter typed into it.
TEST_F(InputTest, KeysPressedIntoATextFieldAreNotGameKeys) {
  const int field = dxCreateTextInput(30, 1, 0, 0, 0);
  ASSERT_EQ(dxActivateTextInput(field), 0);
  unsigned char keys[256];
  dxtest::setKey(DIK_N, true);
  dxtest::setKey(DIK_ESCAPE, true);
  dxGetKeyboardState(keys);
  EXPECT_EQ(keys[DIK_N], 0);
  EXPECT_EQ(keys[DIK_ESCAPE], 0);
  dxProcessMessages();
  EXPECT_EQ(dxGetTextInputState(field), TEXT_INPUT_CANCELLED);
  dxGetKeyboardState(keys);
  EXPECT_EQ(keys[DIK_ESCAPE], 0);  // still held, still the field's
  dxtest::setKey(DIK_ESCAPE, false);
  dxProcessMessages();
  dxtest::setKey(DIK_ESCAPE, true);  // pressed again with no field open
  dxGetKeyboardState(keys);
  EXPECT_EQ(keys[DIK_ESCAPE], 1);
  EXPECT_EQ(keys[DIK_N], 0);
  dxtest::clearKeys();
  dxDeleteTextInput(field);
}

TEST_F(InputTest, RealKeyTappedIntoATextFieldIsNotAGameKey) {
  const int field = dxCreateTextInput(30, 1, 0, 0, 0);
  ASSERT_EQ(dxActivateTextInput(field), 0);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_N;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  dxProcessMessages();
  unsigned char keys[256];
  dxGetKeyboardState(keys);
  EXPECT_EQ(keys[DIK_N], 0);
  EXPECT_EQ(dxGetTextInputState(field), TEXT_INPUT_EDITING);
  dxDeleteTextInput(field);
}

TEST_F(InputTest, VirtualClockMovesOnlyWithWaits) {
  dxtest::useVirtualClock(true);
  dxtest::setClock(1000);
  EXPECT_EQ(dxGetMilliseconds(), 1000);
  dxWaitMilliseconds(16);
  EXPECT_EQ(dxGetMilliseconds(), 1016);
  dxWaitMilliseconds(0);
  dxWaitMilliseconds(-5);
  EXPECT_EQ(dxGetMilliseconds(), 1016);
  dxtest::advanceClock(4);
  EXPECT_EQ(dxGetMilliseconds(), 1020);
  dxtest::useVirtualClock(false);
  const int a = dxGetMilliseconds();
  dxWaitMilliseconds(2);
  EXPECT_GE(dxGetMilliseconds() - a, 2);
}

TEST_F(InputTest, TextFieldEditsConfirmsAndCancels) {
  const int field = dxCreateTextInput(10, 1, 0, 0, 0);
  ASSERT_GT(field, 0);
  dxActivateTextInput(field);
  dxSetTextInputText(field, "MAP");
  dxtest::typeText("_データ123456");  // cut at 10 bytes, never inside a character
  EXPECT_EQ(dxGetTextInputState(field), TEXT_INPUT_EDITING);
  char buf[64];
  dxGetTextInputText(field, buf, sizeof buf);
  EXPECT_STREQ(buf, "MAP_データ");
  EXPECT_EQ(std::strlen(buf), 10u);
  dxtest::setKey(DIK_BACK, true);
  dxProcessMessages();
  dxtest::setKey(DIK_BACK, false);
  dxGetTextInputText(field, buf, sizeof buf);
  EXPECT_STREQ(buf, "MAP_デー");
  dxtest::enableTrace(true);
  dxDrawTextInput(100, 300, field);
  ASSERT_EQ(dxtest::drawTrace().size(), 1u);
  EXPECT_EQ(dxtest::drawTrace()[0].text, "MAP_デー");
  dxtest::setKey(DIK_RETURN, true);
  dxProcessMessages();
  EXPECT_EQ(dxGetTextInputState(field), TEXT_INPUT_CONFIRMED);
  dxtest::setKey(DIK_RETURN, false);
  // Deleted: neither editing nor confirmed.
  dxDeleteTextInput(field);
  EXPECT_EQ(dxGetTextInputState(field), TEXT_INPUT_NONE);
  EXPECT_EQ(dxDrawTextInput(100, 300, field), -1);

  const int other = dxCreateTextInput(30, 1, 0, 0, 0);
  dxActivateTextInput(other);
  dxtest::setKey(DIK_ESCAPE, true);
  dxProcessMessages();
  EXPECT_EQ(dxGetTextInputState(other), TEXT_INPUT_CANCELLED);
}

TEST_F(InputTest, AsyncLoadsCountDownAndBecomeDrawable) {
  std::vector<uint32_t> px(4 * 4, 0xFFC86432);
  ASSERT_TRUE(writePng(dir + "a.png", 4, 4, px));
  ASSERT_TRUE(writePng(dir + "sheet.png", 8, 4, std::vector<uint32_t>(32, 0xFF00FF00)));
  dxSetAsyncLoad(1);
  const int h = dxLoadImage(game(dir + "a.png").c_str());
  int pieces[2] = {0, 0};
  ASSERT_EQ(dxLoadImageSheet(game(dir + "sheet.png").c_str(), 2, 2, 1, 4, 4, pieces), 0);
  int small[2] = {0, 0};
  ASSERT_EQ(dxLoadImageSheet(game(dir + "sheet.png").c_str(), 2, 2, 1, 8, 8, small), 0);
  writeBytes(dir + "broken.png", "\x89PNG\r\n\x1a\n");
  const int broken = dxLoadImage(game(dir + "broken.png").c_str());
  ASSERT_GT(h, 0);
  ASSERT_GT(broken, 0);  // known to fail only once the load has run
  // A missing file fails at once, even while loads are queued.
  EXPECT_EQ(dxLoadImage(game(dir + "missing.png").c_str()), -1);
  // A filter on a queued picture is applied once it is loaded.
  EXPECT_EQ(dxApplyImageFilter(h, FILTER_HSB, 0, 120, -120, -120), 0);
  dxSetAsyncLoad(0);
  int count = dxGetAsyncLoadCount();
  EXPECT_GE(count, 0);
  EXPECT_LE(count, 4);
  for (int i = 0; i < 10000 && count > 0; ++i) {
    dxWaitMilliseconds(1);
    count = dxGetAsyncLoadCount();
  }
  ASSERT_EQ(count, 0);
  int w = 0, hh = 0;
  dxGetImageSize(h, &w, &hh);
  EXPECT_EQ(w, 4);
  dxGetImageSize(pieces[1], &w, &hh);
  EXPECT_EQ(w, 4);
  // Failed loads leave dead handles.
  dxGetImageSize(small[0], &w, &hh);
  EXPECT_EQ(w, 0);
  dxGetImageSize(broken, &w, &hh);
  EXPECT_EQ(w, 0);
  dxSetBlendMode(BLEND_NONE, 255);
  dxDrawImage(0, 0, h, 1);
  dxDrawImage(10, 0, pieces[1], 1);
  const auto frame = flip();
  EXPECT_NEAR(red(pixelAt(frame, 1, 1)), 45, 2);
  EXPECT_NEAR(green(pixelAt(frame, 1, 1)), 87, 2);
  EXPECT_EQ(green(pixelAt(frame, 11, 1)), 255);
}

TEST_F(InputTest, AsyncLoadsPendingAtTheEndAreReleased) {
  ASSERT_TRUE(writePng(dir + "a.png", 4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)));
  dxSetAsyncLoad(1);
  for (int i = 0; i < 20; ++i) dxLoadImage(game(dir + "a.png").c_str());
  const int h = dxLoadImage(game(dir + "a.png").c_str());
  dxDeleteImage(h);  // deleted while queued
  dxDrawImage(0, 0, h, 1);
  EXPECT_GT(dxtest::asyncLoadsHeld(), 0);
  // The end finishes every queued load and lets go of it.
  dxEnd();
  EXPECT_EQ(dxtest::asyncLoadsHeld(), 0);
  ASSERT_EQ(dxStart(), 0);  // for TearDown's own end
}

}  // namespace
