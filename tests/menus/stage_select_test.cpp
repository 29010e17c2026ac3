#include "menus/stage_select/stage_select.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "menu_fixture.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {

using menutest::handOvers;
using menutest::MenuTest;
using Strings = std::vector<std::string>;

class StageSelectTest : public MenuTest {
 protected:
  // Built through the factory entry the menus registered.
  Flip3DSceneData& open() {
    // The factory entry is the one registerMenuScenes installed; SetUp replaced only the title,
    // story and battle entries.
    auto* select = dynamic_cast<Flip3DSceneController*>(sceneFactory().stageSelect(game.get()));
    EXPECT_NE(select, nullptr);
    game->changeScene(select, 1, 0);
    return *static_cast<Flip3DSceneData*>(select->data);
  }
  static std::vector<int> storyChapters(const Flip3DSceneData& d) {
    std::vector<int> chapters;
    for (const FlipChip* chip : d.cards[PLAY_STORY]) chapters.push_back(chip->chapter);
    return chapters;
  }
  static void unlockChapters(std::initializer_list<int> chapters) {
    // Only the normal-difficulty record of a chapter is set to unlock it. For example, chapter 2
    // maps to record (2 - 1) * 3 = 3.
    for (int c : chapters) systemData.stageRecords[static_cast<size_t>((c - 1) * 3)].unlocked = 1;
  }
  static int drawsOf(int handle) {
    int n = 0;
    for (const dxtest::DrawCall& call : dxtest::drawTrace()) n += call.handle == handle ? 1 : 0;
    return n;
  }
};

struct ProgressCase {
  const char* name;
  std::vector<int> unlockedChapters;
  std::vector<int> flags;
  bool debug;
  std::vector<int> chapters;  // the story cards
  size_t subScenarios;
  int modes;
};

TEST_F(StageSelectTest, CardsAndModesFollowTheProgress) {
  const std::vector<int> none;
  const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<int> allButAnother = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
  const ProgressCase cases[] = {
      {"fresh save", none, none, false, {1}, 1, 2},
      {"sub-scenario mode", none, {SAVE_FLAG_SUB_SCENARIO_MODE}, false, {1}, 1, 3},
      {"second sub-scenario", none, {SAVE_FLAG_SUB_SCENARIO2_UNLOCKED}, false, {1}, 2, 2},
      {"debug", none, none, true, all, 1, 3},
      {"another without its flag", {2, 11}, none, false, {1, 2}, 1, 2},
      {"another with its flag", {2, 11}, {SAVE_FLAG_CHAPTER10_ANOTHER_UNLOCKED}, false, {1, 2, 11}, 1, 2},
      {"final without another", allButAnother, none, false, allButAnother, 1, 2},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a default save; the fixture's save is shared by all cases of a test.
    rebuildSave();
    for (int chapter : c.unlockedChapters) unlockChapters({chapter});
    for (int flag : c.flags) systemData.flags[flag] = 1;
    session().debugMode = c.debug;
    Flip3DSceneData& d = open();
    EXPECT_EQ(storyChapters(d), c.chapters);
    EXPECT_EQ(d.cards[PLAY_SUB_SCENARIO].size(), c.subScenarios);
    // One layer for each card of every mode plus one more.
    EXPECT_EQ(d.layers.size(), 1 + d.cards[0].size() + d.cards[1].size() + d.cards[2].size());
    EXPECT_EQ(session().playMode, PLAY_STORY);
    press(DIK_UP);
    EXPECT_EQ(session().playMode, PLAY_EXTRA);
    press(DIK_UP);
    // With two modes, up from extra wraps to story; with three, it reaches the sub-scenarios.
    EXPECT_EQ(session().playMode, c.modes == 3 ? PLAY_SUB_SCENARIO : PLAY_STORY);
    press(DIK_DOWN);
    EXPECT_EQ(session().playMode, PLAY_EXTRA);
    press(DIK_DOWN);
    EXPECT_EQ(session().playMode, PLAY_STORY);
    press(DIK_DOWN);  // wraps to the last mode
    // Down from story wraps to the last mode. The playMode values count up from story, so the last
    // mode is c.modes - 1.
    EXPECT_EQ(session().playMode, c.modes - 1);
  }
}

