// The gallery scene: tabs, cursors and pages, the viewer, the music and what
// each tab draws.
#include <algorithm>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "menus/gallery/collection_scene.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {

using menutest::handOvers;
using menutest::MenuTest;

// Frames until the music header, the last of the opening, has settled.
constexpr int kOpeningFrames = 80;

// Tests read and write the scene data and the global systemData directly, and set records before
// open.
class GalleryTest : public MenuTest {
 protected:
  // Builds the collection scene from the factory, switches the game to it and returns its data, so
  // tests can inspect and set tabs, cursors and pages.
  CollectionSceneData& open() {
    auto* gallery = dynamic_cast<CollectionSceneController*>(sceneFactory().collection(game.get()));
    EXPECT_NE(gallery, nullptr);
    game->changeScene(gallery, 1, 0);
    return *static_cast<CollectionSceneData*>(gallery->data);
  }
  CollectionSceneData& openOnTab(int tab) {
    CollectionSceneData& d = open();
    // C steps the tab index by one from 0, so pressing it tab times reaches the tab; this assumes
    // the gallery opens on tab 0.
    for (int i = 0; i < tab; ++i) press(DIK_C);
    EXPECT_EQ(d.currentTab, tab);
    return d;
  }
  // Texts drawn by the next frame.
  std::vector<std::string> textsOfNextFrame() {
    // Tracing is on for this one frame only and is switched off again on return, so later frames
    // record nothing.
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    frames(1);
    std::vector<std::string> texts;
    for (const dxtest::DrawCall& call : dxtest::drawTrace()) {
      if (call.op == "text") texts.push_back(call.text);
    }
    dxtest::enableTrace(false);
    return texts;
  }
  static bool has(const std::vector<std::string>& texts, const std::string& s) {
    return std::find(texts.begin(), texts.end(), s) != texts.end();
  }
  static int count(const std::vector<std::string>& texts, const std::string& s) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), s));
  }
  static void clearChapter(int savedChapter) {
    // Takes the saved 1-based chapter and clears its normal record.
    systemData.stageRecords[static_cast<size_t>(chapterRecordIndex(savedChapter, 0))].cleared = 1;
  }
};

TEST_F(GalleryTest, TheTitleEntryIsRegisteredAndTheGalleryMusicPlays) {
  ASSERT_NE(sceneFactory().collection, nullptr);
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  CollectionSceneData& d = open();
  EXPECT_EQ(d.nowPlaying, "青き小さな語り部");
  bool played = false;
  for (const dxtest::SoundCall& call : dxtest::soundTrace()) {
    if (call.op == "soundfile" && call.path == "Resource/音響/BGM/青き小さな語り部.mp3") played = true;
  }
  EXPECT_TRUE(played);
  // The layer count must hold exactly 3 + 12 + 6 entries.
  EXPECT_EQ(d.layers.size(), 3u + 12u + 6u);
  // Page counts per tab in index order; the first tab's 3 is evaluationPageCount(36) for a fresh
  // save.
  EXPECT_EQ((std::vector<int>(d.tabPageCount, d.tabPageCount + 6)), (std::vector<int>{3, 1, 8, 4, 4, 4}));
}

TEST_F(GalleryTest, CCyclesTheTabsAndFadesTheNewBodyIn) {
  CollectionSceneData& d = open();
  std::vector<int> seen;
  for (int i = 0; i < 6; ++i) {
    press(DIK_C);
    seen.push_back(d.currentTab);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 0}));

  // Holding C acts on frames 1, 25, 30, 35 of the hold.
  dxtest::setKey(DIK_C, true);
  std::vector<int> changes;
  int last = d.currentTab;
  for (int f = 1; f <= 35; ++f) {
    frames(1);
    if (d.currentTab != last) changes.push_back(f);
    last = d.currentTab;
  }
  dxtest::setKey(DIK_C, false);
  // One frame with C released, so the next press starts a new hold instead of continuing this one.
  frames(1);
  EXPECT_EQ(changes, (std::vector<int>{1, 25, 30, 35}));

  // The body of the tab just shown starts transparent and fades in.
  press(DIK_C);
  // The reference reads the layer's alpha live as the frames advance.
  const Layer& body = d.tabBodyLayers[d.currentTab];
  EXPECT_LT(body.alpha, 255.0);
  frames(20);
  EXPECT_EQ(body.alpha, 255.0);
}

