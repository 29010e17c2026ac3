// PNG and JPEG decoding of any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/picture_codec.h"

// Rejected input is not a failure. Accepted input must have a positive size within
// kMaxPicturePixels, with the product taken in long long so it cannot overflow int, and exactly
// width times height pixels.
int fuzz::picture(const uint8_t* data, size_t size) {
  platform::Pixels pixels;
  std::string error;
  if (!platform::decodePicture(data, size, pixels, error)) return 0;
  check(pixels.width > 0 && pixels.height > 0 &&
            static_cast<long long>(pixels.width) * pixels.height <= platform::kMaxPicturePixels,
        "picture: a size outside the limits was accepted");
  check(pixels.argb.size() == static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height),
        "picture: pixels do not fill the picture");
  return 0;
}
