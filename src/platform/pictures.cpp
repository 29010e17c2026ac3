// Pictures (loading, sheets, movies, the HSB filter) and every picture and
// box draw with the blend mode, parameter and brightness in force.
#include "platform/pictures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "platform/core.h"
#include "platform/internal.h"
#include "platform/picture_codec.h"
#include "platform/stream.h"

using platform::core::state;
using namespace platform::pic;

namespace platform::pic {

// A texture with one owner (copying is refused, so it is destroyed at most once). drop destroys it
// only while the renderer that made it is still current; one from an earlier renderer generation
// is only forgotten. The three keys tell the rule wipe what the mask now holds: border, rule
// handle and trans.
struct OwnedTexture {
  SDL_Texture* tex = nullptr;
  unsigned generation = 0;
  int key1 = -1, key2 = -1, key3 = -1;
  OwnedTexture() = default;
  OwnedTexture(const OwnedTexture&) = delete;
  OwnedTexture& operator=(const OwnedTexture&) = delete;
  void drop() {
    if (tex && generation == state().rendererGeneration && state().renderer) SDL_DestroyTexture(tex);
    tex = nullptr;
  }
  ~OwnedTexture() { drop(); }
};

}  // namespace platform::pic

namespace {

// A std::map keeps each Picture at a fixed address while other handles are added or erased.
// Deferred draws still look their picture up again by handle, since the entry itself may be erased
// before they run.
std::map<int, Picture>& pictures() {
  // Never destroyed: a process that exits without dxEnd must not release
  // textures after SDL's state is gone.
  static auto* p = new std::map<int, Picture>();
  return *p;
}

Picture* findPicture(int handle) {
  // The handle's kind is checked first, so a handle of another kind never matches a picture,
  // whatever number it carries.
  if (platform::handleType(handle) != platform::HANDLE_PICTURE) return nullptr;
  auto it = pictures().find(handle);
  return it == pictures().end() ? nullptr : &it->second;
}

bool endsWithOgv(const char* path) {
  const size_t n = std::strlen(path);
  if (n < 4) return false;
  const char* e = path + n - 4;
  // The letters are compared without case by setting bit 0x20, so "intro.OGV" and "intro.ogv" both
  // count as movies; the dot must match exactly.
  return e[0] == '.' && (e[1] | 0x20) == 'o' && (e[2] | 0x20) == 'g' && (e[3] | 0x20) == 'v';
}

std::atomic<unsigned> g_pictureReads{0};  // files read for pixels, for dxtest

// Reads and decodes a picture through the routed file operations (any thread).
bool loadPixels(const std::string& path, platform::Pixels& out) {
  // Counted before the read, so failed reads and later re-reads of let-go pixels are counted too.
  ++g_pictureReads;
  std::vector<unsigned char> bytes;
  if (!dxReadWholeFile(path.c_str(), bytes)) {
    platform::warnOnce("platform: picture not found: " + dxNativePath(path.c_str()));
    return false;
  }
  std::string error;
  if (!platform::decodePicture(bytes.data(), bytes.size(), out, error)) {
    platform::warnOnce("platform: cannot read picture " + dxNativePath(path.c_str()) + ": " + error);
    return false;
  }
  return true;
}

// Takes the decoded pixels by move. Setting dirty makes the next textureOf upload them and keeps
// releasePixels from dropping them first; the serial bump changes every draw key of the picture.
// Callbacks queued while the load was pending (filters) then run once on the fresh pixels and are
// cleared.
void fillTexels(Texels& t, platform::Pixels&& p) {
  t.w = p.width;
  t.h = p.height;
  t.px = std::move(p.argb);
  t.hasAlpha = p.hasAlpha;
  t.pending = false;
  t.dirty = true;
  ++t.serial;
  for (auto& f : t.whenReady) f(t);
  t.whenReady.clear();
}

}  // namespace

namespace platform::pic {

// The pixels back in memory after they were let go.
bool ensurePixels(Texels& t) {
  // Pixels already present are kept as they are; movies and pending loads are never read.
  // Otherwise the file is read again, and a result whose size differs from the size already in use
  // is refused, leaving px empty and returning false.
  if (!t.px.empty() || t.movieId || t.pending) return !t.px.empty();
  platform::Pixels p;
  if (t.path.empty() || !loadPixels(t.path, p) || p.width != t.w || p.height != t.h) return false;
  t.px = std::move(p.argb);
  return true;
}

void releasePixels(Texels& t) {
  // Pixels stay when they were marked to be kept (filtered, modulated or wiped pictures, which the
  // file cannot give back), when there is no path to read them again from, or while they are not
  // yet uploaded.
  if (t.keepPixels || t.path.empty() || t.dirty) return;
  // Swapping with an empty buffer gives the memory back, which clear() alone need not do.
  platform::PixelBuffer().swap(t.px);
}

void pictureSize(const Picture& p, int& w, int& h) {
  // A pending picture has size 0 x 0. A movie whose size is not yet known asks the movie player; a
  // sheet piece has its own size, anything else the whole texels.
  w = h = 0;
  const Texels& t = *p.texels;
  if (t.pending) return;
  if (t.movieId) {
    w = t.w;
    h = t.h;
    if (w <= 0 || h <= 0) platform::movie::size(t.movieId, w, h);
    return;
  }
  if (p.piece) {
    w = p.w;
    h = p.h;
  } else {
    w = t.w;
    h = t.h;
  }
}

}  // namespace platform::pic

