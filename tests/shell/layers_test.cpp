// Tween tracks, easing numbers, layer drawing and the window layers.
#include <cmath>

#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/encode.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/layer.h"
#include "shell/session.h"
#include "shell/window_layer.h"
#include "support/headless.h"

namespace {

// Steps a layer as stepScene does, one frame later each time.
void stepFrame(BaseLayer& layer) {
  ++session().activeFrameCount;
  layer.stepTracks();
}

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session().activeFrameCount = 100;
    session().easingMode = EASE_LINEAR;
  }
  void TearDown() override { session().easingMode = EASE_LINEAR; }
};

TEST_F(TweenTest, FadeInReachesFullOnTheThirteenthStep) {
  BaseLayer layer;
  layer.fadeIn(200);
  const double expected[] = {0, 21.25, 42.5};
  for (double e : expected) {
    stepFrame(layer);
    EXPECT_NEAR(layer.alpha, e, 1e-3);
  }
  for (int i = 4; i <= 12; ++i) stepFrame(layer);
  EXPECT_LT(layer.alpha, 255);
  EXPECT_EQ(layer.tracks.size(), 1u);
  stepFrame(layer);  // t = 199.999999992 ms, 200 as a float
  EXPECT_EQ(layer.alpha, 255);
  EXPECT_TRUE(layer.tracks.empty());
}

TEST_F(TweenTest, FallingLinearShortTweenEndsOnSecondStepExactly) {
  BaseLayer layer;
  layer.x = 500;
  layer.addTween(100, 1, TWEEN_X);
  stepFrame(layer);
  EXPECT_EQ(layer.x, 500);
  EXPECT_EQ(layer.tracks.size(), 1u);
  stepFrame(layer);
  EXPECT_EQ(layer.x, 100);
  EXPECT_TRUE(layer.tracks.empty());
}

TEST_F(TweenTest, ExpoEndsByTimeNotByTolerance) {
  session().easingMode = EASE_EXPO;
  BaseLayer layer;
  layer.x = 0;
  layer.addTween(2000, 100, TWEEN_X);
  for (int i = 0; i < 7; ++i) stepFrame(layer);  // start + 6 frames: t just below 100 ms
  EXPECT_NEAR(layer.x, 1998.05, 0.01);
  EXPECT_EQ(layer.tracks.size(), 1u);
  stepFrame(layer);
  EXPECT_EQ(layer.x, 2000);
  EXPECT_TRUE(layer.tracks.empty());
}

TEST_F(TweenTest, LinearStepsToTheBit) {
  // t and d are floats, their quotient is double (a 20 ms or 21 ms tween's
  // first step is one where a float quotient would differ).
  for (int ms : {20, 21, 200, 1000}) {
    SCOPED_TRACE(ms);
    BaseLayer layer;
    layer.fadeIn(ms);
    stepFrame(layer);
    EXPECT_EQ(layer.alpha, 0);
    for (int k = 1; k * kFrameMs <= ms; ++k) {
      stepFrame(layer);
      const double expected =
          255 * (static_cast<double>(static_cast<float>(k * kFrameMs)) / static_cast<float>(ms));
      if (expected >= 254) break;  // within the tolerance: snapped to the target
      EXPECT_EQ(layer.alpha, expected) << k;
    }
  }
}

TEST_F(TweenTest, ExpoStepsToTheBit) {
  session().easingMode = EASE_EXPO;
  // 0 -> 2000: the exponent tf * -10 / d and the power of two are each
  // rounded to float once; 1 - q and the rest are double. A 21 ms tween's
  // first step is one where float arithmetic would differ in both.
  for (int ms : {21, 25, 100, 300}) {
    SCOPED_TRACE(ms);
    BaseLayer layer;
    layer.addTween(2000, ms, TWEEN_X);
    stepFrame(layer);
    EXPECT_EQ(layer.x, 0);
    for (int k = 1; k * kFrameMs <= ms; ++k) {
      stepFrame(layer);
      const float tf = static_cast<float>(k * kFrameMs);
      const float e = static_cast<float>(static_cast<double>(tf) * -10 / static_cast<float>(ms));
      const float q = static_cast<float>(std::pow(2.0, static_cast<double>(e)));
      const double expected = 2000 * (1.0 - q);
      if (expected >= 1999) break;  // within the tolerance: snapped to the target
      EXPECT_EQ(layer.x, expected) << k;
    }
  }
}

