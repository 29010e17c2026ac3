// The frame loop: pacing, frame skipping, inactive window, skipDrawOnce, quit.
#include <vector>

#include "gtest/gtest.h"
#include "platform/core.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/layer.h"
#include "shell/scene_factory.h"
#include "shell/session.h"
#include "support/headless.h"

namespace {

// Counts its own draw calls, so a test can tell whether this scene was drawn on a frame apart from
// game.drawnFrames, which counts the frames the game drew.
struct CountingDraw : SceneDraw {
  explicit CountingDraw(SceneData* d) : SceneDraw(d) {}
  void draw(int) override { ++draws; }
  int draws = 0;
};

// A scene whose update takes a chosen number of (virtual) milliseconds.
struct TimedScene : SceneController {
  // Builds its own SceneData and CountingDraw; `counting` points at the same object as `draw`, so
  // tests can read the draw count without a cast.
  explicit TimedScene(Game* g) {
    game = g;
    data = new SceneData();
    draw = counting = new CountingDraw(data);
  }
  // Under the virtual clock the frame's work then measures exactly updateMs milliseconds, which is
  // how each test picks a fast or slow frame.
  void update() override {
    ++updates;
    dxtest::advanceClock(updateMs);
  }
  CountingDraw* counting;
  int updateMs = 0;
  int updates = 0;
};

class LoopTest : public ::testing::Test {
 protected:
  // Headless drivers and the virtual clock go in before startUp so that the start runs on them.
  // The clock is fixed at 1000 so every test starts from the same time, and with keys cleared and
  // the window active the first iterate updates instead of quitting. The TimedScene then replaces
  // whatever scene startUp made, and no frame may run until dxProcessMessages returns 0.
  void SetUp() override {
    testsupport::useHeadlessDrivers();
    dxtest::useVirtualClock(true);
    dxtest::setClock(1000);
    dxtest::clearKeys();
    dxtest::setWindowActive(true);
    session().debugMode = false;
    game.startUp();
    scene = new TimedScene(&game);
    game.changeScene(scene, 1, 0);
    ASSERT_EQ(dxProcessMessages(), 0);
  }
  // Some tests leave the window inactive, so it is set active again to keep that from reaching the
  // next test.
  void TearDown() override {
    game.shutDown();
    game.clearScenes();
    dxtest::setWindowActive(true);
  }
  Game game;
  TimedScene* scene = nullptr;
};

// The edge lies between 16 and 17 ms of work: five 16 ms frames are all drawn, while one 17 ms
// frame raises slowCount to 1 and is not drawn.
TEST_F(LoopTest, SixteenMsIsNotSlowSeventeenIs) {
  scene->updateMs = 16;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(game.iterate());
  EXPECT_EQ(game.slowCount, 0);
  EXPECT_EQ(game.drawnFrames, 5u);
  scene->updateMs = 17;
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(game.slowCount, 1);
  EXPECT_EQ(game.drawnFrames, 5u);
}

// A kept-up frame whose work after the paced wait takes a millisecond longer
// than the last one's (a flip that varies, say) measures 16 + 1 ms from one
// decision to the next; only its own work counts, so it is drawn.
TEST_F(LoopTest, UnevenWorkAfterThePacedWaitIsNotSlow) {
  // Work alternates between 2 and 3 ms, so the gap between two decisions is 16 + 1 ms on every
  // other frame; none may count as slow.
  for (int i = 0; i < 20; ++i) {
    scene->updateMs = (i % 2 == 0) ? 2 : 3;
    ASSERT_TRUE(game.iterate());
  }
  EXPECT_EQ(game.slowCount, 0);
  EXPECT_EQ(game.drawnFrames, 20u);
}

// At 40 ms every frame is slow: frames 1 to 29 skip the draw and raise slowCount, the thirtieth is
// drawn anyway and slowCount goes back to 0, and the scene is updated on all 30 frames.
TEST_F(LoopTest, ThirtySlowFramesDrawOnlyTheThirtieth) {
  scene->updateMs = 40;
  int draws = scene->counting->draws;
  for (int i = 0; i < 29; ++i) ASSERT_TRUE(game.iterate());
  EXPECT_EQ(game.drawnFrames, 0u);
  EXPECT_EQ(scene->counting->draws, draws);
  EXPECT_EQ(game.slowCount, 29);
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(game.drawnFrames, 1u);
  EXPECT_EQ(scene->counting->draws, draws + 1);
  EXPECT_EQ(game.slowCount, 0);
  EXPECT_EQ(scene->updates, 30);  // updates never skip
}

// After 11 slow frames a fast frame is drawn, but slowCount stays at 11; the count is neither
// raised nor cleared by it.
TEST_F(LoopTest, FastFrameInBetweenDoesNotRestartTheCount) {
  scene->updateMs = 40;
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(game.iterate());
  EXPECT_EQ(game.slowCount, 11);
  scene->updateMs = 0;
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(game.drawnFrames, 1u);
  EXPECT_EQ(game.slowCount, 11);
}

// Two active frames move the tween off x = 0. Three inactive frames are then all drawn, but
// updates, the tween and activeFrameCount stand still. One active frame afterwards moves each of
// them on by a single step.
TEST_F(LoopTest, InactiveWindowDrawsButDoesNotUpdate) {
  BaseLayer layer;
  scene->data->layers.push_back(&layer);
  session().easingMode = EASE_LINEAR;
  layer.addTween(1000, 10000, TWEEN_X);
  ASSERT_TRUE(game.iterate());
  ASSERT_TRUE(game.iterate());
  const double x = layer.x;
  EXPECT_GT(x, 0);
  uint32_t frames = session().activeFrameCount;
  int updates = scene->updates;
  int draws = scene->counting->draws;
  unsigned drawn = game.drawnFrames;
  dxtest::setWindowActive(false);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.iterate());
  EXPECT_EQ(scene->updates, updates);
  EXPECT_EQ(layer.x, x) << "tweens stand still";
  EXPECT_EQ(session().activeFrameCount, frames);
  EXPECT_EQ(game.drawnFrames, drawn + 3);
  EXPECT_EQ(scene->counting->draws, draws + 3);
  dxtest::setWindowActive(true);
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(scene->updates, updates + 1);
  EXPECT_GT(layer.x, x);
  EXPECT_EQ(session().activeFrameCount, frames + 1);
  // The layer lives on the stack, so the scene must not keep a pointer to it once the test returns
  // and TearDown clears the scenes.
  scene->data->layers.clear();
}

