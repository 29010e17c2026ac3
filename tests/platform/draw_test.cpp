// Blend math, brightness, geometry and the special draws, checked on a few
// read-back pixels and on the trace.
#include <cstdlib>

#include "fixtures.h"
#include "platform/core.h"
#include "platform/picture_codec.h"

using namespace fixtures;

namespace {

constexpr int kTol = 3;

void expectRgb(uint32_t p, int r, int g, int b, const char* what) {
  EXPECT_NEAR(red(p), r, kTol) << what;
  EXPECT_NEAR(green(p), g, kTol) << what;
  EXPECT_NEAR(blue(p), b, kTol) << what;
}

class DrawTest : public PlatformTest {
 protected:
  // A w x h picture of one colour.
  int solid(uint32_t argb, int w = 4, int h = 4) {
    const std::string path = dir + "solid" + std::to_string(counter++) + ".png";
    EXPECT_TRUE(writePng(path, w, h, std::vector<uint32_t>((size_t)w * h, argb)));
    return dxLoadImage(game(path).c_str());
  }
  void grey100Background() {
    dxSetBlendMode(BLEND_NONE, 255);
    dxDrawBox(0, 0, 800, 600, dxGetColor(100, 100, 100), 1);
  }
  int counter = 0;
};

TEST_F(DrawTest, BlendModesMatchTheirFormulas) {
  struct Case {
    const char* what;
    int mode, param;
    uint32_t texel;
    int trans;
    int r, g, b;  // expected over grey 100
  };
  const Case cases[] = {
      // src*a + dst*(1-a), a = 128/255
      {"alpha 128", BLEND_ALPHA, 128, 0xFFC83200, 1, 150, 75, 50},
      // texel alpha multiplies the parameter
      {"alpha texel 128", BLEND_ALPHA, 255, 0x80C83200, 1, 150, 75, 50},
      {"alpha param clamped below 0", BLEND_ALPHA, -40, 0xFFC83200, 1, 100, 100, 100},
      {"alpha param clamped above 255", BLEND_ALPHA, 900, 0xFFC83200, 1, 200, 50, 0},
      // dst + src*a, saturating
      {"add 128", BLEND_ADD, 128, 0xFFC83200, 1, 200, 125, 100},
      {"add saturates", BLEND_ADD, 255, 0xFFC8C8C8, 1, 255, 255, 255},
      // NONE ignores its parameter but honours the texel alpha
      {"none param 0", BLEND_NONE, 0, 0xFFC83200, 1, 200, 50, 0},
      {"none transparent texel", BLEND_NONE, 255, 0x00C83200, 1, 100, 100, 100},
      // trans 0 ignores the texel alpha
      {"none opaque draw", BLEND_NONE, 255, 0x000A141E, 0, 10, 20, 30},
      {"alpha opaque draw", BLEND_ALPHA, 128, 0x00C83200, 0, 150, 75, 50},
  };
  // Draw each case on its own column over the grey background.
  grey100Background();
  int x = 0;
  for (const Case& c : cases) {
    const int h = solid(c.texel);
    ASSERT_GT(h, 0) << c.what;
    dxSetBlendMode(c.mode, c.param);
    dxDrawImage(x, 10, h, c.trans);
    x += 10;
  }
  const auto frame = flip();
  x = 0;
  for (const Case& c : cases) {
    expectRgb(pixelAt(frame, x + 1, 11), c.r, c.g, c.b, c.what);
    x += 10;
  }
}

TEST_F(DrawTest, ReadFrameGivesTheLastShownFrameThroughSkippedFrames) {
  struct Step {
    const char* what;
    int colour;  // box drawn before the flip, -1: a skipped frame (clear only)
    int expectRed;
  };
  const Step steps[] = {
      {"first frame", dxGetColor(200, 0, 0), 200}, {"second frame", dxGetColor(90, 0, 0), 90},
      {"skipped frame keeps the second", -1, 90},  {"another skipped frame", -1, 90},
      {"third frame", dxGetColor(30, 0, 0), 30},
  };
  dxSetBlendMode(BLEND_NONE, 255);
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    dxClearScreen();
    std::vector<uint32_t> frame;
    if (st.colour >= 0) {
      dxDrawBox(0, 0, 800, 600, st.colour, 1);
      frame = flip();
    } else {
      dxDrawBox(0, 0, 800, 600, dxGetColor(255, 255, 255), 1);  // drawn, never shown
      ASSERT_TRUE(dxtest::readFrame(frame));
    }
    ASSERT_EQ(frame.size(), 800u * 600u);
    EXPECT_EQ(red(pixelAt(frame, 400, 300)), st.expectRed);
    EXPECT_EQ(pixelAt(frame, 799, 599) >> 24, 0xFFu);
    // Reading again changes nothing.
    std::vector<uint32_t> again;
    ASSERT_TRUE(dxtest::readFrame(again));
    EXPECT_EQ(again, frame);
  }
}