struct DifficultyCase {
  bool nightmareFlag;
  bool debug;
  int mode;
  int presses;
  int expected;
};

TEST_F(StageSelectTest, NightmareNeedsItsFlagAndOtherModesStayNormal) {
  // C cycles normal, hard, then nightmare only with its flag or in debug mode, then back to
  // normal. In extra mode C leaves the difficulty at normal.
  const DifficultyCase cases[] = {
      {false, false, PLAY_STORY, 1, DIFFICULTY_HARD},     {false, false, PLAY_STORY, 2, DIFFICULTY_NORMAL},
      {true, false, PLAY_STORY, 2, DIFFICULTY_NIGHTMARE}, {true, false, PLAY_STORY, 3, DIFFICULTY_NORMAL},
      {false, true, PLAY_STORY, 2, DIFFICULTY_NIGHTMARE}, {true, false, PLAY_EXTRA, 1, DIFFICULTY_NORMAL},
  };
  for (const DifficultyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nightmareFlag << c.debug << c.mode << c.presses);
    systemData.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED] = c.nightmareFlag ? 1 : 0;
    session().debugMode = c.debug;
    open();
    // One up moves from story to extra before the C presses.
    if (c.mode == PLAY_EXTRA) press(DIK_UP);
    for (int i = 0; i < c.presses; ++i) press(DIK_C);
    EXPECT_EQ(session().difficulty, c.expected);
  }
}

struct SkipCase {
  const char* name;
  int clearedRecord;  // -1 none
  std::vector<int> keys;
  Strings expected;
  bool boxOpen;
};

TEST_F(StageSelectTest, ClearedChaptersAskWhetherToSkipTheStory) {
  // A cleared record at any difficulty makes chapter 1 ask. Records 0, 1 and 2 are its normal,
  // hard and nightmare records. The box opens with its cursor on yes, so Z Z starts the battle,
  // and down moves to no.
  const SkipCase cases[] = {
      {"never cleared", -1, {DIK_Z}, {"story:第1章.txt"}, false},
      {"cleared asks", 1, {DIK_Z}, {}, true},
      {"yes starts the battle", 1, {DIK_Z, DIK_Z}, {"battle:STAGE1"}, false},
      {"no plays the story", 2, {DIK_Z, DIK_DOWN, DIK_Z}, {"story:第1章.txt"}, false},
      {"X closes the box", 0, {DIK_Z, DIK_X}, {}, false},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.name);
    rebuildSave();
    if (c.clearedRecord >= 0) systemData.stageRecords[static_cast<size_t>(c.clearedRecord)].cleared = 1;
    Flip3DSceneData& d = open();
    press(DIK_C);  // hard: a skipped story keeps the difficulty chosen here
    handOvers().clear();
    bool left = false;
    // Stops at the first hand-over, since a new scene replaces the stage select and later keys
    // would reach it instead.
    for (int key : c.keys) {
      press(key);
      left = !handOvers().empty();
      if (left) break;
    }
    EXPECT_EQ(handOvers(), c.expected);
    // Once the scene has handed over, its data no longer says anything about the box.
    if (!left) {
      EXPECT_EQ(d.skipBoxOpen, c.boxOpen ? 1 : 0);
    }
    EXPECT_EQ(session().difficulty, DIFFICULTY_HARD);
  }
}

struct FinalCardCase {
  const char* name;
  int clearedRecord;
  Strings expected;
  bool markShown;
};

