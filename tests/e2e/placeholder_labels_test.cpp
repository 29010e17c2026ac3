// The generated placeholder pictures read on screen: a unit's label reads
// whichever way the game draws the unit (plainly or mirrored, by facing), and
// the tiles of Japanese-named chips carry their names, not stray bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/picture_codec.h"

namespace {

bool readPicture(const std::string& gamePath, platform::Pixels& out) {
  std::vector<unsigned char> bytes;
  const std::string native = std::string(CONTENT_DIR) + "/" + dxNativePath(gamePath.c_str());
  FILE* f = std::fopen(native.c_str(), "rb");
  if (!f) return false;
  unsigned char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  std::string error;
  return platform::decodePicture(bytes.data(), bytes.size(), out, error);
}

// Every piece of a unit's idle sheet is its own mirror image, so it shows the
// same whichever way the unit faces, and carries its label at the top.
TEST(PlaceholderLabels, UnitPiecesLookTheSameMirrored) {
  for (const char* file :
       {"Resource/画像/ユニット/マッドハッター待機.png", "Resource/画像/ユニット/ペムリン待機.png",
        "Resource/画像/ユニット/ハートの女王待機.png"}) {
    platform::Pixels p;
    ASSERT_TRUE(readPicture(file, p)) << dxSjisToUtf8(file);
    const int pieceW = 64, pieceH = 80;  // the idle cut of these units
    ASSERT_GE(p.width, pieceW);
    ASSERT_GE(p.height, pieceH);
    for (int left = 0; left + pieceW <= p.width; left += pieceW) {
      int labelRows = 0;
      for (int y = 0; y < pieceH; ++y) {
        bool label = false;
        for (int x = 0; x < pieceW; ++x) {
          const uint32_t a = p.argb[static_cast<size_t>(y) * p.width + left + x];
          const uint32_t b = p.argb[static_cast<size_t>(y) * p.width + left + pieceW - 1 - x];
          ASSERT_EQ(a, b) << dxSjisToUtf8(file) << " piece at " << left << ", row " << y << ", column " << x;
          label = label || (x > 1 && x < pieceW - 2 && (a & 0xFFFFFF) == 0xFFFFFF && a >> 24 >= 0x80);
        }
        if (y < 20 && label) ++labelRows;
      }
      EXPECT_GE(labelRows, 5) << dxSjisToUtf8(file) << " piece at " << left << ": no label at the top";
    }
  }
}

}  // namespace
