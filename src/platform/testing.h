// Test hooks of the platform layer. For tests only: scripted input per
// frame, a replaceable clock, frame read-back and a trace of draw and sound
// calls. With them a test runs the real main loop headless.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dxtest {

// Input of the next frames (held state; it stays until changed).
void setKey(int dikCode, bool down);
void clearKeys();
void setJoypad(int padBits);
void setMouse(int x, int y, int buttons);
void setWindowActive(bool active);
// Types Shift-JIS text into the active text field, as the keyboard would
// (Return and Escape given with setKey confirm and cancel it).
void typeText(const char* sjisText);

// The clock: with the virtual clock on, dxGetMilliseconds reads a counter
// that only dxWaitMilliseconds and advanceClock move.
void useVirtualClock(bool on);
void setClock(int ms);
void advanceClock(int ms);

// Called by dxProcessMessages (once before the first frame and at the end of
// every frame) with the number of completed frames. Returning false closes the
// window, which ends the main loop. Cleared by dxEnd.
void setFrameHook(std::function<bool(int framesDone)> hook);

// Frames presented by dxFlipScreen since the process started.
unsigned presentedFrames();

// Frames settled since the process started: presented again as they were
// (same), drawn over the snapshot of their unchanged first draws
// (fromSnapshot), or drawn whole; and the snapshots taken.
struct FrameReuseCounts {
  unsigned same = 0, fromSnapshot = 0, whole = 0, snapshots = 0;
  unsigned onlyChanged = 0;  // of fromSnapshot: drawn again only where draws changed
};
FrameReuseCounts frameReuseCounts();
// Off: every frame is drawn whole, as it is recorded (on by default).
void useFrameReuse(bool on);

// Picture files read for their pixels since the process started (a load, or
// pixels read back after they were let go).
unsigned pictureReads();

// The renderer drawing the frames ("software", "opengl", ...; "" before start).
std::string rendererName();

// Pixels of the last shown frame, 800 x 600, 0xAARRGGBB, row by row.
bool readFrame(std::vector<uint32_t>& pixels);

struct DrawCall {
  std::string op;  // "image", "mirrored", "stretched", "part", "rotated", "quad", "rulewipe", "box", "text"
  int handle = 0;
  int x[4] = {0, 0, 0, 0};
  int y[4] = {0, 0, 0, 0};
  int blendMode = 0;
  int blendParam = 0;
  int r = 255, g = 255, b = 255;  // draw brightness
  int colour = 0;
  int fontSize = 0;
  std::string text;    // Shift-JIS, for text draws
  int ruleHandle = 0;  // rule wipe: the rule picture
  int border = 0;      // rule wipe: the border
};
struct SoundCall {
  std::string op;  // "load", "play", "stop", "volume", "frequency", "delete", "deleteall", "music",
                   // "stopmusic", "musicvolume", "soundfile"
  int handle = 0;
  int arg = 0;
  std::string path;  // Shift-JIS
};

// Tracing is off until enabled; clearTrace empties both lists.
void enableTrace(bool on);
void clearTrace();
const std::vector<DrawCall>& drawTrace();
const std::vector<SoundCall>& soundTrace();

// Loads the asynchronous pool still holds (queued, decoded but not
// finished, or counted pending), read without finishing any.
int asyncLoadsHeld();

// The path a picture or sound handle was loaded from ("" when unknown).
std::string handlePath(int handle);

}  // namespace dxtest
