// Window, events, frame presentation, input, time, async loading, the test
// hooks and the trace.
#include "platform/core.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "platform/internal.h"

namespace platform::core {

State& state() {
  static State s;
  return s;
}

}  // namespace platform::core

using platform::core::state;

// -------------------------------------------------------------- test hooks

namespace {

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

TestInput& testInput() {
  static TestInput t;
  return t;
}

std::atomic<bool> g_virtualClock{false};
std::atomic<unsigned> g_presented{0};
std::atomic<int> g_virtualMs{0};

struct Trace {
  std::mutex m;
  bool on = false;
  std::vector<dxtest::DrawCall> draws;
  std::vector<dxtest::SoundCall> sounds;
};
Trace& trace() {
  static Trace t;
  return t;
}

std::mutex g_pathMutex;
std::map<int, std::string>& handlePaths() {
  static std::map<int, std::string> m;
  return m;
}

}  // namespace

namespace dxtest {

void setKey(int dikCode, bool down) {
  if (dikCode < 0 || dikCode > 255) return;
  std::lock_guard<std::mutex> lock(testInput().m);
  testInput().used = true;
  testInput().keys[dikCode] = down ? 1 : 0;
}

void clearKeys() {
  std::lock_guard<std::mutex> lock(testInput().m);
  testInput().used = true;
  std::memset(testInput().keys, 0, sizeof testInput().keys);
}

void setJoypad(int padBits) {
  std::lock_guard<std::mutex> lock(testInput().m);
  testInput().used = true;
  testInput().pad = padBits;
}

void setMouse(int x, int y, int buttons) {
  std::lock_guard<std::mutex> lock(testInput().m);
  testInput().used = true;
  testInput().mouseX = x;
  testInput().mouseY = y;
  testInput().mouseButtons = buttons;
}

void setWindowActive(bool active) {
  std::lock_guard<std::mutex> lock(testInput().m);
  testInput().activeOverride = active ? 1 : 0;
}

void typeText(const char* sjisText) {
  if (sjisText) platform::core::textFieldText(sjisText);
}

void useVirtualClock(bool on) { g_virtualClock = on; }
void setClock(int ms) { g_virtualMs = ms; }
void advanceClock(int ms) { g_virtualMs += ms; }

void setFrameHook(std::function<bool(int)> hook) {
  std::lock_guard<std::mutex> lock(testInput().m);
  testInput().frameHook = std::move(hook);
}

unsigned presentedFrames() { return g_presented; }

std::string rendererName() {
  SDL_RendererInfo info;
  if (!state().renderer || SDL_GetRendererInfo(state().renderer, &info) != 0 || !info.name) return "";
  return info.name;
}

bool readFrame(std::vector<uint32_t>& pixels) {
  auto& s = state();
  if (!s.haveFrame) return false;
  if (s.shownTarget < 0) {
    pixels = s.lastFrame;
    return true;
  }
  constexpr int w = platform::core::kScreenW, h = platform::core::kScreenH;
  pixels.assign((size_t)w * h, 0);
  SDL_SetRenderTarget(s.renderer, s.frameTargets[s.shownTarget]);
  const SDL_Rect r{0, 0, w, h};
  const bool ok = SDL_RenderReadPixels(s.renderer, &r, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
  SDL_SetRenderTarget(s.renderer, s.frameTargets[s.drawTarget]);
  return ok;
}

void enableTrace(bool on) {
  std::lock_guard<std::mutex> lock(trace().m);
  trace().on = on;
}

void clearTrace() {
  std::lock_guard<std::mutex> lock(trace().m);
  trace().draws.clear();
  trace().sounds.clear();
}

const std::vector<DrawCall>& drawTrace() { return trace().draws; }
const std::vector<SoundCall>& soundTrace() { return trace().sounds; }

std::string handlePath(int handle) {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  auto it = handlePaths().find(handle);
  return it == handlePaths().end() ? std::string() : it->second;
}

}  // namespace dxtest

namespace platform {

void rememberHandlePath(int handle, const char* path) {
  if (handle <= 0 || !path) return;
  std::lock_guard<std::mutex> lock(g_pathMutex);
  handlePaths()[handle] = path;
}

void traceSound(const char* op, int handle, int arg, const char* path) {
  std::lock_guard<std::mutex> lock(trace().m);
  if (!trace().on) return;
  dxtest::SoundCall c;
  c.op = op ? op : "";
  c.handle = handle;
  c.arg = arg;
  c.path = path ? path : "";
  trace().sounds.push_back(std::move(c));
}

bool started() { return state().started; }

bool virtualClockOn() { return g_virtualClock; }

// The origin of the game's clock: the first reading.
std::chrono::steady_clock::time_point clockOrigin() {
  static const auto t0 = std::chrono::steady_clock::now();
  return t0;
}

long long nowUs() {
  if (g_virtualClock) return (long long)g_virtualMs * 1000;
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                clockOrigin())
      .count();
}

int nowMs() {
  if (g_virtualClock) return g_virtualMs;
  return (int)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     clockOrigin())
      .count();
}

