// The battle's flow around its ends: what the scene data releases and what a
// victory records.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/layer.h"
#include "shell/scene_factory.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "shell/window_layer.h"
#include "support/headless.h"

namespace {

using namespace battletest;

class BattleFlow : public BattleTestBase {
 protected:
  void SetUp() override {
    BattleTestBase::SetUp();
    // Both copies are taken before anything below changes them, so TearDown restores what was
    // there before this test and not the test's own edits.
    savedRecords = systemData.stageRecords;
    savedFlags.assign(std::begin(systemData.flags), std::end(systemData.flags));

    StageFile stage;
    std::fill(std::begin(stage.terrain), std::end(stage.terrain), 1);
    StageUnitRecord u;
    u.name = "ペムリン";
    u.side = SIDE_ALLY;
    u.x = u.y = 10;
    u.maxHP = u.hp = 10;
    u.move = 5;
    stage.units.push_back(u);
    stage.units.push_back(unitRecord("蜂", SIDE_ENEMY, 40, 40));  // the battle goes on until a test ends it
    stage.settings.cursorStartX = 10;
    stage.settings.cursorStartY = 10;
    stage.settings.defeatType = DEFEAT_ALL_ALLIES;
    // ASSERT_NO_FATAL_FAILURE stops SetUp here if the write fails, so startGame never runs without
    // the stage.
    ASSERT_NO_FATAL_FAILURE(writeStage(stage));
    ASSERT_NO_FATAL_FAILURE(startGame());

    // Chapters 1 to 12, normal, hard, nightmare, then two extra stages.
    systemData.stageRecords.clear();
    // Record 3·(c−1) + d belongs to chapter c at difficulty d. STAGE5_HARD, for example, is pushed
    // at index 13 and gets difficulty 13 % 3 = 1, and STAGE12_NIGHTMARE lands at 35.
    for (int c = 1; c <= 12; ++c) {
      for (const char* suffix : {"", "_HARD", "_NIGHTMARE"}) {
        systemData.stageRecords.emplace_back("STAGE" + std::to_string(c) + suffix);
        systemData.stageRecords.back().difficulty = static_cast<int>(systemData.stageRecords.size() - 1) % 3;
      }
    }
    // The two extras follow at 36 and 37, and their difficulty keeps whatever StageRecord's
    // constructor gives.
    systemData.stageRecords.emplace_back("Ex1");
    systemData.stageRecords.emplace_back("Ex2");
    // The flags start at zero, so the victory flags checked below can only come from the win under
    // test.
    std::fill(std::begin(systemData.flags), std::end(systemData.flags), 0);
  }

  void TearDown() override {
    BattleTestBase::TearDown();
    systemData.stageRecords = savedRecords;
    std::copy(savedFlags.begin(), savedFlags.end(), std::begin(systemData.flags));
  }

  // A fresh battle alone on the stack.
  SimSceneController* open() {
    game.clearScenes();
    // The start script leaves overlayActive set, so it is cleared here to give each new battle the
    // same start.
    session().overlayActive = false;
    battle = new SimSceneController(&game, "STAGE1");
    game.changeScene(battle, 1, 0);
    return battle;
  }

  // Wins the open battle as though its record had this name.
  void winAs(const std::string& recordName) {
    // The victory bookkeeping then works on a record with this name rather than STAGE1, the name
    // the battle was built with.
    battle->sim()->stageRecord->name = recordName;
    // The mode is set by hand instead of through combat. The fatal-failure check stops the calling
    // test if finishResult fails.
    battle->mode = VICTORY;
    ASSERT_NO_FATAL_FAILURE(finishResult());
  }