TEST_F(DrawTest, QuadsAndRotatedDrawsTakeBlendAndBrightnessOnce) {
  const int h = solid(0xFFC83200);
  const int white = solid(0xFFFFFFFF);
  grey100Background();
  dxSetBlendMode(BLEND_ALPHA, 128);
  dxDrawImageQuad(0, 0, 8, 0, 8, 8, 0, 8, h, 1);
  dxSetBlendMode(BLEND_ADD, 128);
  dxDrawImageRotated(20, 0, 0, 0, 2.0, 0.0, h, 1, 0);
  dxSetBlendMode(BLEND_NONE, 0);
  dxSetDrawBrightness(128, 255, 0);
  dxDrawImageQuad(40, 0, 48, 0, 48, 8, 40, 8, white, 1);
  dxSetDrawBrightness(255, 255, 255);
  const auto frame = flip();
  expectRgb(pixelAt(frame, 4, 4), 150, 75, 50, "quad alpha 128");
  expectRgb(pixelAt(frame, 24, 4), 200, 125, 100, "rotated add 128");
  expectRgb(pixelAt(frame, 44, 4), 128, 255, 0, "quad brightness");
}

TEST_F(DrawTest, BrightnessMultipliesPicturesAndBoxes) {
  const int white = solid(0xFFFFFFFF);
  dxSetBlendMode(BLEND_NONE, 255);
  dxSetDrawBrightness(128, 255, 0);
  dxDrawImage(0, 0, white, 1);
  dxDrawBox(10, 0, 14, 4, dxGetColor(200, 200, 200), 1);
  // Persistent until changed.
  dxDrawImageStretched(20, 0, 30, 10, white, 1);
  dxSetDrawBrightness(255, 255, 255);
  dxDrawImage(40, 0, white, 1);
  const auto frame = flip();
  expectRgb(pixelAt(frame, 1, 1), 128, 255, 0, "picture");
  expectRgb(pixelAt(frame, 11, 1), 100, 200, 0, "box");
  expectRgb(pixelAt(frame, 25, 5), 128, 255, 0, "stretched");
  expectRgb(pixelAt(frame, 41, 1), 255, 255, 255, "reset");
}

TEST_F(DrawTest, BoxesFillAndOutlineUnderTheBlend) {
  grey100Background();
  dxSetBlendMode(BLEND_ALPHA, 128);
  dxDrawBox(0, 0, 10, 10, dxGetColor(200, 0, 0), 1);
  dxSetBlendMode(BLEND_NONE, 255);
  dxDrawBox(20, 0, 30, 10, dxGetColor(255, 255, 255), 0);
  const auto frame = flip();
  expectRgb(pixelAt(frame, 5, 5), 150, 50, 50, "filled under alpha");
  expectRgb(pixelAt(frame, 9, 9), 150, 50, 50, "x2 exclusive: last pixel inside");
  expectRgb(pixelAt(frame, 10, 10), 100, 100, 100, "x2 exclusive: outside");
  expectRgb(pixelAt(frame, 20, 5), 255, 255, 255, "outline edge");
  expectRgb(pixelAt(frame, 25, 5), 100, 100, 100, "outline inside");
}

