// Story tests: a started game in a temporary folder holding the test's own
// scripts, with the story scene registered and stand-ins for the screens it
// hands over to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/scene_factory.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "story/novel_scene.h"
#include "story/script_reader.h"
#include "support/headless.h"

namespace storytest {

// A screen the story hands over to; it records who opened it.
struct StandInScene : SceneController {
  StandInScene(Game* g, std::string what) : kind(std::move(what)) {
    game = g;
    data = new SceneData();
    draw = new SceneDraw(data);
  }
  std::string kind;
};

// Hand-overs seen by the stand-in factories (kind, argument).
struct HandOver {
  std::string kind;
  std::string arg;
};
std::vector<HandOver>& handOvers();

class StoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a script into the temporary Resource/スクリプト/ folder.
  void script(const std::string& name, const std::string& body);
  void file(const std::string& gamePath, const std::vector<unsigned char>& bytes);
  // Writes a plain w x h PNG picture of the test's own: tests never depend on
  // the shared generated content, which another build may be rewriting.
  void picture(const std::string& gamePath, int w, int h, uint32_t argb = 0xFF8040C0);
  // Opens a story scene as the bottom scene (replacing what is there).
  NovelSceneController* openBottom(const std::string& name);
  // Pushes a story scene over the bottom scene.
  NovelSceneController* openOverlay(const std::string& name);
  // Runs frames of the real loop.
  void frames(int n);
  // The topmost controller of the stack.
  SceneController* top() const;
  // The story scene on top, or null when the top is something else.
  NovelSceneController* story() const;

  Game game;
  std::unique_ptr<testsupport::TempDir> dir;
  std::unique_ptr<testsupport::ChangeDir> cd;
  SceneFactory savedFactory;
  int16_t savedFlags[8] = {};
};

// Builds the scene data and a reader on a script, without a scene stack.
struct ReaderRig {
  explicit ReaderRig(const std::string& name) : data(name), reader(&data) {}
  void steps(int n) {
    for (int i = 0; i < n; ++i) reader.step();
  }
  std::string line(int k) const { return data.text[k]; }
  NovelSceneData data;
  ScriptReader reader;
};

}  // namespace storytest
