// The software renderer's copies of pictures: modulated and mirrored copies
// baked once and reused, and natural-size draws that copy only the inked
// bands of a picture.
#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/core.h"
#include "platform/pictures.h"

using platform::core::state;
using namespace platform::pic;

namespace {

// The parts of src with any alpha, relative to src: the inked box of each
// band of rows, so a diamond or a ring copies little of its empty corners
// (none when all is transparent). The pixels must be in memory.
std::vector<SDL_Rect> measureInk(const Texels& t, const SDL_Rect& src) {
  // Small pictures keep one box: a copy has its own fixed cost.
  const int band = (long long)src.w * src.h >= 64 * 64 ? 8 : std::max(1, src.h);
  std::vector<SDL_Rect> ink;
  for (int top = 0; top < src.h; top += band) {
    int x0 = src.w, y0 = src.h, x1 = -1, y1 = -1;
    for (int y = top; y < std::min(src.h, top + band); ++y) {
      const uint32_t* row = t.px.data() + (size_t)(src.y + y) * t.w + src.x;
      for (int x = 0; x < src.w; ++x) {
        if ((row[x] >> 24) == 0) continue;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = y;
      }
    }
    if (x1 < 0) continue;
    const SDL_Rect r{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    SDL_Rect* last = ink.empty() ? nullptr : &ink.back();
    // Neighbouring bands of one width make one copy.
    if (last && last->x == r.x && last->w == r.w && last->y + last->h == r.y)
      last->h += r.h;
    else
      ink.push_back(r);
  }
  return ink;
}

uint64_t rectKey(const SDL_Rect& r) {
  return (uint64_t)(uint16_t)r.x << 48 | (uint64_t)(uint16_t)r.y << 32 | (uint64_t)(uint16_t)r.w << 16 |
         (uint16_t)r.h;
}

bool inside(const Texels& t, const SDL_Rect& r) {
  return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= t.w && r.y + r.h <= t.h;
}

// The picture's inked boxes (the whole picture when the texels cannot tell),
// measured once per upload. Pixels let go after the upload are read back
// once for the whole sheet: a sheet's animation frames first drawn one by
// one would otherwise read the file again for each.
const std::vector<SDL_Rect>& inkOf(Picture& p) {
  Texels& t = *p.texels;
  SDL_Rect src{p.piece ? p.sx : 0, p.piece ? p.sy : 0, 0, 0};
  pictureSize(p, src.w, src.h);
  if (p.inkUploads == t.uploads && t.uploads != 0) return p.ink;
  p.ink.assign(1, SDL_Rect{0, 0, src.w, src.h});
  if (t.movieId || t.uploads == 0) return p.ink;
  if (!t.hasAlpha) {
    p.inkUploads = t.uploads;
    return p.ink;
  }
  if (t.inkUploads != t.uploads) {
    t.inkByRect.clear();
    t.inkUploads = t.uploads;
  }
  auto it = t.inkByRect.find(rectKey(src));
  if (it == t.inkByRect.end()) {
    if (!inside(t, src) || !ensurePixels(t) || t.px.size() < (size_t)t.w * t.h) {
      p.inkUploads = t.uploads;  // drawn whole, not read again at every draw
      return p.ink;
    }
    it = t.inkByRect.emplace(rectKey(src), measureInk(t, src)).first;
    // The rest of the sheet while its pixels are here (a sheet cut into a
    // great many pieces is measured piece by piece instead).
    constexpr size_t kMeasureTogether = 1024;
    if (t.pieces.size() <= kMeasureTogether) {
      for (const SDL_Rect& r : t.pieces) {
        if (inside(t, r) && t.inkByRect.count(rectKey(r)) == 0)
          t.inkByRect.emplace(rectKey(r), measureInk(t, r));
      }
    }
    releasePixels(t);
  }
  p.ink = it->second;
  p.inkUploads = t.uploads;
  return p.ink;
}

// True the first time a picture is seen drawn modulated. The set holds only
// addresses; a picture freed and another made at its address at worst gets
// its copy one draw early.
std::unordered_set<const Texels*>& seenModulated() {
  static std::unordered_set<const Texels*> seen;
  return seen;
}

bool firstModulatedDraw(const Texels& t) {
  auto& seen = seenModulated();
  if (seen.size() > 4096) seen.clear();
  return seen.insert(&t).second;
}

}  // namespace

namespace platform::pic {

bool drawnModulatedBefore(const Texels& t) { return seenModulated().count(&t) != 0; }

bool softwareRenderer() {
  static unsigned generation = 0;
  static bool software = false;
  auto& s = state();
  if (generation != s.rendererGeneration) {
    SDL_RendererInfo info{};
    software = s.renderer && SDL_GetRendererInfo(s.renderer, &info) == 0 &&
               (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    generation = s.rendererGeneration;
  }
  return software;
}

// The texture to draw on the software renderer: tex itself when it needs no
// modulation, else a copy with its colour and alpha modulation baked in (the
// same arithmetic as the renderer's, so the pixels come out the same). A
// mirrored copy stands in for a flipped draw, which that renderer makes
// through temporary pictures on every draw.
SDL_Texture* bakedFor(Texels& t, SDL_Texture* tex, bool mirror) {
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureColorMod(tex, &r, &g, &b);
  SDL_GetTextureAlphaMod(tex, &a);
  SDL_GetTextureBlendMode(tex, &mode);
  if (t.movieId || (!mirror && (mode == SDL_BLENDMODE_NONE || (r & g & b & a) == 255))) return tex;

  if (mode == SDL_BLENDMODE_NONE) r = g = b = a = 255;
  const bool opaque = tex == t.opaque;
  const uint64_t key =
      (uint64_t)r << 32 | (uint64_t)g << 24 | (uint64_t)b << 16 | (uint64_t)a << 8 | mirror << 1 | opaque;
  static unsigned uses = 0;
  ++uses;
  SDL_ScaleMode scale = SDL_ScaleModeNearest;
  SDL_GetTextureScaleMode(tex, &scale);
  auto ready = [&](SDL_Texture* baked) {
    SDL_SetTextureBlendMode(baked, mode);
    SDL_SetTextureScaleMode(baked, scale);
    return baked;
  };
  for (Texels::Baked& k : t.baked) {
    if (k.key != key) continue;
    k.lastUse = uses;
    return ready(k.tex);
  }
  // The first modulated draw of a picture whose pixels were let go after the
  // upload is drawn by the renderer's own modulation (the same pixels, a
  // slower blit) rather than reading the file again for a copy: a screen
  // that opens with several fading pictures would otherwise read them all
  // in its first frame. A copy is made from the second such draw on.
  if (t.px.size() < (size_t)t.w * t.h && firstModulatedDraw(t)) return tex;
  if (!ensurePixels(t)) return tex;
  t.keepPixels = true;               // drawn modulated again and again
  static std::vector<uint32_t> out;  // main thread only; kept to spare an allocation per copy
  out.resize(t.px.size());
  // The renderer's modulation, channel * mod / 255, as tables.
  uint8_t mulA[256], mulR[256], mulG[256], mulB[256];
  for (int v = 0; v < 256; ++v) {
    mulA[v] = (uint8_t)((opaque ? 255 : v) * a / 255);
    mulR[v] = (uint8_t)(v * r / 255);
    mulG[v] = (uint8_t)(v * g / 255);
    mulB[v] = (uint8_t)(v * b / 255);
  }
  for (int y = 0; y < t.h; ++y) {
    const uint32_t* in = t.px.data() + (size_t)y * t.w;
    uint32_t* row = out.data() + (size_t)y * t.w;
    for (int x = 0; x < t.w; ++x) {
      const uint32_t p = in[mirror ? t.w - 1 - x : x];
      row[x] = (uint32_t)mulA[p >> 24] << 24 | (uint32_t)mulR[(p >> 16) & 0xFF] << 16 |
               (uint32_t)mulG[(p >> 8) & 0xFF] << 8 | mulB[p & 0xFF];
    }
  }
  // A pulsing overlay takes a new alpha every frame: the least recently used
  // copy is overwritten rather than a texture made and freed per frame. Even
  // redone every frame, a copy costs a fraction of the modulating blit. Large
  // pictures (backgrounds being faded) keep one copy, to spare memory.
  const size_t most = (long long)t.w * t.h > 512 * 512 ? 1 : 8;
  Texels::Baked* slot = nullptr;
  if (t.baked.size() >= most) {
    slot = &*std::min_element(
        t.baked.begin(), t.baked.end(),
        [](const Texels::Baked& x, const Texels::Baked& y) { return x.lastUse < y.lastUse; });
  } else {
    SDL_Texture* made =
        SDL_CreateTexture(state().renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.w, t.h);
    if (!made) return tex;
    t.baked.push_back({made, 0, 0});
    slot = &t.baked.back();
  }
  SDL_UpdateTexture(slot->tex, nullptr, out.data(), t.w * 4);
  slot->key = key;
  slot->lastUse = uses;
  return ready(slot->tex);
}

// Copies src of the picture to (x, y) at its natural size. Blending and
// adding leave the screen alone where alpha is 0, so then only the inked
// parts are copied, which spares the blitter walking empty texels. flipped:
// src lies on a mirrored copy of the texels.
void copyInked(Picture& p, SDL_Texture* tex, const SDL_Rect& src, int x, int y, bool trans, bool flipped) {
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureBlendMode(tex, &mode);
  Uint8 alpha = 0;
  SDL_GetTextureAlphaMod(tex, &alpha);
  const auto& s = state();
  if (mode == SDL_BLENDMODE_BLEND && !p.texels->hasAlpha && !p.texels->movieId && alpha == 255 &&
      (s.blendMode != BLEND_ALPHA || s.blendParam == 255)) {
    // Solid texels blended at full alpha land as they are: a plain copy.
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    mode = SDL_BLENDMODE_NONE;
  }
  if (!trans || (mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_ADD)) {
    const SDL_Rect dst{x, y, src.w, src.h};
    SDL_RenderCopy(state().renderer, tex, &src, &dst);
    return;
  }
  for (SDL_Rect ink : inkOf(p)) {
    if (ink.x + ink.w > src.w || ink.y + ink.h > src.h) ink = SDL_Rect{0, 0, src.w, src.h};
    if (flipped) ink.x = src.w - ink.x - ink.w;
    const SDL_Rect part{src.x + ink.x, src.y + ink.y, ink.w, ink.h};
    const SDL_Rect dst{x + ink.x, y + ink.y, ink.w, ink.h};
    SDL_RenderCopy(state().renderer, tex, &part, &dst);
  }
}

}  // namespace platform::pic
