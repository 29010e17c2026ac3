// Fonts (face look-up through registered files and fontconfig), text
// drawing with a cache of rendered strings, the on-screen log and the
// text-input field.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <unordered_map>

#include "platform/core.h"
#include "platform/internal.h"

using platform::core::state;

namespace {

// ----------------------------------------------------------- face look-up

std::string lowerAscii(std::string s) {
  // Only ASCII letters are folded, so family names in other scripts must match byte for byte.
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  }
  return s;
}

// One face of a file added with dxAddFontFile; resolveFace takes it when any of its families
// equals the lower-cased name, before asking fontconfig.
struct FontFile {
  std::string file;  // native path
  int index = 0;
  std::vector<std::string> families;  // lower-cased (ASCII) UTF-8
};

std::vector<FontFile>& registered() {
  static std::vector<FontFile> r;
  return r;
}

struct FaceRef {
  std::string file;
  int index = 0;
};

// FcInit is tried once and its result kept, so after a failure every fontconfig look-up gives up
// at once.
bool fcReady() {
  static const bool ok = FcInit() == FcTrue;
  return ok;
}

// fontconfig's best match for a family name; with exact set, only a font
// that really carries that family (not a substitute) counts.
bool fcMatch(const std::string& familyUtf8, bool exact, FaceRef& out) {
  if (!fcReady()) return false;
  FcPattern* pat = FcPatternCreate();
  if (!familyUtf8.empty()) FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)familyUtf8.c_str());
  // Asking for Japanese coverage makes the substitute for a family fontconfig lacks one that can
  // still show Japanese text.
  FcLangSet* lang = FcLangSetCreate();
  FcLangSetAdd(lang, (const FcChar8*)"ja");
  FcPatternAddLangSet(pat, FC_LANG, lang);
  FcLangSetDestroy(lang);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  bool ok = true;
  // An exact request checks every family the match lists, folded to lower case, so a font that
  // names itself in several languages matches any one of those names.
  if (exact) {
    ok = false;
    const std::string want = lowerAscii(familyUtf8);
    FcChar8* fam = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
      if (lowerAscii((const char*)fam) == want) ok = true;
    }
  }
  FcChar8* file = nullptr;
  int index = 0;
  if (ok && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    out.file = (const char*)file;
    // The low 16 bits are the face within a collection file; the bits above mark a named instance
    // of a variable font and are dropped.
    out.index = index & 0xFFFF;
  } else {
    ok = false;
  }
  FcPatternDestroy(match);
  return ok;
}

// Resolved once for the process; with no font at all the file stays empty, ttfFont then returns
// null and text draws nothing.
const FaceRef& defaultFace() {
  static FaceRef face;
  static bool done = false;
  if (!done) {
    done = true;
    // IPA Gothic, else whatever Japanese-capable font fontconfig offers.
    if (!fcMatch("IPAGothic", true, face) && !fcMatch("IPAGothic", false, face)) {
      std::fprintf(stderr, "platform: no font found\n");
    }
  }
  return face;
}

std::map<std::string, FaceRef>& faceCache() {
  static std::map<std::string, FaceRef> c;
  return c;
}

// Order: an empty name gives the default face, then registered files in the order they were added,
// then the cache, then an exact fontconfig match, else the default. Registered files come before
// the cache, so a file added after a name was cached is still found.
FaceRef resolveFace(const std::string& faceSjis) {
  const std::string utf8 = dxSjisToUtf8(faceSjis);
  if (utf8.empty()) return defaultFace();
  const std::string want = lowerAscii(utf8);
  for (const FontFile& f : registered()) {
    for (const std::string& fam : f.families) {
      if (fam == want) return FaceRef{f.file, f.index};
    }
  }
  // The cache key is the lower-cased name, so "Gothic" and "gothic" share one entry, and a miss is
  // cached as the default face.
  auto it = faceCache().find(want);
  if (it != faceCache().end()) return it->second;
  FaceRef ref;
  if (!fcMatch(utf8, true, ref)) ref = defaultFace();
  faceCache()[want] = ref;
  return ref;
}

// ----------------------------------------------------------- font objects