// With the chapter-10-another card hidden, the last card is still chapter 12.
TEST_F(StageSelectTest, TheFinalCardOpensChapterTwelve) {
  const FinalCardCase cases[] = {
      {"not cleared", -1, {"story:第12章.txt"}, false},
      {"cleared", 33, {"battle:STAGE12"}, true},
      {"only chapter 11 cleared", 30, {"story:第12章.txt"}, false},
  };
  dir->write("Resource/画像/システム関連/ステージクリア！.png", menutest::pngBytes(4, 4, 0xFFFFFF00));
  for (const FinalCardCase& c : cases) {
    SCOPED_TRACE(c.name);
    rebuildSave();
    // Chapter 11 is left locked, so 11 story cards remain. Index 10 is chapter 12.
    unlockChapters({2, 3, 4, 5, 6, 7, 8, 9, 10, 12});
    // Record 33 is chapter 12's normal record and record 30 is chapter 11's. Only chapter 12's own
    // record shows the mark and triggers the skip box.
    if (c.clearedRecord >= 0) systemData.stageRecords[static_cast<size_t>(c.clearedRecord)].cleared = 1;
    Flip3DSceneData& d = open();
    ASSERT_EQ(d.cards[PLAY_STORY].size(), 11u);
    d.selected[PLAY_STORY] = 10;
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    frames(1);
    EXPECT_EQ(drawsOf(d.clearedMark) == 1, c.markShown);
    dxtest::enableTrace(false);
    press(DIK_Z);
    if (handOvers().empty()) press(DIK_Z);  // "はい" in the skip box
    EXPECT_EQ(handOvers(), c.expected);
    handOvers().clear();
  }
}

TEST_F(StageSelectTest, ExtraCardsComeFromUnlockedStageFiles) {
  for (const char* file : {"ExStageData/チュートリアル１.bin", "ExStageData/Ex1.bin",
                           "ExStageData/チュートリアル_2.bin", "ExStageData/チュートリアル３.txt"}) {
    // The contents do not matter here; only which file names become cards.
    dir->write(file, std::string("x"));
  }
  // Rebuilt after writing the files, since the default save is made from the files now in the
  // folder. Of the four files written, only the first becomes a card.
  rebuildSave();
  Flip3DSceneData& d = open();
  EXPECT_EQ(d.extraNames, Strings{"チュートリアル１"});
  ASSERT_EQ(d.cards[PLAY_EXTRA].size(), 1u);
  EXPECT_EQ(d.cards[PLAY_EXTRA][0]->title, "チュートリアル１");
  press(DIK_UP);
  // The battle is handed over with the stage name without its extension.
  press(DIK_Z);
  EXPECT_EQ(handOvers(), Strings{"battle:チュートリアル１"});
}

TEST_F(StageSelectTest, AnEmptyExtraListDoesNothing) {
  Flip3DSceneData& d = open();
  ASSERT_TRUE(d.cards[PLAY_EXTRA].empty());
  press(DIK_UP);
  press(DIK_RIGHT);
  // With no extra cards, left, right and Z do nothing: no hand-over, and the selection stays 0.
  press(DIK_Z);
  EXPECT_TRUE(handOvers().empty());
  EXPECT_EQ(d.selected[PLAY_EXTRA], 0);
}

struct PictureCase {
  // Suffixes written; "?" is the placeholder, a leading "!" writes garbage.
  std::vector<const char*> files;
  const char* expected;  // null: no picture at all
};

