// The ending movie's reader on any bytes: open, play on the virtual clock one
// picture interval at a time and take every picture, then close.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/internal.h"
#include "platform/testing.h"

int fuzz::movie(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    headless();
    workFolder();
    dxtest::useVirtualClock(true);
    platform::audioStart();  // the movie's sound goes to the mixer's queue
    return true;
  }();
  (void)ready;
  if (!writeFile("fuzz.ogv", data, size)) return 0;
  const int id = platform::movie::open("fuzz.ogv");
  if (!id) return 0;
  int width = 0, height = 0;
  platform::movie::size(id, width, height);
  check(width > 0 && height > 0 && width <= 4096 && height <= 4096, "movie: opened with an unusable size");
  platform::movie::play(id);
  // A few dozen pictures are enough to reach the decoder's every path; a
  // long movie would only repeat them.
  for (int i = 0; i < 48 && platform::movie::state(id) != 0; ++i) {
    dxtest::advanceClock(20);
    int w = 0, h = 0;
    std::vector<uint32_t> rgba;
    if (platform::movie::frame(id, w, h, rgba)) {
      check(w == width && h == height, "movie: a picture of another size");
      check(rgba.size() == static_cast<size_t>(w) * static_cast<size_t>(h),
            "movie: a picture short of pixels");
    }
  }
  platform::movie::close(id);
  return 0;
}
