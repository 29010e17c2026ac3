// Font files on any bytes: registered the way the game registers its own
// (the family names read from the file), then a face of it opened by family
// and a line of text measured in it.
#include <fontconfig/fontconfig.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/core.h"
#include "platform/dx.h"

namespace {

// The first family the file's first face names ("" when none).
std::string firstFamily(const char* path) {
  int count = 0;
  FcPattern* face = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path), 0, nullptr, &count);
  if (!face) return {};
  FcChar8* family = nullptr;
  std::string name;
  if (FcPatternGetString(face, FC_FAMILY, 0, &family) == FcResultMatch)
    name = reinterpret_cast<const char*>(family);
  FcPatternDestroy(face);
  return name;
}

}  // namespace

int fuzz::font(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    headless();
    workFolder();
    return true;
  }();
  (void)ready;
  const char* const path = "fuzz.ttf";
  if (!writeFile(path, data, size)) return 0;
  if (dxAddFontFile(path) == 1) {
    const std::string family = dxUtf8ToSjis(firstFamily(path));
    if (!family.empty() && dxSetDefaultFontFace(family.c_str()) == 0) {
      dxSetDefaultFontSize(size > 0 ? 8 + data[0] % 64 : 16);
      static const std::string text = inLiteralCharset("Brindlewick 0123 あいう 漢字 ｶﾅ!?");
      dxGetTextWidth(text.c_str(), static_cast<int>(text.size()));
    }
    dxRemoveFontFile(path);
  }
  // Opened faces are cached by file name: close them, the next file has the same name.
  platform::core::textShutdown();
  return 0;
}