bool ensureTtf() {
  if (TTF_WasInit()) return true;
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "platform: cannot start fonts: %s\n", TTF_GetError());
    return false;
  }
  return true;
}

struct FontSpec {
  std::string face;  // Shift-JIS face name, "" = the default face
  int size = 16;
  int type = FONT_ANTIALIAS_EDGE;
  int edge = 0;  // outline width in pixels
  bool bold = false;
  bool italic = false;
};

// Only the two edge types get an outline. A given edge size is capped at 8; with none (0 or less),
// size 48 gives 2 and size 20 gives 1, while edge size 12 gives 8.
int edgeWidth(int type, int edgeSize, int size) {
  if (type != FONT_EDGE && type != FONT_ANTIALIAS_EDGE) return 0;
  if (edgeSize > 0) return std::min(edgeSize, 8);
  return size >= 40 ? 2 : 1;
}

// Zero or a negative size means 16; anything above 256 is cut to 256.
int clampSize(int size) { return size <= 0 ? 16 : std::min(size, 256); }

std::map<std::string, TTF_Font*>& ttfFonts() {
  static std::map<std::string, TTF_Font*> m;
  return m;
}

// Opened fonts stay cached for the process; the key starts with the file and a '|' so
// dxRemoveFontFile can close those of one file, and textShutdown closes them all.
TTF_Font* ttfFont(const FaceRef& face, int size, bool bold, bool italic, int outline) {
  if (face.file.empty() || !ensureTtf()) return nullptr;
  const std::string key = face.file + "|" + std::to_string(face.index) + "|" + std::to_string(size) + "|" +
                          std::to_string(bold) + std::to_string(italic) + "|" + std::to_string(outline);
  auto it = ttfFonts().find(key);
  if (it != ttfFonts().end()) return it->second;
  TTF_Font* f = TTF_OpenFontIndex(face.file.c_str(), size, face.index);
  if (!f) {
    platform::warnOnce("platform: cannot open font " + face.file + ": " + TTF_GetError());
  } else {
    TTF_SetFontStyle(f, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
    if (outline > 0) TTF_SetFontOutline(f, outline);
  }
  ttfFonts()[key] = f;  // a failure is remembered too
  return f;
}

// Default-font settings (global, persistent).
struct Defaults {
  std::string face;
  int size = 16;
  int type = FONT_ANTIALIAS_EDGE;
};
Defaults& defaults() {
  static Defaults d;
  return d;
}

// The default font is never bold or italic and gets the edge width its type and size give with no
// edge size.
FontSpec defaultSpec() {
  FontSpec s;
  s.face = defaults().face;
  s.size = defaults().size;
  s.type = defaults().type;
  s.edge = edgeWidth(s.type, -1, s.size);
  return s;
}

// Font handles map to specs only: no font is opened until a draw, and deleting a handle leaves the
// fonts it opened in the cache.
std::map<int, FontSpec>& fonts() {
  static std::map<int, FontSpec> f;
  return f;
}

// ------------------------------------------------------ rendered strings

struct RenderedText {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
  int offset = 0;  // the edge reaches this far left and up of (x, y)
  // Renderer generation the texture was made under; find drops an entry from an earlier renderer
  // without destroying its texture, which went with that renderer.
  unsigned generation = 0;
};

constexpr size_t kTextCacheSize = 512;

// An LRU list plus a map from key to list node; splice moves a node without invalidating the
// iterators the map holds, so both stay in step.
struct TextCache {
  std::list<std::pair<std::string, RenderedText>> lru;  // most recent first
  std::unordered_map<std::string, std::list<std::pair<std::string, RenderedText>>::iterator> index;

  void dropOne(RenderedText& r) {
    if (r.tex && r.generation == state().rendererGeneration && state().renderer) {
      SDL_DestroyTexture(r.tex);
    }
    r.tex = nullptr;
  }
  void clear() {
    for (auto& e : lru) dropOne(e.second);
    lru.clear();
    index.clear();
  }
  RenderedText* find(const std::string& key) {
    auto it = index.find(key);
    if (it == index.end()) return nullptr;
    lru.splice(lru.begin(), lru, it->second);
    if (it->second->second.generation != state().rendererGeneration) {
      lru.erase(it->second);
      index.erase(it);
      return nullptr;
    }
    return &lru.front().second;
  }
  // Called only after find missed, so the key is new and the map entry points at the new front
  // node.
  RenderedText* add(const std::string& key, const RenderedText& r) {
    lru.emplace_front(key, r);
    index[key] = lru.begin();
    while (lru.size() > kTextCacheSize) {
      dropOne(lru.back().second);
      index.erase(lru.back().first);
      lru.pop_back();
    }
    return &lru.front().second;
  }
};

TextCache& textCache() {
  static TextCache c;
  return c;
}

SDL_Color toColor(int c) {
  return SDL_Color{(Uint8)platform::core::colR(c), (Uint8)platform::core::colG(c),
                   (Uint8)platform::core::colB(c), 255};
}

// Returns a pointer into the cache, valid until an add evicts that entry or the cache is cleared.
// It is null without a renderer, for empty text, or when the font or an SDL step fails; a failure
// is not cached, so the next call tries again. The same string in another colour is a separate
// texture.
const RenderedText* renderText(const FontSpec& spec, const std::string& sjis, int colour, int edgeColour) {
  auto& s = state();
  if (!s.renderer || sjis.empty()) return nullptr;
  const FaceRef face = resolveFace(spec.face);
  const int size = clampSize(spec.size);
  const std::string key = face.file + "|" + std::to_string(face.index) + "|" + std::to_string(size) + "|" +
                          std::to_string(spec.bold) + std::to_string(spec.italic) + "|" +
                          std::to_string(spec.edge) + "|" + std::to_string(colour & 0xFFFFFF) + "|" +
                          std::to_string(edgeColour & 0xFFFFFF) + "|" + sjis;
  if (RenderedText* r = textCache().find(key)) return r;
  TTF_Font* fill = ttfFont(face, size, spec.bold, spec.italic, 0);
  if (!fill) return nullptr;
  const std::string utf8 = dxSjisToUtf8(sjis);
  SDL_Surface* fg = TTF_RenderUTF8_Blended(fill, utf8.c_str(), toColor(colour));
  if (!fg) return nullptr;
  SDL_Surface* out = fg;
  int offset = 0;
  // When the outline font or its render fails, the fill surface is used alone with offset 0, so
  // the text draws without its edge.
  if (spec.edge > 0) {
    TTF_Font* outline = ttfFont(face, size, spec.bold, spec.italic, spec.edge);
    SDL_Surface* bg = outline ? TTF_RenderUTF8_Blended(outline, utf8.c_str(), toColor(edgeColour)) : nullptr;
    if (bg) {
      // The outline glyphs are spec.edge wider on every side.
      SDL_SetSurfaceBlendMode(fg, SDL_BLENDMODE_BLEND);
      // With edge 2 the fill goes to (2, 2) on the outline surface, and drawSpec places the whole
      // at (x - 2, y - 2), so the fill lands at (x, y).
      SDL_Rect at{spec.edge, spec.edge, fg->w, fg->h};
      SDL_BlitSurface(fg, nullptr, bg, &at);
      SDL_FreeSurface(fg);
      out = bg;
      offset = spec.edge;
    }
  }
  RenderedText r;
  r.tex = SDL_CreateTextureFromSurface(s.renderer, out);
  r.w = out->w;
  r.h = out->h;
  r.offset = offset;
  r.generation = s.rendererGeneration;
  // Frees the outline surface when the fill was blitted onto it (the fill is already freed), else
  // the fill; the texture holds its own copy of the pixels.
  SDL_FreeSurface(out);
  if (!r.tex) return nullptr;
  return textCache().add(key, r);
}

// The draw key names every input that changes the pixels; within gives it the box the text covers
// only when the string can be rendered now. The lambda renders again when it runs, a cache hit
// unless the entry was evicted or the renderer replaced.
void drawSpec(int x, int y, const FontSpec& spec, const std::string& sjis, int colour, int edgeColour) {
  if (!state().renderer || sjis.empty()) return;
  // The key holds the face the name resolves to now: registering a font
  // file can change it.
  const FaceRef face = resolveFace(spec.face);
  platform::core::DrawKey key;
  key.bytes = "text";
  key << x << y << face.file << face.index << spec.size << spec.type << spec.edge << (spec.bold ? 1 : 0)
      << (spec.italic ? 1 : 0) << colour << edgeColour << sjis;
  if (const RenderedText* r = renderText(spec, sjis, colour, edgeColour)) {
    key.within(x - r->offset, y - r->offset, r->w, r->h);
  }
  platform::core::submitDraw(key, [=] {
    const RenderedText* r = renderText(spec, sjis, colour, edgeColour);
    if (!r || !platform::core::applyBlend(r->tex, true)) return;
    SDL_SetTextureScaleMode(r->tex, SDL_ScaleModeNearest);
    const SDL_Rect dst{x - r->offset, y - r->offset, r->w, r->h};
    SDL_RenderCopy(state().renderer, r->tex, nullptr, &dst);
  });
}

// ---------------------------------------------------------- text fields

struct TextField {
  // Counted in Shift-JIS bytes, 0 to 4096, so a double-byte character takes two.
  int maxBytes = 0;
  bool cancelValid = false;
  bool singleByteOnly = false;
  bool numberOnly = false;
  std::string text;  // Shift-JIS
  int state = TEXT_INPUT_EDITING;
};

std::map<int, TextField>& fields() {
  static std::map<int, TextField> f;
  return f;
}
// Handle of the field that receives typed text and keys, 0 when none; it counts only while that
// field is still editing (see activeField).
int g_activeField = 0;

// Lead bytes of Shift-JIS double-byte characters; whatever byte follows one is taken as its trail.
bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Cuts a Shift-JIS string to at most n bytes without splitting a character.
std::string cutSjis(const std::string& s, size_t n) {
  size_t i = 0;
  while (i < s.size()) {
    // A lead byte at the very end counts as one byte. For a double-byte character followed by 'A',
    // n = 1 gives "", n = 2 the character and n = 3 both.
    const size_t len = isLeadByte((unsigned char)s[i]) && i + 1 < s.size() ? 2 : 1;
    if (i + len > n) break;
    i += len;
  }
  return s.substr(0, i);
}

TextField* activeField() {
  auto it = fields().find(g_activeField);
  if (it == fields().end() || it->second.state != TEXT_INPUT_EDITING) return nullptr;
  return &it->second;
}

void stopTextInput() {
  g_activeField = 0;
  if (state().started) SDL_StopTextInput();
}

// ----------------------------------------------------------- screen log

std::string& screenLog() {
  static std::string s;
  return s;
}

}  // namespace

