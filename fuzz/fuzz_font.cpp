// Font files on any bytes: registered the way the game registers its own
// (the family names read from the file), then a face of it opened by family
// and a line of text measured in it.
#include <fontconfig/fontconfig.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/core.h"
#include "platform/dx.h"

// LeakSanitizer's switches, present only in sanitizer builds.
extern "C" __attribute__((weak)) void __lsan_disable();
extern "C" __attribute__((weak)) void __lsan_enable();

namespace {

// fontconfig's configuration is loaded once and kept for the process. Loaded
// here with leak tracking off, it needs no suppression, so the fuzzer can keep
// the fast unwinder (the slow one, needed to name fontconfig's frames, costs
// most of a run); every allocation after it is still tracked.
void loadFontconfigOnce() {
  if (__lsan_disable) __lsan_disable();
  FcInit();
  if (__lsan_enable) __lsan_enable();
}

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
    loadFontconfigOnce();
    // The fallback face stays open between files; closed at exit, as the
    // game closes it, it is not taken for a leak. The first shutdown makes
    // the text caches, so they are destroyed only after the handler.
    platform::core::textShutdown();
    std::atexit([] { platform::core::textShutdown(); });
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
    // Closes the faces opened from it: the next file has the same name. The
    // fallback face stays open, as in the game.
    dxRemoveFontFile(path);
  }
  return 0;
}
