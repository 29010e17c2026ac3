// A screen handed over gives the heap's free pages back to the system, so a
// long session does not keep every battle's freed memory; overlays opened and
// closed over a screen do not pay for it.
#include "gtest/gtest.h"
#include "platform/memory.h"
#include "shell/game.h"
#include "support/headless.h"

namespace {

using testsupport::PlatformTest;

struct Plain : SceneController {
  explicit Plain(Game* g) {
    game = g;
    data = new SceneData();
    draw = new SceneDraw(data);
  }
};

class HandOverMemory : public PlatformTest {
 protected:
  Game game;
};

TEST_F(HandOverMemory, EveryHandOverReleasesTheFreedMemoryOnce) {
  game.changeScene(new Plain(&game), 1, 0);  // onto an empty stack: nothing handed over
  unsigned releases = dxtest::freeMemoryReleases();

  // Overlays pushed and popped over the screen.
  game.pushOverlay(new Plain(&game), 0);
  game.pushOverlay(new Plain(&game), 1);
  game.popOverlay();
  game.popOverlay();
  EXPECT_EQ(dxtest::freeMemoryReleases(), releases);

  // The screen replaced, as a battle hands over to a story or restarts.
  game.changeScene(new Plain(&game), 1, 0);
  EXPECT_EQ(dxtest::freeMemoryReleases(), ++releases);
  game.changeScene(new Plain(&game), 1, 1);
  EXPECT_EQ(dxtest::freeMemoryReleases(), ++releases);

  // An overlay replaced by another is no hand-over of the screen.
  game.pushOverlay(new Plain(&game), 0);
  game.changeScene(new Plain(&game), 1, 0);
  EXPECT_EQ(dxtest::freeMemoryReleases(), releases);
  game.clearScenes();
}

}  // namespace
