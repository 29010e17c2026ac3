// Picture decoding and the per-pixel picture operations (no SDL needed, so
// they run on loading threads and in tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixel_buffer.h"

namespace platform {

// Decoded picture, 0xAARRGGBB row by row.
struct Pixels {
  int width = 0;
  int height = 0;
  PixelBuffer argb;
  bool hasAlpha = false;  // some texel below 255
};

// Largest picture side we accept (bigger ones are refused as corrupt).
constexpr int kMaxPictureSide = 16384;
// Largest picture area: 4096 x 4096 pixels (64 MiB decoded). The game's
// biggest pictures are sheets of a few megapixels.
constexpr long long kMaxPicturePixels = 4096LL * 4096;
// Largest PNG chunk whose data the decoder keeps in memory (text, colour
// profile, unknown chunks); picture data is streamed and not limited by it.
constexpr size_t kMaxPngChunkBytes = size_t{8} << 20;

// The largest single block the last PNG decode on this thread was given by
// libpng's allocator (a test hook: a hostile header must be refused before it
// costs memory).
size_t lastPngPeakAllocation();

// Whether the bytes begin like a PNG or a JPEG file.
bool looksLikePicture(const unsigned char* data, size_t size);
// The size a PNG or JPEG file's header claims, from its first bytes; false
// when those bytes do not reach it (the decoder then judges the file).
bool pictureHeaderSize(const unsigned char* data, size_t size, long long& width, long long& height);
// Whether a picture of that size is read at all (both sides 1..16384, at
// most 4096 x 4096 pixels).
inline bool pictureSizeAccepted(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

// PNG or JPEG by signature. False (with a reason) for anything else,
// truncated or corrupt data.
bool decodePicture(const unsigned char* data, size_t size, Pixels& out, std::string& error);

// The HSB picture filter on a rectangle of pixels: brightness step first,
// then the hue turn (or set), then saturation (HSL model).
void applyHsb(uint32_t* argb, int stride, int width, int height, int hueMode, int hue, int saturation,
              int brightness);

// Opacity 0..255 of a rule-wipe pixel with rule value v at border b.
inline int ruleOpacity(int v, int border) {
  int o = v + 256 - 2 * border;
  return o < 0 ? 0 : (o > 255 ? 255 : o);
}

}  // namespace platform
