// Title -> collection -> every tab -> a picture in the viewer -> a track ->
// back to the title, on the generated content, with a fresh save and with a
// save that unlocks everything.
#include <string>
#include <vector>

#include "e2e/e2e.h"
#include "menus/gallery/collection_scene.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/system_data.h"
#include "shell/title_scene.h"

namespace {

class GalleryRoad : public e2e::WholeGameTest {
 protected:
  void openGallery() {
    ASSERT_NO_FATAL_FAILURE(toTitleMenu());
    auto* data = static_cast<TitleSceneData*>(scene<TitleSceneController>()->data);
    while (data->cursor != MENU_COLLECTION) ASSERT_TRUE(tap(DIK_DOWN));
    ASSERT_TRUE(hold(DIK_Z, 3));  // the title confirms on the second frame
    ASSERT_NE(scene<CollectionSceneController>(), nullptr);
    gallery = static_cast<CollectionSceneData*>(scene<CollectionSceneController>()->data);
    ASSERT_TRUE(step(120));  // the opening
  }

  // Texts drawn by the next frame.
  std::vector<std::string> nextFrameTexts() {
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    EXPECT_TRUE(step());
    std::vector<std::string> texts;
    for (const dxtest::DrawCall& call : dxtest::drawTrace()) {
      if (call.op == "text") texts.push_back(call.text);
    }
    dxtest::enableTrace(false);
    return texts;
  }
  static bool has(const std::vector<std::string>& texts, const std::string& s) {
    for (const std::string& t : texts) {
      if (t == s) return true;
    }
    return false;
  }

  // C through every tab, noting the page line each shows, back to the first.
  std::vector<std::string> visitEveryTab() {
    std::vector<std::string> pages;
    for (int tab = 0; tab < kCollectionTabs; ++tab) {
      EXPECT_EQ(gallery->currentTab, tab);
      step(15);  // the tab's fade
      const std::vector<std::string> texts = nextFrameTexts();
      for (const std::string& t : texts) {
        if (t.find(" / ") != std::string::npos) pages.push_back(t);
      }
      EXPECT_TRUE(tap(DIK_C));
    }
    EXPECT_EQ(gallery->currentTab, TAB_EVALUATION);
    return pages;
  }

  // Plays music row `row` of the first page and reports the file started.
  std::string playTrack(int row) {
    while (gallery->currentTab != TAB_BGM) EXPECT_TRUE(tap(DIK_C));
    while (gallery->bgmCursor < row) EXPECT_TRUE(tap(DIK_DOWN));
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    EXPECT_TRUE(tap(DIK_Z));
    std::string played;
    for (const dxtest::SoundCall& call : dxtest::soundTrace()) {
      if (call.op == "soundfile") played = call.path;
    }
    dxtest::enableTrace(false);
    return played;
  }

  void backToTitle() {
    ASSERT_TRUE(tap(DIK_X));
    auto* title = scene<TitleSceneController>();
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(stepUntil([&] { return title->mode == TITLE_MENU; }, 300));
  }

  CollectionSceneData* gallery = nullptr;
};

TEST_F(GalleryRoad, FreshSaveShowsTheLockedGallery) {
  openGallery();
  // Three chapter pages, then the demo's extra stages.
  const std::string evaluationPages = "1 / " + std::to_string(gallery->tabPageCount[TAB_EVALUATION]);
  EXPECT_GT(gallery->tabPageCount[TAB_EVALUATION], 3);
  EXPECT_EQ(visitEveryTab(),
            (std::vector<std::string>{evaluationPages, "1 / 1", "1 / 8", "1 / 4", "1 / 4", "1 / 4"}));

  // Nothing is unlocked among the pictures: Z opens no viewer.
  while (gallery->currentTab != TAB_CG) ASSERT_TRUE(tap(DIK_C));
  ASSERT_TRUE(tap(DIK_Z));
  EXPECT_FALSE(gallery->viewerOpen);
  EXPECT_TRUE(has(nextFrameTexts(), "BGM ♪青き小さな語り部"));

  // A locked track stays silent; an always-open one plays.
  EXPECT_EQ(playTrack(3), "");
  gallery->bgmCursor = 0;
  EXPECT_EQ(playTrack(1), "Resource/音響/BGM/Pemlin without memory.mp3");
  EXPECT_TRUE(has(nextFrameTexts(), "BGM ♪Pemlin without memory"));

  backToTitle();
  // The gallery wrote nothing.
  EXPECT_EQ(systemData.titleFlags[0], 0);
}

TEST_F(GalleryRoad, ASaveThatUnlocksEverythingShowsEveryEntry) {
  // Everything cleared, lost once, graded S; every title; every golem kind.
  for (StageRecord& r : systemData.stageRecords) {
    r.unlocked = 1;
    r.cleared = 1;
    r.gameOvers = 1;
    r.turn = 9;
    r.grades[4] = 4;
  }
  for (int k = 0; k < 12; ++k) systemData.titleFlags[k] = 1;
  for (const char* golem : kGolemKindNames) systemData.statistics.addGolem(golem);
  systemData.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED] = 1;
  systemData.save(0);
  // The game reads it back as it would at start-up.
  systemData = makeDefaultSystemData();