TEST_F(StageSelectTest, CardPicturesFallBack) {
  // The placeholder stays once written, so its cases come last. A ".jpg"
  // here holds PNG bytes, which the loader tells by their signature.
  const PictureCase cases[] = {
      {{"", ".png", ".jpg"}, ""},
      {{".png", ".jpg"}, ".png"},
      {{".jpg"}, ".jpg"},
      {{"!", "!.png", ".jpg"}, ".jpg"},
      {{}, nullptr},
      {{"?"}, "?"},
  };
  int n = 0;
  for (const PictureCase& c : cases) {
    // A new base name per case keeps files from an earlier case out of a later one; only the
    // placeholder is shared.
    const std::string base = "ExStageData/カード" + std::to_string(n++);
    auto pathOf = [&](const char* suffix) {
      return std::string(suffix) == "?" ? std::string(kFlipChipPlaceholder) : base + suffix;
    };
    for (const char* suffix : c.files) {
      // A leading "!" writes a PNG cut in half under the rest of the suffix, so the file exists
      // but cannot be decoded.
      if (suffix[0] == '!') {
        std::vector<unsigned char> bytes = menutest::pngBytes(4, 3, 0xFF00FF00);
        bytes.resize(bytes.size() / 2);  // cut short inside the pixel data
        dir->write(base + (suffix + 1), bytes);
      } else {
        dir->write(pathOf(suffix), menutest::pngBytes(4, 3, 0xFF00FF00));
      }
    }
    // The cases show the order tried: the bare name, then ".png", then ".jpg", then the
    // placeholder. Unreadable files are passed over, and if nothing loads the picture handle is
    // -1.
    const std::string expected = c.expected ? pathOf(c.expected) : "";
    SCOPED_TRACE(base + " -> " + expected);
    testing::internal::CaptureStderr();
    FlipChip chip(base, "title", 1, 2, 3, 4);
    const std::string warnings = testing::internal::GetCapturedStderr();
    // Only a picture that is there but unreadable, or no picture at all, is reported.
    if (c.expected && c.files.front()[0] != '!') {
      EXPECT_EQ(warnings, "");
    }
    if (c.expected) {
      EXPECT_EQ(dxtest::handlePath(chip.picture), expected);
    } else {
      EXPECT_EQ(chip.picture, -1);
    }
    EXPECT_EQ(chip.title, "title");
    EXPECT_EQ(chip.x + chip.y + chip.width + chip.height, 10);
    // Frees the picture so the next case loads its own. In the case without a picture the handle
    // is -1.
    dxDeleteImage(chip.picture);
  }
}

TEST_F(StageSelectTest, HoldingRightFlipsSlowlyThenFaster) {
  // Debug mode shows all twelve chapters, so enough cards exist for three flips.
  session().debugMode = true;
  Flip3DSceneData& d = open();
  dxtest::setKey(DIK_RIGHT, true);
  // Flips happen on the first frame and on frame 25, then every 5 frames after that. The flip
  // animation time drops from 500 ms to 300 ms once repeating starts.
  frames(24);
  EXPECT_EQ(d.selected[PLAY_STORY], 1);
  EXPECT_EQ(d.flipMs, 500);
  frames(1);  // the 25th frame repeats
  EXPECT_EQ(d.selected[PLAY_STORY], 2);
  EXPECT_EQ(d.flipMs, 300);
  frames(5);
  EXPECT_EQ(d.selected[PLAY_STORY], 3);
  dxtest::setKey(DIK_RIGHT, false);
  // Sixty frames let the flips finish before the rectangles are read.
  frames(60);
  const std::vector<FlipChip*>& cards = d.cards[PLAY_STORY];
  EXPECT_EQ(cards[3]->x, 200);  // selected
  EXPECT_EQ(cards[3]->width, 400);
  EXPECT_EQ(cards[0]->x, -400);  // left behind in the -2 slot
  EXPECT_EQ(cards[5]->x, 1000);
  // Cards two or more to the right of the selected one sit at x 1000. Card 6 has never been laid
  // out, and its start rectangle is at the same x.
  EXPECT_EQ(cards[6]->x, 1000);  // never laid out: its start rectangle
  EXPECT_EQ(session().easingMode, EASE_EXPO);
  press(DIK_X);
  EXPECT_EQ(handOvers(), Strings{"title"});
  // The scene switches easing to exponential while it runs and back to linear when it hands over
  // to the title.
  EXPECT_EQ(session().easingMode, EASE_LINEAR);
}

