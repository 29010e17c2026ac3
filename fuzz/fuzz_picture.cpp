// PNG and JPEG decoding of any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/picture_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Pixels pixels;
  std::string error;
  platform::decodePicture(data, size, pixels, error);
  return 0;
}