namespace {

// A texture of the pixels (opaque: alpha forced to 255), made on demand on
// the main thread and re-uploaded after a filter.
SDL_Texture* textureOf(Texels& t, bool opaque) {
  auto& s = state();
  // Textures from an earlier renderer generation are only forgotten, not destroyed, and the pixels
  // are marked dirty so they are uploaded again to the new renderer.
  if (!s.renderer || t.pending || t.w <= 0 || t.h <= 0) return nullptr;
  if (t.generation != s.rendererGeneration) {
    t.tex = nullptr;
    t.opaque = nullptr;
    t.baked.clear();
    t.generation = s.rendererGeneration;
    t.dirty = true;
  }
  if (t.movieId) return t.tex;
  // An opaque copy differs from the texture only where some alpha is below 255, so without alpha
  // the plain texture serves.
  if (opaque && !t.hasAlpha) opaque = false;
  // Baked and opaque copies derive from the old pixels, so both go before the upload. The main
  // texture keeps its size and is made only once. The uploads count moves on, which tells inkOf
  // its measurements are stale.
  if (t.dirty) {
    t.dropBaked();
    if (t.opaque) SDL_DestroyTexture(t.opaque);
    t.opaque = nullptr;
    if (!t.tex) {
      t.tex = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.w, t.h);
      if (!t.tex) {
        std::fprintf(stderr, "platform: cannot make a texture: %s\n", SDL_GetError());
        return nullptr;
      }
    }
    if (!ensurePixels(t)) return nullptr;
    SDL_UpdateTexture(t.tex, nullptr, t.px.data(), t.w * 4);
    t.dirty = false;
    ++t.uploads;
  }
  if (!opaque) {
    releasePixels(t);
    return t.tex;
  }
  // The opaque copy forces every alpha to 255 (0x80FF0000 becomes 0xFFFF0000). The original pixels
  // may be let go as soon as they are copied into solid; if anything fails the plain texture is
  // drawn instead.
  if (!t.opaque) {
    if (!ensurePixels(t)) return t.tex;
    platform::PixelBuffer solid(t.px);
    releasePixels(t);
    for (auto& p : solid) p |= 0xFF000000u;
    t.opaque = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.w, t.h);
    if (!t.opaque) return t.tex;
    SDL_UpdateTexture(t.opaque, nullptr, solid.data(), t.w * 4);
  }
  return t.opaque;
}

// Pulls the movie's newest frame into its streaming texture.
void updateMovie(Texels& t) {
  // The movie's texture is rebuilt when the frame size changes and its size recorded in the
  // texels, which pictureSize then reports. A frame with fewer values than its stated width times
  // height is skipped, so the previous frame stays.
  auto& s = state();
  if (!s.renderer) return;
  if (t.generation != s.rendererGeneration) {
    t.tex = nullptr;
    t.generation = s.rendererGeneration;
  }
  int w = 0, h = 0;
  std::vector<uint32_t> rgba;
  if (!platform::movie::frame(t.movieId, w, h, rgba)) return;
  if (w <= 0 || h <= 0 || rgba.size() < (size_t)w * h) return;
  if (!t.tex || w != t.w || h != t.h) {
    if (t.tex) SDL_DestroyTexture(t.tex);
    t.tex = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    t.w = w;
    t.h = h;
    if (!t.tex) return;
  }
  SDL_UpdateTexture(t.tex, nullptr, rgba.data(), w * 4);
}

// The texture and source rectangle of a picture ready to draw, with the blend
// state applied. Null when there is nothing to draw.
SDL_Texture* prepareRaw(Picture& p, bool trans, SDL_Rect& src) {
  // textureOf is asked for the opaque texture when trans is 0, so the texels' alpha is ignored.
  // The size is taken after updateMovie, which may have set a movie's size just now. applyBlend
  // refusing (alpha 0) means nothing is drawn.
  Texels& t = *p.texels;
  if (t.pending || !state().renderer) return nullptr;
  if (t.movieId) updateMovie(t);
  SDL_Texture* tex = textureOf(t, !trans);
  if (!tex) return nullptr;
  int w, h;
  pictureSize(p, w, h);
  if (w <= 0 || h <= 0) return nullptr;
  src = SDL_Rect{p.piece ? p.sx : 0, p.piece ? p.sy : 0, w, h};
  if (!platform::core::applyBlend(tex, trans)) return nullptr;
  return tex;
}

SDL_Texture* prepare(Picture& p, bool trans, SDL_Rect& src) {
  // On the software renderer the draw goes through a copy with the modulation baked in.
  SDL_Texture* tex = prepareRaw(p, trans, src);
  return tex && softwareRenderer() ? bakedFor(*p.texels, tex, false) : tex;
}

// prepare for a draw mirrored left to right: on the software renderer a
// mirrored copy with src moved onto it, so the draw needs no flip (mirrored
// is then false).
SDL_Texture* prepareMirrored(Picture& p, bool trans, SDL_Rect& src, bool& mirrored) {
  SDL_Texture* tex = prepareRaw(p, trans, src);
  // mirrored starts true so every path that keeps the plain texture still draws with a flip.
  mirrored = true;
  if (!tex || !softwareRenderer() || p.texels->movieId) return tex;
  SDL_Texture* flipped = bakedFor(*p.texels, tex, true);
  if (flipped == tex) return tex;
  // src moves onto the mirrored copy: in a 100-wide picture a part at x 10, width 30, lies at x 60
  // once mirrored.
  src.x = p.texels->w - src.x - src.w;
  mirrored = false;
  return flipped;
}