TEST_F(StageSelectTest, OpensWithTheRuleWipeOverRecolouredCastles) {
  for (const char* path :
       {"Resource/画像/背景/黒.png", "Resource/画像/背景/en2.png", "Resource/画像/背景/城set.png"}) {
    dir->write(path, menutest::pngBytes(8, 6, 0xFF804020));
  }
  Flip3DSceneData& d = open();
  // The three backgrounds are separate loaded images, one per difficulty, built from the written
  // castle files.
  std::set<int> castles(std::begin(d.backgrounds), std::end(d.backgrounds));
  EXPECT_EQ(castles.size(), 3u);
  EXPECT_EQ(castles.count(-1), 0u);

  auto lastDraws = [&]() {
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    frames(1);
    std::vector<dxtest::DrawCall> draws = dxtest::drawTrace();
    dxtest::enableTrace(false);
    return draws;
  };
  std::vector<dxtest::DrawCall> first = lastDraws();
  ASSERT_FALSE(first.empty());
  // The background is drawn first and the rule wipe last. The wipe starts with the first rule at a
  // border below the halfway value 128.
  EXPECT_EQ(first.front().handle, d.backgrounds[DIFFICULTY_NORMAL]);
  EXPECT_EQ(first.back().op, "rulewipe");
  EXPECT_EQ(first.back().handle, d.wipe.image);
  EXPECT_EQ(first.back().ruleHandle, d.wipeRules[0]);
  EXPECT_LT(first.back().border, 128);

  // C switches to hard. After 130 frames, more than 2000 ms, the hard background shows and the
  // wipe stays drawn at border 255.
  press(DIK_C);
  frames(130);  // past 2000 ms
  std::vector<dxtest::DrawCall> later = lastDraws();
  EXPECT_EQ(later.front().handle, d.backgrounds[DIFFICULTY_HARD]);
  EXPECT_EQ(later.back().op, "rulewipe");  // still drawn once finished
  EXPECT_EQ(later.back().border, 255);
}

struct SkipCursorCase {
  int start;
  std::vector<int> keys;  // pressed together on one frame
  int expected;
};

TEST_F(StageSelectTest, BothKeysToggleTheSkipCursor) {
  const SkipCursorCase cases[] = {
      {0, {DIK_UP}, 1},           {1, {DIK_UP}, 0},           {0, {DIK_DOWN}, 1},        {1, {DIK_DOWN}, 0},
      {0, {DIK_UP, DIK_DOWN}, 0}, {1, {DIK_UP, DIK_DOWN}, 0}, {1, {DIK_LEFT, DIK_C}, 1},
  };
  // Chapter 1's normal record is cleared, so Z opens the skip box that every case works in.
  systemData.stageRecords[0].cleared = 1;
  Flip3DSceneData& d = open();
  press(DIK_Z);
  ASSERT_EQ(d.skipBoxOpen, 1);
  for (const SkipCursorCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " keys " << c.keys.size());
    d.skipCursor = c.start;
    // All keys of a case go down on the same frame, then a released frame follows.
    for (int key : c.keys) dxtest::setKey(key, true);
    frames(1);
    dxtest::clearKeys();
    frames(1);
    // Up or down alone toggles the cursor; both together end on 0 from either start. Left and C
    // change nothing while the box is open.
    EXPECT_EQ(d.skipCursor, c.expected);
    EXPECT_EQ(d.skipBoxOpen, 1);
    EXPECT_EQ(session().difficulty, DIFFICULTY_NORMAL);  // C is not read while asking
  }
}

