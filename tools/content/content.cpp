// The generator's drawing helpers and file writers.
#include "content.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "platform/dx.h"
#include "platform/encode.h"

namespace content {
namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "make_content: %s\n", what.c_str());
  std::exit(1);
}

// 5 x 7 dots for ASCII 32..126, one byte per column, bit 0 the top row.
const unsigned char kFont[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x14, 0x08, 0x3E, 0x08, 0x14}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x01, 0x01},
    {0x3E, 0x41, 0x41, 0x51, 0x32}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x04, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x7F, 0x20, 0x18, 0x20, 0x7F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x03, 0x04, 0x78, 0x04, 0x03}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x00},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x00, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x08, 0x14, 0x54, 0x54, 0x3C},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x44, 0x3D, 0x00},
    {0x00, 0x7F, 0x10, 0x28, 0x44}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0x7C, 0x14, 0x14, 0x14, 0x08},
    {0x08, 0x14, 0x14, 0x18, 0x7C}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x0C, 0x50, 0x50, 0x50, 0x3C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x02, 0x01, 0x02, 0x04, 0x02},
};
constexpr int kAdvance = 6;  // dots per character, the gap included
constexpr int kLineHeight = 9;

bool endsWith(const std::string& s, const char* suffix) {
  std::string lower = s;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string suf(suffix);
  return lower.size() >= suf.size() && lower.compare(lower.size() - suf.size(), suf.size(), suf) == 0;
}

// Size of a (possibly multi-line) label in pixels.
void labelSize(const std::string& text, int scale, int& w, int& h) {
  int lines = 1, longest = 0, run = 0;
  for (char c : text) {
    if (c == '\n') {
      ++lines;
      run = 0;
    } else {
      longest = std::max(longest, ++run);
    }
  }
  w = longest > 0 ? (longest * kAdvance - 1) * scale : 0;
  h = (lines * kLineHeight - 2) * scale;
}

uint32_t mixRgb(uint32_t colour, uint32_t other, int percent) {
  uint32_t out = colour & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    int a = (colour >> shift) & 255, b = (other >> shift) & 255;
    out |= static_cast<uint32_t>(a + (b - a) * percent / 100) << shift;
  }
  return out;
}

std::vector<int16_t> sineTone(int rate, int hz, int ms) {
  int n = std::max(1, rate * std::max(ms, 1) / 1000);
  std::vector<int16_t> out(static_cast<size_t>(n));
  int fade = std::min(n / 4, rate / 100);  // short ramps: no clicks
  for (int i = 0; i < n; ++i) {
    double env = 1.0;
    if (fade > 0 && i < fade) env = static_cast<double>(i) / fade;
    if (fade > 0 && n - 1 - i < fade) env = static_cast<double>(n - 1 - i) / fade;
    double t = static_cast<double>(i) / rate;
    double v = std::sin(2 * M_PI * hz * t) * 0.45 + std::sin(4 * M_PI * hz * t) * 0.1;
    out[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(v * env * 32767));
  }
  return out;
}

void writeSound(const std::string& native, int rate, const std::vector<int16_t>& samples) {
  bool ok = endsWith(native, ".mp3") ? encode::writeMp3(native, rate, 1, samples)
                                     : encode::writeWav(native, rate, 1, samples);
  if (!ok) fail("cannot write " + native);
}

