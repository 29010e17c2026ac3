// The key rules every screen decides by. Each reads the hold counter of the
// current frame through theGame (0 up, n held for n frames).
#pragma once

// Counter of a key this frame (0 when there is no game).
int keyCount(int code);
// n == 1.
bool keyPressed(int code);
// n == 1, or n > 10 and a multiple of 5: frames 1, 15, 20, 25, ...
bool keyRepeat(int code);
// n == 1, or n > 20 and a multiple of 5: frames 1, 25, 30, 35, ...
bool keyRepeatSlow(int code);
// n == 1, or n > 10 and even: frames 1, 12, 14, 16, ...
bool keyRepeatEven(int code);
