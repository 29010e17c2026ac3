// The demo story played by a player with Space, from its first line through
// the jump, the ending movie and the release message back to the title.
#include "e2e/e2e.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/scene_factory.h"
#include "shell/system_data.h"
#include "shell/title_scene.h"
#include "story/novel_scene.h"
#include "support/headless.h"

namespace {

class StoryDemo : public e2e::WholeGameTest {};

TEST_F(StoryDemo, PlaysFromTheFirstLineToTheTitle) {
  ASSERT_NE(sceneFactory().story, nullptr);
  // Stories are opened by the stage select and the battles; the title has no
  // entry for a loose script, so the test hands it over as they do.
  game->changeScene(sceneFactory().story(game.get(), "ストーリーデモ.txt"), 1, 0);
  ASSERT_NE(scene<NovelSceneController>(), nullptr);

  std::vector<std::string> scripts;
  bool titleReached = false;
  for (int n = 0; n < 6000 && !titleReached; ++n) {
    dxtest::setKey(DIK_SPACE, n % 2 == 0);
    ASSERT_TRUE(step());
    if (auto* story = scene<NovelSceneController>()) {
      if (scripts.empty() || scripts.back() != story->scriptName) scripts.push_back(story->scriptName);
    }
    titleReached = scene<TitleSceneController>() != nullptr;
  }
  dxtest::setKey(DIK_SPACE, false);
  ASSERT_TRUE(titleReached);
  ASSERT_GE(scripts.size(), 2u);
  EXPECT_EQ(scripts.front(), "ストーリーデモ.txt");
  EXPECT_EQ(scripts.back(), "解放メッセージ.txt");

  // The ending was seen and saved.
  std::vector<unsigned char> bytes = testsupport::readFile(folder() + "/SYSTEM_DATA.bin");
  SystemData saved = makeDefaultSystemData();
  savefile::decode(bytes.data(), bytes.size(), saved);
  EXPECT_EQ(saved.flags[SAVE_FLAG_ENDING_SEEN], 1);
}

}  // namespace