namespace core {

bool tracing() {
  std::lock_guard<std::mutex> lock(trace().m);
  return trace().on;
}

void traceDraw(const dxtest::DrawCall& call) {
  std::lock_guard<std::mutex> lock(trace().m);
  if (trace().on) trace().draws.push_back(call);
}

dxtest::DrawCall makeCall(const char* op, int handle) {
  dxtest::DrawCall c;
  c.op = op;
  c.handle = handle;
  c.blendMode = state().blendMode;
  c.blendParam = state().blendParam;
  c.r = state().brightR;
  c.g = state().brightG;
  c.b = state().brightB;
  return c;
}

}  // namespace core
}  // namespace platform

// ------------------------------------------------------------ async loads

namespace {

struct AsyncJob {
  std::function<void()> worker;
  std::function<void()> main;
};

struct AsyncPool {
  std::mutex m;
  std::condition_variable cv;       // work for the workers
  std::condition_variable doneCv;   // a worker part finished
  std::deque<std::shared_ptr<AsyncJob>> queue;
  std::deque<std::shared_ptr<AsyncJob>> done;
  std::vector<std::thread> threads;
  int running = 0;  // worker parts in progress
  int pending = 0;  // queued loads whose main part has not run
  bool stop = false;
  bool enabled = false;
};

AsyncPool& pool() {
  static AsyncPool p;
  return p;
}

constexpr int kLoadThreads = 4;

void workerLoop() {
  AsyncPool& p = pool();
  for (;;) {
    std::shared_ptr<AsyncJob> job;
    {
      std::unique_lock<std::mutex> lock(p.m);
      p.cv.wait(lock, [&] { return p.stop || !p.queue.empty(); });
      if (p.queue.empty()) return;
      job = p.queue.front();
      p.queue.pop_front();
      ++p.running;
    }
    if (job->worker) job->worker();
    {
      std::lock_guard<std::mutex> lock(p.m);
      --p.running;
      p.done.push_back(job);
    }
    p.doneCv.notify_all();
  }
}

}  // namespace

