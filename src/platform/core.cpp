// Window, events, frame presentation, time, async loading, the test hooks and
// the trace.
#include "platform/core.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

#include "platform/internal.h"

namespace platform::core {

State& state() {
  static State s;
  return s;
}

TestInput& testInput() {
  static TestInput t;
  return t;
}

}  // namespace platform::core

using platform::core::state;
using platform::core::testInput;

// -------------------------------------------------------------- test hooks

namespace {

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

void forgetHandlePath(int handle) {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  handlePaths().erase(handle);
}

void forgetHandlePaths(int type) {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  std::erase_if(handlePaths(), [type](const auto& entry) { return handleType(entry.first) == type; });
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
  std::condition_variable cv;      // work for the workers
  std::condition_variable doneCv;  // a worker part finished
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
    settleFrame();  // a finished load changes what a recorded draw would draw
    if (job->main) job->main();
    std::lock_guard<std::mutex> lock(p.m);
    --p.pending;
  }
}

bool awaitAsync() {
  AsyncPool& p = pool();
  std::unique_lock<std::mutex> lock(p.m);
  if (p.pending == 0) return false;
  p.doneCv.wait_for(lock, std::chrono::milliseconds(5), [&] { return !p.done.empty(); });
  return true;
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
  s.windowHolds = -1;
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
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0) {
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
    if (!s.frameTargets[0] || !s.frameTargets[1] || SDL_SetRenderTarget(s.renderer, s.frameTargets[0]) != 0) {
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
  platform::core::frameReuseReset();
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
        s.windowHolds = -1;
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
  if (platform::core::frameBegun()) return s.quitRequested ? -1 : 0;  // cleared when settled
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
  platform::core::settleFrame();
  platform::core::drawScreenLog();
  platform::core::frameShown();
  if (s.frameTargets[0]) {
    // Nobody sees a headless window: the frame stays in its target until
    // a test reads it.
    s.shownTarget = s.drawTarget;
    s.haveFrame = true;
    if (s.softwareWindow) {
      SDL_SetRenderTarget(s.renderer, nullptr);
      // The window's surface still holding this very frame is presented as
      // it is.
      if (!platform::core::frameUntouched() || s.windowHolds != s.shownTarget) {
        // Shown at the window's size: the logical size letterboxes and
        // scales. Bars are cleared only where there are any.
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(s.renderer, &w, &h) != 0 || w != platform::core::kScreenW ||
            h != platform::core::kScreenH) {
          SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
          SDL_RenderClear(s.renderer);
        }
        SDL_RenderCopy(s.renderer, s.frameTargets[s.shownTarget], nullptr, nullptr);
        s.windowHolds = s.shownTarget;
      }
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

// ------------------------------------------------------------------- time

int dxGetMilliseconds() { return platform::nowMs(); }

long long dxGetMicroseconds() { return platform::nowUs(); }

namespace {
long long g_waitIdleUs = 0;  // idle part of the last wait, until taken

// How late this machine's sleeps to a deadline wake. The wait sleeps to the
// deadline less a margin and spins only the rest; the margin is the median
// lateness of the recent sleeps, so half of them still wake early enough to
// spin to the deadline, and the other half end a little past it. A frame is
// paced to 16 ms, so that little (a few tenths of a millisecond) still keeps
// 60 frames a second, and the wait's idle time, overshoot included, is not
// counted against the frame by the frame-skip measure. Spinning for the
// worst sleep instead (over 1 ms on a loaded machine) cost a tenth of a core.
// Until enough sleeps have been seen the margin is the 2 ms that covers a
// busy machine.
class SleepLateness {
 public:
  long long marginUs() const { return margin_; }
  void add(long long lateUs) {
    samples_[next_] = std::clamp(lateUs, 0LL, kMaxUs);
    next_ = (next_ + 1) % samples_.size();
    if (count_ < samples_.size()) ++count_;
    if (count_ < kEnough || next_ % 8 != 0) return;
    std::array<long long, 128> sorted = samples_;
    const auto nth = sorted.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
    std::nth_element(sorted.begin(), nth, sorted.begin() + static_cast<std::ptrdiff_t>(count_));
    margin_ = *nth;
  }

 private:
  static constexpr long long kMaxUs = 2000;
  static constexpr size_t kEnough = 32;
  std::array<long long, 128> samples_{};
  size_t next_ = 0, count_ = 0;
  long long margin_ = kMaxUs;
};
SleepLateness g_sleepLateness;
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
    platform::core::settleFrame();
    SDL_RenderFlush(state().renderer);
    if (!state().headless) {
      // A graphics driver draws when the frame is read or shown: reading one
      // pixel has it draw the frame now.
      uint32_t pixel = 0;
      const SDL_Rect one{0, 0, 1, 1};
      SDL_RenderReadPixels(state().renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
  }
  // Sleep to the target less the margin this machine's sleeps need, then
  // spin the rest: yielding there hands a busy machine's processor to others
  // for a whole time slice. The thread's timer slack (50 us by default) is
  // taken down first, so a sleep wakes when asked rather than when the
  // kernel finds it convenient.
  static const bool slackSet = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
  (void)slackSet;
  const auto idleFrom = Clock::now();
  const auto early = target - std::chrono::microseconds(g_sleepLateness.marginUs());
  if (early > idleFrom) {
    std::this_thread::sleep_until(early);
    g_sleepLateness.add(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - early).count());
  }
  while (Clock::now() < target) {
  }
  g_waitIdleUs = idleFrom < target
                     ? std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - idleFrom).count()
                     : 0;
  return 0;
}
