// A game driven frame by frame in a temporary folder, with the menu screens
// registered and recording stand-ins for the screens they hand over to.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "shell/scene_factory.h"
#include "support/headless.h"

class Game;

namespace menutest {

// Hand-overs seen by the stand-in factory entries: "story:<script>",
// "battle:<stage>", "title".
std::vector<std::string>& handOvers();

// A tiny valid PNG of w x h opaque pixels of one colour.
std::vector<unsigned char> pngBytes(int w, int h, uint32_t argb);

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Rebuilds systemData from the defaults and the files now in the folder.
  void rebuildSave();
  // Runs n frames with the keys as they are.
  void frames(int n);
  // One frame with the key down, then one with it up.
  void press(int key);
  // Holds the key for n frames, then releases it (one more frame).
  void hold(int key, int n);

  std::unique_ptr<testsupport::TempDir> dir;
  std::unique_ptr<Game> game;

 private:
  std::unique_ptr<testsupport::ChangeDir> cd_;
  SceneFactory savedFactory_;
};

}  // namespace menutest