namespace platform {

bool asyncLoadEnabled() {
  std::lock_guard<std::mutex> lock(pool().m);
  return pool().enabled;
}

void queueAsync(std::function<void()> workerPart, std::function<void()> mainPart) {
  AsyncPool& p = pool();
  auto job = std::make_shared<AsyncJob>();
  job->worker = std::move(workerPart);
  job->main = std::move(mainPart);
  {
    std::lock_guard<std::mutex> lock(p.m);
    if (p.threads.empty()) {
      p.stop = false;
      for (int i = 0; i < kLoadThreads; ++i) p.threads.emplace_back(workerLoop);
    }
    p.queue.push_back(job);
    ++p.pending;
  }
  p.cv.notify_one();
}

namespace core {

void pumpAsync() {
  AsyncPool& p = pool();
  for (;;) {
    std::shared_ptr<AsyncJob> job;
    {
      std::lock_guard<std::mutex> lock(p.m);
      if (p.done.empty()) return;
      job = p.done.front();
      p.done.pop_front();
    }
    if (job->main) job->main();
    std::lock_guard<std::mutex> lock(p.m);
    --p.pending;
  }
}

void asyncShutdown() {
  AsyncPool& p = pool();
  {
    // Loads not begun are dropped (everything is released next anyway), so
    // quitting during a battle's loading does not wait for all of them.
    std::unique_lock<std::mutex> lock(p.m);
    p.pending -= static_cast<int>(p.queue.size());
    p.queue.clear();
    p.doneCv.wait(lock, [&] { return p.running == 0; });
  }
  pumpAsync();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(p.m);
    p.stop = true;
    threads.swap(p.threads);
    p.enabled = false;
  }
  p.cv.notify_all();
  for (auto& t : threads) t.join();
  std::lock_guard<std::mutex> lock(p.m);
  p.stop = false;
}

}  // namespace core
}  // namespace platform

namespace dxtest {
int asyncLoadsHeld() {
  AsyncPool& p = pool();
  std::lock_guard<std::mutex> lock(p.m);
  return static_cast<int>(p.queue.size() + p.done.size()) + p.pending;
}
}  // namespace dxtest

int dxSetAsyncLoad(int flag) {
  std::lock_guard<std::mutex> lock(pool().m);
  pool().enabled = flag != 0;
  return 0;
}

int dxGetAsyncLoadCount() {
  platform::core::pumpAsync();
  std::lock_guard<std::mutex> lock(pool().m);
  return pool().pending;
}

// ------------------------------------------------------------------ window

