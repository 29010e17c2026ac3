// Frames drawn again only where they changed. With frame targets (the
// software renderer) the draws of a frame are recorded with a key that says
// everything their pixels depend on, and drawn when the frame is settled:
//
// - a frame whose draws are those of the frame on screen is that frame: it is
//   presented again, nothing is drawn;
// - otherwise, when its first draws are those a snapshot was taken after, the
//   snapshot is copied in and only the later draws are drawn (a battle's map
//   stands still under its animated units and panels);
// - otherwise it is drawn whole, as it would be without any of this.
//
// A snapshot is taken after the draws that stayed the same over the last few
// frames. Anything that changes what a recorded draw would draw (a picture
// deleted or recoloured, a load finishing, fonts coming or going) settles the
// frame first, so a recorded draw draws what it would have drawn when called.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core.h"

using platform::core::state;

namespace {

// The keys of a run of draws, one after another in bytes.
struct Keys {
  std::string bytes;
  std::vector<size_t> ends;

  size_t size() const { return ends.size(); }
  std::string_view at(size_t i) const {
    const size_t from = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(from, ends[i] - from);
  }
  void add(std::string_view key) {
    bytes.append(key);
    ends.push_back(bytes.size());
  }
  void clear() {
    bytes.clear();
    ends.clear();
  }
  // The first n keys of other.
  void assignPrefix(const Keys& other, size_t n) {
    ends.assign(other.ends.begin(), other.ends.begin() + static_cast<std::ptrdiff_t>(n));
    bytes.assign(other.bytes, 0, n == 0 ? 0 : other.ends[n - 1]);
  }
  bool operator==(const Keys& o) const { return ends == o.ends && bytes == o.bytes; }
};

size_t commonPrefix(const Keys& a, const Keys& b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a.at(i) == b.at(i)) ++i;
  return i;
}

struct Recorded {
  std::function<void()> run;
  int blendMode, blendParam, brightR, brightG, brightB, textureFilter;
  SDL_Rect bounds;
  bool boundsKnown;
};

// What a frame target holds after a frame drawn over the snapshot: the
// snapshot (by its number) and the later draws, with their areas.
struct Held {
  bool valid = false;
  unsigned snapshot = 0;
  Keys tail;
  std::vector<SDL_Rect> bounds;  // empty when any area was unknown
};

// How many frames a prefix must have stayed the same before a snapshot is
// taken after it: a snapshot costs a copy of the screen, and a sprite
// animated every few frames among the first draws would otherwise move the
// snapshot back and forth over it.
constexpr size_t kSteadyFrames = 30;

struct Reuse {
  bool enabled = true;     // dxtest can turn it off to draw every frame whole
  bool frameOpen = false;  // between dxClearScreen and dxFlipScreen
  bool recording = false;  // draws recorded, not drawn yet
  std::vector<Recorded> calls;
  std::vector<Recorded> settling;  // the calls being drawn (kept for its capacity)
  Keys frame;                      // every draw of the open frame, recorded or drawn
  Keys last;                       // the recorded draws of the last settled frame
  Keys shown;                      // what the shown frame target holds, drawn from a clear
  bool shownValid = false;
  bool untouched = false;  // the frame just shown is the one shown before, not drawn on
  SDL_Texture* snapshot = nullptr;
  Keys snapshotKeys;  // the draws the snapshot holds
  bool snapshotValid = false;
  unsigned snapshotNumber = 0;
  Held held[2];                                // per frame target
  std::array<size_t, kSteadyFrames> steady{};  // same-as-last prefixes of recent frames
  size_t steadyCount = 0;
  dxtest::FrameReuseCounts counts;
};

Reuse& reuse() {
  static Reuse r;
  return r;
}

bool targetsReady() {
  const auto& s = state();
  return s.started && s.renderer && s.frameTargets[0] && s.frameTargets[1];
}

void runRecorded(Recorded& c) {
  auto& s = state();
  const int mode = s.blendMode, param = s.blendParam, r = s.brightR, g = s.brightG, b = s.brightB,
            filter = s.textureFilter;
  s.blendMode = c.blendMode;
  s.blendParam = c.blendParam;
  s.brightR = c.brightR;
  s.brightG = c.brightG;
  s.brightB = c.brightB;
  s.textureFilter = c.textureFilter;
  c.run();
  s.blendMode = mode;
  s.blendParam = param;
  s.brightR = r;
  s.brightG = g;
  s.brightB = b;
  s.textureFilter = filter;
}

