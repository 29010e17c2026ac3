// A picture's memory goes with it: large pixels are mapped and given back to
// the system when the picture is deleted, and a deleted picture's path is
// forgotten, so a long session does not keep what its battles loaded.
#include <vector>

#include "fixtures.h"
#include "platform/internal.h"
#include "platform/pixel_buffer.h"

using namespace fixtures;

namespace {

class PictureMemory : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // 256 x 256 pixels are 256 KiB, well above the mapped size; 8 x 8 far below.
    ASSERT_TRUE(writePng(dir + "big.png", 256, 256, std::vector<uint32_t>(256 * 256, 0xFF336699)));
    ASSERT_TRUE(writePng(dir + "small.png", 8, 8, std::vector<uint32_t>(64, 0xFF336699)));
    big = game(dir + "big.png");
    small = game(dir + "small.png");
  }
  std::string big, small;
};

TEST_F(PictureMemory, LargePixelsAreMappedAndGivenBackWithThePicture) {
  if (!platform::kPixelsMapped) GTEST_SKIP() << "pixels stay on the heap under AddressSanitizer";
  const long before = platform::mappedPixelBuffers();
  const int pic = dxLoadImage(big.c_str());
  ASSERT_GT(pic, 0);
  EXPECT_EQ(platform::mappedPixelBuffers(), before + 1);
  const int tiny = dxLoadImage(small.c_str());
  ASSERT_GT(tiny, 0);
  EXPECT_EQ(platform::mappedPixelBuffers(), before + 1);
  dxDeleteImage(pic);
  EXPECT_EQ(platform::mappedPixelBuffers(), before);

  // A sheet's pieces share one buffer, given back when the sheet goes.
  int pieces[4] = {};
  ASSERT_EQ(dxLoadImageSheet(big.c_str(), 4, 2, 2, 128, 128, pieces), 0);
  EXPECT_EQ(platform::mappedPixelBuffers(), before + 1);
  dxDeleteImageSheet(pieces[0]);
  EXPECT_EQ(platform::mappedPixelBuffers(), before);

  // Drawn, the pixels live in the texture: the buffer is let go at once.
  const int drawn = dxLoadImage(big.c_str());
  dxDrawImage(0, 0, drawn, 1);
  EXPECT_EQ(platform::mappedPixelBuffers(), before);
  EXPECT_EQ(red(pixelAt(flip(), 10, 10)), 0x33);
  dxDeleteAllImages();
  EXPECT_EQ(platform::mappedPixelBuffers(), before);
}

TEST_F(PictureMemory, DeletedPicturesForgetTheirPaths) {
  const int pic = dxLoadImage(small.c_str());
  int pieces[4] = {};
  ASSERT_EQ(dxLoadImageSheet(big.c_str(), 4, 2, 2, 128, 128, pieces), 0);
  const int kept = dxLoadImage(small.c_str());
  EXPECT_EQ(dxtest::handlePath(pic), small);
  EXPECT_EQ(dxtest::handlePath(pieces[3]), big);

  dxDeleteImage(pic);
  EXPECT_EQ(dxtest::handlePath(pic), "");
  EXPECT_EQ(dxtest::handlePath(kept), small);
  dxDeleteImageSheet(pieces[0]);
  for (int h : pieces) EXPECT_EQ(dxtest::handlePath(h), "") << h;
  EXPECT_EQ(dxtest::handlePath(kept), small);
  dxDeleteAllImages();
  EXPECT_EQ(dxtest::handlePath(kept), "");
}

}  // namespace
