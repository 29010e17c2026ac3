// Layers: pictures on screen whose numeric properties move by tween tracks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum TweenProperty {
  TWEEN_PULSE = 0,
  TWEEN_X = 1,
  TWEEN_Y = 2,
  TWEEN_WIDTH = 3,
  TWEEN_HEIGHT = 4,
  TWEEN_SCALE = 5,
  TWEEN_ALPHA = 6,
  // 7 is never used.
  TWEEN_DELAY = 8,
};

constexpr int kTweenProperties = 9;

// One queued animation: per property a start frame, a duration (-1 = not
// animated or finished), a start value, a target and the distance to go.
struct TweenTrack {
  TweenTrack();
  uint32_t startFrame[kTweenProperties];
  int durationMs[kTweenProperties];
  double startValue[kTweenProperties];
  double target[kTweenProperties];
  double delta[kTweenProperties];
};

class BaseLayer {
 public:
  BaseLayer() = default;
  BaseLayer(const BaseLayer& other);
  BaseLayer& operator=(const BaseLayer& other);
  // The pictures, geometry, alpha, mirror flag and name of other; this
  // layer's tween tracks are dropped and none of other's are copied.
  void copyPicture(const BaseLayer& other);
  // Virtual so a layer deleted through a base pointer is destroyed whole.
  virtual ~BaseLayer();

  // Advances the alpha of the current track exactly as stepTween(TWEEN_ALPHA).
  virtual void stepAlphaTween();

  // Loads a picture into images; -1 (and nothing added) when it fails, else 0.
  int addImage(const std::string& path);
  // Loads the drawn picture and takes its size (0 x 0 when it fails).
  void setImage(const std::string& path);
  void addTween(double target, int ms, TweenProperty property);
  void toggleBlink();
  void zoomTo(double scale, int ms);
  void fadeTo(double target, int ms);
  void fadeIn(int ms);
  // Advances one property of the current track.
  void stepTween(int property);
  // Advances every track and removes the finished ones (once per frame).
  void stepTracks();
  void draw();

  std::vector<int> images;
  int image = -1;
  double pulse = 0;
  double x = 0;
  double y = 0;
  double alpha = 255;
  int brightness = 255;
  double width = 0;
  double height = 0;
  double scale = 1.0;
  double angle = 0;
  unsigned char mirror = 0;
  std::string name;
  std::vector<TweenTrack*> tracks;  // owned, oldest first
  int currentTrack = 0;
  std::vector<int> finished;  // sorted, unique

 private:
  double* field(int property);
  void markFinished(int track);
  void copyFrom(const BaseLayer& other);
  void copyFields(const BaseLayer& other);  // everything but the tracks
  void clearTracks();
};

// A layer with a sub-layer, the outgoing picture of a cross-fade.
class Layer : public BaseLayer {
 public:
  Layer();
  Layer(const Layer& other);
  Layer& operator=(const Layer& other);
  ~Layer() override;

  BaseLayer* subLayer;  // owned
};

// Draws a picture scaled and rotated about a centre, as a quad; mirror swaps
// the left and right edges.
void drawRotatedImage(int mirror, double cx, double cy, double sx, double sy, double angle, int image);