void traceCorners(dxtest::DrawCall& c, double x0, double y0, double x1, double y1, double x2, double y2,
                  double x3, double y3) {
  const double xs[4] = {x0, x1, x2, x3};
  const double ys[4] = {y0, y1, y2, y3};
  for (int i = 0; i < 4; ++i) {
    // Corners are rounded to the nearest whole pixel for the trace.
    c.x[i] = (int)std::lround(xs[i]);
    c.y[i] = (int)std::lround(ys[i]);
  }
}

void traceRect(const char* op, int handle, int x, int y, int w, int h) {
  if (!platform::core::tracing()) return;
  auto c = platform::core::makeCall(op, handle);
  traceCorners(c, x, y, x + w, y, x + w, y + h, x, y + h);
  platform::core::traceDraw(c);
}

// Draws a textured parallelogram (or any quad, as two triangles). Corners
// TL, TR, BR, BL; uv the matching texture corners.
void drawQuad(SDL_Texture* tex, const SDL_Rect& src, const float xs[4], const float ys[4], bool mirror) {
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  if (tw <= 0 || th <= 0) return;
  // Texture coordinates are fractions of the texture: a part at x 32, width 32, in a 128-wide
  // texture spans u 0.25 to 0.5. Mirroring swaps the two u ends.
  float u0 = (float)src.x / tw, u1 = (float)(src.x + src.w) / tw;
  const float v0 = (float)src.y / th, v1 = (float)(src.y + src.h) / th;
  if (mirror) std::swap(u0, u1);
  Uint8 r = 255, g = 255, b = 255, a = 255;
  // The colour goes into the vertices; the texture's own modulation is reset
  // so it is not applied twice.
  SDL_GetTextureColorMod(tex, &r, &g, &b);
  SDL_GetTextureAlphaMod(tex, &a);
  // The modulation is put back after the draw so later draws of this texture still see it.
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  const SDL_Color col{r, g, b, a};
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i].position = SDL_FPoint{xs[i], ys[i]};
    v[i].color = col;
    v[i].tex_coord = SDL_FPoint{us[i], vs[i]};
  }
  // Two triangles, TL-TR-BR and TL-BR-BL, sharing the TL-BR diagonal.
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(state().renderer, tex, v, 4, idx, 6);
  SDL_SetTextureColorMod(tex, r, g, b);
  SDL_SetTextureAlphaMod(tex, a);
}

// Removes the pictures of a failed async load.
void dropHandles(const std::vector<int>& handles, const std::shared_ptr<Texels>& texels) {
  for (int h : handles) {
    auto it = pictures().find(h);
    // Only handles that still refer to this load's texels are removed; a handle whose picture was
    // replaced in the meantime stays.
    if (it == pictures().end() || it->second.texels != texels) continue;
    pictures().erase(it);
    platform::forgetHandlePath(h);
  }
}

// Loads a picture (or a sheet's pixels) now, or queues it when async loading
// is on. onDone runs on the main thread with the result.
void loadInto(const std::string& path, std::shared_ptr<Texels> texels, std::function<bool(Texels&)> check,
              std::vector<int> handles) {
  // The path is kept so ensurePixels can read the pixels again after they are let go. On a
  // synchronous failure the texels stay empty and not pending, which callers check.
  texels->path = path;
  if (!platform::asyncLoadEnabled()) {
    platform::Pixels p;
    if (loadPixels(path, p)) fillTexels(*texels, std::move(p));
    return;
  }
  // A missing file still fails at once, so fallback chains keep working
  // while loads are queued.
  StreamFunctionTable* files = dxStreamFunctions();
  // A handle of 0 or -1 from the stream open counts as not found.
  const int probe = files->open(path.c_str(), 0, 0, 0);
  if (probe == 0 || probe == -1) {
    platform::warnOnce("platform: picture not found: " + dxNativePath(path.c_str()));
    return;
  }
  files->close(probe);
  // pending is set before the job is queued; result and ok are shared between the read and the
  // completion, and the weak pointer lets a deleted picture's texels go while its read is still
  // queued.
  texels->pending = true;
  auto result = std::make_shared<platform::Pixels>();
  auto ok = std::make_shared<bool>(false);
  std::weak_ptr<Texels> weak = texels;
  platform::queueAsync([path, result, ok] { *ok = loadPixels(path, *result); },
                       [weak, result, ok, check, handles] {
                         auto t = weak.lock();
                         if (!t) return;  // deleted while queued
                         if (*ok) {
                           fillTexels(*t, std::move(*result));
                           if (!check || check(*t)) return;
                         }
                         // Reached when the read failed or check refused the pixels: the texels
                         // stop waiting and every handle of this load is removed.
                         t->pending = false;
                         dropHandles(handles, t);
                       });
}

// The draws themselves, run when the frame is settled (below).
void drawStretched(int x1, int y1, int x2, int y2, int handle, int trans);
void drawRuleWipe(int x, int y, int handle, int trans, int ruleHandle, int border);
void drawBox(int x1, int y1, int x2, int y2, int colour, int fill);