TEST_F(GalleryTest, EvaluationDifficultyCyclesUpToNightmareOnlyWithItsFlag) {
  CollectionSceneData& d = open();
  // UP and DOWN cycle the difficulty, wrapping; without the nightmare flag the cycle holds only
  // normal and hard.
  press(DIK_UP);
  EXPECT_EQ(d.evaluationDifficulty, DIFFICULTY_HARD);
  press(DIK_DOWN);
  EXPECT_EQ(d.evaluationDifficulty, DIFFICULTY_NORMAL);
  press(DIK_DOWN);
  press(DIK_DOWN);
  EXPECT_EQ(d.evaluationDifficulty, DIFFICULTY_NORMAL);

  // The flag is set after open and still takes effect, so it is read while the keys are handled.
  systemData.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED] = 1;
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    press(DIK_DOWN);
    seen.push_back(d.evaluationDifficulty);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
  press(DIK_UP);
  EXPECT_EQ(d.evaluationDifficulty, DIFFICULTY_NIGHTMARE);

  // Held, UP acts once per press.
  hold(DIK_UP, 30);
  // A 30-frame hold of UP moves only one step: there is no repeat here, unlike C.
  EXPECT_EQ(d.evaluationDifficulty, DIFFICULTY_HARD);
  // Pages turn within 0..2.
  for (int i = 0; i < 5; ++i) press(DIK_RIGHT);
  // Five RIGHT presses stop at page 2, the last of the 3 evaluation pages.
  EXPECT_EQ(d.tabPage[TAB_EVALUATION], 2);
  press(DIK_LEFT);
  EXPECT_EQ(d.tabPage[TAB_EVALUATION], 1);
}

struct CursorCase {
  int cursor;
  int key;
  int expected;
};

TEST_F(GalleryTest, TitleCursorMovesWithinTheTwelveTitles) {
  CollectionSceneData& d = openOnTab(TAB_TITLES);
  // RIGHT adds 8 and stops at 11, LEFT subtracts 8 and stops at 0, UP and DOWN move by one within
  // 0..11; for example, 5 with LEFT gives 0.
  const CursorCase cases[] = {
      {0, DIK_RIGHT, 8},  {3, DIK_RIGHT, 11}, {4, DIK_RIGHT, 11}, {7, DIK_RIGHT, 11}, {9, DIK_RIGHT, 11},
      {8, DIK_LEFT, 0},   {11, DIK_LEFT, 3},  {5, DIK_LEFT, 0},   {0, DIK_UP, 0},     {11, DIK_DOWN, 11},
      {10, DIK_DOWN, 11}, {7, DIK_DOWN, 8},   {8, DIK_UP, 7},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.cursor << " key " << c.key);
    d.titleCursor = c.cursor;
    press(c.key);
    EXPECT_EQ(d.titleCursor, c.expected);
    EXPECT_EQ(d.tabPage[TAB_TITLES], 0);
  }

  // Held, DOWN moves on frames 1, 15, 20, 25.
  d.titleCursor = 0;
  dxtest::setKey(DIK_DOWN, true);
  std::vector<int> moves;
  int last = d.titleCursor;
  for (int f = 1; f <= 25; ++f) {
    frames(1);
    if (d.titleCursor != last) moves.push_back(f);
    last = d.titleCursor;
  }
  dxtest::setKey(DIK_DOWN, false);
  frames(1);
  // DOWN repeats after 14 frames and then every 5, while C waited 24 frames before repeating.
  EXPECT_EQ(moves, (std::vector<int>{1, 15, 20, 25}));
}

struct PageCursorCase {
  const char* name;
  int page, cursor;
  int key;
  int expectedPage, expectedCursor;
};