namespace {

// True when this machine has no graphics device a GL driver could use
// (a virtual display, a machine without a GPU): GL would then be Mesa's
// software rasteriser, which costs over 60 MB of driver code and a copy of
// every texture, and draws the game's frames slower than SDL's own software
// renderer. A renderer named in SDL_RENDER_DRIVER is left to SDL.
bool preferSoftwareRenderer() {
  const char* named = std::getenv("SDL_RENDER_DRIVER");
  if (named && *named) return false;
  for (const char* node : {"/dev/dri", "/dev/nvidiactl", "/dev/nvidia0"}) {
    if (access(node, F_OK) == 0) return false;
  }
  return true;
}

bool envHeadless() {
  const char* d = std::getenv("SDL_VIDEODRIVER");
  return d && (std::strcmp(d, "offscreen") == 0 || std::strcmp(d, "dummy") == 0);
}

void applyWindowMode() {
  auto& s = state();
  if (!s.window) return;
  if (s.windowed) {
    SDL_SetWindowFullscreen(s.window, 0);
    SDL_SetWindowSize(s.window, platform::core::kScreenW, platform::core::kScreenH);
  } else {
    SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

}  // namespace

int dxSetWindowMode(int windowed) {
  state().windowed = windowed != 0;
  if (state().started) applyWindowMode();
  return 0;
}

int dxIsWindowed() { return state().windowed ? 1 : 0; }

int dxSetScreenMode(int width, int height, int bitDepth, int refreshRate) {
  // The game is 800 x 600 throughout; the logical size takes care of scaling.
  return 0;
}

int dxSetWindowCaption(const char* caption) {
  state().caption = caption ? dxSjisToUtf8(caption) : std::string();
  if (state().window) SDL_SetWindowTitle(state().window, state().caption.c_str());
  return 0;
}

int dxSetWindowIcon(int iconId) { return 0; }
int dxSetWindowStyle(int style) { return 0; }

int dxSetRunWhileInactive(int flag) {
  state().runWhileInactive = flag != 0;
  return 0;
}

int dxSetModeChangeResetsGraphics(int flag) { return 0; }  // SDL keeps textures anyway
int dxSetDrawArea(int x1, int y1, int x2, int y2) { return 0; }
int dxSetDrawTarget(int target) { return 0; }

int dxStart() {
  auto& s = state();
  if (s.started) return 0;
  s.startFailed = false;
  s.quitRequested = false;
  s.headless = envHeadless();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) !=
      0) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "platform: cannot start video: %s\n", SDL_GetError());
      s.startFailed = true;
      return -1;
    }
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    s.headless = true;
  }
  // Keep a full-screen window up when another window takes the focus.
  if (s.runWhileInactive) SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  if (!s.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  s.window = SDL_CreateWindow(s.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              platform::core::kScreenW, platform::core::kScreenH, flags);
  if (!s.window) {
    std::fprintf(stderr, "platform: cannot open the window: %s\n", SDL_GetError());
    SDL_Quit();
    s.startFailed = true;
    return -1;
  }
  const bool software = s.headless || preferSoftwareRenderer();
  if (!software) {
    // No vertical sync: the loop paces itself to 16 ms. A flip that waits for
    // a 60 Hz display makes every frame 16.7 ms long, which the frame-skip
    // rule (slow above 16.67 ms) would read as slow about half the time.
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
  }
  if (!s.renderer) {
    // Draw straight into the window's memory: without this SDL would load GL
    // just to show the window's pixels.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    s.softwareWindow = s.renderer && !s.headless;
  }
  if (!s.renderer) {
    std::fprintf(stderr, "platform: cannot make a renderer: %s\n", SDL_GetError());
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    SDL_Quit();
    s.startFailed = true;
    return -1;
  }
  ++s.rendererGeneration;
  SDL_RenderSetLogicalSize(s.renderer, platform::core::kScreenW, platform::core::kScreenH);
  if (s.headless || s.softwareWindow) {
    // The window's own pixel format (no alpha), so blending lands as it
    // would in the window.
    for (SDL_Texture*& t : s.frameTargets) {
      t = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                            platform::core::kScreenW, platform::core::kScreenH);
    }
    if (!s.frameTargets[0] || !s.frameTargets[1] ||
        SDL_SetRenderTarget(s.renderer, s.frameTargets[0]) != 0) {
      for (SDL_Texture*& t : s.frameTargets) {
        if (t) SDL_DestroyTexture(t);
        t = nullptr;
      }
      SDL_SetRenderTarget(s.renderer, nullptr);
    }
    s.drawTarget = 0;
    s.shownTarget = -1;
  }
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
  s.focused = true;
  s.processCalls = 0;
  s.haveFrame = false;
  s.started = true;
  platform::core::textStartup();
  platform::core::inputStartup();
  platform::audioStart();
  return 0;
}

int dxEnd() {
  auto& s = state();
  // The player sees the window go at once; the rest is tidying up.
  if (s.window) SDL_HideWindow(s.window);
  platform::core::asyncShutdown();
  platform::core::picturesShutdown();
  platform::core::textShutdown();
  platform::core::inputShutdown();
  if (s.started) platform::audioStop();
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  const bool wasStarted = s.started || s.window;
  s.renderer = nullptr;
  s.window = nullptr;
  if (wasStarted) SDL_Quit();
  // Back to the state of a fresh process, so that a later dxStart works.
  const unsigned generation = s.rendererGeneration;
  s = platform::core::State();
  s.rendererGeneration = generation;
  platform::core::resetDrawState();
  {
    std::lock_guard<std::mutex> lock(testInput().m);
    auto& t = testInput();
    t.used = false;
    std::memset(t.keys, 0, sizeof t.keys);
    std::memset(t.prevKeys, 0, sizeof t.prevKeys);
    t.pad = 0;
    t.mouseX = t.mouseY = t.mouseButtons = 0;
    t.activeOverride = -1;
    t.frameHook = nullptr;
  }
  return 0;
}