// The game's font face (IPA Gothic, else a Japanese-capable face fontconfig
// offers), opened once per size. Null when there is none.
TTF_Font* fontOfSize(int sizePx) {
  static std::string file;
  static int faceIndex = 0;
  static bool looked = false;
  // Open fonts by pixel size, closed when the tool ends.
  static struct OpenFonts {
    std::map<int, TTF_Font*> bySize;
    ~OpenFonts() {
      for (auto& [size, font] : bySize)
        if (font != nullptr) TTF_CloseFont(font);
      if (TTF_WasInit()) TTF_Quit();
    }
  } fonts;
  std::map<int, TTF_Font*>& open = fonts.bySize;
  if (!looked) {
    looked = true;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
    if (pat != nullptr) {
      FcConfigSubstitute(nullptr, pat, FcMatchPattern);
      FcDefaultSubstitute(pat);
      FcResult result = FcResultNoMatch;
      FcPattern* match = FcFontMatch(nullptr, pat, &result);
      FcChar8* path = nullptr;
      if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
        FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex);
      }
      if (match != nullptr) FcPatternDestroy(match);
      FcPatternDestroy(pat);
    }
    if (file.empty() || (!TTF_WasInit() && TTF_Init() != 0)) {
      std::fprintf(stderr, "make_content: no Japanese font; labels fall back to ASCII dots\n");
      file.clear();
    }
  }
  if (file.empty()) return nullptr;
  auto it = open.find(sizePx);
  if (it != open.end()) return it->second;
  TTF_Font* font = TTF_OpenFontIndex(file.c_str(), sizePx, faceIndex);
  if (font == nullptr)
    std::fprintf(stderr, "make_content: cannot open %s: %s\n", file.c_str(), TTF_GetError());
  open[sizePx] = font;
  return font;
}

// Keeps the ASCII of a text for the dot font, the rest as '?'.
std::string asciiOf(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c & 0xC0) != 0x80) {
      out += '?';
    }
  }
  return out;
}

}  // namespace

// --------------------------------------------------------------- Canvas

Canvas::Canvas(int w, int h, uint32_t fillColour)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      pixels(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)), fillColour) {}

void Canvas::fill(uint32_t colour) { std::fill(pixels.begin(), pixels.end(), colour); }

void Canvas::rect(int x, int y, int w, int h, uint32_t colour) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
  for (int j = y0; j < y1; ++j)
    std::fill(pixels.begin() + static_cast<ptrdiff_t>(j) * width + x0,
              pixels.begin() + static_cast<ptrdiff_t>(j) * width + x1, colour);
}

void Canvas::frame(int x, int y, int w, int h, uint32_t colour, int thickness) {
  int t = std::max(1, std::min(thickness, std::min(w, h) / 2 + 1));
  rect(x, y, w, t, colour);
  rect(x, y + h - t, w, t, colour);
  rect(x, y, t, h, colour);
  rect(x + w - t, y, t, h, colour);
}

void Canvas::circle(int cx, int cy, int r, uint32_t colour) {
  if (r < 0) return;
  for (int dy = -r; dy <= r; ++dy) {
    int y = cy + dy;
    if (y < 0 || y >= height) continue;
    int half = static_cast<int>(std::sqrt(static_cast<double>(r) * r - static_cast<double>(dy) * dy));
    rect(cx - half, y, half * 2 + 1, 1, colour);
  }
}

void Canvas::diamond(int x, int y, int w, int h, uint32_t colour) {
  if (w <= 0 || h <= 0) return;
  // A pixel belongs when its centre lies inside |dx|/(w/2) + |dy|/(h/2) <= 1.
  double cx = x + w / 2.0, cy = y + h / 2.0;
  for (int j = std::max(y, 0); j < std::min(y + h, height); ++j) {
    for (int i = std::max(x, 0); i < std::min(x + w, width); ++i) {
      double dx = std::fabs(i + 0.5 - cx) / (w / 2.0), dy = std::fabs(j + 0.5 - cy) / (h / 2.0);
      if (dx + dy <= 1.0) pixels[static_cast<size_t>(j) * width + i] = colour;
    }
  }
}