TEST_F(GalleryTest, PictureCursorCrossesPagesAndStopsOnTheLastPicture) {
  CollectionSceneData& d = openOnTab(TAB_CG);
  // Picture = 4 * page + cursor; cursors 0 and 1 form the left column and 2 and 3 the right one,
  // with even cursors on top. LEFT from the left column goes to the previous page's right column,
  // RIGHT from the right column goes to the next page's left column, and 14 is the last picture.
  const PageCursorCase cases[] = {
      {"left from picture 13 to picture 11", 3, 1, DIK_LEFT, 2, 3},
      {"right from picture 14 stays", 3, 2, DIK_RIGHT, 3, 2},
      {"right from picture 11 to picture 13", 2, 3, DIK_RIGHT, 3, 1},
      {"right from picture 12 to picture 14", 3, 0, DIK_RIGHT, 3, 2},
      {"down from picture 14 has no picture below", 3, 2, DIK_DOWN, 3, 2},
      {"left from the first picture stays", 0, 0, DIK_LEFT, 0, 0},
      {"left from the top right", 0, 2, DIK_LEFT, 0, 0},
      {"up and down stay in a column", 1, 1, DIK_UP, 1, 0},
      {"down from the top right", 1, 2, DIK_DOWN, 1, 3},
      {"up from the top does nothing", 1, 2, DIK_UP, 1, 2},
  };
  for (const PageCursorCase& c : cases) {
    SCOPED_TRACE(c.name);
    d.tabPage[TAB_CG] = c.page;
    d.cgCursor = c.cursor;
    press(c.key);
    EXPECT_EQ(d.tabPage[TAB_CG], c.expectedPage);
    EXPECT_EQ(d.cgCursor, c.expectedCursor);
  }
}

TEST_F(GalleryTest, MusicCursorStopsAtTheLastTrack) {
  CollectionSceneData& d = openOnTab(TAB_BGM);
  // Track = 6 * page + row, and the 22 tracks leave rows 0..3 on the last page; a page change
  // keeps the row but clamps it to the last track, so 17 plus RIGHT lands on 21.
  const PageCursorCase cases[] = {
      {"right from page 2 row 5 to track 21", 2, 5, DIK_RIGHT, 3, 3},
      {"down on the last page stops at row 3", 3, 3, DIK_DOWN, 3, 3},
      {"down on a full page stops at row 5", 1, 5, DIK_DOWN, 1, 5},
      {"down moves", 0, 2, DIK_DOWN, 0, 3},
      {"up from row 0 stays", 0, 0, DIK_UP, 0, 0},
      {"left keeps the row", 3, 3, DIK_LEFT, 2, 3},
      {"left from the first page stays", 0, 4, DIK_LEFT, 0, 4},
      {"right from the last page stays", 3, 1, DIK_RIGHT, 3, 1},
  };
  for (const PageCursorCase& c : cases) {
    SCOPED_TRACE(c.name);
    d.tabPage[TAB_BGM] = c.page;
    d.bgmCursor = c.cursor;
    press(c.key);
    EXPECT_EQ(d.tabPage[TAB_BGM], c.expectedPage);
    EXPECT_EQ(d.bgmCursor, c.expectedCursor);
  }
}

TEST_F(GalleryTest, EveryTabKeepsItsPageAndCursor) {
  CollectionSceneData& d = openOnTab(TAB_CHARACTERS);
  for (int i = 0; i < 10; ++i) press(DIK_RIGHT);
  // Ten RIGHT presses stop at 7, the last of the 8 character pages.
  EXPECT_EQ(d.tabPage[TAB_CHARACTERS], 7);
  press(DIK_C);
  press(DIK_RIGHT);
  EXPECT_EQ(d.tabPage[TAB_GOLEMS], 1);
  press(DIK_C);
  // Set while another tab is current, to show that the picture cursor survives tab changes.
  d.cgCursor = 3;
  for (int i = 0; i < 4; ++i) press(DIK_C);
  EXPECT_EQ(d.currentTab, TAB_CHARACTERS);
  EXPECT_EQ(d.tabPage[TAB_CHARACTERS], 7);
  EXPECT_EQ(d.tabPage[TAB_GOLEMS], 1);
  EXPECT_EQ(d.cgCursor, 3);
}