int dxProcessMessages() {
  auto& s = state();
  if (!s.started) return -1;
  platform::core::pumpAsync();
  platform::core::inputNewFrame();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        s.quitRequested = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) s.focused = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.focused = false;
        break;
      default:
        platform::core::handleInputEvent(e);
        break;
    }
  }
  // The hook sees completed frames: the calls so far minus the one made
  // before the first frame.
  std::function<bool(int)> hook;
  {
    std::lock_guard<std::mutex> lock(testInput().m);
    hook = testInput().frameHook;
  }
  const int framesDone = s.processCalls++;
  if (hook && !hook(framesDone)) s.quitRequested = true;
  return s.quitRequested ? -1 : 0;
}

int dxClearScreen() {
  auto& s = state();
  if (!s.started) return -1;
  platform::core::pumpAsync();
  if (s.frameTargets[0] && s.drawTarget == s.shownTarget) {
    // Keep the shown frame for readFrame; draw the next one beside it.
    s.drawTarget ^= 1;
    SDL_SetRenderTarget(s.renderer, s.frameTargets[s.drawTarget]);
  }
  SDL_RenderSetClipRect(s.renderer, nullptr);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  return s.quitRequested ? -1 : 0;
}

int dxFlipScreen() {
  auto& s = state();
  if (!s.started) return -1;
  platform::core::drawScreenLog();
  if (s.frameTargets[0]) {
    // Nobody sees a headless window: the frame stays in its target until
    // a test reads it.
    s.shownTarget = s.drawTarget;
    s.haveFrame = true;
    if (s.softwareWindow) {
      // Shown at the window's size: the logical size letterboxes and scales.
      SDL_SetRenderTarget(s.renderer, nullptr);
      SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
      SDL_RenderClear(s.renderer);
      SDL_RenderCopy(s.renderer, s.frameTargets[s.shownTarget], nullptr, nullptr);
      SDL_RenderPresent(s.renderer);
      SDL_SetRenderTarget(s.renderer, s.frameTargets[s.drawTarget]);
    } else {
      SDL_RenderPresent(s.renderer);  // runs the queued draws now, frame by frame
    }
    ++g_presented;
    return 0;
  }
  if (s.headless) {
    s.lastFrame.assign((size_t)platform::core::kScreenW * platform::core::kScreenH, 0);
    SDL_Rect r{0, 0, platform::core::kScreenW, platform::core::kScreenH};
    if (SDL_RenderReadPixels(s.renderer, &r, SDL_PIXELFORMAT_ARGB8888, s.lastFrame.data(),
                             platform::core::kScreenW * 4) == 0) {
      s.haveFrame = true;
    }
  }
  SDL_RenderPresent(s.renderer);
  ++g_presented;
  return 0;
}

int dxIsWindowActive() {
  {
    std::lock_guard<std::mutex> lock(testInput().m);
    if (testInput().activeOverride >= 0) return testInput().activeOverride;
  }
  return state().focused ? 1 : 0;
}

int dxGetScreenSize(int* width, int* height) {
  if (width) *width = platform::core::kScreenW;
  if (height) *height = platform::core::kScreenH;
  return 0;
}

void dxMessageBox(const char* text, const char* caption) {
  const std::string t = text ? dxSjisToUtf8(text) : std::string();
  const std::string c = caption ? dxSjisToUtf8(caption) : std::string();
  std::fprintf(stderr, "%s%s%s\n", c.c_str(), c.empty() ? "" : ": ", t.c_str());
  if (state().started && !state().headless) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, c.c_str(), t.c_str(), state().window);
  }
}

// ------------------------------------------------------------------- input

