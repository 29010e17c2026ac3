// The game object: key counters, the quit flag, the scene stack and the
// frame loop.
#pragma once

#include "shell/scene.h"
#include "shell/session.h"

class Game {
 public:
  // A new game is theGame until it is destroyed.
  Game();
  ~Game();

  // The state every scene of this run shares (session()).
  static Session sessionState;

  // Registers the fonts, sets up the platform, runs the frame loop and shuts
  // down. Returns when the loop ends.
  void run();

  // Reads the keyboard and the first joypad into the 256 hold counters.
  int updateKeys();

  // Replace (controller, 1, 0), push (controller, 0, keepBelow) or pop
  // (nullptr, 1, 0): the three stack operations.
  void changeScene(SceneController* controller, unsigned char pop, unsigned char keepBelow);
  void pushOverlay(SceneController* controller, unsigned char keepBelow);
  void popOverlay();

  // Destroys every controller left in the stack.
  void clearScenes();

  int keyCount[256] = {};
  unsigned char quit = 0;
  SceneStack* sceneStack;

  // Loop state (kept here so tests can look at it).
  long long lastTickUs = 0;  // microseconds of the previous frame-skip decision
  int slowCount = 0;
  bool skipDraw = false;
  // Frames drawn by the loop (for tests and benchmarks).
  unsigned drawnFrames = 0;

  // One iteration of the frame loop; false when the loop must end.
  bool iterate();
  // Start-up without the loop: fonts and platform set-up, the title in slot 0.
  void startUp();
  // Shut-down after the loop: fonts removed, platform ended.
  void shutDown();

 private:
  struct FpsState;
  FpsState* fps_;
};

// Keeps the frame rate: every iteration lasts at least waitBase ms.
struct FpsController {
  int waitBase = 16;
  int wait = 0;
  int lastTime = 0;
  int now = 0;
  float frames = 0;
  float fps = 0;
  int interval = 1000;
  int lastFpsTime = 0;
  int textX = 660;
  int textY = 560;
  int textColour = 0;

  FpsController();
  float update();
};

// The platform calls of start-up, in their fixed order.
void setupPlatform();

// The one game: the newest Game while it lives.
extern Game* theGame;

// The five private fonts, registered at start and removed at the end.
extern const char* const kPrivateFonts[5];