TEST_F(TweenTest, SineFollowsTheQuarterWave) {
  session().easingMode = EASE_SINE;
  // Every step of a 0 -> 100 tween to the bit: tf / d is double, the angle
  // and its sine are each rounded to float once (a 25 ms tween's first step
  // is one where a float quotient would differ, an 80 ms one's where sinf
  // would).
  for (int ms : {25, 80, 100, 185}) {
    SCOPED_TRACE(ms);
    BaseLayer layer;
    layer.addTween(100, ms, TWEEN_Y);
    stepFrame(layer);
    EXPECT_EQ(layer.y, 0);
    for (int k = 1; k * kFrameMs <= ms; ++k) {
      stepFrame(layer);
      const float a = static_cast<float>(static_cast<double>(static_cast<float>(k * kFrameMs)) /
                                         static_cast<float>(ms) * 1.5707963705062866);
      const double expected = 100 * static_cast<double>(static_cast<float>(std::sin(static_cast<double>(a))));
      if (expected >= 99) break;  // within the tolerance: snapped to the target
      EXPECT_EQ(layer.y, expected) << k;
    }
  }
}

TEST_F(TweenTest, ScaleHasNoTolerance) {
  BaseLayer layer;
  layer.scale = 1.0;
  layer.addTween(1.5, 1000, TWEEN_SCALE);
  for (int i = 0; i < 59; ++i) stepFrame(layer);
  // 58 frames in: 0.98 of the way, still short of the target.
  EXPECT_LT(layer.scale, 1.5);
  EXPECT_EQ(layer.tracks.size(), 1u);
}

TEST_F(TweenTest, ZeroDurationsAndZoom) {
  BaseLayer layer;
  layer.zoomTo(2.0, 0);
  EXPECT_EQ(layer.scale, 2.0);
  EXPECT_TRUE(layer.tracks.empty());

  layer.addTween(40, 0, TWEEN_X);
  EXPECT_EQ(layer.x, 0);
  stepFrame(layer);
  EXPECT_EQ(layer.x, 40);
  EXPECT_EQ(layer.tracks.size(), 1u);  // inert, stays until the layer dies
  stepFrame(layer);
  EXPECT_EQ(layer.tracks.size(), 1u);
}

TEST_F(TweenTest, DelayOf300EndsAfter19Frames) {
  BaseLayer layer;
  layer.addTween(0, 300, TWEEN_DELAY);
  for (int i = 0; i < 18; ++i) stepFrame(layer);
  EXPECT_EQ(layer.tracks.size(), 1u);
  stepFrame(layer);
  EXPECT_TRUE(layer.tracks.empty());
}

TEST_F(TweenTest, TwoTracksFinishingTogetherAreBothRemoved) {
  BaseLayer layer;
  layer.addTween(10, 1, TWEEN_X);
  layer.addTween(10, 1, TWEEN_Y);
  layer.addTween(255, 100000, TWEEN_PULSE);
  stepFrame(layer);
  stepFrame(layer);
  ASSERT_EQ(layer.tracks.size(), 1u);
  EXPECT_EQ(layer.tracks[0]->durationMs[TWEEN_PULSE], 100000);
  EXPECT_EQ(layer.x, 10);
  EXPECT_EQ(layer.y, 10);
}

TEST_F(TweenTest, CopyDuplicatesTracks) {
  Layer a;
  a.fadeTo(300, 100);  // clamped to 255
  Layer b(a);
  ASSERT_EQ(b.tracks.size(), 1u);
  EXPECT_NE(b.tracks[0], a.tracks[0]);
  EXPECT_EQ(b.tracks[0]->target[TWEEN_ALPHA], 255);
  EXPECT_NE(b.subLayer, a.subLayer);
}

class LayerDrawTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    dir = std::make_unique<testsupport::TempDir>();
    cd = std::make_unique<testsupport::ChangeDir>(dir->path());
    std::vector<uint32_t> px(40 * 20, 0xFFFF0000u);
    encode::writePng(dir->path() + "/pic.png", 40, 20, px);
  }
  void TearDown() override {
    cd.reset();
    dir.reset();
    PlatformTest::TearDown();
  }
  std::unique_ptr<testsupport::TempDir> dir;
  std::unique_ptr<testsupport::ChangeDir> cd;
};

TEST_F(LayerDrawTest, MirrorAndScaleThroughTheQuad) {
  BaseLayer layer;
  layer.setImage("pic.png");
  ASSERT_NE(layer.image, -1);
  EXPECT_EQ(layer.width, 40);
  EXPECT_EQ(layer.height, 20);
  layer.x = 100;
  layer.y = 50;
  layer.scale = 2;
  layer.alpha = 128;
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  layer.draw();
  layer.mirror = 1;
  layer.draw();
  const auto& trace = dxtest::drawTrace();
  ASSERT_EQ(trace.size(), 2u);
  const auto& plain = trace[0];
  EXPECT_EQ(plain.op, "quad");
  EXPECT_EQ(plain.blendParam, 128);
  const int px[4] = {100, 180, 180, 100}, py[4] = {50, 50, 90, 90};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(plain.x[i], px[i]);
    EXPECT_EQ(plain.y[i], py[i]);
  }
  const auto& mirrored = trace[1];
  const int mx[4] = {180, 100, 100, 180};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mirrored.x[i], mx[i]);
}