void Canvas::label(int x, int y, const std::string& asciiText, uint32_t colour, int scale) {
  scale = std::max(scale, 1);
  int cx = x, cy = y;
  for (char ch : asciiText) {
    if (ch == '\n') {
      cx = x;
      cy += kLineHeight * scale;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 || c > 126) c = '?';
    const unsigned char* glyph = kFont[c - 32];
    for (int col = 0; col < 5; ++col)
      for (int row = 0; row < 7; ++row)
        if (glyph[col] >> row & 1) rect(cx + col * scale, cy + row * scale, scale, scale, colour);
    cx += kAdvance * scale;
  }
}

void Canvas::centredLabel(const std::string& asciiText, uint32_t colour, int scale) {
  int w, h;
  labelSize(asciiText, std::max(scale, 1), w, h);
  label((width - w) / 2, (height - h) / 2, asciiText, colour, scale);
}

void Canvas::blit(const Canvas& src, int x, int y) {
  for (int j = 0; j < src.height; ++j) {
    int dy = y + j;
    if (dy < 0 || dy >= height) continue;
    for (int i = 0; i < src.width; ++i) {
      int dx = x + i;
      if (dx < 0 || dx >= width) continue;
      uint32_t s = src.pixels[static_cast<size_t>(j) * src.width + i];
      uint32_t& d = pixels[static_cast<size_t>(dy) * width + dx];
      uint32_t sa = s >> 24;
      if (sa == 255) {
        d = s;
      } else if (sa > 0) {
        // Source over destination, straight alpha.
        uint32_t da = d >> 24;
        uint32_t oa = sa + da * (255 - sa) / 255;
        uint32_t out = oa << 24;
        for (int shift = 0; shift < 24; shift += 8) {
          uint32_t sc = (s >> shift) & 255, dc = (d >> shift) & 255;
          uint32_t c = oa ? (sc * sa + dc * da * (255 - sa) / 255) / oa : 0;
          out |= std::min<uint32_t>(c, 255) << shift;
        }
        d = out;
      }
    }
  }
}

int Canvas::text(int x, int y, const std::string& utf8, uint32_t colour, int sizePx) {
  if (utf8.empty()) return 0;
  TTF_Font* font = fontOfSize(std::max(sizePx, 6));
  if (font == nullptr) {
    const std::string ascii = asciiOf(utf8);
    const int scale = std::max(1, sizePx / 8);
    label(x, y, ascii, colour, scale);
    int w, h;
    labelSize(ascii, scale, w, h);
    return w;
  }
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, utf8.c_str(), white);
  if (rendered == nullptr) return 0;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (argb == nullptr) return 0;
  // The glyphs' coverage becomes the ink's alpha over this canvas.
  Canvas ink(argb->w, argb->h);
  SDL_LockSurface(argb);
  for (int j = 0; j < argb->h; ++j) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(argb->pixels) +
                                                        static_cast<ptrdiff_t>(j) * argb->pitch);
    for (int i = 0; i < argb->w; ++i) {
      const uint32_t a = (row[i] >> 24) * (colour >> 24) / 255;
      ink.pixels[static_cast<size_t>(j) * ink.width + i] = (a << 24) | (colour & 0xFFFFFF);
    }
  }
  SDL_UnlockSurface(argb);
  const int w = argb->w;
  SDL_FreeSurface(argb);
  blit(ink, x, y);
  return w;
}

int textWidth(const std::string& utf8, int sizePx) {
  TTF_Font* font = fontOfSize(std::max(sizePx, 6));
  if (font == nullptr) {
    int w, h;
    labelSize(asciiOf(utf8), std::max(1, sizePx / 8), w, h);
    return w;
  }
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
  return w;
}

int fittingTextSize(const std::string& utf8, int maxWidth, int maxPx) {
  for (int px = maxPx; px >= 8; --px)
    if (textWidth(utf8, px) <= maxWidth) return px;
  return 0;
}

