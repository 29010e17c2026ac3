// Pictures as pictures.cpp keeps them, shared with the software renderer's
// copies (picture_copies.cpp). Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core.h"
#include "platform/pixel_buffer.h"

namespace platform::pic {

// Pixels shared by a picture or by every piece of a sheet. Once the texture
// holds them they are let go when the file can give them again (the filter,
// the rule wipe and a trans=0 draw read them back then): the texture is a
// second copy, and most pictures are only ever drawn.
struct Texels {
  int w = 0, h = 0;
  PixelBuffer px;
  std::string path;         // where the pixels came from
  bool keepPixels = false;  // filtered (the file no longer gives them) or read every frame by a wipe
  bool hasAlpha = false;
  bool pending = false;  // async load not finished
  int movieId = 0;
  SDL_Texture* tex = nullptr;     // as decoded
  SDL_Texture* opaque = nullptr;  // alpha forced to 255, made on demand
  unsigned generation = 0;
  bool dirty = true;
  unsigned uploads = 0;  // counts the pixels put into tex, so pieces know when to measure again
  unsigned serial = 0;   // bumped whenever the pixels change (a load, a filter), for draw keys
  std::vector<std::function<void(Texels&)>> whenReady;  // filters on a pending load
  // A sheet's pieces, whose inked boxes (see inkOf) are measured together
  // while the pixels are in memory: one read of the file, not one a piece.
  std::vector<SDL_Rect> pieces;
  std::map<uint64_t, std::vector<SDL_Rect>> inkByRect;  // for upload inkUploads
  unsigned inkUploads = 0;
  // The software renderer blends fast only without colour or alpha
  // modulation (and then skips transparent texels): modulated draws there
  // use copies with the modulation baked in, a few per picture.
  struct Baked {
    SDL_Texture* tex = nullptr;
    uint64_t key = 0;
    unsigned lastUse = 0;
  };
  std::vector<Baked> baked;

  void dropBaked() {
    if (generation == core::state().rendererGeneration && core::state().renderer) {
      for (Baked& b : baked) SDL_DestroyTexture(b.tex);
    }
    baked.clear();
  }
  void dropTextures() {
    dropBaked();
    // Textures of an earlier renderer died with it.
    if (generation == core::state().rendererGeneration && core::state().renderer) {
      if (tex) SDL_DestroyTexture(tex);
      if (opaque) SDL_DestroyTexture(opaque);
    }
    tex = nullptr;
    opaque = nullptr;
    dirty = true;
  }
  ~Texels() { dropTextures(); }
};

struct OwnedTexture;  // a texture a picture owns (the rule-wipe mask)

struct Picture {
  std::shared_ptr<Texels> texels;
  int sx = 0, sy = 0, w = 0, h = 0;  // source rectangle (a piece of a sheet)
  bool piece = false;
  int sheet = 0;                       // first handle of its sheet, 0 for a lone picture
  std::shared_ptr<OwnedTexture> wipe;  // rule-wipe mask of this picture
  // Where its texels have any alpha (see inkOf); measured for upload inkUploads.
  std::vector<SDL_Rect> ink;
  unsigned inkUploads = 0;
};

// --- pictures.cpp ------------------------------------------------------------

// The pixels back in memory after they were let go.
bool ensurePixels(Texels& t);
// Lets the pixels go when the file can give them again.
void releasePixels(Texels& t);
// The size the picture draws at (0 x 0 while it loads).
void pictureSize(const Picture& p, int& w, int& h);

// --- picture_copies.cpp ------------------------------------------------------

// True when the renderer is SDL's software one.
bool softwareRenderer();
// True once the picture was drawn modulated: its first such draw may take
// the renderer's own modulation, whose rounding differs from the copies' by
// a step, so a draw key tells the two apart.
bool drawnModulatedBefore(const Texels& t);
// tex, or a copy of it with its modulation (and the mirror) baked in.
SDL_Texture* bakedFor(Texels& t, SDL_Texture* tex, bool mirror);
// Copies src at its natural size, only the inked bands where blending allows.
void copyInked(Picture& p, SDL_Texture* tex, const SDL_Rect& src, int x, int y, bool trans, bool flipped);

}  // namespace platform::pic