TEST_F(LayerDrawTest, WindowDrawsAtItsAlphaAndRestoresState) {
  WindowLayer window("pic.png", 100, 200, 300, 100);
  window.title = "TITLE";
  window.lines = {"one", "two"};
  window.alpha = 128;
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  window.draw();
  dxDrawText(0, 0, "after", 0, 0);
  const auto& trace = dxtest::drawTrace();
  ASSERT_EQ(trace.size(), 5u);
  EXPECT_EQ(trace[0].op, "image");
  EXPECT_EQ(trace[0].x[0], 100);
  EXPECT_EQ(trace[0].blendParam, 128);
  EXPECT_EQ(trace[1].op, "text");
  EXPECT_EQ(trace[1].y[0], 150);  // 50 above the window
  EXPECT_EQ(trace[1].fontSize, 32);
  int titleWidth = 0;
  {
    dxSetDefaultFontSize(32);
    titleWidth = dxGetTextWidth("TITLE", 5, 0);
    dxSetDefaultFontSize(16);
  }
  EXPECT_EQ(trace[1].x[0], (800 - titleWidth) / 2);  // centred on the screen
  EXPECT_EQ(trace[2].x[0], 150);
  EXPECT_EQ(trace[2].y[0], 230);
  EXPECT_EQ(trace[3].y[0], 280);
  EXPECT_EQ(trace[3].fontSize, 24);
  EXPECT_EQ(trace[3].blendParam, 128);
  EXPECT_EQ(trace[4].blendParam, 255);
  EXPECT_EQ(trace[4].fontSize, 16);
}

TEST_F(LayerDrawTest, WindowTruncatesEachCoordinateAsAWhole) {
  // (window x, y) -> frame x, title y, first line x and y: lineX + x and
  // lineTop + y are truncated after the sum, as the title's y - 50 is.
  struct Case {
    double x, y;
    int frameX, titleY, lineX, lineY;
  };
  const Case cases[] = {
      {100.75, 200.5, 100, 150, 150, 230},
      {-10.5, -20.5, -10, -70, 39, 9},
      {-0.25, 0.75, 0, -49, 49, 30},
  };
  dxtest::enableTrace(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    WindowLayer window("pic.png", c.x, c.y, 300, 100);
    window.title = "T";
    window.lines = {"one"};
    dxtest::clearTrace();
    window.draw();
    const auto& trace = dxtest::drawTrace();
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0].x[0], c.frameX);
    EXPECT_EQ(trace[1].y[0], c.titleY);
    EXPECT_EQ(trace[2].x[0], c.lineX);
    EXPECT_EQ(trace[2].y[0], c.lineY);
  }
}

class ConfirmTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override { PlatformTest::SetUp(); }
  void TearDown() override { PlatformTest::TearDown(); }
  // One frame with the given keys pressed.
  int press(ConfirmLayer& c, std::initializer_list<int> keys) {
    dxtest::clearKeys();
    game.updateKeys();
    for (int k : keys) dxtest::setKey(k, true);
    game.updateKeys();
    return c.update();
  }
  Game game;
};

TEST_F(ConfirmTest, CursorWrapsAndAnswers) {
  ConfirmLayer c("none.png", 0, 0, 10, 10);
  EXPECT_EQ(c.lines, (std::vector<std::string>{"はい", "いいえ"}));
  c.open = 1;
  EXPECT_EQ(press(c, {DIK_Z}), 1);
  EXPECT_EQ(c.cursor, 1);  // starts on no
  press(c, {DIK_DOWN});
  EXPECT_EQ(c.cursor, 0);  // wraps to yes
  press(c, {DIK_UP});
  EXPECT_EQ(c.cursor, 1);  // wraps to no
  press(c, {DIK_UP, DIK_DOWN});
  EXPECT_EQ(c.cursor, 1);
  EXPECT_EQ(press(c, {DIK_Z, DIK_X}), 1);
  EXPECT_EQ(c.open, 1);  // X is not looked at when Z answers
  EXPECT_EQ(press(c, {DIK_X}), 0);
  EXPECT_EQ(c.open, 0);
}

}  // namespace