Canvas placeholder(int w, int h, uint32_t colour, const std::string& asciiLabel) {
  Canvas c(w, h, colour);
  c.frame(0, 0, w, h, mixRgb(colour, 0xFFFFFFFF, 50) | 0xFF000000u, 2);
  if (asciiLabel.empty()) return c;
  int r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
  uint32_t ink = (r * 299 + g * 587 + b * 114) / 1000 > 150 ? 0xFF000000u : 0xFFFFFFFFu;
  const bool ascii = std::none_of(asciiLabel.begin(), asciiLabel.end(), [](char ch) { return ch & 0x80; });
  int tw = 0, th = 0;
  labelSize(asciiLabel, 1, tw, th);
  if (ascii && tw <= w - 8 && th <= h - 8) {
    int scale = 3;
    for (; scale > 1; --scale) {
      labelSize(asciiLabel, scale, tw, th);
      if (tw <= w - 8 && th <= h - 8) break;
    }
    c.centredLabel(asciiLabel, ink, scale);
    return c;
  }
  // A Japanese or long name: in the game's font, as large as fits, on two
  // lines when one would be too small to read.
  int px = fittingTextSize(asciiLabel, w - 6, std::min(24, h - 6));
  if (px >= 10 || asciiLabel.find('\n') != std::string::npos) {
    if (px > 0) c.text((w - textWidth(asciiLabel, px)) / 2, (h - px) / 2 - px / 8, asciiLabel, ink, px);
    return c;
  }
  std::vector<size_t> starts;  // code point starts
  for (size_t i = 0; i < asciiLabel.size(); ++i)
    if ((static_cast<unsigned char>(asciiLabel[i]) & 0xC0) != 0x80) starts.push_back(i);
  const size_t cut = starts[starts.size() / 2];
  const std::string top = asciiLabel.substr(0, cut), bottom = asciiLabel.substr(cut);
  px = std::min(fittingTextSize(top, w - 6, (h - 8) / 2), fittingTextSize(bottom, w - 6, (h - 8) / 2));
  if (px == 0) px = 8;  // clipped rather than none
  const int y0 = h / 2 - px - 1;
  c.text((w - textWidth(top, px)) / 2, y0, top, ink, px);
  c.text((w - textWidth(bottom, px)) / 2, y0 + px + 2, bottom, ink, px);
  return c;
}

// -------------------------------------------------------- ContentWriter

ContentWriter::ContentWriter(std::string rootDir) : root_(std::move(rootDir)) {}

std::string ContentWriter::nativePath(const char* gamePath) {
  std::string rel = dxNativePath(gamePath);
  while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
  std::filesystem::path full = std::filesystem::path(root_) / rel;
  std::error_code ec;
  std::filesystem::create_directories(full.parent_path(), ec);
  if (ec) fail("cannot create the folder of " + full.string() + ": " + ec.message());
  return full.string();
}

void ContentWriter::picture(const char* gamePath, const Canvas& canvas) {
  std::string native = nativePath(gamePath);
  bool ok = endsWith(native, ".jpg") || endsWith(native, ".jpeg")
                ? encode::writeJpeg(native, canvas.width, canvas.height, canvas.pixels)
                : encode::writePng(native, canvas.width, canvas.height, canvas.pixels);
  if (!ok) fail("cannot write " + native);
}

void ContentWriter::sheet(const char* gamePath, int count, int perRow, int pieceW, int pieceH,
                          uint32_t colour, const std::string& asciiBase) {
  count = std::max(count, 1);
  perRow = std::max(perRow, 1);
  int rows = (count + perRow - 1) / perRow;
  Canvas sheetCanvas(perRow * pieceW, rows * pieceH);
  for (int i = 0; i < count; ++i) {
    sheetCanvas.blit(placeholder(pieceW, pieceH, colour, asciiBase + std::to_string(i)),
                     (i % perRow) * pieceW, (i / perRow) * pieceH);
  }
  picture(gamePath, sheetCanvas);
}

void ContentWriter::tone(const char* gamePath, int hz, int ms) {
  const int rate = 44100;
  writeSound(nativePath(gamePath), rate, sineTone(rate, hz, ms));
}

