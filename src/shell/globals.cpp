/*
 * Defines the shared globals: zero counters, cleared flags and linear easing.
 */
#include "shell/globals.h"

uint32_t activeFrameCount = 0;
bool debugMode = false;
bool overlayActive = false;
uint8_t mouseLeftLatch = 0;
uint8_t mouseRightLatch = 0;
int easingMode = EASE_LINEAR;