  openGallery();
  const int extraPages = gallery->tabPageCount[TAB_EVALUATION];
  EXPECT_GT(extraPages, 3);  // the demo's extra stages
  EXPECT_EQ(visitEveryTab(), (std::vector<std::string>{"1 / " + std::to_string(extraPages), "1 / 1", "1 / 8",
                                                       "1 / 4", "1 / 4", "1 / 4"}));

  // Every generated picture of the gallery was found.
  for (int handle : gallery->cgThumbnails) EXPECT_GT(handle, 0) << dxtest::handlePath(handle);
  for (int handle : gallery->characterPictures) EXPECT_GT(handle, 0);
  for (int handle : gallery->golemPictures) EXPECT_GT(handle, 0);
  for (int handle : {gallery->lockedThumbnail, gallery->cgSelectionFrame, gallery->backgroundLayer.image,
                     gallery->bookLayer.image, gallery->bandLayers[3].image, gallery->cursorSprite[3]}) {
    EXPECT_GT(handle, 0);
  }

  // Evaluation in nightmare; titles at 100 %; the last profile pages.
  ASSERT_TRUE(tap(DIK_UP));
  EXPECT_EQ(gallery->evaluationDifficulty, DIFFICULTY_NIGHTMARE);
  std::vector<std::string> texts = nextFrameTexts();
  EXPECT_TRUE(has(texts, "難易度:ナイトメア"));
  EXPECT_TRUE(has(texts, "S"));
  ASSERT_TRUE(tap(DIK_C));
  EXPECT_TRUE(has(nextFrameTexts(), "コンプリート率　100％"));
  ASSERT_TRUE(tap(DIK_C));
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(tap(DIK_RIGHT));
  texts = nextFrameTexts();
  EXPECT_TRUE(has(texts, "―テトラ―"));
  ASSERT_TRUE(tap(DIK_C));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(tap(DIK_RIGHT));
  EXPECT_TRUE(has(nextFrameTexts(), "しまぱんゴーレム"));

  // Every picture opens in the viewer, full screen; Z and X close it.
  ASSERT_TRUE(tap(DIK_C));
  ASSERT_EQ(gallery->currentTab, TAB_CG);
  for (int k = 0; k < 15; ++k) {
    SCOPED_TRACE(k);
    gallery->tabPage[TAB_CG] = k / 4;
    gallery->cgCursor = k % 4;
    ASSERT_TRUE(tap(DIK_Z));
    ASSERT_TRUE(gallery->viewerOpen);
    EXPECT_GT(gallery->viewerPicture, 0) << gallery->cgPaths[static_cast<size_t>(k)];
    ASSERT_TRUE(tap(k % 2 ? DIK_X : DIK_Z));
    EXPECT_FALSE(gallery->viewerOpen);
  }
  gallery->tabPage[TAB_CG] = 1;
  gallery->cgCursor = 3;
  ASSERT_TRUE(tap(DIK_Z));
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  ASSERT_TRUE(step());
  ASSERT_EQ(dxtest::drawTrace().size(), 1u);
  EXPECT_EQ(dxtest::handlePath(dxtest::drawTrace()[0].handle), "Resource/画像/背景/miria_jack.png");
  dxtest::enableTrace(false);
  ASSERT_TRUE(tap(DIK_X));

  // Every track is playable and its file is there.
  ASSERT_TRUE(tap(DIK_C));
  for (const std::string& path : gallery->trackPaths) {
    const int file = dxOpenFile(path.c_str(), 0);
    EXPECT_NE(file, 0) << path;
    dxDeleteHandle(file);
  }
  for (bool unlocked : gallery->trackUnlocked) EXPECT_TRUE(unlocked);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(tap(DIK_RIGHT));
  EXPECT_EQ(playTrack(3), "Resource/音響/BGM/Dreamin' Pemlin.mp3");
  EXPECT_EQ(gallery->nowPlaying, "Dreamin' Pemlin");

  backToTitle();
}

}  // namespace