  std::vector<StageRecord> savedRecords;
  std::vector<int16_t> savedFlags;
};

// Each of the six pictures is written as the 1-pixel kTinyPng. They must read 1 wide while the
// battle is on the stack and 0 by 0 once a quiet scene replaces it. That shows the battle released
// every handle it held, including the ones owned by its result screen, windows and start layer.
TEST_F(BattleFlow, PicturesHeldByTheRecordAndTheLayersGoWithTheBattle) {
  const std::string system = "Resource/画像/システム関連/";
  for (const std::string& path :
       {system + "称号獲得メッセージ枠(4つまで).png", system + "p1_window3.png",
        system + "説明ウィンドウ.png", system + "勝利条件.png", system + "敗北条件.png",
        std::string("Resource/画像/背景/BATTLE_START.png")})
    dir.write(path, kTinyPng);
  open();
  // The sizes are only read after the pending loads have finished.
  waitForLoads();
  const SimSceneData& d = *battle->sim();
  const int pictures[] = {d.resultScreen->titleFrameImage, d.dialogWindow->image, d.guideWindow->image,
                          d.victoryWindow->image,          d.defeatWindow->image, d.battleStartLayer->image};
  for (int h : pictures) {
    int w = 0, ht = 0;
    dxGetImageSize(h, &w, &ht);
    ASSERT_EQ(w, 1) << dxtest::handlePath(h);
  }
  game.changeScene(makeQuietScene(&game), 1, 0);
  // The pointer is cleared so the fixture keeps nothing that refers to the replaced controller.
  battle = nullptr;
  for (int h : pictures) {
    // Starting at −1 means a query that writes nothing fails both checks instead of passing on 0.
    int w = -1, ht = -1;
    dxGetImageSize(h, &w, &ht);
    EXPECT_EQ(w, 0) << dxtest::handlePath(h);
    EXPECT_EQ(ht, 0) << dxtest::handlePath(h);
  }
}

// Winning STAGE12 sets the nightmare flag, and winning STAGE10 or STAGE10_HARD sets the
// sub-scenario flag. STAGE12_HARD and STAGE10_NIGHTMARE set neither, so the whole record name,
// suffix included, decides the flag.
TEST_F(BattleFlow, VictoryFlagsFollowTheRecordNameWithItsSuffix) {
  struct Case {
    const char* name;
    int nightmare, subScenario;
  };
  const Case cases[] = {{"STAGE12", 1, 0},
                        {"STAGE12_HARD", 0, 0},
                        {"STAGE10", 0, 1},
                        {"STAGE10_HARD", 0, 1},
                        {"STAGE10_NIGHTMARE", 0, 0}};
  for (const Case& c : cases) {
    // Each case clears the flags and the list of opened stories, so one case's win cannot satisfy
    // the next case's checks.
    std::fill(std::begin(systemData.flags), std::end(systemData.flags), 0);
    opened = Opened();
    open();
    throughStartScript();
    winAs(c.name);
    EXPECT_EQ(systemData.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED], c.nightmare) << c.name;
    EXPECT_EQ(systemData.flags[SAVE_FLAG_SUB_SCENARIO_MODE], c.subScenario) << c.name;
  }
}

// Ex1 (index 36) counts as cleared but unlocks nothing: neither Ex2 at 37 nor any chapter record.
// STAGE12_NIGHTMARE at 35 unlocks Ex2 and leaves STAGE12 at 33 locked.
TEST_F(BattleFlow, ChapterTwelveOpensExtrasAndExtrasOpenNoChapter) {
  open();
  throughStartScript();
  winAs("Ex1");
  auto& list = systemData.stageRecords;
  EXPECT_EQ(list[36].cleared, 1);
  EXPECT_EQ(list[37].unlocked, 0);  // no chapter after an extra stage
  for (int i = 0; i < 36; ++i) EXPECT_EQ(list[i].unlocked, 0) << i;

  // The opened stories are reset before the second battle, as between the cases of the previous
  // test.
  opened = Opened();
  open();
  throughStartScript();
  winAs("STAGE12_NIGHTMARE");
  EXPECT_EQ(list[35].cleared, 1);
  EXPECT_EQ(list[37].unlocked, 1);
  EXPECT_EQ(list[33].unlocked, 0);
}