TEST_F(StageSelectTest, FlipsStopAtTheEndsOfTheList) {
  unlockChapters({2, 3});
  Flip3DSceneData& d = open();
  ASSERT_EQ(d.cards[PLAY_STORY].size(), 3u);
  // Left at the first card and right at the last do nothing; the list does not wrap.
  press(DIK_LEFT);
  EXPECT_EQ(d.selected[PLAY_STORY], 0);
  for (int i = 0; i < 4; ++i) press(DIK_RIGHT);
  EXPECT_EQ(d.selected[PLAY_STORY], 2);
  // Each mode keeps its own selection.
  press(DIK_UP);
  EXPECT_EQ(d.selected[PLAY_EXTRA], 0);
  press(DIK_DOWN);
  EXPECT_EQ(d.selected[PLAY_STORY], 2);
}

struct MarkCase {
  const char* name;
  int mode;
  std::vector<int> clearedRecords;  // chapter records
  int extraClears;                  // extra records named like the selected stage
  int cPresses;
  int marks;
};

TEST_F(StageSelectTest, TheClearedMarkFollowsTheDifficultyAndTheRecords) {
  const MarkCase cases[] = {
      {"normal clear at normal", PLAY_STORY, {0}, 0, 0, 1},
      {"normal clear at hard", PLAY_STORY, {0}, 0, 1, 0},
      {"hard clear at hard", PLAY_STORY, {1}, 0, 1, 1},
      {"nightmare clear at nightmare", PLAY_STORY, {2}, 0, 2, 1},
      {"nothing cleared", PLAY_STORY, {}, 0, 0, 0},
      {"extra cleared", PLAY_EXTRA, {}, 1, 0, 1},
      {"extra cleared under two records", PLAY_EXTRA, {}, 2, 0, 2},
      {"extra not cleared", PLAY_EXTRA, {0}, 0, 0, 0},
      {"never in the sub-scenarios", PLAY_SUB_SCENARIO, {0, 1, 2}, 0, 0, 0},
  };
  dir->write("Resource/画像/システム関連/ステージクリア！.png", menutest::pngBytes(4, 4, 0xFFFFFF00));
  dir->write("ExStageData/チュートリアル１.bin", std::string("x"));
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    rebuildSave();
    // Both flags are set so nightmare and the sub-scenario mode can be reached.
    systemData.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED] = 1;
    systemData.flags[SAVE_FLAG_SUB_SCENARIO_MODE] = 1;
    for (int record : c.clearedRecords) systemData.stageRecords[static_cast<size_t>(record)].cleared = 1;
    StageRecord* extra = systemData.findRecord("チュートリアル１");
    ASSERT_NE(extra, nullptr);
    if (c.extraClears > 0) extra->cleared = 1;
    if (c.extraClears > 1) {
      // A second cleared record with the same name gives a second mark, so the mark is drawn once
      // for each matching record.
      systemData.stageRecords.push_back(*extra);
      systemData.stageRecords.back().cleared = 3;
    }
    // A chapter record of the same name is not an extra stage's record.
    StageRecord chapterNamedLikeIt = systemData.stageRecords[5];
    systemData.stageRecords[5].name = "チュートリアル１";
    systemData.stageRecords[5].cleared = 1;
    Flip3DSceneData& d = open();
    systemData.stageRecords[5] = chapterNamedLikeIt;
    // Difficulty is chosen before switching modes, because C is not read in the extra mode.
    for (int i = 0; i < c.cPresses; ++i) press(DIK_C);
    for (int m = PLAY_STORY; m < c.mode; ++m) press(DIK_UP);
    ASSERT_EQ(session().playMode, c.mode);
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    frames(1);
    dxtest::enableTrace(false);
    EXPECT_EQ(drawsOf(d.clearedMark), c.marks);
    for (const dxtest::DrawCall& call : dxtest::drawTrace()) {
      if (call.handle != d.clearedMark) continue;
      EXPECT_EQ(call.x[0], 300);
      EXPECT_EQ(call.y[0], 405);
    }
  }
}