TEST_F(DrawTest, MirroredAndQuadDrawsLandWhereExpected) {
  // Left half red, right half blue.
  std::vector<uint32_t> px(8 * 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) px[(size_t)y * 8 + x] = x < 4 ? 0xFFFF0000 : 0xFF0000FF;
  }
  ASSERT_TRUE(writePng(dir + "halves.png", 8, 4, px));
  const int h = dxLoadImage(game(dir + "halves.png").c_str());
  ASSERT_GT(h, 0);
  dxSetBlendMode(BLEND_NONE, 255);
  dxDrawImageMirrored(0, 0, h, 1);
  // Mirror by swapping corners: TR, TL, BL, BR.
  dxDrawImageQuad(28, 0, 20, 0, 20, 4, 28, 4, h, 1);
  // Doubled axis-aligned quad.
  dxDrawImageQuad(40, 0, 56, 0, 56, 8, 40, 8, h, 1);
  const auto frame = flip();
  expectRgb(pixelAt(frame, 1, 1), 0, 0, 255, "mirrored left is blue");
  expectRgb(pixelAt(frame, 6, 1), 255, 0, 0, "mirrored right is red");
  expectRgb(pixelAt(frame, 21, 1), 0, 0, 255, "quad mirror left is blue");
  expectRgb(pixelAt(frame, 26, 1), 255, 0, 0, "quad mirror right is red");
  expectRgb(pixelAt(frame, 42, 6), 255, 0, 0, "quad x2 left");
  expectRgb(pixelAt(frame, 53, 6), 0, 0, 255, "quad x2 right");
}

TEST_F(DrawTest, TraceRecordsCornersBlendAndBrightness) {
  const int h = solid(0xFFFFFFFF, 10, 6);
  dxtest::enableTrace(true);
  dxSetBlendMode(BLEND_ADD, 300);
  dxSetDrawBrightness(64, 128, 255);
  // A layer mirrored by corner swap: corners 2, 1, 4, 3.
  dxDrawImageQuad(110, 20, 100, 20, 100, 26, 110, 26, h, 1);
  dxDrawImageMirrored(5, 7, h, 1);
  dxDrawImage(-1, 0, -1, 1);  // nothing, not traced
  dxDrawBox(1, 2, 3, 4, dxGetColor(1, 2, 3), 1);
  const auto& t = dxtest::drawTrace();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].op, "quad");
  EXPECT_EQ(t[0].handle, h);
  const int qx[4] = {110, 100, 100, 110}, qy[4] = {20, 20, 26, 26};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t[0].x[i], qx[i]);
    EXPECT_EQ(t[0].y[i], qy[i]);
  }
  EXPECT_EQ(t[0].blendMode, BLEND_ADD);
  EXPECT_EQ(t[0].blendParam, 255);
  EXPECT_EQ(t[0].r, 64);
  EXPECT_EQ(t[0].g, 128);
  EXPECT_EQ(t[0].b, 255);
  // Mirrored: the screen rectangle; the op tells the flip.
  EXPECT_EQ(t[1].op, "mirrored");
  EXPECT_EQ(t[1].x[0], 5);
  EXPECT_EQ(t[1].x[1], 15);
  EXPECT_EQ(t[1].y[2], 13);
  EXPECT_EQ(t[2].op, "box");
  EXPECT_EQ(t[2].colour, 0x010203);
}