// Record 3 is STAGE2. Its saved score of 25 beats the new 24, so score, grade and turn stay, while
// the clear count rises and records 6 to 8 (all three STAGE3 records) unlock. After the saved
// score is lowered to 24, the tie lets the new result replace them.
TEST_F(BattleFlow, LowerScoreKeepsSavedResultsButCountsTheClear) {
  auto& saved = systemData.stageRecords[3];  // STAGE2
  saved.scores[4] = 25;
  saved.grades[4] = 4;
  saved.turn = 7;
  open();
  throughStartScript();
  // Twenty turns against a target of none: 0 + 8 + 8 + 8 = 24, a B.
  battle->sim()->stageRecord->turn = 20;
  winAs("STAGE2");
  EXPECT_EQ(saved.scores[4], 25);
  EXPECT_EQ(saved.grades[4], 4);
  EXPECT_EQ(saved.turn, 7);
  EXPECT_EQ(saved.clears, 1);
  for (int i : {6, 7, 8}) EXPECT_EQ(systemData.stageRecords[i].unlocked, 1) << i;

  // An equal score replaces them.
  saved.scores[4] = 24;
  opened = Opened();
  open();
  throughStartScript();
  battle->sim()->stageRecord->turn = 20;
  winAs("STAGE2");
  EXPECT_EQ(saved.grades[4], GRADE_B);
  EXPECT_EQ(saved.turn, 20);
  EXPECT_EQ(saved.clears, 2);
}

}  // namespace

namespace {

// Building a battle for STAGE7, which has no stage file, prints exactly one line containing "stage
// file " to stderr, and both the map and the stage data stay unloaded.
TEST_F(BattleFlow, AMissingStageFileIsLookedForOnceAndReportedOnce) {
  game.clearScenes();
  ::testing::internal::CaptureStderr();
  // Only this constructor runs while stderr is captured, so the count covers the stage lookup
  // alone.
  battle = new SimSceneController(&game, "STAGE7");
  const std::string err = ::testing::internal::GetCapturedStderr();
  game.changeScene(battle, 1, 0);
  size_t lines = 0;
  // The search resumes one character after each hit, so every occurrence is counted once.
  for (size_t at = err.find("stage file "); at != std::string::npos; at = err.find("stage file ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << err;
  EXPECT_FALSE(battle->sim()->map->fileLoaded);
  EXPECT_FALSE(battle->sim()->stageData->fileLoaded);
}

// A font made before the battle draws (0) until open() runs and then fails (−1), so opening the
// battle drops fonts it did not make. The battle's own three fonts draw once the start script has
// run.
TEST_F(BattleFlow, EarlierFontsGoAndTheFirstFrameMakesTheBattlesOwn) {
  const int earlier = dxCreateFont("りいポップ角 R", 18, 3, FONT_ANTIALIAS, -1, -1, 0, -1);
  // Without that font face there is nothing to test, so the test is skipped rather than failed.
  if (earlier == -1) GTEST_SKIP() << "no font face on this machine";
  ASSERT_EQ(dxDrawTextWithFont(0, 0, "a", 0, earlier), 0);
  open();
  EXPECT_EQ(dxDrawTextWithFont(0, 0, "a", 0, earlier), -1);
  throughStartScript();
  EXPECT_EQ(dxDrawTextWithFont(0, 0, "a", 0, battle->sim()->panelFont), 0);
  EXPECT_EQ(dxDrawTextWithFont(0, 0, "a", 0, battle->sim()->battleFontSmall), 0);
  EXPECT_EQ(dxDrawTextWithFont(0, 0, "a", 0, battle->sim()->battleFontLarge), 0);
}

// With an after-clear script set, winning opens the clear script as the second story. One frame
// with closeStory ends it, and the next frame opens after.txt as the third story. No stage select
// opens, and the battle is gone from slot 0 with slot 1 empty.
TEST_F(BattleFlow, AfterClearScriptReplacesTheBattleOnceTheClearScriptEnds) {
  open();
  throughStartScript();
  battle->sim()->afterClearScript = "after.txt";
  battle->mode = VICTORY;
  ASSERT_NO_FATAL_FAILURE(finishResult());
  ASSERT_EQ(opened.stories.size(), 2u);  // the clear script
  opened.closeStory = true;
  // closeStory is on for exactly one frame, so only the clear script is closed and not the story
  // that follows it.
  ASSERT_TRUE(game.iterate());
  opened.closeStory = false;
  // The closing frame opens nothing; after.txt comes one frame later.
  ASSERT_EQ(opened.stories.size(), 2u);
  ASSERT_TRUE(game.iterate());
  ASSERT_EQ(opened.stories.size(), 3u);
  EXPECT_EQ(opened.stories[2], "after.txt");
  EXPECT_EQ(opened.stageSelects, 0);
  EXPECT_EQ(dynamic_cast<SimSceneController*>(game.sceneStack->slots[0]), nullptr);
  EXPECT_EQ(game.sceneStack->slots[1], nullptr);
}

}  // namespace