TEST_F(StageSelectTest, DrawsCardsTitleBannersAndTheSkipBoxInOrder) {
  for (const char* path :
       {"Resource/画像/背景/城set.png", "Resource/画像/背景/黒.png", "Resource/画像/背景/en2.png",
        "Resource/画像/背景/？？？.png", "Resource/画像/システム関連/ストーリーモード.png",
        "Resource/画像/システム関連/ノーマル.png", "Resource/画像/システム関連/p1_window3.png",
        "Resource/画像/システム関連/ステージクリア！.png"}) {
    dir->write(path, menutest::pngBytes(8, 6, 0xFF804020));
  }
  dir->write("Resource/画像/システム関連/command_cursol.png", menutest::pngBytes(240, 60, 0xFFFFFFFF));
  // Four story cards; chapter 2 (record 3) is cleared at normal, so card 1 gets the mark.
  unlockChapters({2, 3, 4});
  systemData.stageRecords[3].cleared = 1;  // chapter 2, normal
  Flip3DSceneData& d = open();
  press(DIK_RIGHT);
  // Right selects card 1, and forty frames let the flip finish before the order is read.
  frames(40);
  const std::vector<FlipChip*>& cards = d.cards[PLAY_STORY];
  ASSERT_EQ(cards.size(), 4u);

  auto drawnFrame = [&]() {
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    frames(1);
    dxtest::enableTrace(false);
    std::vector<std::string> seen;
    for (const dxtest::DrawCall& call : dxtest::drawTrace()) {
      std::string what = call.op;
      if (call.op == "box" || call.op == "text") {
        // Their handle fields hold the fill flag and the font.
      } else if (call.handle == d.backgrounds[DIFFICULTY_NORMAL]) {
        what = "castle";
      }
      for (size_t i = 0; i < cards.size(); ++i) {
        // Card pictures are drawn as quads; each is labelled by its index in the story list.
        if (call.op == "quad" && call.handle == cards[i]->picture) what = "card" + std::to_string(i);
      }
      if (call.op == "image") {
        if (call.handle == d.clearedMark) what = "mark";
        if (call.handle == d.modeBanners[PLAY_STORY]) what = "mode";
        if (call.handle == d.difficultyBanners[DIFFICULTY_NORMAL]) what = "difficulty";
        if (call.handle == d.skipBox.image) what = "box";
        for (int frame : d.cursorFrames) {
          if (call.handle == frame) what = "cursor";
        }
      }
      if (call.op == "text") what = "text:" + call.text;
      if (call.op == "quad" || call.op == "image" || call.op == "box") {
        what += "@" + std::to_string(call.x[0]) + "," + std::to_string(call.y[0]);
      }
      seen.push_back(what);
    }
    return seen;
  };
  // The stretched cards: the selected one in its slot, drawn last.
  const Strings carousel = {"castle@0,0",    "card0@-150,150", "text:第二章「BEE CAREFUL」",
                            "card2@650,150", "card3@1000,150", "card1@200,100",
                            "mark@300,405",  "mode@0,0",       "difficulty@0,556",
                            "rulewipe"};
  Strings seen = drawnFrame();
  // Without any font to make the title font from, the title cannot show.
  if (d.titleFont == -1) {
    Strings withoutTitle = carousel;
    withoutTitle.erase(withoutTitle.begin() + 2);
    EXPECT_EQ(seen, withoutTitle);
  } else {
    EXPECT_EQ(seen, carousel);
  }
  for (const dxtest::DrawCall& call : dxtest::drawTrace()) {
    if (call.handle != cards[1]->picture) continue;
    // Corner 2 of the selected card's quad is its bottom right: 200 + 400 = 600 and 100 + 300 =
    // 400.
    EXPECT_EQ(call.x[2], 600);  // stretched to 400 x 300
    EXPECT_EQ(call.y[2], 400);
  }

  // Card 1 is chapter 2, which is cleared, so Z opens the skip box.
  press(DIK_Z);
  ASSERT_EQ(d.skipBoxOpen, 1);
  for (int cursor : {0, 1}) {
    SCOPED_TRACE(cursor);
    d.skipCursor = cursor;
    seen = drawnFrame();
    // The cursor sits beside the answers, 55 pixels lower for the second. Cursor 0 is at y 215 and
    // cursor 1 at 270.
    const std::string cursorAt = "cursor@295," + std::to_string(215 + 55 * cursor);
    auto box = std::find(seen.begin(), seen.end(), "box@0,138");
    ASSERT_NE(box, seen.end());
    const Strings tail(box, seen.end());
    EXPECT_EQ(tail, (Strings{"box@0,138", "box@300,200", "text:シナリオを飛ばしますか？", "text:はい",
                             "text:いいえ", cursorAt, "mode@0,0", "difficulty@0,556", "rulewipe"}));
    // Checked as drawn only once, so the cursor of the card view is not drawn under the box.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), cursorAt), 1);
  }
}