void ContentWriter::music(const char* gamePath, int seconds, int seed) {
  const int rate = 44100;
  seconds = std::clamp(seconds, 1, 60);
  // A fixed-seed generator: the same piece on every run.
  uint32_t state = 0x9E3779B9u ^ static_cast<uint32_t>(seed) * 2654435761u;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  };
  static const double kScale[] = {261.63, 293.66, 329.63, 392.00, 440.00, 523.25, 587.33, 659.25};
  static const double kRoots[] = {130.81, 110.00, 87.31, 98.00};  // C, A, F, G
  const double beat = 0.25;                                       // seconds per note
  int notes = std::max(4, static_cast<int>(seconds / beat));
  notes -= notes % 4;  // whole bars, so the end meets the start
  std::vector<int> melody(static_cast<size_t>(std::min(notes, 32)));
  int degree = static_cast<int>(next() % 8);
  for (auto& m : melody) {
    degree = std::clamp(degree + static_cast<int>(next() % 5) - 2, 0, 7);
    m = degree;
  }
  int noteLen = static_cast<int>(rate * beat);
  std::vector<int16_t> pcm(static_cast<size_t>(noteLen) * notes);
  double phaseM = 0, phaseB = 0;
  for (int n = 0; n < notes; ++n) {
    double f = kScale[melody[static_cast<size_t>(n) % melody.size()]];
    double fb = kRoots[(n / 4) % 4];
    for (int i = 0; i < noteLen; ++i) {
      double t = static_cast<double>(i) / noteLen;
      double env = std::min(1.0, t * 40) * std::exp(-3.0 * t);
      phaseM += 2 * M_PI * f / rate;
      phaseB += 2 * M_PI * fb / rate;
      double v = (std::sin(phaseM) + 0.25 * std::sin(2 * phaseM)) * env * 0.35 + std::sin(phaseB) * 0.18;
      pcm[static_cast<size_t>(n) * noteLen + i] = static_cast<int16_t>(std::lround(v * 32767));
    }
  }
  // Fade the last and first few milliseconds so the loop point does not click.
  int ramp = rate / 200;
  for (int i = 0; i < ramp && i < static_cast<int>(pcm.size()); ++i) {
    double g = static_cast<double>(i) / ramp;
    pcm[static_cast<size_t>(i)] = static_cast<int16_t>(pcm[static_cast<size_t>(i)] * g);
    pcm[pcm.size() - 1 - i] = static_cast<int16_t>(pcm[pcm.size() - 1 - i] * g);
  }
  writeSound(nativePath(gamePath), rate, pcm);
}

void ContentWriter::textFileSjis(const char* gamePath, const std::string& utf8Text) {
  std::string lf;
  lf.reserve(utf8Text.size());
  for (size_t i = 0; i < utf8Text.size(); ++i)
    if (!(utf8Text[i] == '\r' && i + 1 < utf8Text.size() && utf8Text[i + 1] == '\n'))
      lf.push_back(utf8Text[i]);
  std::string sjis = dxUtf8ToSjis(lf);
  // 0x0A is never a Shift-JIS trail byte, so this cannot split a character.
  std::vector<unsigned char> out;
  out.reserve(sjis.size() + sjis.size() / 16);
  for (char c : sjis) {
    if (c == '\n') out.push_back('\r');
    out.push_back(static_cast<unsigned char>(c));
  }
  bytes(gamePath, out);
}

void ContentWriter::bytes(const char* gamePath, const std::vector<unsigned char>& data) {
  std::string native = nativePath(gamePath);
  std::ofstream f(native, std::ios::binary | std::ios::trunc);
  if (f) f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!f) fail("cannot write " + native);
}

std::string readSourceFile(const std::string& relativePath) {
  std::string path = sourceDir() + "/" + relativePath;
  std::ifstream f(path, std::ios::binary);
  if (!f) fail("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace content
