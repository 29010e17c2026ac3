// Placeholder content of the result screen: the window the grades fade in
// on. (The title-award frame comes with the battle scene's panels.)
#include "content.h"

namespace {

void results(content::ContentWriter& out) {
  // The lines stand at x 240..460, y 180..430 on the screen: inside this
  // window at (200, 100).
  content::Canvas window(400, 400, 0xE0182838);
  window.frame(0, 0, 400, 400, 0xFFC0A060, 4);
  window.frame(10, 10, 380, 380, 0xFF806040, 2);
  window.label(150, 24, "RESULT", 0xFFFFE0A0, 3);
  window.rect(30, 310, 340, 2, 0xFF806040);
  out.picture("Resource/画像/システム関連/リザルト.png", window);
}

const content::ContentPart part("results", results);

}  // namespace