// A second of 8-bit mono silence at 8000 Hz, as a WAV file.
std::vector<unsigned char> silentWav() {
  const uint32_t samples = 8000;
  std::vector<unsigned char> b;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  for (char c : std::string("RIFF")) b.push_back(static_cast<unsigned char>(c));
  // The RIFF size counts everything after its own field: the 36 header bytes that follow plus the
  // samples.
  put(36 + samples, 4);
  for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<unsigned char>(c));
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(8000, 4);
  // The byte rate and block align come from 8000 Hz, one channel and one byte per sample.
  put(8000, 4);
  put(1, 2);
  put(8, 2);
  for (char c : std::string("data")) b.push_back(static_cast<unsigned char>(c));
  put(samples, 4);
  // Unsigned 8-bit PCM is silent at the midpoint value 0x80.
  b.insert(b.end(), samples, 0x80);
  return b;
}

TEST_F(StageSelectTest, MusicLoopsAtTheCurrentVolumeAndStopsOnLeaving) {
  // The file holds WAV bytes under the music path; the assert below shows it still loads.
  dir->write("Resource/音響/BGM/旅路はいずこに.mp3", silentWav());
  session().bgmVolume = 50;
  Flip3DSceneData& d = open();
  ASSERT_GT(d.bgm, 0);
  auto soundCalls = [&](const char* op) {
    std::vector<int> args;
    for (const dxtest::SoundCall& call : dxtest::soundTrace()) {
      if (call.op == op && call.handle == d.bgm) args.push_back(call.arg);
    }
    return args;
  };
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  frames(1);
  EXPECT_EQ(soundCalls("play"), std::vector<int>{PLAY_LOOP});
  // The volume is the percentage scaled to 0..255 and truncated: 50 gives 127, and 40 below gives
  // 102.
  EXPECT_EQ(soundCalls("volume"), std::vector<int>{127});
  EXPECT_EQ(dxIsSoundPlaying(d.bgm), 1);

  dxtest::clearTrace();
  session().bgmVolume = 40;
  frames(1);
  // The volume is set on every frame, but play is called again only when the sound has stopped.
  EXPECT_TRUE(soundCalls("play").empty());  // still playing
  EXPECT_EQ(soundCalls("volume"), std::vector<int>{102});

  dxStopSound(d.bgm);
  dxtest::clearTrace();
  frames(1);
  EXPECT_EQ(soundCalls("play"), std::vector<int>{PLAY_LOOP});  // restarted

  // Copied before leaving, since the checks below run after the scene has handed over to the
  // title.
  const int bgm = d.bgm;
  dxtest::clearTrace();
  press(DIK_X);
  EXPECT_EQ(handOvers(), Strings{"title"});
  EXPECT_EQ(dxIsSoundPlaying(bgm), 0);
  bool musicStopped = false;
  // Leaving also stops music in general as well as this sound handle.
  for (const dxtest::SoundCall& call : dxtest::soundTrace()) musicStopped |= call.op == "stopmusic";
  EXPECT_TRUE(musicStopped);
  dxtest::enableTrace(false);
}

}  // namespace
