// Shared helpers for tests: a headless platform, temporary folders and a
// driver that runs the real frame loop with scripted keys.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

class Game;

namespace testsupport {

// Sets the headless SDL drivers (offscreen video, dummy audio) for this process.
void useHeadlessDrivers();

// The start of every headless test run: headless drivers, the virtual clock
// at 1000 ms, no key, pad button or mouse button down, an active window.
void startHeadlessRun();

// Every run of the game starts from a fresh session (options, play mode,
// difficulty, debug flag, frame clock): the one reset all fixtures use.
void resetSession();

// A fresh temporary folder; the destructor removes it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  // Writes a file below the folder; the relative path is a Shift-JIS game
  // path (mapped to its disk name the way the game maps it).
  void write(const std::string& gameRelativePath, const std::string& bytes) const;
  void write(const std::string& gameRelativePath, const std::vector<unsigned char>& bytes) const;

 private:
  std::string path_;
};

// Changes the current folder for the lifetime of the object.
class ChangeDir {
 public:
  explicit ChangeDir(const std::string& path);
  ~ChangeDir();

 private:
  std::string old_;
};

// A fixture: headless drivers, the virtual clock, the platform started with
// the game's own set-up and ended afterwards; input cleared.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Reads a whole file from disk (native path).
std::vector<unsigned char> readFile(const std::string& nativePath);
bool fileExists(const std::string& nativePath);

// Runs a game from its start-up: calls frame(i) before iteration i (set keys
// there; return false to stop), at most maxFrames iterations, then shuts
// down. Returns the number of iterations run.
int runFrames(Game& game, int maxFrames, const std::function<bool(int)>& frame);

// Presses a key for exactly one frame's worth of counting: helper state for
// scripted key sequences. holdKeys(frame, {{start, end, key}}) sets each key
// down on frames start..end-1.
struct KeyHold {
  int start;
  int end;
  int key;
};
void applyHolds(int frame, const std::vector<KeyHold>& holds);

}  // namespace testsupport