// Pushes one overlay from its first update.
struct PushingScene : TimedScene {
  using TimedScene::TimedScene;
  // The overlay is made only once, and it is pushed only on the first update, when updates is 1.
  void update() override {
    TimedScene::update();
    if (!pushed) pushed = new TimedScene(game);
    if (updates == 1) game->pushOverlay(pushed, 1);
  }
  TimedScene* pushed = nullptr;
};

// One iterate is enough for the pushed overlay to be in slot 1 and already updated and drawn once.
// On the next frame both scenes are updated again.
TEST_F(LoopTest, SceneGetsItsFirstUpdateOnTheFrameOfItsPush) {
  auto* bottom = new PushingScene(&game);
  game.changeScene(bottom, 1, 0);
  ASSERT_TRUE(game.iterate());
  ASSERT_EQ(game.sceneStack->slots[1], bottom->pushed);
  EXPECT_EQ(bottom->pushed->updates, 1);
  EXPECT_EQ(bottom->pushed->counting->draws, 1);
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(bottom->updates, 2) << "kept updating below (keep-below 1)";
  EXPECT_EQ(bottom->pushed->updates, 2);
}

// skipDrawOnce is set before a slow frame. That frame draws nothing and leaves the flag at 1, so
// only a frame that is drawn uses it up. The next fast frame is drawn without this scene and
// clears the flag, and the frame after draws the scene again.
TEST_F(LoopTest, SkipDrawOnceSurvivesASkippedFrame) {
  ASSERT_TRUE(game.iterate());
  int draws = scene->counting->draws;
  unsigned drawn = game.drawnFrames;
  scene->skipDrawOnce = 1;
  scene->updateMs = 40;
  ASSERT_TRUE(game.iterate());  // slow: skipped
  EXPECT_EQ(game.drawnFrames, drawn);
  EXPECT_EQ(scene->skipDrawOnce, 1);
  scene->updateMs = 0;
  ASSERT_TRUE(game.iterate());  // drawn, but the scene is left out once
  EXPECT_EQ(game.drawnFrames, drawn + 1);
  EXPECT_EQ(scene->counting->draws, draws);
  EXPECT_EQ(scene->skipDrawOnce, 0);
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(scene->counting->draws, draws + 1);
}

TEST_F(LoopTest, EscapeAndQuitEndTheLoop) {
  ASSERT_TRUE(game.iterate());
  // A held Escape ends the loop: iterate returns false.
  dxtest::setKey(DIK_ESCAPE, true);
  EXPECT_FALSE(game.iterate());
  dxtest::setKey(DIK_ESCAPE, false);
  // Releasing the key and calling updateKeys clears the held state, so the next false can come
  // only from the quit flag.
  game.updateKeys();
  game.quit = 1;
  EXPECT_FALSE(game.iterate());
}