namespace platform::core {

void textStartup() {
  ensureTtf();
  // SDL starts with text input on; it is only wanted while a field is active.
  SDL_StopTextInput();
}

// The frame is settled first; then every cache and setting here returns to its start state, the
// default font included, while registered font files and the face cache are kept.
void textShutdown() {
  settleFrame();
  textCache().clear();
  for (auto& [k, f] : ttfFonts()) {
    if (f) TTF_CloseFont(f);
  }
  ttfFonts().clear();
  fonts().clear();
  fields().clear();
  g_activeField = 0;
  screenLog().clear();
  defaults() = Defaults();
  if (TTF_WasInit()) TTF_Quit();
}

// Font 0 is the default font as it is when drawn; an unknown handle draws nothing. The trace
// records the fill colour only, and only a text field's caret is drawn untraced.
void drawTextRaw(int x, int y, const std::string& sjis, int colour, int edgeColour, int font, bool trace) {
  FontSpec spec;
  if (font == 0) {
    spec = defaultSpec();
  } else {
    auto it = fonts().find(font);
    if (it == fonts().end()) return;
    spec = it->second;
  }
  if (trace && tracing()) {
    auto c = makeCall("text", font);
    c.x[0] = x;
    c.y[0] = y;
    c.colour = colour;
    c.fontSize = spec.size;
    c.text = sjis;
    traceDraw(c);
  }
  drawSpec(x, y, spec, sjis, colour, edgeColour);
}

bool textFieldActive() { return activeField() != nullptr; }

std::string fontFileForFace(const std::string& faceSjis) { return resolveFace(faceSjis).file; }

// Typed text is added a character at a time: line breaks are dropped, the field's filters skip
// characters, and the first character that would pass maxBytes ends the input. With maxBytes 5 and
// 4 bytes held, typing a double-byte character and then 'A' adds nothing.
void textFieldText(const std::string& sjis) {
  TextField* f = activeField();
  if (!f) return;
  size_t i = 0;
  while (i < sjis.size()) {
    const unsigned char b = (unsigned char)sjis[i];
    const size_t len = isLeadByte(b) && i + 1 < sjis.size() ? 2 : 1;
    const std::string ch = sjis.substr(i, len);
    i += len;
    if (ch[0] == '\r' || ch[0] == '\n') continue;
    if (f->singleByteOnly && len != 1) continue;
    // Number fields take digits, '-' and '.' in any order and count, so "-1.2.3" is accepted.
    if (f->numberOnly && !(len == 1 && ((ch[0] >= '0' && ch[0] <= '9') || ch[0] == '-' || ch[0] == '.'))) {
      continue;
    }
    if (f->text.size() + len > (size_t)f->maxBytes) break;
    f->text += ch;
  }
}

// A confirmed or cancelled field is no longer active, so later keys and typed text go nowhere
// until dxActivateTextInput. Escape does nothing on a field that cannot be cancelled.
void textFieldKey(int dik) {
  TextField* f = activeField();
  if (!f) return;
  if (dik == DIK_RETURN) {
    f->state = TEXT_INPUT_CONFIRMED;
    stopTextInput();
  } else if (dik == DIK_ESCAPE && f->cancelValid) {
    f->state = TEXT_INPUT_CANCELLED;
    stopTextInput();
  } else if (dik == DIK_BACK && !f->text.empty()) {
    // Cutting to one byte less than the length drops the whole last character: both bytes when it
    // is double-byte.
    f->text = cutSjis(f->text, f->text.size() - 1);
  }
}

void drawScreenLog() {
  const std::string& log = screenLog();
  if (log.empty() || !state().renderer) return;
  // Over everything, whatever blend the frame left behind.
  auto& s = state();
  const int mode = s.blendMode, param = s.blendParam;
  const int r = s.brightR, g = s.brightG, b = s.brightB;
  s.blendMode = BLEND_NONE;
  s.blendParam = 255;
  s.brightR = s.brightG = s.brightB = 255;
  FontSpec spec;
  spec.size = 16;
  spec.edge = 1;
  int y = 0;
  size_t start = 0;
  // Lines are drawn 18 pixels apart from y = 0 until the screen height; an empty line keeps its
  // row but draws nothing.
  while (start <= log.size() && y < kScreenH) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    if (end > start) drawSpec(2, y, spec, log.substr(start, end - start), 0xFFFFFF, 0);
    y += 18;
    start = end + 1;
  }
  s.blendMode = mode;
  s.blendParam = param;
  s.brightR = r;
  s.brightG = g;
  s.brightB = b;
}

}  // namespace platform::core