TEST_F(GalleryTest, TheViewerOpensOnlyUnlockedPicturesAndTakesOnlyZOrX) {
  clearChapter(1);  // opens picture 0
  // Picture 0's file is written with a small PNG, so opening the viewer can load it.
  dir->write("Resource/画像/背景/水たまりに映るペムリン.png", menutest::pngBytes(8, 6, 0xFF804020));
  CollectionSceneData& d = openOnTab(TAB_CG);
  ASSERT_EQ(d.cgUnlocked[0], 1);
  ASSERT_EQ(d.cgUnlocked[1], 0);

  // A locked picture: Z does nothing.
  d.cgCursor = 1;
  press(DIK_Z);
  EXPECT_FALSE(d.viewerOpen);

  d.cgCursor = 0;
  dxtest::enableTrace(true);
  press(DIK_Z);
  ASSERT_TRUE(d.viewerOpen);
  const int first = d.viewerPicture;
  // viewerPicture holds the loaded image handle, which the trace maps back to its path.
  EXPECT_EQ(dxtest::handlePath(first), "Resource/画像/背景/水たまりに映るペムリン.png");

  // While it is open the tabs, arrows and the music stay as they are.
  for (int key : {DIK_C, DIK_RIGHT, DIK_DOWN, DIK_LEFT, DIK_UP}) press(key);
  EXPECT_EQ(d.currentTab, TAB_CG);
  EXPECT_EQ(d.cgCursor, 0);
  EXPECT_EQ(d.tabPage[TAB_CG], 0);

  // It fills the screen: nothing but its picture is drawn.
  dxtest::clearTrace();
  frames(1);
  ASSERT_EQ(dxtest::drawTrace().size(), 1u);
  EXPECT_EQ(dxtest::drawTrace()[0].handle, first);
  dxtest::enableTrace(false);

  // Z closes it; Z again opens a freshly loaded picture.
  press(DIK_Z);
  EXPECT_FALSE(d.viewerOpen);
  // Closing resets the handle to -1, and reopening loads a new handle instead of reusing the
  // closed one.
  EXPECT_EQ(d.viewerPicture, -1);
  press(DIK_Z);
  ASSERT_TRUE(d.viewerOpen);
  EXPECT_NE(d.viewerPicture, first);

  // X with the viewer open only closes it; a second X returns to the title.
  press(DIK_X);
  EXPECT_FALSE(d.viewerOpen);
  EXPECT_TRUE(handOvers().empty());
  press(DIK_X);
  EXPECT_EQ(handOvers(), std::vector<std::string>{"title"});
}

TEST_F(GalleryTest, ZPlaysOnlyUnlockedTracks) {
  CollectionSceneData& d = openOnTab(TAB_BGM);
  dxtest::enableTrace(true);
  auto playedFiles = [] {
    std::vector<std::string> files;
    for (const dxtest::SoundCall& call : dxtest::soundTrace()) {
      if (call.op == "soundfile") files.push_back(call.path);
    }
    return files;
  };

  d.bgmCursor = 3;  // "森のテーマ", locked on a fresh save
  dxtest::clearTrace();
  press(DIK_Z);
  // A locked track plays no file and leaves nowPlaying on the opening track.
  EXPECT_TRUE(playedFiles().empty());
  EXPECT_EQ(d.nowPlaying, "青き小さな語り部");

  d.bgmCursor = 1;
  press(DIK_Z);
  EXPECT_EQ(playedFiles(), std::vector<std::string>{"Resource/音響/BGM/Pemlin without memory.mp3"});
  EXPECT_EQ(d.nowPlaying, "Pemlin without memory");

  // Z on the other tabs plays nothing.
  dxtest::clearTrace();
  // Five C presses visit the other five tabs; Z plays nothing on any of them, and no viewer opens
  // because no picture is unlocked on a fresh save.
  for (int tab = 0; tab < 5; ++tab) {
    press(DIK_C);
    press(DIK_Z);
  }
  EXPECT_TRUE(playedFiles().empty());
  EXPECT_FALSE(d.viewerOpen);
}

TEST_F(GalleryTest, ContentWaitsForTheOpeningThenFadesWithEachTab) {
  CollectionSceneData& d = open();
  std::vector<std::string> texts = textsOfNextFrame();
  // While the opening runs, only the music header's text is drawn.
  EXPECT_EQ(texts, std::vector<std::string>{"BGM ♪青き小さな語り部"});

  // Keys act during the opening; the content shows once it is over.
  press(DIK_C);
  EXPECT_EQ(d.currentTab, TAB_TITLES);
  frames(kOpeningFrames);
  texts = textsOfNextFrame();
  EXPECT_TRUE(has(texts, "1 / 1"));
  EXPECT_TRUE(has(texts, "コンプリート率　0％"));

  // After a change the page number and content are drawn with the body's alpha.
  press(DIK_C);
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  frames(1);
  int pageAlpha = -1;
  for (const dxtest::DrawCall& call : dxtest::drawTrace()) {
    // blendParam carries the alpha used for the page number text; a value strictly between 0 and
    // 255 shows that it follows the fading body.
    if (call.op == "text" && call.text == "1 / 8") pageAlpha = call.blendParam;
  }
  dxtest::enableTrace(false);
  EXPECT_GT(pageAlpha, 0);
  EXPECT_LT(pageAlpha, 255);
}

