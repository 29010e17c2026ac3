// Frames drawn again only where they changed must come out pixel for pixel
// as frames drawn whole.
#include "fixtures.h"

using namespace fixtures;

namespace {

// A map of chips under a sprite and a line of text, as a battle draws it.
struct Scene {
  int scrollX = 0, scrollY = 0;  // every chip moves
  int firstChipX = 0;            // only the first chip moves
  int spriteX = 300;             // the last picture moves
  int chipAlpha = 255;           // the blend of the chips
  bool cursor = true;            // a blinking box drawn last (lit or dark)
};

class FrameReuseTest : public PlatformTest {
 protected:
  // A w x h picture with a pattern, so a move of one pixel shows.
  int patterned(int w, int h, uint32_t tint, bool holes) {
    std::vector<uint32_t> px((size_t)w * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint32_t a = holes && (x + y) % 7 == 0 ? 0 : 0xFF;
        px[(size_t)y * w + x] =
            a << 24 | ((uint32_t)(x * 8) & 0xFF) << 16 | ((uint32_t)(y * 8) & 0xFF) << 8 | tint;
      }
    }
    const std::string path = dir + "pattern" + std::to_string(counter++) + ".png";
    EXPECT_TRUE(writePng(path, w, h, px));
    return dxLoadImage(game(path).c_str());
  }

  void draw(const Scene& s) {
    dxClearScreen();
    dxSetBlendMode(BLEND_NONE, 255);
    dxDrawBox(0, 0, 800, 600, dxGetColor(30, 40, 50), 1);
    dxSetBlendMode(s.chipAlpha == 255 ? BLEND_NONE : BLEND_ALPHA, s.chipAlpha);
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 10; ++col) {
        const int x = col * 40 + s.scrollX + (row == 0 && col == 0 ? s.firstChipX : 0);
        dxDrawImage(x, row * 40 + s.scrollY, (row + col) % 2 ? chipA : chipB, 1);
      }
    }
    dxSetBlendMode(BLEND_ALPHA, 200);
    dxDrawImageMirrored(s.spriteX, 100, sprite, 1);
    dxSetBlendMode(BLEND_NONE, 255);
    dxDrawText(10, 500, "HP 12/30", dxGetColor(255, 255, 255));
    dxDrawBox(200, 200, 240, 240, s.cursor ? dxGetColor(255, 255, 0) : dxGetColor(60, 60, 0), 0);
  }

  std::vector<uint32_t> drawAndRead(const Scene& s) {
    draw(s);
    return flip();
  }

  int chipA = 0, chipB = 0, sprite = 0;
  int counter = 0;
};

TEST_F(FrameReuseTest, ChangedFramesDrawTheSamePixelsAsWholeFrames) {
  struct Case {
    const char* what;
    Scene changed;
    bool recolour;  // the chip picture's pixels replaced, its draws unchanged
  };
  const Case cases[] = {
      {"the last picture moves", Scene{.spriteX = 330}, false},
      {"the first chip moves", Scene{.firstChipX = 3}, false},
      {"the scroll moves", Scene{.scrollX = -7, .scrollY = 4}, false},
      {"the chips' blend changes", Scene{.chipAlpha = 128}, false},
      {"a chip picture is recoloured", Scene{}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chipA = patterned(32, 32, 0x40, true);
    chipB = patterned(32, 32, 0xC0, false);
    sprite = patterned(48, 64, 0x80, true);
    ASSERT_GT(chipA, 0);
    ASSERT_GT(chipB, 0);
    ASSERT_GT(sprite, 0);
    dxtest::useFrameReuse(true);
    const dxtest::FrameReuseCounts before = dxtest::frameReuseCounts();
    // Long enough a run of a stepping sprite and a blinking cursor over a
    // still map for the map to be kept, and the frames drawn over it.
    std::vector<uint32_t> steady;
    for (int i = 0; i < 40; ++i)
      steady = drawAndRead(Scene{.spriteX = 300 + 2 * (i % 3), .cursor = i % 2 == 1});
    const dxtest::FrameReuseCounts after = dxtest::frameReuseCounts();
    EXPECT_GT(after.snapshots, before.snapshots);
    EXPECT_GT(after.fromSnapshot, before.fromSnapshot);
    EXPECT_GT(after.onlyChanged, before.onlyChanged);

    if (c.recolour) {
      ASSERT_EQ(dxApplyImageFilter(chipA, FILTER_HSB, 0, 120, -120, -60), 0);
    }
    const std::vector<uint32_t> changed = drawAndRead(c.changed);
    // Back to the steady scene: drawn over the snapshot where it still holds.
    const std::vector<uint32_t> back = drawAndRead(Scene{});
    const std::vector<uint32_t> backAgain = drawAndRead(Scene{});
    EXPECT_GT(dxtest::frameReuseCounts().same, after.same);

    dxtest::useFrameReuse(false);
    const std::vector<uint32_t> changedWhole = drawAndRead(c.changed);
    const std::vector<uint32_t> backWhole = drawAndRead(Scene{});
    dxtest::useFrameReuse(true);

    EXPECT_NE(changedWhole, steady) << "the change shows";
    EXPECT_TRUE(changed == changedWhole) << "the changed frame";
    EXPECT_TRUE(back == backWhole) << "the frame after it";
    EXPECT_TRUE(backAgain == backWhole) << "the same frame presented again";
    if (!c.recolour) {
      EXPECT_TRUE(back == steady) << "the steady frame again";
    }
  }
}

}  // namespace
