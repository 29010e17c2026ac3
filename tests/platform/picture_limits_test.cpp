// Pictures whose headers lie are refused before they cost memory.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/picture_codec.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Appends v as four bytes, most significant first, the order PNG uses for lengths and sizes.
void put32be(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A chunk with its length and CRC; `claimed` replaces the real length.
void chunk(Bytes& png, const char* type, const Bytes& data, uint32_t claimed = 0xFFFFFFFFu) {
  // The default 0xFFFFFFFF means "write the real size", so that exact length can never be claimed.
  put32be(png, claimed == 0xFFFFFFFFu ? static_cast<uint32_t>(data.size()) : claimed);
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  // The CRC covers the type and data but not the length, so a chunk with a false length still has
  // a valid CRC.
  put32be(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

Bytes header(uint32_t w, uint32_t h) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  put32be(ihdr, w);
  put32be(ihdr, h);
  // Bit depth 8 and colour type 6, then compression, filter and interlace methods 0.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  chunk(png, "IHDR", ihdr);
  return png;
}

TEST(PictureLimits, TextChunkClaimingTwoGigabytesCostsNothing) {
  Bytes png = header(1, 1);
  // 44 bytes: the text chunk says 2^31 - 1 bytes follow; three do.
  put32be(png, 0x7FFFFFFFu);
  // 8 signature bytes, 25 for the IHDR chunk (length, type, 13 data bytes, CRC), 4 for the claimed
  // length and these 7 make 44.
  png.insert(png.end(), {'t', 'E', 'X', 't', 'a', 0, 'b'});
  ASSERT_EQ(png.size(), 44u);
  platform::Pixels pixels;
  std::string error;
  EXPECT_FALSE(platform::decodePicture(png.data(), png.size(), pixels, error));
  EXPECT_FALSE(error.empty());
  EXPECT_LT(platform::lastPngPeakAllocation(), size_t{1} << 20);
}

TEST(PictureLimits, PicturesOverTheAreaLimitAreRefusedFromTheirHeader) {
  for (const auto& [w, h] : {std::pair{4097u, 4096u}, {16384u, 16384u}, {40000u, 1u}}) {
    Bytes png = header(w, h);
    // Image data follows the header, so a refusal cannot come only from a missing IDAT chunk.
    chunk(png, "IDAT", Bytes(64, 0));
    platform::Pixels pixels;
    std::string error;
    EXPECT_FALSE(platform::decodePicture(png.data(), png.size(), pixels, error)) << w << "x" << h;
    EXPECT_LT(platform::lastPngPeakAllocation(), size_t{1} << 20) << w << "x" << h;
  }
}

}  // namespace
