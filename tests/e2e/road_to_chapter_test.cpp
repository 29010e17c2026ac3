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
  void chooseEntry(int entry) {
    auto* data = static_cast<TitleSceneData*>(scene<TitleSceneController>()->data);
    while (data->cursor != entry) ASSERT_TRUE(tap(DIK_DOWN));
    ASSERT_TRUE(hold(DIK_Z, 3));  // the title confirms on the second frame
  }
};

TEST_F(RoadToChapter, OptionSavesThenStartLeadsToChapterOneStory) {
  ASSERT_NO_FATAL_FAILURE(toTitleMenu());

  // The option screen over the title: music volume moved, closed with X; in
  // story mode the close writes the save file.
  chooseEntry(MENU_OPTION);
  ASSERT_TRUE(stepUntil([&] { return scene<OptionSceneController>(1) != nullptr; }, 60));
  const int before = session().bgmVolume;
  const int delta = before >= 50 ? -1 : 1;  // away from the nearer end
  ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_TRUE(hold(delta > 0 ? DIK_RIGHT : DIK_LEFT, 20));
  EXPECT_EQ(session().bgmVolume, before + 6 * delta);  // frames 1, 12, 14, 16, 18, 20
  ASSERT_TRUE(tap(DIK_X));
  ASSERT_TRUE(stepUntil([&] { return game->sceneStack->slots[1] == nullptr; }, 300));
  {
    // The file holds the new volume (little-endian int16 at offset 2).
    std::vector<unsigned char> bytes = testsupport::readFile(folder() + "/SYSTEM_DATA.bin");
    ASSERT_GE(bytes.size(), static_cast<size_t>(savefile::kEntriesOffset));
    EXPECT_EQ(bytes[2] | bytes[3] << 8, session().bgmVolume);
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
  EXPECT_EQ(session().playMode, PLAY_STORY);
  EXPECT_EQ(session().difficulty, DIFFICULTY_NORMAL);
}

// The generated content holds every picture and sound the two menus open,
// and every card finds its own picture rather than the placeholder.
TEST_F(RoadToChapter, TheMenusFindAllTheirContent) {
  ASSERT_NO_FATAL_FAILURE(toTitleMenu());
  chooseEntry(MENU_OPTION);
  ASSERT_TRUE(stepUntil([&] { return scene<OptionSceneController>(1) != nullptr; }, 60));
  {
    auto& o = *static_cast<OptionSceneData*>(scene<OptionSceneController>(1)->data);
    for (int handle : {o.board.image, o.checkMark, o.knob, o.resetButton, o.resetButtonSelected,
                       o.confirm.image, o.cursorFrames[0], o.cursorFrames[3]}) {
      EXPECT_GT(handle, 0) << dxtest::handlePath(handle);
    }
    EXPECT_EQ(o.board.x, (800 - o.board.width) / 2);
  }
  ASSERT_TRUE(tap(DIK_X));
  ASSERT_TRUE(stepUntil([&] { return game->sceneStack->slots[1] == nullptr; }, 300));

  chooseEntry(MENU_START);
  ASSERT_TRUE(stepUntil([&] { return scene<Flip3DSceneController>() != nullptr; }, 600));
  auto& d = *static_cast<Flip3DSceneData*>(scene<Flip3DSceneController>()->data);
  std::vector<int> handles = {d.subScenarioBackground, d.wipe.image,      d.skipBox.image,  d.bgm,
                              d.clearedMark,           d.cursorFrames[0], d.cursorFrames[3]};
  for (int i = 0; i < 3; ++i) {
    handles.insert(handles.end(), {d.backgrounds[i], d.difficultyBanners[i], d.modeBanners[i]});
  }
  handles.insert(handles.end(), d.wipeRules.begin(), d.wipeRules.end());
  for (int handle : handles) EXPECT_GT(handle, 0) << dxtest::handlePath(handle);

  ASSERT_FALSE(d.extraNames.empty());  // the tutorials are open from the start
  for (const std::vector<FlipChip*>& list : d.cards) {
    for (const FlipChip* card : list) {
      EXPECT_GT(card->picture, 0) << card->title;
      EXPECT_NE(dxtest::handlePath(card->picture), kFlipChipPlaceholder) << card->title;
    }
  }
}

}  // namespace
