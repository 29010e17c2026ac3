// The three parts of every screen and the stack that holds them.
#pragma once

#include <string>
#include <vector>

class Game;
class BaseLayer;

// A mouse hit rectangle (no scene of this game defines one, but the mouse
// step honours them).
struct HotArea {
  int image = 0;  // picture handle, 0 none
  int x = 0, y = 0, w = 0, h = 0;
  std::string name;
};

class SceneData {
 public:
  SceneData();
  virtual ~SceneData();

  std::vector<HotArea> hotAreas;
  int hoverIndex = -1;
  // Layers advanced by stepScene every frame, in list order; not owned.
  std::vector<BaseLayer*> layers;
};

class SceneDraw {
 public:
  explicit SceneDraw(SceneData* data);
  virtual ~SceneDraw() = default;
  virtual void draw(int mode) {}

  int black;
  int white;
  int red;
  SceneData* data;
};

class SceneController {
 public:
  SceneController() = default;
  virtual ~SceneController();
  SceneController(const SceneController&) = delete;
  SceneController& operator=(const SceneController&) = delete;

  virtual void onMouse(int x, int y) {}
  virtual void update() {}

  // One-shot timer: true once, at least ms milliseconds after the first call.
  bool waitMs(unsigned ms);
  // The mouse step (story scenes only).
  void updateMouse();

  Game* game = nullptr;
  int mode = 0;
  int returnState = 0;
  SceneData* data = nullptr;  // owned
  SceneDraw* draw = nullptr;  // owned
  int waitStart = 0;
  unsigned phaseStart = 0;
  unsigned char updateFlag = 0;
  int lastMouseX = 0;
  int lastMouseY = 0;
  unsigned char skipDrawOnce = 0;
};

// Three scene slots, bottom first. Owns the controllers in it.
struct SceneStack {
  static constexpr int kSlots = 3;
  SceneController* slots[kSlots] = {nullptr, nullptr, nullptr};
};

// The per-frame step of one scene: N toggles debugMode, the layers advance
// their tweens, then the controller's update runs.
void stepScene(SceneController* controller);

// Decimal text of a value ("-12", "0").
std::string intToString(int value);
