/*
 * Animates and draws layers: each addTween call queues a new track that moves one property.
 * stepTracks advances every unfinished property of every track once per frame through stepTween,
 * then deletes the tracks marked finished. Timing comes from the session frame clock, and the
 * curve from the session easing mode. Copies deep-copy the tracks, and draw renders the picture
 * rotated and scaled about its centre.
 */
#include "shell/layer.h"

#include <algorithm>
#include <cmath>

#include "platform/dx.h"
#include "shell/session.h"

// Every property starts unanimated (-1), and the start frame is the frame of creation, which is
// what a delay measures from.
TweenTrack::TweenTrack() {
  for (int p = 0; p < kTweenProperties; ++p) {
    startFrame[p] = session().activeFrameCount;
    durationMs[p] = -1;
    startValue[p] = 0;
    target[p] = 0;
    delta[p] = 0;
  }
}

BaseLayer::BaseLayer(const BaseLayer& other) { copyFrom(other); }

BaseLayer& BaseLayer::operator=(const BaseLayer& other) {
  if (this != &other) {
    // The old tracks are deleted before copyFrom replaces the pointers; without this they would
    // leak.
    clearTracks();
    copyFrom(other);
  }
  return *this;
}

BaseLayer::~BaseLayer() { clearTracks(); }

void BaseLayer::copyPicture(const BaseLayer& o) {
  if (this == &o) return;
  clearTracks();
  copyFields(o);
  currentTrack = 0;
  finished.clear();
}

void BaseLayer::copyFrom(const BaseLayer& o) {
  copyFields(o);
  tracks.clear();
  for (const TweenTrack* t : o.tracks) tracks.push_back(new TweenTrack(*t));
  currentTrack = o.currentTrack;
  finished = o.finished;
}

void BaseLayer::copyFields(const BaseLayer& o) {
  images = o.images;
  image = o.image;
  pulse = o.pulse;
  x = o.x;
  y = o.y;
  alpha = o.alpha;
  brightness = o.brightness;
  width = o.width;
  height = o.height;
  scale = o.scale;
  angle = o.angle;
  mirror = o.mirror;
  name = o.name;
}

void BaseLayer::clearTracks() {
  for (TweenTrack* t : tracks) delete t;
  tracks.clear();
}

int BaseLayer::addImage(const std::string& path) {
  int handle = dxLoadImage(path.c_str(), 0);
  if (handle == -1) return -1;
  images.push_back(handle);
  return 0;
}

void BaseLayer::setImage(const std::string& path) {
  image = dxLoadImage(path.c_str(), 0);
  int w = 0, h = 0;
  if (image != -1) dxGetImageSize(image, &w, &h);
  width = w;
  height = h;
}

// Every call makes its own track, so the tracks run side by side because stepTracks advances them
// all each frame.
void BaseLayer::addTween(double target, int ms, TweenProperty property) {
  TweenTrack* track = new TweenTrack();
  tracks.push_back(track);
  track->durationMs[property] = ms;
  track->target[property] = target;
}

void BaseLayer::toggleBlink() { addTween(pulse == 255 ? 0 : 255, 2000, TWEEN_PULSE); }

void BaseLayer::zoomTo(double s, int ms) {
  // A zero duration sets the scale at once and queues no track.
  if (ms == 0) {
    scale = s;
    return;
  }
  addTween(s, ms, TWEEN_SCALE);
}

void BaseLayer::fadeTo(double target, int ms) { addTween(std::clamp(target, 0.0, 255.0), ms, TWEEN_ALPHA); }

void BaseLayer::fadeIn(int ms) {
  alpha = 0;
  addTween(255, ms, TWEEN_ALPHA);
}

// Maps a property to the member it moves; TWEEN_DELAY and the unused 7 have none.
double* BaseLayer::field(int p) {
  switch (p) {
    case TWEEN_PULSE:
      return &pulse;
    case TWEEN_X:
      return &x;
    case TWEEN_Y:
      return &y;
    case TWEEN_WIDTH:
      return &width;
    case TWEEN_HEIGHT:
      return &height;
    case TWEEN_SCALE:
      return &scale;
    case TWEEN_ALPHA:
      return &alpha;
    default:
      return nullptr;
  }
}

void BaseLayer::markFinished(int track) {
  // Binary insertion keeps finished sorted and free of duplicates, which the reverse erase in
  // stepTracks relies on.
  auto it = std::lower_bound(finished.begin(), finished.end(), track);
  if (it == finished.end() || *it != track) finished.insert(it, track);
}

void BaseLayer::stepAlphaTween() { stepTween(TWEEN_ALPHA); }