// ------------------------------------------------------------ font state

int dxSetDefaultFontType(int type) {
  // Defaults are read at each draw with font 0, so a change applies to the next dxDrawText; fonts
  // already created keep their own type and size.
  defaults().type = type;
  return 0;
}

int dxSetDefaultFontSize(int size) {
  defaults().size = clampSize(size);
  return 0;
}

int dxSetDefaultFontFace(const char* face, int charset) {
  defaults().face = face ? face : "";
  return 0;
}

int dxCreateFont(const char* face, int size, int thickness, int type, int charset, int edgeSize, int italic,
                 int handle) {
  // Opened lazily at the first draw, so a creation under async loading
  // returns at once like every queued load.
  FontSpec spec;
  // An empty face copies the default face now, so a later dxSetDefaultFontFace leaves this font as
  // it is.
  spec.face = (face && *face) ? face : defaults().face;
  spec.size = clampSize(size);
  spec.type = type;
  spec.edge = edgeWidth(type, edgeSize, spec.size);
  // A thickness of 7 or more draws bold; anything less draws regular.
  spec.bold = thickness >= 7;
  spec.italic = italic != 0;
  const int h = platform::newHandle(platform::HANDLE_FONT);
  fonts()[h] = spec;
  return h;
}

int dxDeleteHandle(int handle) {
  switch (platform::handleType(handle)) {
    case platform::HANDLE_FILE:
      return platform::closeRoutedFile(handle) ? 0 : -1;
    case platform::HANDLE_FONT:
      return fonts().erase(handle) ? 0 : -1;
    default:
      return -1;
  }
}

