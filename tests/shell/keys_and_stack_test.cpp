// Key counters and rules, the scene stack operations and the wait timer.
#include <vector>

#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/keys.h"
#include "shell/session.h"
#include "support/headless.h"

namespace {

using testsupport::PlatformTest;

class KeysTest : public PlatformTest {
 protected:
  Game game;
};

// Frames (1-based) on which a rule holds while a key is held for 40 frames.
std::vector<int> framesWhere(Game& game, bool (*rule)(int)) {
  std::vector<int> frames;
  dxtest::setKey(DIK_Z, true);
  for (int f = 1; f <= 40; ++f) {
    game.updateKeys();
    if (rule(DIK_Z)) frames.push_back(f);
  }
  dxtest::setKey(DIK_Z, false);
  game.updateKeys();
  return frames;
}

TEST_F(KeysTest, RulesActOnTheirFrames) {
  EXPECT_EQ(framesWhere(game, keyPressed), (std::vector<int>{1}));
  EXPECT_EQ(framesWhere(game, keyRepeat), (std::vector<int>{1, 15, 20, 25, 30, 35, 40}));
  EXPECT_EQ(framesWhere(game, keyRepeatSlow), (std::vector<int>{1, 25, 30, 35, 40}));
  std::vector<int> even = framesWhere(game, keyRepeatEven);
  ASSERT_GE(even.size(), 4u);
  EXPECT_EQ((std::vector<int>(even.begin(), even.begin() + 4)), (std::vector<int>{1, 12, 14, 16}));
}

TEST_F(KeysTest, ReleaseForOneFrameRestartsTheCount) {
  dxtest::setKey(DIK_X, true);
  game.updateKeys();
  game.updateKeys();
  EXPECT_EQ(game.keyCount[DIK_X], 2);
  dxtest::setKey(DIK_X, false);
  game.updateKeys();
  EXPECT_EQ(game.keyCount[DIK_X], 0);
  dxtest::setKey(DIK_X, true);
  game.updateKeys();
  EXPECT_TRUE(keyPressed(DIK_X));
}

TEST_F(KeysTest, PadFoldsOntoKeysAndDoubleCountIsUp) {
  // Z on the keyboard and the pad's second button together read as up.
  dxtest::setKey(DIK_Z, true);
  dxtest::setJoypad(PAD_BUTTON_2);
  game.updateKeys();
  EXPECT_EQ(game.keyCount[DIK_Z], 0);
  dxtest::setKey(DIK_Z, false);
  game.updateKeys();
  EXPECT_EQ(game.keyCount[DIK_Z], 1);

  // The fourth button drives both C and B; buttons 7 and up do nothing.
  dxtest::setJoypad(PAD_BUTTON_4 | PAD_BUTTON_7 | PAD_UP | PAD_BUTTON_6);
  game.updateKeys();
  EXPECT_EQ(game.keyCount[DIK_C], 1);
  EXPECT_EQ(game.keyCount[DIK_B], 1);
  EXPECT_EQ(game.keyCount[DIK_UP], 1);
  EXPECT_EQ(game.keyCount[DIK_RCONTROL], 1);
  int held = 0;
  for (int i = 0; i < 256; ++i) held += game.keyCount[i] != 0;
  EXPECT_EQ(held, 4);
  dxtest::setJoypad(0);
}

// A controller that counts its updates and notes its destruction.
struct Probe : SceneController {
  Probe(Game* g, std::vector<int>* destroyed, int id) : destroyed(destroyed), id(id) {
    game = g;
    data = new SceneData();
    draw = new SceneDraw(data);
  }
  ~Probe() override {
    if (destroyed) destroyed->push_back(id);
  }
  void update() override { ++updates; }
  std::vector<int>* destroyed;
  int id;
  int updates = 0;
};

TEST_F(KeysTest, StackOperations) {
  std::vector<int> destroyed;
  auto* bottom = new Probe(&game, &destroyed, 0);
  game.changeScene(bottom, 1, 0);
  EXPECT_EQ(game.sceneStack->slots[0], bottom);
  EXPECT_EQ(bottom->updateFlag, 1);

  // Replace on a stack holding only the bottom scene.
  auto* second = new Probe(&game, &destroyed, 1);
  game.changeScene(second, 1, 0);
  EXPECT_EQ(destroyed, (std::vector<int>{0}));
  EXPECT_EQ(game.sceneStack->slots[0], second);
  EXPECT_EQ(second->updateFlag, 1);

  // Push with keep-below 0: the scene below stops updating.
  session().overlayActive = true;
  auto* overlay = new Probe(&game, &destroyed, 2);
  game.pushOverlay(overlay, 0);
  EXPECT_EQ(game.sceneStack->slots[1], overlay);
  EXPECT_EQ(second->updateFlag, 0);
  EXPECT_EQ(overlay->updateFlag, 1);

  // A third scene fills the stack; a fourth is destroyed at once and clears
  // overlayActive through its data's destructor.
  auto* third = new Probe(&game, &destroyed, 3);
  game.pushOverlay(third, 1);
  EXPECT_EQ(overlay->updateFlag, 1);
  session().overlayActive = true;
  game.pushOverlay(new Probe(&game, &destroyed, 4), 0);
  EXPECT_EQ(destroyed.back(), 4);
  EXPECT_FALSE(session().overlayActive);

  // Pops remove from the top; the bottom gets its update back when slot 1 empties.
  game.popOverlay();
  EXPECT_EQ(game.sceneStack->slots[2], nullptr);
  EXPECT_EQ(second->updateFlag, 0);
  game.changeScene(nullptr, 1, 0);
  EXPECT_EQ(game.sceneStack->slots[1], nullptr);
  EXPECT_EQ(second->updateFlag, 1);

  // popOverlay on the bottom scene only sets its flag.
  second->updateFlag = 0;
  game.popOverlay();
  EXPECT_EQ(game.sceneStack->slots[0], second);
  EXPECT_EQ(second->updateFlag, 1);
  game.clearScenes();
}

TEST_F(KeysTest, NTogglesDebugModeOncePerSteppedScene) {
  std::vector<int> destroyed;
  auto* a = new Probe(&game, &destroyed, 0);
  auto* b = new Probe(&game, &destroyed, 1);
  game.changeScene(a, 1, 0);
  game.pushOverlay(b, 1);
  session().debugMode = false;
  dxtest::setKey(DIK_N, true);
  game.updateKeys();
  stepScene(a);
  EXPECT_TRUE(session().debugMode);
  stepScene(b);
  EXPECT_FALSE(session().debugMode);  // toggled again by the second scene
  EXPECT_EQ(a->updates, 1);
  dxtest::setKey(DIK_N, false);
  game.clearScenes();
}

TEST_F(KeysTest, WaitMsFiresOnceThenRestarts) {
  std::vector<int> destroyed;
  Probe p(&game, nullptr, 0);
  dxtest::setClock(5000);
  EXPECT_FALSE(p.waitMs(500));
  dxtest::advanceClock(499);
  EXPECT_FALSE(p.waitMs(500));
  dxtest::advanceClock(1);
  EXPECT_TRUE(p.waitMs(500));
  EXPECT_EQ(p.waitStart, 0);
  EXPECT_FALSE(p.waitMs(500));
  dxtest::advanceClock(500);
  EXPECT_TRUE(p.waitMs(500));
}

TEST(IntToString, Values) {
  EXPECT_EQ(intToString(0), "0");
  EXPECT_EQ(intToString(-12), "-12");
  EXPECT_EQ(intToString(2147483647), "2147483647");
}

}  // namespace
