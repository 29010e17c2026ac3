// The placeholder-content generator. Every subsystem adds a file that
// registers one ContentPart; the generator runs them all into one folder
// (Resource/, ExStageData/, ...). Paths given to ContentWriter are game paths
// (Shift-JIS literals, as the game opens them) and are mapped to disk names
// the way the game maps them, so a generated file is found by the same literal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// An RGBA picture with a few drawing helpers, 0xAARRGGBB pixels.
struct Canvas {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  Canvas(int w, int h, uint32_t fill = 0x00000000);
  void fill(uint32_t colour);
  void rect(int x, int y, int w, int h, uint32_t colour);                      // filled
  void frame(int x, int y, int w, int h, uint32_t colour, int thickness = 2);  // outline
  void circle(int cx, int cy, int r, uint32_t colour);                         // filled disc
  void diamond(int x, int y, int w, int h, uint32_t colour);                   // filled diamond in the box
  // ASCII text with a built-in 5 x 7 font, each dot scale x scale pixels.
  void label(int x, int y, const std::string& asciiText, uint32_t colour, int scale = 2);
  // Text centred in the canvas (ASCII).
  void centredLabel(const std::string& asciiText, uint32_t colour, int scale = 2);
  void blit(const Canvas& src, int x, int y);
  // UTF-8 text (Japanese included) in the font the game uses, its top-left at
  // (x, y), sizePx pixels tall; returns the width drawn. Without that font it
  // falls back to the ASCII dots above (and says so once on stderr).
  int text(int x, int y, const std::string& utf8, uint32_t colour, int sizePx);
};

// The width of text() for this text and size.
int textWidth(const std::string& utf8, int sizePx);
// The text as it fills a box: the largest size up to maxPx (down to 8) at
// which it fits maxWidth; 0 when none does.
int fittingTextSize(const std::string& utf8, int maxWidth, int maxPx);

// A labelled placeholder: a coloured panel with a frame and the label (ASCII
// in the dots above, anything else UTF-8 in the font).
Canvas placeholder(int w, int h, uint32_t colour, const std::string& asciiLabel);

class ContentWriter {
 public:
  explicit ContentWriter(std::string rootDir);  // native root folder

  // The native path of a game path (creating its folders).
  std::string nativePath(const char* gamePath);

  void picture(const char* gamePath, const Canvas& canvas);  // .png or .jpg by extension
  // A sheet of count pieces, perRow per row, each drawn by a placeholder with
  // the given colour and a label "<base><index>".
  void sheet(const char* gamePath, int count, int perRow, int pieceW, int pieceH, uint32_t colour,
             const std::string& asciiBase);
  // A short effect: a tone of hz for ms milliseconds (.wav or .mp3 by extension).
  void tone(const char* gamePath, int hz, int ms);
  // A looping music piece of the given length built from a little melody
  // seeded by the seed (.mp3 or .wav by extension).
  void music(const char* gamePath, int seconds, int seed);
  // A text file written from UTF-8 source text as Shift-JIS with CR LF.
  void textFileSjis(const char* gamePath, const std::string& utf8Text);
  // Raw bytes.
  void bytes(const char* gamePath, const std::vector<unsigned char>& data);

  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

using ContentFn = void (*)(ContentWriter&);

// Registers a generator part at static-initialisation time.
struct ContentPart {
  ContentPart(const char* name, ContentFn fn);
};

// Reads a UTF-8 file from the repository's content/ folder.
std::string readSourceFile(const std::string& relativePath);
// The repository's content/ folder.
const std::string& sourceDir();

}  // namespace content
