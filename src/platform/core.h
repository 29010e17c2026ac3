// State shared by the core files of the platform layer (window, drawing,
// text, input, files). Main-thread only unless a comment says otherwise.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dx.h"
#include "platform/testing.h"

namespace platform::core {

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;

struct State {
  // window
  bool started = false;
  bool startFailed = false;
  bool quitRequested = false;
  bool windowed = true;
  bool runWhileInactive = false;
  bool focused = true;
  bool headless = false;  // offscreen / dummy video driver: read frames back
  // The software renderer in a real window: frames are drawn into the frame
  // targets (at 800 x 600 whatever the window's size) and copied to the
  // window at the flip.
  bool softwareWindow = false;
  std::string caption;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  unsigned rendererGeneration = 0;  // bumped whenever a renderer is made
  // drawing state
  int blendMode = BLEND_NONE;
  int blendParam = 255;
  int brightR = 255, brightG = 255, brightB = 255;
  int textureFilter = 0;
  // Frame read-back (headless and softwareWindow). The frame is drawn into one of two target
  // textures; a flip only marks it shown and the next clear turns to the
  // other one, so dxtest::readFrame reads the shown frame when asked and a
  // frame costs no copy. Without target textures every flip copies the
  // frame into lastFrame instead.
  SDL_Texture* frameTargets[2] = {nullptr, nullptr};
  int drawTarget = 0;    // the target being drawn into
  int shownTarget = -1;  // the target holding the last shown frame
  std::vector<uint32_t> lastFrame;
  bool haveFrame = false;
  // The frame target whose pixels the window's surface holds (softwareWindow),
  // -1 when unknown: a window event may have replaced the surface.
  int windowHolds = -1;
  // process-message frame count (calls minus one)
  int processCalls = 0;
};

State& state();

// What a test scripts (dxtest setters, core.cpp); read by input.cpp and the
// window. Any thread, under m.
struct TestInput {
  std::mutex m;
  bool used = false;  // any setter called: real devices are ignored
  unsigned char keys[256] = {};
  unsigned char prevKeys[256] = {};
  int pad = 0;
  int mouseX = 0, mouseY = 0, mouseButtons = 0;
  int activeOverride = -1;
  std::function<bool(int)> frameHook;
};

TestInput& testInput();

// Packed 0x00RRGGBB colour components.
inline int colR(int c) { return (c >> 16) & 0xFF; }
inline int colG(int c) { return (c >> 8) & 0xFF; }
inline int colB(int c) { return c & 0xFF; }

// Trace of draw calls (a no-op while tracing is off).
bool tracing();
void traceDraw(const dxtest::DrawCall& call);
// A DrawCall filled with the current blend mode, parameter and brightness.
dxtest::DrawCall makeCall(const char* op, int handle);

// Lifecycle pieces of the other core files.
void picturesShutdown();  // deletes every picture and movie texture
void textShutdown();      // fonts, cached text, text fields
void textStartup();
void inputStartup();
void inputShutdown();
void asyncShutdown();  // finishes every queued load
void pumpAsync();      // runs finished loads' main-thread parts
// Waits (up to a few milliseconds) for a load to finish on a loading thread;
// false when no load is outstanding at all.
bool awaitAsync();
bool handleInputEvent(const SDL_Event& e);  // text fields, controllers
void inputNewFrame();                       // test-key edges for text fields
void drawScreenLog();                       // the dxScreenPrintf lines, before presenting
void resetDrawState();

// Text helpers shared with the screen log and the text field.
void drawTextRaw(int x, int y, const std::string& sjis, int colour, int edgeColour, int font, bool trace);
bool textFieldActive();
// The font file a face name resolves to (registered files, then fontconfig,
// then the default face).
std::string fontFileForFace(const std::string& faceSjis);
// Text-field input: SDL text events, Return / Escape / Backspace presses
// (DIK codes) and typed Shift-JIS text.
void textFieldText(const std::string& sjis);
void textFieldKey(int dik);

// Texture blend set-up for a picture draw: returns false when nothing should
// be drawn (e.g. alpha 0 under ALPHA / ADD).
bool applyBlend(SDL_Texture* tex, bool honourAlpha);

// Frame reuse (frame_reuse.cpp). A draw's key holds everything its pixels
// depend on besides the blend state and brightness, which submitDraw adds:
// the operation, its arguments, and what its source holds (a picture's
// content serial, a text's font and string).
struct DrawKey {
  std::string bytes;
  // The screen area the draw can change, when known; a frame whose changed
  // draws all tell theirs is drawn again only there.
  SDL_Rect bounds{0, 0, 0, 0};
  bool boundsKnown = false;
  DrawKey& within(int x, int y, int w, int h) {
    bounds = SDL_Rect{x, y, w < 0 ? 0 : w, h < 0 ? 0 : h};
    boundsKnown = true;
    return *this;
  }
  void add(const void* p, size_t n);
  DrawKey& operator<<(int v) {
    add(&v, sizeof v);
    return *this;
  }
  DrawKey& operator<<(double v) {
    add(&v, sizeof v);
    return *this;
  }
  DrawKey& operator<<(const std::string& v) {
    *this << static_cast<int>(v.size());
    add(v.data(), v.size());
    return *this;
  }
};
// Draws now, or records the draw for the frame being built.
void submitDraw(DrawKey& key, std::function<void()> run);
// dxClearScreen: true when the frame is recorded (its clear included).
bool frameBegun();
// Draws what the frame has recorded; the frame's later draws are drawn at
// once. Called before anything changes what a recorded draw would draw.
void settleFrame();
// dxFlipScreen, before presenting: settles the frame and remembers what the
// shown target holds.
void frameShown();
// After frameShown: true when the shown target was presented before and no
// draw has touched it since.
bool frameUntouched();
void frameReuseReset();  // dxEnd

// Clamps a blend parameter to 0..255.
inline int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

}  // namespace platform::core

namespace platform {
// Closes a routed file handle of dxOpenFile; false when it is not one.
bool closeRoutedFile(int handle);
}  // namespace platform