namespace {

// SDL scancode -> DirectInput key code.
const std::pair<SDL_Scancode, int> kKeyTable[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
    {SDL_SCANCODE_1, DIK_1}, {SDL_SCANCODE_2, DIK_2}, {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4}, {SDL_SCANCODE_5, DIK_5}, {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7}, {SDL_SCANCODE_8, DIK_8}, {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},
    {SDL_SCANCODE_MINUS, DIK_MINUS}, {SDL_SCANCODE_EQUALS, DIK_EQUALS},
    {SDL_SCANCODE_BACKSPACE, DIK_BACK}, {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_Q, DIK_Q}, {SDL_SCANCODE_W, DIK_W}, {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_R, DIK_R}, {SDL_SCANCODE_T, DIK_T}, {SDL_SCANCODE_Y, DIK_Y},
    {SDL_SCANCODE_U, DIK_U}, {SDL_SCANCODE_I, DIK_I}, {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P},
    {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET}, {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET},
    {SDL_SCANCODE_RETURN, DIK_RETURN}, {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
    {SDL_SCANCODE_A, DIK_A}, {SDL_SCANCODE_S, DIK_S}, {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_F, DIK_F}, {SDL_SCANCODE_G, DIK_G}, {SDL_SCANCODE_H, DIK_H},
    {SDL_SCANCODE_J, DIK_J}, {SDL_SCANCODE_K, DIK_K}, {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON}, {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE}, {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
    {SDL_SCANCODE_Z, DIK_Z}, {SDL_SCANCODE_X, DIK_X}, {SDL_SCANCODE_C, DIK_C},
    {SDL_SCANCODE_V, DIK_V}, {SDL_SCANCODE_B, DIK_B}, {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_M, DIK_M},
    {SDL_SCANCODE_COMMA, DIK_COMMA}, {SDL_SCANCODE_PERIOD, DIK_PERIOD},
    {SDL_SCANCODE_SLASH, DIK_SLASH}, {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY}, {SDL_SCANCODE_LALT, DIK_LMENU},
    {SDL_SCANCODE_SPACE, DIK_SPACE}, {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
    {SDL_SCANCODE_F1, DIK_F1}, {SDL_SCANCODE_F2, DIK_F2}, {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4}, {SDL_SCANCODE_F5, DIK_F5}, {SDL_SCANCODE_F6, DIK_F6},
    {SDL_SCANCODE_F7, DIK_F7}, {SDL_SCANCODE_F8, DIK_F8}, {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER}, {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, DIK_RMENU}, {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, DIK_HOME}, {SDL_SCANCODE_UP, DIK_UP}, {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_LEFT, DIK_LEFT}, {SDL_SCANCODE_RIGHT, DIK_RIGHT}, {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_DOWN, DIK_DOWN}, {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_INSERT, DIK_INSERT}, {SDL_SCANCODE_DELETE, DIK_DELETE},
    {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC}, {SDL_SCANCODE_APPLICATION, 0xDD},
};

SDL_GameController* g_controller = nullptr;
SDL_Joystick* g_joystick = nullptr;

void openFirstPad() {
  if (g_controller || g_joystick) return;
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n && !g_controller; ++i) {
    if (SDL_IsGameController(i)) g_controller = SDL_GameControllerOpen(i);
  }
  if (!g_controller && n > 0) g_joystick = SDL_JoystickOpen(0);
}

void closePad() {
  if (g_controller) SDL_GameControllerClose(g_controller);
  if (g_joystick) SDL_JoystickClose(g_joystick);
  g_controller = nullptr;
  g_joystick = nullptr;
}

bool testInputUsed() {
  std::lock_guard<std::mutex> lock(testInput().m);
  return testInput().used;
}

// Keys pressed while the last frame's messages were read. A tap pressed and
// released between two reads (a quick finger on a busy machine, a scripted
// key) never shows in the held state, so it reads as held for one frame.
bool g_tapped[SDL_NUM_SCANCODES] = {};

}  // namespace

namespace platform::core {

void inputStartup() { openFirstPad(); }
void inputShutdown() { closePad(); }

bool handleInputEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_JOYDEVICEADDED:
      openFirstPad();
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEREMOVED:
      closePad();
      openFirstPad();
      return true;
    case SDL_TEXTINPUT:
      if (!testInputUsed()) textFieldText(dxUtf8ToSjis(e.text.text));
      return true;
    case SDL_KEYDOWN:
      if (testInputUsed()) return false;
      if (!e.key.repeat && e.key.keysym.scancode >= 0 && e.key.keysym.scancode < SDL_NUM_SCANCODES) {
        g_tapped[e.key.keysym.scancode] = true;
      }
      if (e.key.keysym.scancode == SDL_SCANCODE_RETURN) textFieldKey(DIK_RETURN);
      if (e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) textFieldKey(DIK_RETURN);
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) textFieldKey(DIK_ESCAPE);
      if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) textFieldKey(DIK_BACK);
      return true;
    default:
      return false;
  }
}

