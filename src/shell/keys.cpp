/*
 * Turns the per-frame key hold counters into press and auto-repeat tests.
 */
#include "shell/keys.h"

#include "shell/game.h"

int keyCount(int code) {
  // A missing game or an out-of-range code reads as up.
  if (!theGame || code < 0 || code > 255) return 0;
  return theGame->keyCount[code];
}

bool keyPressed(int code) { return keyCount(code) == 1; }

bool keyRepeat(int code) {
  int n = keyCount(code);
  return n == 1 || (n > 10 && n % 5 == 0);
}

bool keyRepeatSlow(int code) {
  int n = keyCount(code);
  return n == 1 || (n > 20 && n % 5 == 0);
}

bool keyRepeatEven(int code) {
  int n = keyCount(code);
  return n == 1 || (n > 10 && n % 2 == 0);
}