TEST_F(DrawTest, SheetPiecesShareOneTextureAndKeepTheirSize) {
  // 3 x 2 pieces of 4 x 2, each a different red value.
  std::vector<uint32_t> px(12 * 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 12; ++x) {
      const int piece = (y / 2) * 3 + x / 4;
      px[(size_t)y * 12 + x] = 0xFF000000u | ((uint32_t)(40 * (piece + 1)) << 16);
    }
  }
  ASSERT_TRUE(writePng(dir + "sheet.png", 12, 4, px));
  int handles[5];
  ASSERT_EQ(dxLoadImageSheet(game(dir + "sheet.png").c_str(), 5, 3, 2, 4, 2, handles), 0);
  for (int i = 0; i < 5; ++i) {
    int w = 0, h = 0;
    dxGetImageSize(handles[i], &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    dxDrawImage(i * 10, 0, handles[i], 1);
  }
  auto frame = flip();
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(red(pixelAt(frame, i * 10 + 1, 1)), 40 * (i + 1), 1) << i;

  // Deleting the sheet deletes every piece.
  EXPECT_EQ(dxDeleteImageSheet(handles[0]), 0);
  for (int i = 0; i < 5; ++i) {
    int w = -1, h = -1;
    dxGetImageSize(handles[i], &w, &h);
    EXPECT_EQ(w, 0);
  }

  // A sheet smaller than the cut fails with every entry -1.
  int small[4] = {7, 7, 7, 7};
  EXPECT_EQ(dxLoadImageSheet(game(dir + "sheet.png").c_str(), 4, 4, 1, 4, 2, small), -1);
  for (int h : small) EXPECT_EQ(h, -1);
  int missing[2] = {7, 7};
  EXPECT_EQ(dxLoadImageSheet(game(dir + "none.png").c_str(), 2, 2, 1, 4, 2, missing), -1);
  EXPECT_EQ(missing[0], -1);
  EXPECT_EQ(missing[1], -1);
}

// The inked boxes of a sheet's pieces are measured from one read of the
// file, each in its own piece: four animation frames first drawn one after
// another read the sheet once, and each lands where its own ink is.
TEST_F(DrawTest, SheetPiecesAreMeasuredFromOneRead) {
  // 4 pieces of 8 x 8 side by side; piece i is transparent but for a 2 x 2
  // red square at (2i, 2i) within the piece.
  std::vector<uint32_t> px(32 * 8, 0);
  for (int i = 0; i < 4; ++i) {
    for (int y = 2 * i; y < 2 * i + 2; ++y) {
      for (int x = 2 * i; x < 2 * i + 2; ++x) px[(size_t)y * 32 + i * 8 + x] = 0xFFFF0000u;
    }
  }
  ASSERT_TRUE(writePng(dir + "frames.png", 32, 8, px));
  int handles[4];
  ASSERT_EQ(dxLoadImageSheet(game(dir + "frames.png").c_str(), 4, 4, 1, 8, 8, handles), 0);
  dxDrawImage(0, 0, handles[0], 1);
  flip();
  const unsigned afterFirst = dxtest::pictureReads();
  for (int i = 1; i < 4; ++i) {
    dxDrawImage(i * 10, 0, handles[i], 1);
    flip();
  }
  EXPECT_EQ(dxtest::pictureReads(), afterFirst);
  for (int i = 0; i < 4; ++i) dxDrawImage(i * 10, 0, handles[i], 1);
  const auto frame = flip();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(red(pixelAt(frame, i * 10 + 2 * i, 2 * i)), 255) << i;
    EXPECT_EQ(red(pixelAt(frame, i * 10 + 2 * i + 1, 2 * i + 1)), 255) << i;
    EXPECT_EQ(red(pixelAt(frame, i * 10 + (2 * i + 4) % 8, (2 * i + 4) % 8)), 0) << i;
  }
}

TEST_F(DrawTest, JpegAndPartDraws) {
  std::vector<uint32_t> px(16 * 8, 0xFF20A040);
  for (int y = 0; y < 8; ++y) {
    for (int x = 8; x < 16; ++x) px[(size_t)y * 16 + x] = 0xFFF0F0F0;
  }
  ASSERT_TRUE(writeJpeg(dir + "pic.jpg", 16, 8, px));
  const int h = dxLoadImage(game(dir + "pic.jpg").c_str());
  ASSERT_GT(h, 0);
  int w = 0, hh = 0;
  dxGetImageSize(h, &w, &hh);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(hh, 8);
  dxSetBlendMode(BLEND_NONE, 255);
  dxDrawImagePart(100, 100, 10, 0, 4, 4, h, 1);  // from the light half
  const auto frame = flip();
  expectRgb(pixelAt(frame, 101, 101), 0xF0, 0xF0, 0xF0, "part");
  expectRgb(pixelAt(frame, 105, 101), 0, 0, 0, "outside the part");
}

