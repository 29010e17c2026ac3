// Whole-game test harness: the real start-up and frame loop on the generated
// demo content, headless, in a fresh folder (so the save file starts new).
#pragma once

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "support/headless.h"

namespace e2e {

class WholeGameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs n iterations with the keys as they are; false when the loop ended.
  bool step(int n = 1);
  // Holds a key for n frames, then releases it (one more frame runs with it up).
  bool hold(int key, int n);
  // Presses a key for one frame and lets go on the next.
  bool tap(int key);
  // Runs frames until pred() holds or limit frames have passed.
  template <class Pred>
  bool stepUntil(Pred pred, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      if (!step()) return pred();
    }
    return pred();
  }
  // Taps Space every other frame until pred() holds (stories advance on
  // presses), then lets it go.
  template <class Pred>
  bool spaceUntil(Pred pred, int limit) {
    for (int n = 0; n < limit; ++n) {
      if (pred()) return true;
      dxtest::setKey(DIK_SPACE, n % 2 == 0);
      if (!step()) return false;
    }
    dxtest::setKey(DIK_SPACE, false);
    return pred();
  }
  // The controller in slot i, cast to T (null when it is another screen).
  template <class T>
  T* scene(int slot = 0) {
    return dynamic_cast<T*>(game->sceneStack->slots[slot]);
  }
  SceneController* top();

  // From the title's logo to its menu.
  void toTitleMenu();
  // From the title menu: Start, chapter 1 on the stage select, and its story
  // read through until the battle it starts has been made.
  void storyIntoChapterOneBattle();

  std::string folder() const { return dir_->path(); }
  // The content tree the game runs on (loose files by default).
  virtual std::string contentDir() const;

  std::unique_ptr<Game> game;
  bool ended = false;

 private:
  std::unique_ptr<testsupport::TempDir> dir_;
  std::unique_ptr<testsupport::ChangeDir> cd_;
};

}  // namespace e2e