// A header's delay and its fade are two tracks that run side by side, so the
// opening ends with the music header's 1200 ms delay, not 500 ms after it.
TEST_F(GalleryTest, OpeningEndsWithTheLastHeadersDelay) {
  open();
  int shownAt = -1;
  for (int f = 1; f <= 110 && shownAt < 0; ++f) {
    if (has(textsOfNextFrame(), "1 / 3")) shownAt = f;
  }
  // 1200 ms is 72 frames at 60 frames per second; the window up to 76 allows for a few frames of
  // rounding.
  EXPECT_GE(shownAt, 72);  // 1200 ms
  EXPECT_LE(shownAt, 76);
}

TEST_F(GalleryTest, TitlesShowNamesConditionsAndCommentsAsWon) {
  // Only title 5 is won, so the other 11 names are hidden and completion is 5 * 0 + 100 / 12 = 8
  // %.
  systemData.titleFlags[5] = 1;
  CollectionSceneData& d = openOnTab(TAB_TITLES);
  frames(kOpeningFrames);
  std::vector<std::string> texts = textsOfNextFrame();
  EXPECT_TRUE(has(texts, "ペムリン無双"));
  EXPECT_EQ(count(texts, "？？？？？？？？"), 11);
  EXPECT_TRUE(has(texts, "コンプリート率　8％"));
  // Title 0 is selected: its conditions show from the start, its comment not.
  EXPECT_TRUE(has(texts, "ゴーレム生成無しでクリア"));
  EXPECT_FALSE(has(texts, "無茶してみたいお年頃。"));

  // Title 3 is neither among 0..2 nor next to the won title 5, so even its conditions are hidden.
  d.titleCursor = 3;  // two before a won title: nothing shown
  texts = textsOfNextFrame();
  EXPECT_FALSE(has(texts, "１回の結界魔法のみでステージクリア"));
  d.titleCursor = 4;  // beside the won title
  texts = textsOfNextFrame();
  EXPECT_TRUE(has(texts, "結界魔法最大ダメージ30以上"));
  EXPECT_FALSE(has(texts, "ちょっとやり過ぎちゃった？"));
  d.titleCursor = 5;
  texts = textsOfNextFrame();
  EXPECT_TRUE(has(texts, "ペムリンの通常攻撃のみで全敵撃破"));
  EXPECT_TRUE(has(texts, "たまにはいいとこ見させて。"));
}

TEST_F(GalleryTest, LockedProfilesShowOnlyTheirLockedTexts) {
  CollectionSceneData& d = openOnTab(TAB_CHARACTERS);
  frames(kOpeningFrames);
  std::vector<std::string> texts = textsOfNextFrame();
  // Character 0 is always shown; character 1 is locked on a fresh save.
  EXPECT_TRUE(has(texts, "―ペムリン―"));
  EXPECT_TRUE(has(texts, "年齢 16歳"));
  EXPECT_TRUE(has(texts, "自分を美男子だと言っている。"));
  EXPECT_TRUE(has(texts, "―？？？―"));
  EXPECT_TRUE(has(texts, "年齢 ？？？"));
  EXPECT_TRUE(has(texts, "種族 ？？？"));
  // Two profiles per page: the open character 0 and the locked character 1 each draw the hobby
  // label.
  EXPECT_EQ(count(texts, "趣味・特技"), 2);
  EXPECT_EQ(count(texts, "？？？？？"), 2);
  EXPECT_FALSE(has(texts, "かつて魔王と互角に渡り合った"));

  press(DIK_C);
  ASSERT_EQ(d.currentTab, TAB_GOLEMS);
  frames(20);
  texts = textsOfNextFrame();
  // A fresh save leaves both golems of the first page hidden.
  EXPECT_EQ(count(texts, "？？？"), 2);
  EXPECT_EQ(count(texts, "ＨＰ     ？？"), 2);
  EXPECT_EQ(count(texts, "攻撃範囲 ？？"), 2);

  // The golem rule reads the statistics as it draws.
  systemData.statistics.addGolem("フラワーゴーレム");
  texts = textsOfNextFrame();
  EXPECT_TRUE(has(texts, "フラワーゴーレム"));
  EXPECT_TRUE(has(texts, "移動力   ４"));
  EXPECT_TRUE(has(texts, "誘惑花粉"));
  EXPECT_EQ(count(texts, "？？？"), 1);
}