int dxResetFonts() {
  fonts().clear();
  return 0;
}

int dxDrawText(int x, int y, const char* text, int colour, int edgeColour) {
  if (!text) return -1;
  platform::core::drawTextRaw(x, y, text, colour, edgeColour, 0, true);
  return 0;
}

int dxDrawFormattedText(int x, int y, int colour, const char* format, ...) {
  if (!format) return -1;
  char buf[4096];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  platform::core::drawTextRaw(x, y, buf, colour, 0, 0, true);
  return 0;
}

int dxDrawTextWithFont(int x, int y, const char* text, int colour, int font, int edgeColour, int vertical) {
  if (!text || platform::handleType(font) != platform::HANDLE_FONT || !fonts().count(font)) {
    return -1;
  }
  platform::core::drawTextRaw(x, y, text, colour, edgeColour, font, true);
  return 0;
}

int dxDrawFormattedTextWithFont(int x, int y, int colour, int font, const char* format, ...) {
  if (!format || platform::handleType(font) != platform::HANDLE_FONT || !fonts().count(font)) {
    return -1;
  }
  char buf[4096];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  platform::core::drawTextRaw(x, y, buf, colour, 0, font, true);
  return 0;
}

// Always measures with the default font, regular and with no edge, whatever font drew the text.
// byteLength is a maximum: the text also stops at a NUL.
int dxGetTextWidth(const char* text, int byteLength, int vertical) {
  if (!text || byteLength <= 0) return 0;
  const size_t n = strnlen(text, (size_t)byteLength);
  const FontSpec spec = defaultSpec();
  TTF_Font* f = ttfFont(resolveFace(spec.face), clampSize(spec.size), false, false, 0);
  if (!f) return 0;
  int w = 0, h = 0;
  // A length that ends inside a double-byte character measures up to it.
  const std::string utf8 = dxSjisToUtf8(cutSjis(std::string(text, n), n));
  if (TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0) return 0;
  return w;
}