// A draw's key: the picture and what its pixels are now. A movie's picture
// changes under its handle, so its draws never repeat.
platform::core::DrawKey keyOf(const char* op, int handle, const Picture& p) {
  // The serial makes a draw recorded after a load or filter differ from one before it. The movie
  // counter is bumped for every movie key, so no two are equal. The last part changes once the
  // picture has been drawn modulated.
  static int movieDraws = 0;
  platform::core::DrawKey k;
  k.bytes = op;
  k << handle << static_cast<int>(p.texels->serial) << (p.texels->pending ? 1 : 0)
    << (p.texels->movieId ? ++movieDraws : 0) << (drawnModulatedBefore(*p.texels) ? 1 : 0);
  return k;
}

}  // namespace

// ------------------------------------------------------------ draw state

namespace platform::core {

// Defaults: no blending, parameter 255, full brightness on all three channels, nearest-pixel
// filtering.
void resetDrawState() {
  auto& s = state();
  s.blendMode = BLEND_NONE;
  s.blendParam = 255;
  s.brightR = s.brightG = s.brightB = 255;
  s.textureFilter = 0;
}

// ALPHA blends with the parameter as alpha and ADD adds with it; NONE blends at 255 when the
// texels' alpha counts and copies otherwise. Brightness becomes the colour modulation (brightR 128
// halves red). False when the alpha is 0 or below, and the caller then draws nothing.
bool applyBlend(SDL_Texture* tex, bool honourAlpha) {
  auto& s = state();
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  int alpha = 255;
  if (s.blendMode == BLEND_ALPHA) {
    alpha = s.blendParam;
  } else if (s.blendMode == BLEND_ADD) {
    mode = SDL_BLENDMODE_ADD;
    alpha = s.blendParam;
  } else if (!honourAlpha) {
    // NONE ignores its parameter; trans = 0 also ignores the texels' alpha.
    mode = SDL_BLENDMODE_NONE;
  }
  if (alpha <= 0) return false;
  SDL_SetTextureBlendMode(tex, mode);
  SDL_SetTextureAlphaMod(tex, (Uint8)alpha);
  SDL_SetTextureColorMod(tex, (Uint8)s.brightR, (Uint8)s.brightG, (Uint8)s.brightB);
  SDL_SetTextureScaleMode(tex, s.textureFilter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return true;
}

void picturesShutdown() {
  // Queued draws run first, while their pictures can still be found by handle; only then are
  // pictures, paths and movies let go.
  settleFrame();
  pictures().clear();
  platform::forgetHandlePaths(platform::HANDLE_PICTURE);
  platform::movie::closeAll();
}

}  // namespace platform::core

int dxSetBlendMode(int mode, int param) {
  auto& s = state();
  // Any mode other than ALPHA and ADD is stored as NONE.
  s.blendMode = (mode == BLEND_ALPHA || mode == BLEND_ADD) ? mode : BLEND_NONE;
  s.blendParam = platform::core::clamp255(param);
  return 0;
}

int dxGetDrawBlendMode(int* mode, int* param) {
  if (mode) *mode = state().blendMode;
  if (param) *param = state().blendParam;
  return 0;
}

int dxSetDrawBrightness(int r, int g, int b) {
  auto& s = state();
  s.brightR = platform::core::clamp255(r);
  s.brightG = platform::core::clamp255(g);
  s.brightB = platform::core::clamp255(b);
  return 0;
}

int dxSetTextureFilter(int mode) {
  state().textureFilter = mode == 1 ? 1 : 0;
  return 0;
}

int dxGetColor(int r, int g, int b) {
  using platform::core::clamp255;
  // Packs 0xRRGGBB: (255, 128, 0) gives 0xFF8000.
  return (clamp255(r) << 16) | (clamp255(g) << 8) | clamp255(b);
}

// -------------------------------------------------------------- loading

int dxLoadImage(const char* path, int flag) {
  if (!path || !*path) return -1;
  auto texels = std::make_shared<Texels>();
  // A .ogv path opens a movie rather than a picture; its size may still be 0 x 0, in which case
  // pictureSize asks the player later.
  if (endsWithOgv(path)) {
    const int id = platform::movie::open(path);
    if (id <= 0) return -1;  // the movie player has said why
    texels->movieId = id;
    platform::movie::size(id, texels->w, texels->h);
    const int h = platform::newHandle(platform::HANDLE_PICTURE);
    pictures()[h].texels = texels;
    platform::rememberHandlePath(h, path);
    return h;
  }
  // The handle is made before the load so an asynchronous failure can remove it. -1 when the load
  // ended neither pending nor with pixels.
  const int h = platform::newHandle(platform::HANDLE_PICTURE);
  loadInto(path, texels, nullptr, {h});
  if (!texels->pending && texels->px.empty()) return -1;
  pictures()[h].texels = texels;
  platform::rememberHandlePath(h, path);
  return h;
}

int dxWaitHandleAsyncLoad(int handle) {
  Picture* p = findPicture(handle);
  if (!p) return -1;
  // The texels are held here because a failed load erases the picture, and its Picture, during
  // pumpAsync. The loop pumps completions and stops once the load is done or awaitAsync returns
  // false; 0 is returned either way.
  const std::shared_ptr<Texels> texels = p->texels;
  while (texels->pending) {
    platform::core::pumpAsync();
    if (!texels->pending || !platform::core::awaitAsync()) break;
  }
  return 0;
}

int dxLoadImageWithOption(const char* path, int option) {
  // Every picture can give its pixels back, which is all the option asks for.
  return dxLoadImage(path, 0);
}

int dxLoadImageSheet(const char* path, int count, int perRow, int rows, int pieceWidth, int pieceHeight,
                     int* handles, int flag) {
  // All outputs start at -1 so a refused sheet leaves no stale handles. The grid must hold count
  // pieces and fit in the largest picture side.
  if (!handles || count <= 0) return -1;
  for (int i = 0; i < count; ++i) handles[i] = -1;
  if (!path || !*path || perRow <= 0 || rows <= 0 || pieceWidth <= 0 || pieceHeight <= 0 ||
      (long long)perRow * rows < count || count > (1 << 20) ||
      (long long)perRow * pieceWidth > platform::kMaxPictureSide ||
      (long long)rows * pieceHeight > platform::kMaxPictureSide) {
    return -1;
  }
  auto texels = std::make_shared<Texels>();
  std::vector<int> hs((size_t)count);
  // Every handle is made up front so an asynchronous failure removes all of them together.
  for (int& h : hs) h = platform::newHandle(platform::HANDLE_PICTURE);
  // Four per row in two rows of 64 x 32 pieces need a picture of at least 256 x 64.
  const int needW = perRow * pieceWidth;
  const int needH = rows * pieceHeight;
  auto bigEnough = [needW, needH, path = std::string(path)](Texels& t) {
    if (t.w >= needW && t.h >= needH) return true;
    platform::warnOnce("platform: sheet " + dxNativePath(path.c_str()) + " is " + std::to_string(t.w) + "x" +
                       std::to_string(t.h) + ", smaller than " + std::to_string(needW) + "x" +
                       std::to_string(needH));
    return false;
  };
  loadInto(path, texels, bigEnough, hs);
  if (!texels->pending && (texels->px.empty() || !bigEnough(*texels))) return -1;
  // The piece rectangles let inkOf measure the whole sheet while its pixels are in memory.
  texels->pieces.reserve((size_t)count);
  for (int i = 0; i < count; ++i) {
    texels->pieces.push_back(
        SDL_Rect{(i % perRow) * pieceWidth, (i / perRow) * pieceHeight, pieceWidth, pieceHeight});
  }
  for (int i = 0; i < count; ++i) {
    Picture p;
    p.texels = texels;
    p.piece = true;
    // Piece 5 with four per row sits in column 1, row 1: at (64, 32) for 64 x 32 pieces.
    p.sx = (i % perRow) * pieceWidth;
    p.sy = (i / perRow) * pieceHeight;
    p.w = pieceWidth;
    p.h = pieceHeight;
    // The first handle names the sheet, so any of its pieces leads dxDeleteImageSheet to all of
    // them.
    p.sheet = hs[0];
    pictures()[hs[(size_t)i]] = std::move(p);
    handles[i] = hs[(size_t)i];
    platform::rememberHandlePath(hs[(size_t)i], path);
  }
  return 0;
}

int dxGetImageSize(int handle, int* width, int* height) {
  int w = 0, h = 0;
  // A picture still loading is waited for: its size is its file's.
  dxWaitHandleAsyncLoad(handle);
  Picture* p = findPicture(handle);
  if (p) pictureSize(*p, w, h);
  if (width) *width = w;
  if (height) *height = h;
  return p ? 0 : -1;
}

int dxApplyImageFilter(int handle, int filter, int hueMode, int hue, int saturation, int brightness) {
  Picture* p = findPicture(handle);
  // Only the HSB filter is known, and movies are refused.
  if (!p || filter != FILTER_HSB || p->texels->movieId) return -1;
  platform::core::settleFrame();  // draws recorded before the filter show the pixels before it
  const bool piece = p->piece;
  const int sx = p->sx, sy = p->sy, pw = p->w, ph = p->h;
  // The piece's place is captured by value so the filter can run later, after a pending load. The
  // piece is clipped to the texels: one at x 96, width 64, in a 128-wide sheet is filtered 32
  // wide. A piece changes only its own part of the shared texels.
  auto apply = [=](Texels& t) {
    int x = 0, y = 0, w = t.w, h = t.h;
    if (piece) {
      x = sx;
      y = sy;
      w = std::min(pw, t.w - sx);
      h = std::min(ph, t.h - sy);
    }
    if (w <= 0 || h <= 0 || !ensurePixels(t) || t.px.size() < (size_t)t.w * t.h) return;
    // Filtered pixels cannot be read again from the file, so they are kept; dirty uploads them and
    // the serial changes the draw keys.
    t.keepPixels = true;
    platform::applyHsb(t.px.data() + (size_t)y * t.w + x, t.w, w, h, hueMode, hue, saturation, brightness);
    t.dirty = true;
    ++t.serial;
  };
  if (p->texels->pending) {
    // Run by fillTexels once the pixels arrive.
    p->texels->whenReady.push_back(apply);
  } else {
    apply(*p->texels);
  }
  return 0;
}

int dxDeleteImage(int handle, int flag) {
  auto it = pictures().find(handle);
  if (platform::handleType(handle) != platform::HANDLE_PICTURE || it == pictures().end()) return -1;
  // Queued draws of this handle run before it is gone.
  platform::core::settleFrame();
  if (it->second.texels->movieId && !it->second.piece) platform::movie::close(it->second.texels->movieId);
  // The texels go with the last Picture holding them, so a sheet's other pieces keep theirs.
  pictures().erase(it);
  platform::forgetHandlePath(handle);
  return 0;
}

int dxDeleteImageSheet(int firstHandle) {
  Picture* p = findPicture(firstHandle);
  if (!p) return -1;
  const int sheet = p->sheet;
  // Sheet 0 marks a lone picture, deleted by itself.
  if (sheet == 0) return dxDeleteImage(firstHandle);
  platform::core::settleFrame();
  for (auto it = pictures().begin(); it != pictures().end();) {
    if (it->second.sheet == sheet) {
      platform::forgetHandlePath(it->first);
      it = pictures().erase(it);
    } else {
      ++it;
    }
  }
  return 0;
}

int dxDeleteAllImages(int flag) {
  platform::core::picturesShutdown();
  return 0;
}

namespace platform {
int movieIdOfImage(int imageHandle) {
  Picture* p = findPicture(imageHandle);
  // 0 for an unknown handle or a picture that is not a movie.
  return p ? p->texels->movieId : 0;
}
}  // namespace platform

// --------------------------------------------------------------- drawing

namespace {
// A picture at its natural size, plain or mirrored; the trace keeps the
// screen rectangle and the op tells the flip.
int drawNatural(const char* op, int x, int y, int handle, int trans, SDL_RendererFlip flip) {
  Picture* p = findPicture(handle);
  if (!p) return -1;
  int w, h;
  pictureSize(*p, w, h);
  // The trace takes the size at call time, which is 0 x 0 while the picture is loading.
  traceRect(op, handle, x, y, w, h);
  // The key holds the screen rectangle. The draw runs later and finds the picture by handle again,
  // so one deleted meanwhile draws nothing.
  platform::core::submitDraw((keyOf(op, handle, *p) << x << y << trans).within(x, y, w, h), [=] {
    Picture* p = findPicture(handle);
    if (!p) return;
    SDL_Rect src;
    bool mirrored = false;
    SDL_Texture* tex = flip == SDL_FLIP_HORIZONTAL ? prepareMirrored(*p, trans != 0, src, mirrored)
                                                   : prepare(*p, trans != 0, src);
    if (!tex) return;
    // Still mirrored means no mirrored copy stood in, so the renderer flips the draw; otherwise
    // copyInked is told src lies on the mirrored copy so its ink boxes are mirrored too.
    if (mirrored) {
      const SDL_Rect dst{x, y, src.w, src.h};
      SDL_RenderCopyEx(state().renderer, tex, &src, &dst, 0.0, nullptr, flip);
    } else {
      copyInked(*p, tex, src, x, y, trans != 0, flip == SDL_FLIP_HORIZONTAL);
    }
  });
  return 0;
}
}  // namespace

int dxDrawImage(int x, int y, int handle, int trans) {
  return drawNatural("image", x, y, handle, trans, SDL_FLIP_NONE);
}

int dxDrawImageMirrored(int x, int y, int handle, int trans) {
  return drawNatural("mirrored", x, y, handle, trans, SDL_FLIP_HORIZONTAL);
}

int dxDrawImageStretched(int x1, int y1, int x2, int y2, int handle, int trans) {
  Picture* p = findPicture(handle);
  if (!p) return -1;
  traceRect("stretched", handle, x1, y1, x2 - x1, y2 - y1);
  platform::core::DrawKey key = keyOf("stretched", handle, *p);
  key << x1 << y1 << x2 << y2 << trans;
  int w, h;
  pictureSize(*p, w, h);
  // The screen rectangle goes into the key only at natural size: a 64 x 64 picture from (10, 10)
  // to (74, 74).
  if (x2 - x1 == w && y2 - y1 == h) key.within(x1, y1, w, h);  // at its own size: a plain copy
  platform::core::submitDraw(key, [=] { drawStretched(x1, y1, x2, y2, handle, trans); });
  return 0;
}

namespace {
void drawStretched(int x1, int y1, int x2, int y2, int handle, int trans) {
  Picture* p = findPicture(handle);
  if (!p) return;
  SDL_Rect src;
  SDL_Texture* tex = prepare(*p, trans != 0, src);
  if (!tex) return;
  int flip = SDL_FLIP_NONE;
  // Reversed corners flip the draw: x1 100 and x2 36 draw across 36..100 mirrored. Zero width or
  // height draws nothing.
  if (x2 < x1) {
    std::swap(x1, x2);
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (y2 < y1) {
    std::swap(y1, y2);
    flip |= SDL_FLIP_VERTICAL;
  }
  if (x2 == x1 || y2 == y1) return;
  // Unflipped at its own size, the draw is a natural-size copy that skips empty texels.
  if (flip == SDL_FLIP_NONE && x2 - x1 == src.w && y2 - y1 == src.h) {
    copyInked(*p, tex, src, x1, y1, trans != 0, false);  // a picture at its own size
    return;
  }
  const SDL_Rect dst{x1, y1, x2 - x1, y2 - y1};
  SDL_RenderCopyEx(state().renderer, tex, &src, &dst, 0.0, nullptr, (SDL_RendererFlip)flip);
}
}  // namespace

int dxDrawImagePart(int x, int y, int srcX, int srcY, int width, int height, int handle, int trans,
                    int mirror) {
  Picture* p = findPicture(handle);
  if (!p) return -1;
  traceRect("part", handle, x, y, width, height);
  platform::core::DrawKey key = keyOf("part", handle, *p);
  key << x << y << srcX << srcY << width << height << trans << mirror;
  key.within(x, y, width, height);
  platform::core::submitDraw(key, [=] {
    Picture* p = findPicture(handle);
    if (!p) return;
    SDL_Rect src;
    SDL_Texture* tex = prepare(*p, trans != 0, src);
    if (!tex) return;
    // Clip the requested part to the picture.
    int x0 = std::max(0, srcX), y0 = std::max(0, srcY);
    // The part is clipped to the picture: srcX 4, width 20 on a 16-wide picture keeps columns
    // 4..15, 12 wide.
    int x1 = std::min(src.w, srcX + width), y1 = std::min(src.h, srcY + height);
    if (x1 <= x0 || y1 <= y0) return;
    SDL_Rect part{src.x + x0, src.y + y0, x1 - x0, y1 - y0};
    int dx = x + (x0 - srcX);
    // Mirrored, the columns cut from the right land on the left: in that example the part is drawn
    // at x + 8 instead of x.
    if (mirror) dx = x + (srcX + width - x1);
    const SDL_Rect dst{dx, y + (y0 - srcY), part.w, part.h};
    SDL_RenderCopyEx(state().renderer, tex, &part, &dst, 0.0, nullptr,
                     mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  });
  return 0;
}

int dxDrawImageRotated(int x, int y, int pivotX, int pivotY, double scale, double angle, int handle,
                       int trans, int mirror) {
  Picture* p = findPicture(handle);
  if (!p) return -1;
  int w, h;
  pictureSize(*p, w, h);
  // Angle in radians. Each corner is scaled about the pivot, turned, then placed at (x, y): with
  // angle 0, scale 2 and pivot (16, 16), the top left corner lands at (x - 32, y - 32).
  const double c = std::cos(angle), s = std::sin(angle);
  float xs[4], ys[4];
  const double us[4] = {0.0, (double)w, (double)w, 0.0};
  const double vs[4] = {0.0, 0.0, (double)h, (double)h};
  for (int i = 0; i < 4; ++i) {
    const double lx = (us[i] - pivotX) * scale, ly = (vs[i] - pivotY) * scale;
    xs[i] = (float)(x + lx * c - ly * s);
    ys[i] = (float)(y + lx * s + ly * c);
  }
  if (platform::core::tracing()) {
    // Corners of the screen area (TL, TR, BR, BL before the mirror).
    auto call = platform::core::makeCall("rotated", handle);
    traceCorners(call, xs[0], ys[0], xs[1], ys[1], xs[2], ys[2], xs[3], ys[3]);
    platform::core::traceDraw(call);
  }
  platform::core::DrawKey key = keyOf("rotated", handle, *p);
  key << x << y << pivotX << pivotY << scale << angle << trans << mirror;
  // The corners are captured as computed at call time; only the texture is looked up again.
  platform::core::submitDraw(key, [=] {
    Picture* p = findPicture(handle);
    if (!p) return;
    SDL_Rect src;
    SDL_Texture* tex = prepare(*p, trans != 0, src);
    if (tex) drawQuad(tex, src, xs, ys, mirror != 0);
  });
  return 0;
}

int dxDrawImageQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int handle, int trans) {
  Picture* p = findPicture(handle);
  if (!p) return -1;
  if (platform::core::tracing()) {
    auto c = platform::core::makeCall("quad", handle);
    traceCorners(c, x1, y1, x2, y2, x3, y3, x4, y4);
    platform::core::traceDraw(c);
  }
  platform::core::DrawKey key = keyOf("quad", handle, *p);
  key << x1 << y1 << x2 << y2 << x3 << y3 << x4 << y4 << trans;
  platform::core::submitDraw(key, [=] {
    Picture* p = findPicture(handle);
    if (!p) return;
    SDL_Rect src;
    SDL_Texture* tex = prepare(*p, trans != 0, src);
    if (!tex) return;
    // Corners in drawQuad's order: TL, TR, BR, BL.
    const float xs[4] = {(float)x1, (float)x2, (float)x3, (float)x4};
    const float ys[4] = {(float)y1, (float)y2, (float)y3, (float)y4};
    drawQuad(tex, src, xs, ys, false);
  });
  return 0;
}

int dxDrawImageRuleWipe(int x, int y, int handle, int trans, int ruleHandle, int border, int borderRange) {
  Picture* p = findPicture(handle);
  Picture* rule = findPicture(ruleHandle);
  if (!p || !rule) return -1;
  int w, h;
  pictureSize(*p, w, h);
  if (platform::core::tracing()) {
    auto c = platform::core::makeCall("rulewipe", handle);
    traceCorners(c, x, y, x + w, y, x + w, y + h, x, y + h);
    c.ruleHandle = ruleHandle;
    c.border = border;
    platform::core::traceDraw(c);
  }
  platform::core::DrawKey key = keyOf("rulewipe", handle, *p);
  // The rule's serial is in the key, so filtering the rule makes the draw differ.
  key << x << y << trans << ruleHandle << static_cast<int>(rule->texels->serial) << border << borderRange;
  platform::core::submitDraw(key, [=] { drawRuleWipe(x, y, handle, trans, ruleHandle, border); });
  return 0;
}

namespace {
void drawRuleWipe(int x, int y, int handle, int trans, int ruleHandle, int border) {
  Picture* p = findPicture(handle);
  Picture* rule = findPicture(ruleHandle);
  if (!p || !rule) return;
  int w, h;
  pictureSize(*p, w, h);
  auto& s = state();
  Texels& t = *p->texels;
  Texels& r = *rule->texels;
  // Both pictures must be loaded, not movies, and have their pixels in memory; those pixels are
  // then kept, as every rebuild of the mask reads them.
  if (!s.renderer || t.pending || r.pending || t.movieId || r.movieId || w <= 0 || h <= 0) return;
  if (!ensurePixels(t) || !ensurePixels(r)) return;
  t.keepPixels = r.keepPixels = true;
  int rw, rh;
  pictureSize(*rule, rw, rh);
  if (rw <= 0 || rh <= 0) return;
  // Each picture keeps its own mask texture, made at its size.
  if (!p->wipe) p->wipe = std::make_shared<OwnedTexture>();
  OwnedTexture& mask = *p->wipe;
  if (mask.generation != s.rendererGeneration) {
    mask.tex = nullptr;
    mask.generation = s.rendererGeneration;
  }
  // The mask is rebuilt only when the border (or what it depends on) moves.
  if (!mask.tex || mask.key1 != border || mask.key2 != ruleHandle || mask.key3 != (trans != 0)) {
    if (!mask.tex) {
      mask.tex = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      if (!mask.tex) return;
    }
    platform::PixelBuffer out((size_t)w * h);
    const int sx = p->piece ? p->sx : 0, sy = p->piece ? p->sy : 0;
    const int rx = rule->piece ? rule->sx : 0, ry = rule->piece ? rule->sy : 0;
    for (int j = 0; j < h; ++j) {
      // The rule is stretched over the picture by nearest sampling: a 64-wide rule under a
      // 256-wide picture gives column i the rule column i * 64 / 256, i.e. i / 4.
      const int rj = ry + (int)((long long)j * rh / h);
      for (int i = 0; i < w; ++i) {
        const int ri = rx + (int)((long long)i * rw / w);
        const uint32_t src = t.px[(size_t)(sy + j) * t.w + sx + i];
        // The rule value is the red channel of the (grey) rule picture.
        const int v = (int)((r.px[(size_t)rj * r.w + ri] >> 16) & 0xFF);
        // Border 0 shows every pixel fully; border 128 gives a pixel with rule value 100 an
        // opacity of 100.
        int a = platform::ruleOpacity(v, border);
        // With trans the wipe is scaled by the picture's own alpha; the colour is kept and only
        // alpha replaced.
        if (trans) a = a * (int)(src >> 24) / 255;
        out[(size_t)j * w + i] = ((uint32_t)a << 24) | (src & 0x00FFFFFFu);
      }
    }
    SDL_UpdateTexture(mask.tex, nullptr, out.data(), w * 4);
    mask.key1 = border;
    mask.key2 = ruleHandle;
    mask.key3 = trans != 0;
  }
  // The wipe lives in the mask's alpha, so it is always honoured whatever trans was.
  if (!platform::core::applyBlend(mask.tex, true)) return;
  const SDL_Rect dst{x, y, w, h};
  SDL_RenderCopy(s.renderer, mask.tex, nullptr, &dst);
}
}  // namespace

int dxDrawBox(int x1, int y1, int x2, int y2, int colour, int fill) {
  auto& s = state();
  if (platform::core::tracing()) {
    // The fill flag rides in the handle slot of the trace; the trace is made even when there is no
    // renderer.
    auto c = platform::core::makeCall("box", fill);
    traceCorners(c, x1, y1, x2, y1, x2, y2, x1, y2);
    c.colour = colour;
    platform::core::traceDraw(c);
  }
  if (!s.renderer) return 0;
  platform::core::DrawKey key;
  key.bytes = "box";
  key << x1 << y1 << x2 << y2 << colour << fill;
  // The key's screen area is the box with its corners in order.
  key.within(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
  platform::core::submitDraw(key, [=] { drawBox(x1, y1, x2, y2, colour, fill); });
  return 0;
}

namespace {
void drawBox(int x1, int y1, int x2, int y2, int colour, int fill) {
  auto& s = state();
  // The same modes as applyBlend, except that NONE always copies, as a box has no texels' alpha.
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  int alpha = 255;
  if (s.blendMode == BLEND_ALPHA) {
    alpha = s.blendParam;
  } else if (s.blendMode == BLEND_ADD) {
    mode = SDL_BLENDMODE_ADD;
    alpha = s.blendParam;
  } else {
    mode = SDL_BLENDMODE_NONE;
  }
  if (alpha <= 0) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // Corners are put in order and a box with no width or height draws nothing; the rectangle is x2
  // - x1 wide, so column x2 and row y2 are left out.
  if (x2 == x1 || y2 == y1) return;
  SDL_SetRenderDrawBlendMode(s.renderer, mode);
  // Brightness scales the colour: red 200 at brightness 128 gives 100.
  SDL_SetRenderDrawColor(s.renderer, (Uint8)(platform::core::colR(colour) * s.brightR / 255),
                         (Uint8)(platform::core::colG(colour) * s.brightG / 255),
                         (Uint8)(platform::core::colB(colour) * s.brightB / 255), (Uint8)alpha);
  const SDL_Rect rc{x1, y1, x2 - x1, y2 - y1};
  if (fill) {
    SDL_RenderFillRect(s.renderer, &rc);
  } else {
    SDL_RenderDrawRect(s.renderer, &rc);
  }
}
}  // namespace

namespace dxtest {
// Counts every loadPixels call: first loads, failed reads and re-reads of pixels that were let go.
unsigned pictureReads() { return g_pictureReads; }
}  // namespace dxtest