TEST_F(GalleryTest, EvaluationCardsShowRecordsGradesAndLocks) {
  StageRecord& chapter1 = systemData.stageRecords[0];
  chapter1.turn = 7;
  chapter1.defendedDamage = 12;
  chapter1.alliesLost = 1;
  chapter1.maxMagicDamage = 300;
  chapter1.grades[4] = 3;
  // A 37th record adds a fourth evaluation page with a single card.
  systemData.stageRecords.emplace_back("Ex5");  // the 37th row
  systemData.stageRecords.back().unlocked = 1;
  CollectionSceneData& d = open();
  ASSERT_EQ(d.tabPageCount[TAB_EVALUATION], 4);
  frames(kOpeningFrames);
  std::vector<std::string> texts = textsOfNextFrame();
  EXPECT_TRUE(has(texts, "難易度:ノーマル"));
  EXPECT_TRUE(has(texts, "第一章"));
  EXPECT_TRUE(has(texts, "Beyond of Finale"));
  for (const char* value : {"7", "12", "1", "300", "A"}) EXPECT_TRUE(has(texts, value)) << value;
  // The other three cards of page 0 show the locked placeholder.
  EXPECT_EQ(count(texts, "？？？？？"), 3);

  // The extra-stage page: one card, the other places empty.
  for (int i = 0; i < 3; ++i) press(DIK_RIGHT);
  texts = textsOfNextFrame();
  EXPECT_TRUE(has(texts, "エクストラステージ"));
  EXPECT_TRUE(has(texts, "Ex5"));
  EXPECT_EQ(count(texts, "？？？？？"), 0);
  EXPECT_TRUE(has(texts, "4 / 4"));
}

TEST_F(GalleryTest, CardTextsAreCentredByTheirByteLength) {
  // Chapter 9 is opened so its card is drawn on page 2, which holds chapters 9..12.
  systemData.stageRecords[static_cast<size_t>(chapterRecordIndex(9, DIFFICULTY_NORMAL))].unlocked = 1;
  CollectionSceneData& d = open();
  frames(kOpeningFrames);
  press(DIK_RIGHT);
  press(DIK_RIGHT);
  ASSERT_EQ(d.tabPage[TAB_EVALUATION], 2);
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  frames(1);
  int labelX = 0, subtitleX = 0;
  for (const dxtest::DrawCall& call : dxtest::drawTrace()) {
    if (call.op != "text") continue;
    if (call.text == "第九章") labelX = call.x[0];
    if (call.text == "The King of Darkness") subtitleX = call.x[0];
  }
  dxtest::enableTrace(false);
  // The width is 14 px per byte here: 6 bytes make 84, giving x = (260 - 84) / 2 + 110 = 198.
  EXPECT_EQ(labelX, 198);     // 6 bytes: (260 - 84) / 2 + 110
  // 20 bytes make 280 px, and (260 - 280) / 2 + 110 = 100, left of the card's 110.
  EXPECT_EQ(subtitleX, 100);  // 20 bytes, wider than the card: starts left of it
}

TEST_F(GalleryTest, LockedAndUnlockedMusicRows) {
  // A chapter 1 clear in hard opens tracks 3 and 4, as the rule tests require.
  systemData.stageRecords[static_cast<size_t>(chapterRecordIndex(1, DIFFICULTY_HARD))].cleared = 1;
  CollectionSceneData& d = openOnTab(TAB_BGM);
  frames(kOpeningFrames);
  d.bgmCursor = 4;
  std::vector<std::string> texts = textsOfNextFrame();
  EXPECT_TRUE(has(texts, "森のテーマ"));
  EXPECT_TRUE(has(texts, "by ぺるの"));
  EXPECT_EQ(count(texts, "？？？？？？？？"), 1);  // track 5 of this page
  EXPECT_TRUE(has(texts, "使用箇所：一章、二章戦闘時"));
}