int dxAddFontFile(const char* path) {
  if (!path || !*path) return 0;
  platform::core::settleFrame();  // a face name may resolve to the new file
  const std::string native = dxNativePath(path);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !fcReady()) {
    // The original font files are not shipped, so a missing one is expected:
    // its faces come from the installed fonts. A file that is there but
    // unusable is still reported below.
    return 0;
  }
  // The text cache needs no clearing here: its keys hold the resolved file. Adding the same file
  // twice registers its faces twice.
  FcFontSet* set = FcFontSetCreate();
  int faces = 0;
  FcFreeTypeQueryAll((const FcChar8*)native.c_str(), (unsigned)-1, nullptr, &faces, set);
  int added = 0;
  for (int i = 0; i < set->nfont; ++i) {
    FontFile f;
    f.file = native;
    int index = 0;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    if (index >> 16) continue;  // named instances of variable fonts
    f.index = index & 0xFFFF;
    FcChar8* fam = nullptr;
    for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &fam) == FcResultMatch; ++k) {
      f.families.push_back(lowerAscii((const char*)fam));
    }
    if (!f.families.empty()) {
      registered().push_back(std::move(f));
      ++added;
    }
  }
  FcFontSetDestroy(set);
  if (added == 0) {
    platform::warnOnce("platform: not a usable font file: " + native);
    return 0;
  }
  return 1;
}