TEST_F(DrawTest, RuleWipeOpacityFollowsTheRulePicture) {
  // Black picture; rule values 0, 100, 200, 255 across.
  const int black = solid(0xFF000000, 4, 1);
  const std::vector<uint32_t> rulePx = {0xFF000000, 0xFF646464, 0xFFC8C8C8, 0xFFFFFFFF};
  ASSERT_TRUE(writePng(dir + "rule.png", 4, 1, rulePx));
  const int rule = dxLoadImageWithOption(game(dir + "rule.png").c_str());
  ASSERT_GT(rule, 0);
  struct Case {
    int border;
    int v[4];
  };
  const Case cases[] = {{0, {0, 100, 200, 255}},
                        {128, {0, 100, 200, 255}},
                        {200, {0, 100, 200, 255}},
                        {255, {0, 100, 200, 255}}};
  dxSetBlendMode(BLEND_NONE, 255);
  dxDrawBox(0, 0, 800, 600, dxGetColor(255, 255, 255), 1);
  int y = 0;
  for (const Case& c : cases) {
    dxDrawImageRuleWipe(0, y, black, 0, rule, c.border, 255);
    y += 2;
  }
  const auto frame = flip();
  y = 0;
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) {
      const int op = platform::ruleOpacity(c.v[i], c.border);
      const int expected = 255 - op;  // black over white
      EXPECT_NEAR(red(pixelAt(frame, i, y)), expected, kTol) << "border " << c.border << " value " << c.v[i];
    }
    y += 2;
  }
  // The formula itself.
  EXPECT_EQ(platform::ruleOpacity(0, 0), 255);
  EXPECT_EQ(platform::ruleOpacity(0, 128), 0);
  EXPECT_EQ(platform::ruleOpacity(100, 128), 100);
  EXPECT_EQ(platform::ruleOpacity(255, 255), 1);
  EXPECT_EQ(platform::ruleOpacity(254, 255), 0);
}

TEST_F(DrawTest, ScreenLogIsDrawnOverTheFrameUntilCleared) {
  dxtest::enableTrace(true);
  dxScreenPrintf("%s\n", "■■");
  auto frame = flip();
  EXPECT_GT(red(pixelAt(frame, 8, 8)), 200);
  EXPECT_TRUE(dxtest::drawTrace().empty());  // not a game draw
  dxClearScreenLog();
  dxClearScreen();
  frame = flip();
  EXPECT_EQ(red(pixelAt(frame, 8, 8)), 0);
  dxMessageBox("headless: no box, one line", "test");
}

TEST(HsbFilter, NumbersOnAPixel) {
  struct Case {
    int hueMode, hue, sat, bri;
    int r, g, b;
  };
  // Worked by hand (HSL): brightness step first, then hue, then saturation.
  const Case cases[] = {
      {0, 120, -120, -120, 45, 87, 59},       // c*136/256 = (106,53,26); hue 20 -> 140; s x 0.529
      {HUE_ROTATE, 200, 0, 0, 50, 150, 200},  // 200 acts as 180
      {HUE_ROTATE, 100, 90, -60, 1, 191, 0},  // c*196/256 = (153,76,38); s x 2.76 capped at 1
      {0, 0, 0, 0, 200, 100, 50},
      {0, 0, 0, -400, 0, 0, 0},       // beyond full darkness: black, alpha untouched
      {0, 0, 0, 400, 255, 255, 255},  // beyond full brightness: white
  };
  for (const Case& c : cases) {
    uint32_t px = 0x80C86432;  // alpha kept
    platform::applyHsb(&px, 1, 1, 1, c.hueMode, c.hue, c.sat, c.bri);
    EXPECT_EQ(px >> 24, 0x80u);
    EXPECT_NEAR((int)((px >> 16) & 0xFF), c.r, 1) << c.hue;
    EXPECT_NEAR((int)((px >> 8) & 0xFF), c.g, 1) << c.hue;
    EXPECT_NEAR((int)(px & 0xFF), c.b, 1) << c.hue;
  }
}