TEST_F(GalleryTest, DebugOpensEveryTrackOnlyWhenTheGalleryOpens) {
  session().debugMode = true;
  CollectionSceneData& d = open();
  // Debug is set before open, where the unlock arrays are filled: all tracks open, and no picture
  // changes.
  EXPECT_TRUE(std::all_of(d.trackUnlocked.begin(), d.trackUnlocked.end(), [](bool b) { return b; }));
  EXPECT_TRUE(std::none_of(d.cgUnlocked.begin(), d.cgUnlocked.end(), [](int v) { return v != 0; }));
}

TEST_F(GalleryTest, ALockedTracksCommentIsHidden) {
  CollectionSceneData& d = openOnTab(TAB_BGM);
  frames(kOpeningFrames);
  struct Case {
    int cursor;
    bool shown;
  };
  // A fresh save: tracks 0 to 2 are open, 3 to 5 locked.
  const Case cases[] = {{0, true}, {2, true}, {3, false}, {5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    d.bgmCursor = c.cursor;
    const std::vector<std::string> texts = textsOfNextFrame();
    for (const std::string& line : d.trackComments[static_cast<size_t>(c.cursor)])
      EXPECT_EQ(has(texts, line), c.shown) << line;
    // No other track's comment stands in for it.
    for (size_t k = 0; k < d.trackComments.size(); ++k) {
      if (static_cast<int>(k) == c.cursor) continue;
      // Index 1 is read for every track, so each track must have at least two comment lines.
      EXPECT_FALSE(has(texts, d.trackComments[k][1])) << k;
    }
  }
}

TEST_F(GalleryTest, PicturesTabWithAKeyHeld) {
  systemData.stageRecords[static_cast<size_t>(chapterRecordIndex(1, DIFFICULTY_NORMAL))].cleared = 1;
  CollectionSceneData& d = openOnTab(TAB_CG);
  // Picture number from page and cursor, 4 per page, as on the picture tab.
  auto picture = [&d] { return 4 * d.tabPage[TAB_CG] + d.cgCursor; };
  // LEFT and RIGHT repeat on frames 1, 15, 20, 25, ... of the hold, across
  // the pages; UP and DOWN act once per press.
  struct Case {
    const char* name;
    int page, cursor, key, frames;
    std::vector<int> changeFrames;
    std::vector<int> pictures;
  };
  // Each LEFT or RIGHT step moves by one column, which is 2 in picture numbers, crossing pages;
  // holding RIGHT on page 3 stops at 14 after one step.
  const Case cases[] = {
      {"right", 0, 0, DIK_RIGHT, 35, {1, 15, 20, 25, 30, 35}, {2, 4, 6, 8, 10, 12}},
      {"right stops at the last picture", 3, 0, DIK_RIGHT, 30, {1}, {14}},
      {"left", 3, 2, DIK_LEFT, 25, {1, 15, 20, 25}, {12, 10, 8, 6}},
      {"down", 0, 0, DIK_DOWN, 30, {1}, {1}},
      {"down on the right column", 1, 2, DIK_DOWN, 30, {1}, {7}},
      {"up", 2, 3, DIK_UP, 30, {1}, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.tabPage[TAB_CG] = c.page;
    d.cgCursor = c.cursor;
    dxtest::setKey(c.key, true);
    std::vector<int> changes, pictures;
    int last = picture();
    for (int f = 1; f <= c.frames; ++f) {
      frames(1);
      if (picture() != last) {
        changes.push_back(f);
        pictures.push_back(picture());
      }
      last = picture();
    }
    dxtest::setKey(c.key, false);
    frames(1);
    EXPECT_EQ(changes, c.changeFrames);
    EXPECT_EQ(pictures, c.pictures);
  }

  // Z held on an open picture opens the viewer once and leaves it open.
  d.tabPage[TAB_CG] = 0;
  d.cgCursor = 0;
  dxtest::setKey(DIK_Z, true);
  frames(1);
  ASSERT_TRUE(d.viewerOpen);
  // Holding Z for 30 more frames neither closes nor reopens the viewer; Z acts once per press.
  frames(30);
  EXPECT_TRUE(d.viewerOpen);
  dxtest::setKey(DIK_Z, false);
  frames(1);
  press(DIK_Z);
  EXPECT_FALSE(d.viewerOpen);
}

}  // namespace
