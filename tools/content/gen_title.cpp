// Placeholder pictures and sounds of the title screen: the circle logo, the
// title picture with its logo, the menu entries and arrows, the cursor and
// start sounds, the logo voice and the title music.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content.h"
#include "platform/encode.h"

namespace {

using content::Canvas;
using content::ContentWriter;

uint32_t mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const double ca = (a >> shift) & 255, cb = (b >> shift) & 255;
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

void verticalGradient(Canvas& c, uint32_t top, uint32_t bottom) {
  for (int y = 0; y < c.height; ++y)
    c.rect(0, y, c.width, 1, mix(top, bottom, static_cast<double>(y) / (c.height - 1)));
}

// A one-line label centred across the canvas at height y.
void centredLine(Canvas& c, int y, const std::string& text, uint32_t colour, int scale) {
  const int width = (static_cast<int>(text.size()) * 6 - 1) * scale;
  c.label((c.width - width) / 2, y, text, colour, scale);
}

// A filled triangle pointing up or down, centred in the box.
void arrow(Canvas& c, bool up, uint32_t colour) {
  const int h = c.height - 4;
  for (int row = 0; row < h; ++row) {
    const int half = (row + 1) * (c.width / 2 - 4) / h;
    const int y = up ? 2 + row : c.height - 3 - row;
    c.rect(c.width / 2 - half, y, 2 * half, 1, colour);
  }
}

// Shown from frame 0 to 201 on the first start, fading in and out on black.
void circleLogo(ContentWriter& out) {
  Canvas c(800, 600, 0xFF000000);
  c.circle(400, 260, 130, 0xFFE8E0C8);
  c.circle(400, 260, 118, 0xFF000000);
  c.circle(400, 260, 70, 0xFF6A9FD8);
  c.circle(372, 240, 18, 0xFFFFFFFF);
  centredLine(c, 430, "CIRCLE", 0xFFE8E0C8, 5);
  centredLine(c, 490, "PLACEHOLDER", 0xFF808080, 2);
  out.picture("Resource/画像/背景/circle_logo.png", c);
}

// Drawn whole, or as even one-pixel rows while waving out: horizontal bands
// and a hill line make the wave easy to see.
void titlePicture(ContentWriter& out) {
  Canvas c(800, 600);
  verticalGradient(c, 0xFF1B2A5A, 0xFFE49A6A);
  uint32_t seed = 7;  // fixed, so every build draws the same sky
  for (int i = 0; i < 60; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int x = static_cast<int>((seed >> 8) % 800), y = static_cast<int>((seed >> 20) % 300);
    c.rect(x, y, 1 + i % 2, 1 + i % 2, 0xFFFFF4D0);  // stars
  }
  c.circle(700, 320, 45, 0xFFFFF0B8);  // moon
  for (int x = 0; x < 800; ++x) {
    const int top =
        430 + static_cast<int>(40 * std::sin(x / 90.0)) + static_cast<int>(15 * std::sin(x / 23.0));
    c.rect(x, top, 1, 600 - top, mix(0xFF2E4A2A, 0xFF142414, (top - 375) / 110.0));
  }
  c.label(10, 586, "TITLE PICTURE", 0xFF90A090, 1);
  out.picture("Resource/画像/背景/title.png", c);
}

// Over the title picture at (0, 0); transparent but for the name banner, so
// the menu below stays clear.
void titleLogo(ContentWriter& out) {
  Canvas c(800, 600, 0x00000000);
  c.rect(110, 90, 580, 150, 0xA0101830);
  c.frame(110, 90, 580, 150, 0xFFE8C860, 3);
  centredLine(c, 118, "BRINDLEWICK", 0xFFFFE08A, 7);
  centredLine(c, 200, "TITLE LOGO (DEMO)", 0xFFE0E0E0, 2);
  out.picture("Resource/画像/背景/title_logo.png", c);
}

// One entry at a time at (285, 500), between the arrows at y 480 and 560.
void menuPictures(ContentWriter& out) {
  struct Entry {
    const char* path;
    const char* label;
    uint32_t colour;
  };
  const Entry entries[] = {
      {"Resource/画像/システム関連/start.png", "START", 0xFF2F6F3F},
      {"Resource/画像/システム関連/collection.png", "COLLECTION", 0xFF2F4F7F},
      {"Resource/画像/システム関連/option.png", "OPTION", 0xFF6F5F2F},
      {"Resource/画像/システム関連/game_end.png", "GAME END", 0xFF6F2F2F},
  };
  for (const Entry& e : entries) out.picture(e.path, content::placeholder(230, 50, e.colour, e.label));

  struct Arrow {
    const char* path;
    bool up;
    uint32_t colour;
  };
  const Arrow arrows[] = {
      {"Resource/画像/システム関連/up_light.png", true, 0xFFFFE060},
      {"Resource/画像/システム関連/up.png", true, 0xFF808080},
      {"Resource/画像/システム関連/down_light.png", false, 0xFFFFE060},
      {"Resource/画像/システム関連/down.png", false, 0xFF808080},
  };
  for (const Arrow& a : arrows) {
    Canvas c(40, 20, 0x00000000);
    arrow(c, a.up, a.colour);
    out.picture(a.path, c);
  }
}

// A short rising three-note call with a little vibrato, standing in for the
// circle's voice.
void logoVoice(ContentWriter& out) {
  const int rate = 22050;
  const double notes[] = {523.25, 659.25, 783.99};
  std::vector<int16_t> pcm;
  double phase = 0;
  for (double hz : notes) {
    const int n = rate * 3 / 10;
    for (int i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / n;
      const double env = std::min(1.0, t * 20) * std::min(1.0, (1 - t) * 8);
      phase += 2 * M_PI * hz * (1 + 0.01 * std::sin(2 * M_PI * 6 * i / rate)) / rate;
      pcm.push_back(
          static_cast<int16_t>(std::lround((std::sin(phase) + 0.3 * std::sin(3 * phase)) * env * 9000)));
    }
  }
  const std::string native = out.nativePath("Resource/音響/SE/circle_voice.wav");
  if (!encode::writeWav(native, rate, 1, pcm)) {
    std::fprintf(stderr, "make_content: cannot write %s\n", native.c_str());
    std::exit(1);
  }
}

void titleContent(ContentWriter& out) {
  circleLogo(out);
  titlePicture(out);
  titleLogo(out);
  menuPictures(out);
  out.tone("Resource/音響/SE/cursol01.wav", 1320, 50);
  out.tone("Resource/音響/SE/game_start.wav", 784, 450);
  logoVoice(out);
  out.music("Resource/音響/BGM/Brindlewick.mp3", 16, 1);
}

const content::ContentPart kTitle("title", titleContent);

}  // namespace
