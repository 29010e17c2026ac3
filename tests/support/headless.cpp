// Test helpers that run the shell.
#include "support/headless.h"

#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"

namespace testsupport {

void PlatformTest::SetUp() {
  startHeadlessRun();
  setupPlatform();
}

void PlatformTest::TearDown() {
  dxEnd();
  dxtest::clearKeys();
  dxtest::enableTrace(false);
  dxtest::clearTrace();
}

int runFrames(Game& game, int maxFrames, const std::function<bool(int)>& frame) {
  game.startUp();
  int i = 0;
  if (dxProcessMessages() == 0) {
    for (; i < maxFrames; ++i) {
      if (frame && !frame(i)) break;
      if (!game.iterate()) {
        ++i;
        break;
      }
    }
  }
  game.shutDown();
  return i;
}

void applyHolds(int frame, const std::vector<KeyHold>& holds) {
  dxtest::clearKeys();
  for (const KeyHold& h : holds) {
    if (frame >= h.start && frame < h.end) dxtest::setKey(h.key, true);
  }
}

}  // namespace testsupport