void BaseLayer::stepTween(int p) {
  if (currentTrack < 0 || currentTrack >= static_cast<int>(tracks.size())) return;
  TweenTrack& t = *tracks[currentTrack];
  if (p == TWEEN_DELAY) {
    // The frame difference is taken in uint32_t so it stays right across a wrap of the counter:
    // start 4294967290 and now 5 give 11 frames, about 183 ms.
    double elapsed =
        static_cast<double>(static_cast<uint32_t>(session().activeFrameCount - t.startFrame[p])) * kFrameMs;
    // A delay only waits: once its time has passed, the whole track is marked finished.
    if (elapsed > static_cast<double>(static_cast<unsigned>(t.durationMs[p]))) markFinished(currentTrack);
    return;
  }
  double* v = field(p);
  if (!v) return;
  // A zero duration jumps straight to the target and stops that property; the track is not marked
  // finished here.
  if (t.durationMs[p] == 0) {
    *v = t.target[p];
    t.durationMs[p] = -1;
    return;
  }
  // A zero delta marks the first step, so the start is taken from the value now and not from when
  // the tween was queued.
  if (t.delta[p] == 0) {
    t.startFrame[p] = session().activeFrameCount;
    t.startValue[p] = *v;
    t.delta[p] = t.target[p] - *v;
  }
  double elapsed =
      static_cast<double>(static_cast<uint32_t>(session().activeFrameCount - t.startFrame[p])) * kFrameMs;
  float tf = static_cast<float>(elapsed);
  float d = static_cast<float>(t.durationMs[p]);
  double s = t.startValue[p];
  double delta = t.delta[p];
  // Only tf, d and the values stored as float below (the angle, its sine,
  // the exponent and the power) are rounded to float; the rest is double.
  switch (session().easingMode) {
    case EASE_LINEAR:
      *v = s + delta * (static_cast<double>(tf) / d);
      break;
    case EASE_SINE: {
      const float a = static_cast<float>(static_cast<double>(tf) / d * 1.5707963705062866);
      // sinf can be an ulp away from the sine rounded to float.
      *v = s + delta * static_cast<float>(std::sin(static_cast<double>(a)));
      break;
    }
    case EASE_EXPO: {
      // At half the duration 2^-5 of the distance is left, so the value is already about 97% of
      // the way there.
      const float e = static_cast<float>(static_cast<double>(tf) * -10 / d);
      const float q = static_cast<float>(std::pow(2.0, static_cast<double>(e)));
      *v = s + delta * (1.0 - q);
      break;
    }
    default:
      break;
  }
  // Properties other than scale snap once they are within 1 of the target; scale must reach it
  // exactly or run out of time.
  double tolerance = p == TWEEN_SCALE ? 0 : 1;
  bool done = elapsed > t.durationMs[p] || (delta > 0 && *v >= t.target[p] - tolerance) ||
              (delta <= 0 && *v <= t.target[p] + tolerance);
  if (done) {
    *v = t.target[p];
    t.durationMs[p] = -1;
    markFinished(currentTrack);
  }
}

void BaseLayer::stepTracks() {
  for (size_t i = 0; i < tracks.size(); ++i) {
    for (int p = 0; p < kTweenProperties; ++p) {
      if (tracks[i]->durationMs[p] == -1) continue;
      currentTrack = static_cast<int>(i);
      if (p == TWEEN_ALPHA) {
        // Alpha goes through the virtual stepAlphaTween, so an override in a subclass takes its
        // place.
        stepAlphaTween();
      } else {
        stepTween(p);
      }
    }
  }
  // Erasing from the highest index down keeps the indices still to erase valid.
  for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
    int index = *it;
    if (index >= 0 && index < static_cast<int>(tracks.size())) {
      delete tracks[index];
      tracks.erase(tracks.begin() + index);
    }
  }
  finished.clear();
}

void BaseLayer::draw() {
  dxSetBlendMode(BLEND_ALPHA, static_cast<int>(alpha));
  // Example: x 100, width 64 and scale 2 give a centre of 164.
  double cx = std::trunc(x + width * scale * 0.5);
  double cy = std::trunc(y + height * scale * 0.5);
  drawRotatedImage(mirror, cx, cy, scale, scale, angle, image);
  dxSetBlendMode(BLEND_ALPHA, 255);
}

Layer::Layer() : subLayer(new BaseLayer()) {}

// The sub-layer is deep-copied, so each layer deletes only its own.
Layer::Layer(const Layer& other) : BaseLayer(other), subLayer(new BaseLayer(*other.subLayer)) {}

Layer& Layer::operator=(const Layer& other) {
  if (this != &other) {
    BaseLayer::operator=(other);
    *subLayer = *other.subLayer;
  }
  return *this;
}

Layer::~Layer() { delete subLayer; }

void drawRotatedImage(int mirror, double cx, double cy, double sx, double sy, double angle, int image) {
  double c = std::cos(angle);
  double s = std::sin(angle);
  int w = 0, h = 0;
  dxGetImageSize(image, &w, &h);
  int hw = static_cast<int>(sx * 0.5 * w);
  int hh = static_cast<int>(0.5 * sy * h);
  const int offsets[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
  int px[4], py[4];
  for (int i = 0; i < 4; ++i) {
    double dx = offsets[i][0], dy = offsets[i][1];
    px[i] = static_cast<int>(cx + dx * c - dy * s);
    py[i] = static_cast<int>(cy + dx * s + dy * c);
  }
  // Mirroring swaps the corners of each edge, so the picture is flipped left to right.
  if (mirror != 0) {
    dxDrawImageQuad(px[1], py[1], px[0], py[0], px[3], py[3], px[2], py[2], image, 1);
  } else {
    dxDrawImageQuad(px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3], image, 1);
  }
}