void inputNewFrame() {
  std::memset(g_tapped, 0, sizeof g_tapped);
  // Scripted key presses reach a text field like real ones.
  int pressed[3];
  int n = 0;
  {
    std::lock_guard<std::mutex> lock(testInput().m);
    auto& t = testInput();
    if (!t.used) return;
    for (int k : {DIK_RETURN, DIK_ESCAPE, DIK_BACK}) {
      if (t.keys[k] && !t.prevKeys[k]) pressed[n++] = k;
    }
    std::memcpy(t.prevKeys, t.keys, sizeof t.keys);
  }
  for (int i = 0; i < n; ++i) textFieldKey(pressed[i]);
}

}  // namespace platform::core

int dxGetKeyboardState(unsigned char* keys256) {
  if (!keys256) return -1;
  {
    std::lock_guard<std::mutex> lock(testInput().m);
    if (testInput().used) {
      std::memcpy(keys256, testInput().keys, 256);
      return 0;
    }
  }
  std::memset(keys256, 0, 256);
  if (!state().started) return 0;
  int count = 0;
  const Uint8* sdlKeys = SDL_GetKeyboardState(&count);
  if (!sdlKeys) return 0;
  for (const auto& [sc, dik] : kKeyTable) {
    if (((int)sc < count && sdlKeys[sc]) || g_tapped[sc]) keys256[dik] = 1;
  }
  return 0;
}