// Returns 0 when no face of the file was registered. The face cache keeps its fontconfig answers,
// and a name that resolved through this file goes back to fontconfig at the next draw.
int dxRemoveFontFile(const char* path) {
  if (!path) return 0;
  platform::core::settleFrame();
  const std::string native = dxNativePath(path);
  const size_t before = registered().size();
  std::erase_if(registered(), [&](const FontFile& f) { return f.file == native; });
  if (registered().size() == before) return 0;
  // Fonts opened from the file, and strings drawn in them, go with it: they
  // are cached by file name, and another font may be put under that name.
  const std::string prefix = native + "|";
  std::erase_if(ttfFonts(), [&](const auto& entry) {
    if (entry.first.compare(0, prefix.size(), prefix) != 0) return false;
    if (entry.second) TTF_CloseFont(entry.second);
    return true;
  });
  // Every rendered string goes, not only those of this file, since the cache is not indexed by
  // file.
  textCache().clear();
  return 1;
}

// -------------------------------------------------------------- screen log

int dxScreenPrintf(const char* format, ...) {
  if (!format) return -1;
  char buf[4096];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  std::string& log = screenLog();
  // The log is one string split at '\n' when drawn, so text without a newline continues the same
  // line at the next call.
  log += buf;
  // A runaway log keeps only its tail.
  if (log.size() > 16384) log.erase(0, log.size() - 16384);
  return 0;
}

int dxClearScreenLog() {
  screenLog().clear();
  return 0;
}

// ------------------------------------------------------------ text fields

int dxSetImeEnabled(int flag) { return 0; }  // SDL's text input covers the IME

int dxCreateTextInput(int maxLength, int cancelValid, int singleByteOnly, int numberOnly, int flag) {
  TextField f;
  // A field of 0 bytes accepts nothing. A new field starts in editing state but takes input only
  // once activated.
  f.maxBytes = std::max(0, std::min(maxLength, 4096));
  f.cancelValid = cancelValid != 0;
  f.singleByteOnly = singleByteOnly != 0;
  f.numberOnly = numberOnly != 0;
  const int h = platform::newHandle(platform::HANDLE_TEXT_INPUT);
  fields()[h] = f;
  return h;
}

int dxActivateTextInput(int handle) {
  auto it = fields().find(handle);
  if (it == fields().end()) return -1;
  // Activating a field takes input from any other, which keeps its state; a confirmed or cancelled
  // field goes back to editing with its text.
  it->second.state = TEXT_INPUT_EDITING;
  g_activeField = handle;
  if (state().started) SDL_StartTextInput();
  return 0;
}

int dxSetTextInputText(int handle, const char* text) {
  auto it = fields().find(handle);
  if (it == fields().end()) return -1;
  // Only the byte limit applies here, without splitting a character; the single-byte and number
  // filters do not.
  it->second.text = cutSjis(text ? text : "", (size_t)it->second.maxBytes);
  return 0;
}

int dxGetTextInputState(int handle) {
  auto it = fields().find(handle);
  return it == fields().end() ? TEXT_INPUT_NONE : it->second.state;
}

int dxGetTextInputText(int handle, char* buffer, int bufferSize) {
  auto it = fields().find(handle);
  if (it == fields().end() || !buffer || bufferSize <= 0) return -1;
  // At most bufferSize - 1 bytes go in, never half a character; bufferSize 1 gives "" and the
  // count returned leaves out the terminator.
  const std::string t = cutSjis(it->second.text, (size_t)bufferSize - 1);
  std::memcpy(buffer, t.c_str(), t.size() + 1);
  return (int)t.size();
}

int dxDeleteTextInput(int handle) {
  if (!fields().erase(handle)) return -1;
  if (g_activeField == handle) stopTextInput();
  return 0;
}

int dxDrawTextInput(int x, int y, int handle) {
  auto it = fields().find(handle);
  if (it == fields().end()) return -1;
  const TextField& f = it->second;
  platform::core::drawTextRaw(x, y, f.text, 0xFFFFFF, 0, 0, true);
  if (g_activeField == handle && f.state == TEXT_INPUT_EDITING) {
    // The caret is placed by the default font's width, the font the field's text is drawn in, and
    // only while the field is active and editing.
    const int w = f.text.empty() ? 0 : dxGetTextWidth(f.text.c_str(), (int)f.text.size());
    platform::core::drawTextRaw(x + w, y, "|", 0xFFFFFF, 0, 0, false);
  }
  return 0;
}
