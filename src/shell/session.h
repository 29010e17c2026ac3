// The state of one run of the game that every scene shares: the options in
// force, what the stage select chose, the debug flag and the frame clock.
// It lives in one place, owned by Game (see game.cpp), and a new run starts
// from the defaults below. Nothing here belongs to one battle or one scene.
#pragma once

#include <cstdint>

// How every tween moves (easingMode).
enum EasingMode { EASE_LINEAR = 0, EASE_SINE = 1, EASE_EXPO = 2 };

enum Difficulty { DIFFICULTY_NORMAL = 0, DIFFICULTY_HARD = 1, DIFFICULTY_NIGHTMARE = 2 };
enum PlayMode { PLAY_STORY = 0, PLAY_EXTRA = 1, PLAY_SUB_SCENARIO = 2 };

struct Session {
  // Option settings, saved with the system data: 1 windowed / 0 full screen,
  // and the two volumes in percent.
  int windowModeSetting = 1;
  int bgmVolume = 75;
  int seVolume = 75;
  // What the stage select chose last; the battle and the option screen read
  // them. Not saved.
  int playMode = PLAY_STORY;
  int difficulty = DIFFICULTY_NORMAL;
  // The stage-select card last laid out, kept across visits of the screen.
  int stageSelectLaidOut = 0;
  // Frames counted while the window is active: the clock of every tween,
  // blink and effect (16.666666666 ms a frame).
  uint32_t activeFrameCount = 0;
  // Toggled with N; shows the frame rate and opens the debug features.
  bool debugMode = false;
  // Set just before an overlay is pushed; cleared when any scene data dies.
  bool overlayActive = false;
  // Mouse buttons seen down by the mouse step, until a scene consumes them.
  uint8_t mouseLeftLatch = 0;
  uint8_t mouseRightLatch = 0;
  // How every tween moves.
  int easingMode = EASE_LINEAR;
  // The title's logo voice plays once a run.
  bool logoVoicePlayed = false;
};

// The one session of this run (Game owns it).
Session& session();

// Milliseconds per frame used by animations.
constexpr double kFrameMs = 16.666666666;
