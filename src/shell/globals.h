// Process-wide state shared by every scene.
#pragma once

#include <cstdint>

// Frames counted while the window is active: the clock of every tween,
// blink and effect (16.666666666 ms a frame).
extern uint32_t activeFrameCount;
// Toggled with N; shows the frame rate and opens the debug features.
extern bool debugMode;
// Set just before an overlay is pushed; cleared when any scene data dies.
extern bool overlayActive;
// Mouse buttons seen down by the mouse step, until a scene consumes them.
extern uint8_t mouseLeftLatch;
extern uint8_t mouseRightLatch;

// How every tween moves (easingMode).
enum EasingMode { EASE_LINEAR = 0, EASE_SINE = 1, EASE_EXPO = 2 };
extern int easingMode;

// Milliseconds per frame used by animations.
constexpr double kFrameMs = 16.666666666;
