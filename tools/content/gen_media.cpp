// The ending movie: a short Theora + Vorbis clip of a labelled panel drifting
// across the screen over a soft chord.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content.h"
#include "platform/encode.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFps = 15;
constexpr int kSeconds = 3;
constexpr int kRate = 22050;

void endingMovie(content::ContentWriter& out) {
  std::string path = out.nativePath("Resource/動画/エンディング.ogv");
  content::Canvas panel = content::placeholder(360, 120, 0xFF305080, "THE END");
  auto frame = [&panel](int i, std::vector<uint32_t>& rgba) {
    content::Canvas c(kWidth, kHeight, 0xFF101828);
    double t = static_cast<double>(i) / (kFps * kSeconds);
    // A slow vertical gradient, then the panel gliding from left to right.
    for (int y = 0; y < kHeight; y += 20)
      c.rect(0, y, kWidth, 20,
             0xFF000000u | static_cast<uint32_t>(0x10 + y / 20) << 8 | static_cast<uint32_t>(0x28 + y / 12));
    int x = static_cast<int>(40 + t * (kWidth - 360 - 80));
    c.blit(panel, x, 240);
    c.circle(static_cast<int>(kWidth * t), 460, 16, 0xFFE0C040);
    c.label(16, 16, "ENDING " + std::to_string(i), 0xFFFFFFFF, 2);
    rgba.swap(c.pixels);
  };
  // A C major chord fading out.
  std::vector<int16_t> sound(static_cast<size_t>(kRate * kSeconds));
  for (size_t n = 0; n < sound.size(); ++n) {
    double t = static_cast<double>(n) / kRate;
    double env = std::min(1.0, t * 20) * (1.0 - t / kSeconds);
    double v =
        std::sin(2 * M_PI * 261.63 * t) + std::sin(2 * M_PI * 329.63 * t) + std::sin(2 * M_PI * 392.00 * t);
    sound[n] = static_cast<int16_t>(std::lround(v * env * 0.2 * 32767));
  }
  if (!encode::writeOgv(path, kWidth, kHeight, kFps, kFps * kSeconds, frame, kRate, sound)) {
    std::fprintf(stderr, "make_content: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

const content::ContentPart part("media", endingMovie);

}  // namespace
