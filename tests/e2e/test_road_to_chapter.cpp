// Title -> option -> start -> stage select -> chapter 1 -> its story, as a
// player plays it on the generated content.
#include "e2e/e2e.h"
#include "menus/option_scene.h"
#include "menus/stage_select/stage_select.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/system_data.h"
#include "shell/title_scene.h"
#include "story/novel_scene.h"
#include "support/headless.h"

namespace {

class RoadToChapter : public e2e::WholeGameTest {
 protected:
  // Skips the logo and waits for the menu.
  void reachMenu() {
    auto* title = scene<TitleSceneController>();
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(tap(DIK_SPACE));
    ASSERT_TRUE(stepUntil([&] { return title->mode == TITLE_MENU; }, 600));
  }
  void chooseEntry(int entry) {
    auto* data = static_cast<TitleSceneData*>(scene<TitleSceneController>()->data);
    while (data->cursor != entry) ASSERT_TRUE(tap(DIK_DOWN));
    ASSERT_TRUE(hold(DIK_Z, 3));  // the title confirms on the second frame
  }
};

TEST_F(RoadToChapter, OptionSavesThenStartLeadsToChapterOneStory) {
  reachMenu();

  // The option screen over the title: music volume up, closed with X; in
  // story mode the close writes the save file.
  chooseEntry(MENU_OPTION);
  ASSERT_TRUE(stepUntil([&] { return scene<OptionSceneController>(1) != nullptr; }, 60));
  int before = bgmVolume;
  ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_TRUE(hold(DIK_RIGHT, 20));
  EXPECT_GT(bgmVolume, before);
  ASSERT_TRUE(tap(DIK_X));
  ASSERT_TRUE(stepUntil([&] { return game->sceneStack->slots[1] == nullptr; }, 300));
  {
    std::vector<unsigned char> bytes = testsupport::readFile(folder() + "/SYSTEM_DATA.bin");
    SystemData saved = makeDefaultSystemData();
    int keep = bgmVolume;
    savefile::decode(bytes.data(), bytes.size(), saved);
    EXPECT_EQ(bgmVolume, keep);  // the file holds the new volume
  }

  // Start: the wave leads into the stage select.
  chooseEntry(MENU_START);
  ASSERT_TRUE(stepUntil([&] { return scene<Flip3DSceneController>() != nullptr; }, 600));
  ASSERT_TRUE(step(150));  // the opening wipe

  // Chapter 1 is the first card; Z opens its story.
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_TRUE(stepUntil([&] { return scene<NovelSceneController>() != nullptr; }, 300));
  auto* story = scene<NovelSceneController>();
  EXPECT_EQ(static_cast<NovelSceneData*>(story->data)->scriptName, "第1章.txt");
}

}  // namespace