TEST_F(DrawTest, FilterRecoloursThePictureInPlace) {
  const int h = solid(0xFFC86432);
  EXPECT_EQ(dxApplyImageFilter(h, FILTER_HSB, 0, 120, -120, -120), 0);
  EXPECT_EQ(dxApplyImageFilter(-1, FILTER_HSB, 0, 120, -120, -120), -1);
  dxSetBlendMode(BLEND_NONE, 255);
  dxDrawImage(0, 0, h, 1);
  const auto frame = flip();
  expectRgb(pixelAt(frame, 1, 1), 45, 87, 59, "filtered");
}

// A drawn picture lets its pixels go; what reads them gets them back from the
// file, and a filtered picture keeps its recoloured pixels.
TEST_F(DrawTest, PixelsComeBackAfterTheFirstDraw) {
  const int h = solid(0x80C86432);
  grey100Background();
  dxSetBlendMode(BLEND_NONE, 255);
  dxDrawImage(0, 0, h, 0);  // opaque copy after the texture was made
  dxDrawImage(10, 0, h, 1);
  EXPECT_EQ(dxApplyImageFilter(h, FILTER_HSB, 0, 120, -120, -120), 0);
  dxDrawImage(20, 0, h, 0);
  EXPECT_EQ(dxApplyImageFilter(h, FILTER_HSB, 0, 0, 0, 0), 0);  // on the filtered pixels
  dxDrawImage(30, 0, h, 0);
  const auto frame = flip();
  expectRgb(pixelAt(frame, 1, 1), 200, 100, 50, "opaque, as loaded");
  expectRgb(pixelAt(frame, 21, 1), 45, 87, 59, "filtered after a draw");
  expectRgb(pixelAt(frame, 31, 1), 45, 87, 59, "a neutral filter keeps the recolouring");
}

TEST_F(DrawTest, TextDrawsWithTheDefaultFont) {
  EXPECT_GT(dxGetTextWidth("ABC", 3), 10);
  dxSetDefaultFontSize(32);
  const int wide = dxGetTextWidth("ABC", 3);
  dxSetDefaultFontSize(16);
  EXPECT_GT(wide, dxGetTextWidth("ABC", 3));
  EXPECT_EQ(dxGetTextWidth("ABC", 0), 0);
  EXPECT_GT(dxGetTextWidth("はい", 4), 10);

  dxtest::enableTrace(true);
  dxSetBlendMode(BLEND_NONE, 255);
  dxDrawText(10, 10, "■■■", dxGetColor(255, 255, 255));
  const int font = dxCreateFont("ipagothic", 24, 3, FONT_ANTIALIAS, -1, -1, 0, -1);
  ASSERT_GT(font, 0);
  dxDrawFormattedTextWithFont(10, 100, dxGetColor(255, 0, 0), font, "%s", "■■");
  const auto frame = flip();
  EXPECT_GT(red(pixelAt(frame, 16, 18)), 200);
  EXPECT_GT(red(pixelAt(frame, 20, 112)), 200);
  EXPECT_LT(green(pixelAt(frame, 20, 112)), 60);
  const auto& t = dxtest::drawTrace();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].op, "text");
  EXPECT_EQ(t[0].fontSize, 16);
  EXPECT_EQ(t[0].text, "■■■");
  EXPECT_EQ(t[1].handle, font);
  EXPECT_EQ(t[1].text, "■■");

  EXPECT_EQ(dxDeleteHandle(font), 0);
  EXPECT_EQ(dxDrawTextWithFont(0, 0, "x", 0, font), -1);
}

}  // namespace