// With debug mode off the draw trace holds no text call. With it on, a text call "fps:0.0" must
// appear at (660, 560); the loop keeps the result of the last matching call.
TEST_F(LoopTest, FpsTextOnlyInDebugMode) {
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  ASSERT_TRUE(game.iterate());
  for (const auto& call : dxtest::drawTrace()) EXPECT_NE(call.op, "text");
  session().debugMode = true;
  dxtest::clearTrace();
  ASSERT_TRUE(game.iterate());
  bool fpsShown = false;
  for (const auto& call : dxtest::drawTrace()) {
    if (call.op == "text" && call.text == "fps:0.0") fpsShown = call.x[0] == 660 && call.y[0] == 560;
  }
  EXPECT_TRUE(fpsShown);
  session().debugMode = false;
  dxtest::enableTrace(false);
}

// A system font is copied into the temp folder under every private font name, so that startUp
// finds each file. A removal returns 1 when it takes a registered font off and 0 when there was
// nothing to remove.
TEST(GameShutDown, FailedFontRemovalStopsAndWarns) {
  testsupport::useHeadlessDrivers();
  dxtest::useVirtualClock(true);
  const std::string system = platform::core::fontFileForFace("");
  if (system.empty()) GTEST_SKIP() << "no font installed";
  const std::vector<unsigned char> font = testsupport::readFile(system);
  testsupport::TempDir dir;
  testsupport::ChangeDir here(dir.path());
  for (const char* path : kPrivateFonts) dir.write(path, font);

  Game game;
  game.startUp();
  // The second font is already gone, so its removal fails.
  ASSERT_EQ(dxRemoveFontFile(kPrivateFonts[1]), 1);
  ::testing::internal::CaptureStderr();
  game.shutDown();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // shutDown warns on stderr. It had already removed the first font, so that one now returns 0,
  // and it stopped at the failure, so fonts 2 to 4 are still registered and return 1.
  EXPECT_NE(err.find("remove failure"), std::string::npos) << err;
  EXPECT_EQ(dxRemoveFontFile(kPrivateFonts[0]), 0) << "removed before the failure";
  for (int i = 2; i < 5; ++i) EXPECT_EQ(dxRemoveFontFile(kPrivateFonts[i]), 1) << "still registered: " << i;
  game.clearScenes();

  // All five removed: no warning.
  Game again;
  // With nothing removed beforehand, shutDown gives no warning and takes off all five fonts, so
  // every later removal returns 0.
  again.startUp();
  ::testing::internal::CaptureStderr();
  again.shutDown();
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find("remove failure"), std::string::npos);
  for (const char* path : kPrivateFonts) EXPECT_EQ(dxRemoveFontFile(path), 0);
  again.clearScenes();
}

TEST(GameRun, EmptySceneRunsUntilTheWindowCloses) {
  testsupport::useHeadlessDrivers();
  dxtest::useVirtualClock(true);
  dxtest::clearKeys();
  // The hook reports the window as open for the first five frames only, so run returns on its own;
  // at least four frames are drawn before that.
  dxtest::setFrameHook([](int frames) { return frames < 5; });
  Game game;
  game.run();
  EXPECT_GE(game.drawnFrames, 4u);
  game.clearScenes();
}

// A title that takes a while to load (40 virtual ms) is still shown on the
// first frame: its loading is no part of that frame's time.
TEST(GameStart, SlowTitleLoadDoesNotSkipTheFirstFrame) {
  testsupport::useHeadlessDrivers();
  dxtest::useVirtualClock(true);
  dxtest::setClock(1000);
  dxtest::clearKeys();
  dxtest::setWindowActive(true);
  session().debugMode = false;
  const SceneFactory saved = sceneFactory();
  // The title factory spends 40 virtual ms inside startUp. It is put back right after startUp so
  // that later tests get the usual factory.
  sceneFactory().title = [](Game* g) -> SceneController* {
    dxtest::advanceClock(40);
    return new TimedScene(g);
  };
  Game game;
  game.startUp();
  sceneFactory() = saved;
  ASSERT_EQ(dxProcessMessages(), 0);
  // The load time falls before the first frame's measure: that frame is not slow and is drawn.
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(game.slowCount, 0);
  EXPECT_EQ(game.drawnFrames, 1u);
  game.shutDown();
  game.clearScenes();
}

}  // namespace