// Copies the frame drawn so far (its first n draws) into the snapshot.
void takeSnapshot(size_t n) {
  auto& s = state();
  Reuse& r = reuse();
  if (!r.snapshot) {
    r.snapshot = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                   platform::core::kScreenW, platform::core::kScreenH);
    if (!r.snapshot) return;
  }
  SDL_Texture* target = s.frameTargets[s.drawTarget];
  if (SDL_SetRenderTarget(s.renderer, r.snapshot) != 0) return;
  SDL_RenderCopy(s.renderer, target, nullptr, nullptr);
  SDL_SetRenderTarget(s.renderer, target);
  r.snapshotKeys.assignPrefix(r.frame, n);
  r.snapshotValid = true;
  ++r.snapshotNumber;
  ++r.counts.snapshots;
}

// Remembers what the draw target holds: the snapshot and the draws after it.
void remember(Held& held, const std::vector<Recorded>& calls, size_t from) {
  Reuse& r = reuse();
  held.valid = true;
  held.snapshot = r.snapshotNumber;
  held.tail.clear();
  held.bounds.clear();
  bool known = true;
  for (size_t i = from; i < calls.size(); ++i) {
    held.tail.add(r.frame.at(i));
    known = known && calls[i].boundsKnown;
    held.bounds.push_back(calls[i].bounds);
  }
  if (!known) held.bounds.clear();
}

// The frame over the snapshot drawn only where its later draws differ from
// those the target holds: there the snapshot is copied back and every later
// draw is drawn again, clipped. Elsewhere every draw touching a pixel is the
// same draw in the same order, so the pixel stands. False when the areas are
// not all known (nothing is drawn then).
bool drawOnlyChanged(Held& held, std::vector<Recorded>& calls, size_t from) {
  Reuse& r = reuse();
  const size_t n = calls.size();
  if (!held.valid || held.snapshot != r.snapshotNumber || held.tail.size() != n - from ||
      held.bounds.size() != n - from) {
    return false;
  }
  for (size_t i = from; i < n; ++i) {
    if (!calls[i].boundsKnown) return false;
  }
  SDL_Rect damage{0, 0, 0, 0};
  auto add = [&damage](const SDL_Rect& a) {
    // One pixel more on every side: a blit's edge rounding stays inside.
    const SDL_Rect grown{a.x - 1, a.y - 1, a.w + 2, a.h + 2};
    if (a.w <= 0 || a.h <= 0) return;
    if (damage.w <= 0 || damage.h <= 0)
      damage = grown;
    else
      SDL_UnionRect(&damage, &grown, &damage);
  };
  for (size_t i = from; i < n; ++i) {
    if (held.tail.at(i - from) == r.frame.at(i)) continue;
    add(held.bounds[i - from]);
    add(calls[i].bounds);
  }
  auto& s = state();
  const SDL_Rect screen{0, 0, platform::core::kScreenW, platform::core::kScreenH};
  SDL_Rect clip{0, 0, 0, 0};
  ++r.counts.fromSnapshot;
  ++r.counts.onlyChanged;
  if (damage.w > 0 && damage.h > 0 && SDL_IntersectRect(&damage, &screen, &clip)) {
    SDL_RenderSetClipRect(s.renderer, &clip);
    SDL_RenderCopy(s.renderer, r.snapshot, &clip, &clip);
    for (size_t i = from; i < n; ++i) runRecorded(calls[i]);
    SDL_RenderSetClipRect(s.renderer, nullptr);
  }
  remember(held, calls, from);
  return true;
}

}  // namespace

namespace platform::core {

void DrawKey::add(const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); }