namespace {

TEST(Fonts, RegisteredFilesAreFoundByTheirFamilyNames) {
  const std::string dir = makeTempDir();
  const std::string system = platform::core::fontFileForFace("");
  ASSERT_FALSE(system.empty());
  const std::string copy = dir + "ipag.ttf";
  writeBytes(copy, readBytes(system));
  writeBytes(dir + "junk.ttf", "not a font");
  EXPECT_EQ(dxAddFontFile(game(dir + "missing.ttf").c_str()), 0);
  EXPECT_EQ(dxAddFontFile(game(dir + "junk.ttf").c_str()), 0);
  ASSERT_EQ(dxAddFontFile(game(copy).c_str()), 1);
  // The localized family name and any ASCII case.
  EXPECT_EQ(platform::core::fontFileForFace("IPAゴシック"), copy);
  EXPECT_EQ(platform::core::fontFileForFace("ipagothic"), copy);
  // Unknown faces fall back to the default face.
  EXPECT_EQ(platform::core::fontFileForFace("ＭＳ ゴシック"), system);
  EXPECT_EQ(dxRemoveFontFile(game(copy).c_str()), 1);
  EXPECT_EQ(dxRemoveFontFile(game(copy).c_str()), 0);
  EXPECT_EQ(platform::core::fontFileForFace("IPAゴシック"), system);
}

// A font file removed and another put under its name: text is measured in
// the new one, not in the faces opened from the old.
TEST(Fonts, AFontFileRemovedTakesItsOpenedFacesWithIt) {
  const std::string dir = makeTempDir();
  const std::string fixed = platform::core::fontFileForFace("");
  const std::string proportional = platform::core::fontFileForFace("IPAPGothic");
  ASSERT_FALSE(fixed.empty());
  ASSERT_NE(proportional, fixed) << "the proportional IPA Gothic is needed here";
  const std::string path = dir + "face.ttf";
  const char* const text = "iiiiiiii";
  auto widthIn = [&](const std::string& source, const char* family) {
    writeBytes(path, readBytes(source));
    EXPECT_EQ(dxAddFontFile(game(path).c_str()), 1);
    EXPECT_EQ(dxSetDefaultFontFace(family), 0);
    dxSetDefaultFontSize(32);
    const int width = dxGetTextWidth(text, 8);
    EXPECT_EQ(dxRemoveFontFile(game(path).c_str()), 1);
    return width;
  };
  const int fixedWidth = widthIn(fixed, "IPAGothic");
  const int proportionalWidth = widthIn(proportional, "IPAPGothic");
  EXPECT_GT(fixedWidth, 0);
  EXPECT_LT(proportionalWidth, fixedWidth);
  dxSetDefaultFontFace("");
  dxSetDefaultFontSize(16);
}

}  // namespace

// A picture loading on the loading threads draws nothing until it is ready;
// waiting for it by its handle makes the very next draw show it.
TEST_F(DrawTest, PictureWaitedForByHandleIsDrawnAtOnce) {
  const std::string path = dir + "background_load.png";
  ASSERT_TRUE(writePng(path, 8, 8, std::vector<uint32_t>(64, 0xFFC83200)));
  dxSetAsyncLoad(1);
  const int h = dxLoadImage(game(path).c_str());
  dxSetAsyncLoad(0);
  ASSERT_GT(h, 0);
  EXPECT_EQ(dxWaitHandleAsyncLoad(h), 0);
  dxSetBlendMode(BLEND_NONE, 255);
  dxDrawImage(20, 20, h, 0);
  expectRgb(pixelAt(flip(), 23, 23), 200, 50, 0, "waited-for picture");
  EXPECT_EQ(dxWaitHandleAsyncLoad(h), 0) << "a loaded picture needs no wait";
  EXPECT_EQ(dxWaitHandleAsyncLoad(h + 1000), -1);
}
