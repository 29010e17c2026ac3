#include "e2e/e2e.h"

#include <unistd.h>

#include <filesystem>

#include "app/app.h"
#include "battle/scene/sim_scene_controller.h"
#include "menus/stage_select/stage_select.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "shell/title_scene.h"
#include "story/novel_scene.h"

namespace e2e {

void WholeGameTest::SetUp() {
  testsupport::startHeadlessRun();
  dxtest::clearTrace();
  // Every test is a fresh run of the game.
  testsupport::resetSession();
  dir_ = std::make_unique<testsupport::TempDir>();
  // The generated content is shared read-only (linked in); the save file is
  // written here.
  for (const auto& entry : std::filesystem::directory_iterator(contentDir())) {
    std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || name.rfind("SYSTEM_DATA", 0) == 0) continue;
    std::filesystem::create_symlink(entry.path(), std::filesystem::path(dir_->path()) / name);
  }
  cd_ = std::make_unique<testsupport::ChangeDir>(dir_->path());
  startGameServices();
  game = std::make_unique<Game>();
  game->startUp();
  ended = dxProcessMessages() != 0;
}

void WholeGameTest::TearDown() {
  game->shutDown();
  game->clearScenes();
  game.reset();
  dxtest::clearKeys();
  dxtest::enableTrace(false);
  dxtest::clearTrace();
  testsupport::resetSession();
  cd_.reset();
  dir_.reset();
}

std::string WholeGameTest::contentDir() const { return CONTENT_DIR; }

bool WholeGameTest::step(int n) {
  for (int i = 0; i < n && !ended; ++i) {
    // Loading threads run on real time while the test's clock is virtual:
    // give pending loads real time, as a player's wait would, so a busy
    // machine cannot make a battle miss its frame budget in a test.
    for (int w = 0; w < 200 && dxGetAsyncLoadCount() > 0; ++w) usleep(1000);
    ended = !game->iterate();
  }
  return !ended;
}

bool WholeGameTest::hold(int key, int n) {
  dxtest::setKey(key, true);
  bool ok = step(n);
  dxtest::setKey(key, false);
  return ok && step(1);
}

bool WholeGameTest::tap(int key) { return hold(key, 1); }

void WholeGameTest::toTitleMenu() {
  auto* title = scene<TitleSceneController>();
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(tap(DIK_SPACE));
  ASSERT_TRUE(stepUntil([&] { return title->mode == TITLE_MENU; }, 600));
}

void WholeGameTest::storyIntoChapterOneBattle() {
  ASSERT_TRUE(hold(DIK_Z, 3));  // start
  ASSERT_TRUE(stepUntil([&] { return scene<Flip3DSceneController>() != nullptr; }, 600));
  ASSERT_TRUE(step(150));
  ASSERT_TRUE(tap(DIK_Z));  // chapter 1
  ASSERT_TRUE(stepUntil([&] { return scene<NovelSceneController>() != nullptr; }, 300));
  ASSERT_TRUE(spaceUntil([&] { return scene<SimSceneController>() != nullptr; }, 3000));
}

SceneController* WholeGameTest::top() {
  for (int i = SceneStack::kSlots - 1; i >= 0; --i) {
    if (game->sceneStack->slots[i]) return game->sceneStack->slots[i];
  }
  return nullptr;
}

}  // namespace e2e