void submitDraw(DrawKey& key, std::function<void()> run) {
  Reuse& r = reuse();
  const auto& s = state();
  const int st[6] = {s.blendMode, s.blendParam, s.brightR, s.brightG, s.brightB, s.textureFilter};
  key.add(st, sizeof st);
  if (r.recording) {
    r.frame.add(key.bytes);
    r.calls.push_back(
        Recorded{std::move(run), st[0], st[1], st[2], st[3], st[4], st[5], key.bounds, key.boundsKnown});
    return;
  }
  run();
  if (state().drawTarget >= 0 && state().drawTarget < 2) r.held[state().drawTarget].valid = false;
  // Drawn at once: part of the open frame, or over a frame whose draws are
  // then no longer known.
  if (r.frameOpen)
    r.frame.add(key.bytes);
  else
    r.shownValid = false;
}

bool frameBegun() {
  Reuse& r = reuse();
  r.frameOpen = false;
  r.recording = false;
  r.calls.clear();
  r.frame.clear();
  if (!r.enabled || !targetsReady()) {
    r.held[0].valid = r.held[1].valid = false;
    return false;
  }
  r.frameOpen = true;
  r.recording = true;
  return true;
}

void settleFrame() {
  Reuse& r = reuse();
  if (!r.recording) return;
  r.recording = false;
  auto& s = state();
  r.settling.swap(r.calls);
  std::vector<Recorded>& calls = r.settling;
  struct Done {
    std::vector<Recorded>& calls;
    ~Done() { calls.clear(); }
  } done{calls};
  if (!targetsReady()) return;
  r.steady[r.steadyCount % kSteadyFrames] = commonPrefix(r.frame, r.last);
  ++r.steadyCount;
  const size_t steady =
      r.steadyCount < kSteadyFrames ? 0 : *std::min_element(r.steady.begin(), r.steady.end());
  r.last = r.frame;
  if (r.shownValid && s.shownTarget >= 0 && r.frame == r.shown) {
    // The frame on screen already: presented again as it is.
    s.drawTarget = s.shownTarget;
    SDL_SetRenderTarget(s.renderer, s.frameTargets[s.drawTarget]);
    ++r.counts.same;
    return;
  }
  if (s.drawTarget == s.shownTarget) {
    // Keep the shown frame for readFrame; draw the next one beside it.
    s.drawTarget ^= 1;
  }
  SDL_SetRenderTarget(s.renderer, s.frameTargets[s.drawTarget]);
  SDL_RenderSetClipRect(s.renderer, nullptr);

  const size_t n = calls.size();

  const size_t have = r.snapshotValid ? r.snapshotKeys.size() : 0;
  const bool hit = have > 0 && commonPrefix(r.frame, r.snapshotKeys) == have;
  // A longer prefix has stayed the same: the snapshot moves up to it.
  const size_t takeAt = steady > (hit ? have : 0) ? steady : n + 1;
  Held& held = r.held[s.drawTarget];
  if (hit && takeAt > n && drawOnlyChanged(held, calls, have)) return;
  held.valid = false;
  size_t from = 0;
  if (hit) {
    SDL_RenderCopy(s.renderer, r.snapshot, nullptr, nullptr);
    from = have;
    ++r.counts.fromSnapshot;
  } else {
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    ++r.counts.whole;
  }
  for (size_t i = from; i < n; ++i) {
    if (i == takeAt) takeSnapshot(i);
    runRecorded(calls[i]);
  }
  if (takeAt == n) takeSnapshot(n);
  if (hit && takeAt > n) remember(held, calls, have);
}

void frameShown() {
  Reuse& r = reuse();
  settleFrame();
  const auto& s = state();
  r.untouched = r.frameOpen && r.shownValid && s.drawTarget == s.shownTarget && r.frame == r.shown;
  if (r.frameOpen) {
    r.shown = r.frame;
    r.shownValid = true;
  } else {
    r.shownValid = false;
  }
  r.frameOpen = false;
}

bool frameUntouched() { return reuse().untouched; }

void frameReuseReset() {
  Reuse& r = reuse();
  if (r.snapshot && state().renderer) SDL_DestroyTexture(r.snapshot);
  const bool enabled = r.enabled;
  const dxtest::FrameReuseCounts counts = r.counts;
  r = Reuse();
  r.enabled = enabled;
  r.counts = counts;
}

}  // namespace platform::core

namespace dxtest {

void useFrameReuse(bool on) {
  platform::core::settleFrame();
  reuse().enabled = on;
}

FrameReuseCounts frameReuseCounts() { return reuse().counts; }

}  // namespace dxtest