int dxGetJoypadState(int padId) {
  {
    std::lock_guard<std::mutex> lock(testInput().m);
    if (testInput().used) return padId == PAD_ID_1 ? testInput().pad : 0;
  }
  if (padId != PAD_ID_1 || !state().started) return 0;
  constexpr int kDead = 16000;
  int bits = 0;
  if (g_controller) {
    auto btn = [](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(g_controller, b) != 0; };
    const int ax = SDL_GameControllerGetAxis(g_controller, SDL_CONTROLLER_AXIS_LEFTX);
    const int ay = SDL_GameControllerGetAxis(g_controller, SDL_CONTROLLER_AXIS_LEFTY);
    if (btn(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || ay > kDead) bits |= PAD_DOWN;
    if (btn(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || ax < -kDead) bits |= PAD_LEFT;
    if (btn(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || ax > kDead) bits |= PAD_RIGHT;
    if (btn(SDL_CONTROLLER_BUTTON_DPAD_UP) || ay < -kDead) bits |= PAD_UP;
    // The order a pad reports its buttons to DirectInput.
    const SDL_GameControllerButton order[8] = {
        SDL_CONTROLLER_BUTTON_A,        SDL_CONTROLLER_BUTTON_B,
        SDL_CONTROLLER_BUTTON_X,        SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_BACK,     SDL_CONTROLLER_BUTTON_START};
    for (int i = 0; i < 8; ++i) {
      if (btn(order[i])) bits |= PAD_BUTTON_1 << i;
    }
  } else if (g_joystick) {
    if (SDL_JoystickNumAxes(g_joystick) >= 2) {
      const int ax = SDL_JoystickGetAxis(g_joystick, 0);
      const int ay = SDL_JoystickGetAxis(g_joystick, 1);
      if (ay > kDead) bits |= PAD_DOWN;
      if (ax < -kDead) bits |= PAD_LEFT;
      if (ax > kDead) bits |= PAD_RIGHT;
      if (ay < -kDead) bits |= PAD_UP;
    }
    if (SDL_JoystickNumHats(g_joystick) > 0) {
      const Uint8 hat = SDL_JoystickGetHat(g_joystick, 0);
      if (hat & SDL_HAT_DOWN) bits |= PAD_DOWN;
      if (hat & SDL_HAT_LEFT) bits |= PAD_LEFT;
      if (hat & SDL_HAT_RIGHT) bits |= PAD_RIGHT;
      if (hat & SDL_HAT_UP) bits |= PAD_UP;
    }
    const int n = std::min(8, SDL_JoystickNumButtons(g_joystick));
    for (int i = 0; i < n; ++i) {
      if (SDL_JoystickGetButton(g_joystick, i)) bits |= PAD_BUTTON_1 << i;
    }
  }
  return bits;
}

int dxGetMousePosition(int* x, int* y) {
  int mx = 0, my = 0;
  bool fromTest = false;
  {
    std::lock_guard<std::mutex> lock(testInput().m);
    if (testInput().used) {
      mx = testInput().mouseX;
      my = testInput().mouseY;
      fromTest = true;
    }
  }
  if (!fromTest && state().started) {
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(state().renderer, wx, wy, &lx, &ly);
    mx = (int)lx;
    my = (int)ly;
  }
  if (x) *x = mx;
  if (y) *y = my;
  return 0;
}

int dxGetMouseButtons() {
  {
    std::lock_guard<std::mutex> lock(testInput().m);
    if (testInput().used) return testInput().mouseButtons;
  }
  if (!state().started) return 0;
  const Uint32 b = SDL_GetMouseState(nullptr, nullptr);
  int bits = 0;
  if (b & SDL_BUTTON(SDL_BUTTON_LEFT)) bits |= MOUSE_LEFT;
  if (b & SDL_BUTTON(SDL_BUTTON_RIGHT)) bits |= MOUSE_RIGHT;
  if (b & SDL_BUTTON(SDL_BUTTON_MIDDLE)) bits |= MOUSE_MIDDLE;
  return bits;
}

// ------------------------------------------------------------------- time

int dxGetMilliseconds() { return platform::nowMs(); }

long long dxGetMicroseconds() { return platform::nowUs(); }

namespace {
long long g_waitIdleUs = 0;  // idle part of the last wait, until taken
}  // namespace

long long dxTakeWaitIdleMicroseconds() {
  const long long idle = g_waitIdleUs;
  g_waitIdleUs = 0;
  return idle;
}

int dxWaitMilliseconds(int ms) {
  if (ms <= 0) return 0;
  if (g_virtualClock) {
    g_virtualMs += ms;
    g_waitIdleUs = (long long)ms * 1000;
    return 0;
  }
  // Waits until the millisecond counter reads ms more than it does now, to
  // within microseconds. A whole-millisecond sleep begun in the middle of a
  // millisecond, plus the scheduler's slack, overshoots by up to 1 ms or
  // more: enough to make a paced 16 ms frame measure as a slow one.
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto target = platform::clockOrigin() +
                      std::chrono::duration_cast<std::chrono::milliseconds>(start - platform::clockOrigin()) +
                      std::chrono::milliseconds(ms);
  // The frame's queued draws are run now, in time that is waited anyway, so
  // the flip after the wait is quick and takes the same time every frame: a
  // flip of varying length would shift the next frame's start and make it
  // measure as slow.
  if (state().started && state().renderer) {
    SDL_RenderFlush(state().renderer);
    if (!state().headless) {
      // A graphics driver draws when the frame is read or shown: reading one
      // pixel has it draw the frame now.
      uint32_t pixel = 0;
      const SDL_Rect one{0, 0, 1, 1};
      SDL_RenderReadPixels(state().renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
  }
  // Sleep to just short of the target, then spin to it: yielding there
  // hands a busy machine's processor to others for a whole time slice.
  const auto idleFrom = Clock::now();
  const auto early = target - std::chrono::microseconds(2000);
  if (early > idleFrom) std::this_thread::sleep_until(early);
  while (Clock::now() < target) {
  }
  g_waitIdleUs = idleFrom < target
                     ? std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - idleFrom).count()
                     : 0;
  return 0;
}
