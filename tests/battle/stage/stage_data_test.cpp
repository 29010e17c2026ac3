/*
 * Checks how setUpStage fills a battle from the stage name and difficulty: scripts, brightness,
 * background and fog, unit commands, cursor start, condition texts and music. Each test writes
 * stage files encoded from queenStage into a temporary directory with put. It then assembles the
 * battle with build, which follows the scene's order: stage record, map, then setUpStage. Files
 * stay in the fixture's directory for the whole test, so later builds can find files written for
 * earlier ones.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/scene/stage_setup.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_map.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "support/headless.h"

namespace {

// Fields run name, side, x, y, facing, max HP, HP and then further values. That gives two side-10
// units, the queen first at (21, 12), and one side-20 bee next to them.
StageFile queenStage() {
  StageFile s;
  s.units.push_back({"ハートの女王", 10, 21, 12, 3, 15, 15, 1, 1, 5, 2, 2});
  s.units.push_back({"ペムリン", 10, 22, 12, 3, 5, 5, 1, 1, 5, 2, 4});
  s.units.push_back({"蜂", 20, 23, 12, 3, 10, 10, 0, 1, 5, 2, 2});
  return s;
}

class StageSetup : public ::testing::Test {
 protected:
  // Encoding must succeed before anything is written; on failure the fault text is reported and
  // the file is not created.
  void put(const std::string& folder, const std::string& name, const StageFile& s) {
    std::vector<unsigned char> bytes;
    std::string fault;
    ASSERT_TRUE(encodeStageFile(s, bytes, fault)) << fault;
    dir.write(folder + name + ".bin", bytes);
  }
  // A battle built the way the scene builds it: record, map, stage data.
  std::unique_ptr<SimSceneData> build(const std::string& name, int difficulty = 0) {
    // The working directory is the temp dir only until build returns, because the stage lookup
    // resolves its relative folders against it.
    testsupport::ChangeDir cd(dir.path());
    auto battle = std::make_unique<SimSceneData>();
    battle->stageRecord = std::make_unique<StageRecord>(name);
    battle->stageRecord->difficulty = difficulty;
    battle->map = std::make_unique<Map>();
    // The map takes the same difficulty as the record, so a difficulty of 2 reads the _NIGHTMARE
    // file for both.
    readStageMap(*battle->map, name, difficulty);
    setUpStage(*battle, name);
    return battle;
  }
  testsupport::TempDir dir;
};

// The same file under two names: only on STAGE5 does the first unit lose the crystal command. The
// second ally keeps it there, and STAGE6 leaves the queen untouched.
TEST_F(StageSetup, Stage5QueenLosesHerCrystalCommand) {
  put("Resource/マップデータ/", "STAGE5", queenStage());
  put("Resource/マップデータ/", "STAGE6", queenStage());
  auto five = build("STAGE5");
  auto six = build("STAGE6");
  ASSERT_EQ(five->units.size(), 3u);
  EXPECT_FALSE(five->units[0]->hasCommand("クリスタル"));
  // The queen's count drops to four, so the command is removed rather than replaced.
  EXPECT_EQ(five->units[0]->commands.size(), 4u);  // 移動, 攻撃, 結晶飛ばし, 待機
  EXPECT_TRUE(five->units[1]->hasCommand("クリスタル"));
  EXPECT_TRUE(six->units[0]->hasCommand("クリスタル"));
}

TEST_F(StageSetup, StageTableRows) {
  for (const char* name : {"STAGE1", "STAGE8", "STAGE12", "STAGE13"})
    put("Resource/マップデータ/", name, queenStage());
  // STAGE12 at difficulty 2 needs its own _NIGHTMARE file, because the lookup has no fallback to
  // the plain name.
  put("Resource/マップデータ/", "STAGE12_NIGHTMARE", queenStage());
  put("ExStageData/", "チュートリアル１", queenStage());
  put("ExStageData/", "チュートリアル２", queenStage());
  put("ExStageData/", "Exおまけ", queenStage());

  auto one = build("STAGE1");
  EXPECT_EQ(one->startScript, "第1章スタート.txt");
  EXPECT_EQ(one->afterClearScript, "");
  EXPECT_EQ(one->map->brightness, 150);
  EXPECT_EQ(one->map->normalBrightness, 150);

  // Difficulties 0 and 2 read different files yet must yield the same chapter row.
  for (int difficulty : {0, 2}) {
    auto twelve = build("STAGE12", difficulty);
    ASSERT_TRUE(twelve->stageData->fileLoaded) << difficulty;
    EXPECT_EQ(twelve->map->brightness, 180);
    EXPECT_EQ(twelve->map->normalBrightness, 180);
    EXPECT_EQ(twelve->backgroundImage, 0);  // no background on the final chapter
    EXPECT_EQ(twelve->afterClearScript, "エンディング.txt");
  }

  auto thirteen = build("STAGE13");
  EXPECT_EQ(thirteen->gameOverScript, "エクストラゲームオーバー.txt");
  EXPECT_EQ(thirteen->map->normalBrightness, 255);

  auto tutorial1 = build("チュートリアル１");
  EXPECT_EQ(tutorial1->startScript, "チュートリアル１スタート.txt");
  EXPECT_EQ(tutorial1->clearScript, "エクストラクリア.txt");
  // An empty pinnedCells list means the stage pins no cell.
  EXPECT_TRUE(tutorial1->map->pinnedCells.x.empty());

  auto tutorial2 = build("チュートリアル２");
  EXPECT_EQ(tutorial2->clearScript, "チュートリアル２クリア.txt");
  // Cell (33, 21) is the one the content test requires to be passable on this tutorial.
  EXPECT_EQ(tutorial2->map->pinnedCells.x, std::vector<int>{33});
  EXPECT_EQ(tutorial2->map->pinnedCells.y, std::vector<int>{21});

  // A name outside the table gets the extra-stage scripts and full brightness, 255.
  auto extra = build("Exおまけ");
  EXPECT_EQ(extra->startScript, "エクストラスタート.txt");
  EXPECT_EQ(extra->gameOverScript, "エクストラゲームオーバー.txt");
  EXPECT_EQ(extra->map->brightness, 255);
  EXPECT_TRUE(extra->map->pinnedCells.x.empty());
}

// Every row of the stage table: the four scripts that frame the battle and
// the map's brightness.
TEST_F(StageSetup, EveryStagesScripts) {
  struct Row {
    const char* stage;
    const char* start;
    const char* clear;
    const char* gameOver;
    const char* afterClear;
    int brightness;
  };
  const Row rows[] = {
      {"STAGE1", "第1章スタート.txt", "第1章クリア.txt", "第1章ゲームオーバー.txt", "", 150},
      {"STAGE2", "第2章スタート.txt", "第2章クリア.txt", "第2章ゲームオーバー.txt", "", 255},
      {"STAGE3", "第3章スタート.txt", "第3章クリア.txt", "第3章ゲームオーバー.txt", "", 255},
      {"STAGE4", "第4章スタート.txt", "第4章クリア.txt", "第4章ゲームオーバー.txt", "", 150},
      {"STAGE5", "第5章スタート.txt", "第5章クリア.txt", "第5章ゲームオーバー.txt", "", 255},
      {"STAGE6", "第6章スタート.txt", "第6章クリア.txt", "第6章ゲームオーバー.txt", "", 255},
      {"STAGE7", "第7章スタート.txt", "第7章クリア.txt", "第7章ゲームオーバー.txt", "", 150},
      {"STAGE8", "第8章スタート.txt", "第8章クリア.txt", "第8章ゲームオーバー.txt", "", 150},
      {"STAGE9", "第9章スタート.txt", "第9章クリア.txt", "第9章ゲームオーバー.txt", "", 255},
      {"STAGE10", "第10章スタート.txt", "第10章クリア.txt", "第10章ゲームオーバー.txt", "第10章クリア後.txt",
       255},
      {"STAGE11", "第11章スタート.txt", "第11章クリア.txt", "第11章ゲームオーバー.txt", "", 255},
      {"STAGE12", "第12章スタート.txt", "第12章クリア.txt", "第12章ゲームオーバー.txt", "エンディング.txt",
       180},
      {"STAGE13", "サブシナリオ1スタート.txt", "サブシナリオ1クリア.txt", "エクストラゲームオーバー.txt",
       "サブシナリオ1クリア後.txt", 255},
      {"STAGE14", "エクストラスタート.txt", "エクストラクリア.txt", "エクストラゲームオーバー.txt", "", 255},
      {"stage1", "エクストラスタート.txt", "エクストラクリア.txt", "エクストラゲームオーバー.txt", "", 255},
      {"チュートリアル１", "チュートリアル１スタート.txt", "エクストラクリア.txt",
       "エクストラゲームオーバー.txt", "", 255},
      {"チュートリアル２", "チュートリアル２スタート.txt", "チュートリアル２クリア.txt",
       "エクストラゲームオーバー.txt", "", 255},
      {"チュートリアル３", "チュートリアル３スタート.txt", "チュートリアル３クリア.txt",
       "エクストラゲームオーバー.txt", "", 255},
      {"チュートリアル４", "チュートリアル４スタート.txt", "チュートリアル４クリア.txt",
       "エクストラゲームオーバー.txt", "", 255},
  };
  // Every file goes to ExStageData, so chapter names are found there too. Rows are keyed by name
  // only: the lowercase "stage1" and the unlisted STAGE14 both get the extra row.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stage);
    put("ExStageData/", r.stage, queenStage());
    auto b = build(r.stage);
    EXPECT_EQ(b->startScript, r.start);
    EXPECT_EQ(b->clearScript, r.clear);
    EXPECT_EQ(b->gameOverScript, r.gameOver);
    EXPECT_EQ(b->afterClearScript, r.afterClear);
    EXPECT_EQ(b->map->brightness, r.brightness);
    EXPECT_EQ(b->map->normalBrightness, r.brightness);
  }
  // The hard file of a chapter takes the chapter's row.
  put("ExStageData/", "STAGE10_HARD", queenStage());
  // Difficulty 1 reads STAGE10_HARD, yet the after-clear script still comes from the STAGE10 row.
  auto hard = build("STAGE10", 1);
  EXPECT_EQ(hard->afterClearScript, "第10章クリア後.txt");
}

// The forest and the fog on the first chapter; the darkness and no fog on
// the eighth.
TEST_F(StageSetup, ChapterBackgroundsAndFog) {
  const char* const forest = "Resource/画像/マップチップ/森背景.jpg";
  const char* const darkness = "Resource/画像/背景/黒い闇の中.png";
  const char* const fog = "Resource/画像/効果/pipo-fog014.png";
  // Writing the tiny PNG at each path lets the loads succeed without real art, and handlePath then
  // names the file behind each handle.
  for (const char* path : {forest, darkness, fog}) dir.write(path, battletest::kTinyPng);
  const struct {
    const char* stage;
    const char* background;
    bool fog;
  } cases[] = {{"STAGE1", forest, true},
               {"STAGE2", forest, false},
               {"STAGE4", forest, true},
               {"STAGE8", darkness, false},
               {"STAGE9", darkness, false}};
  for (const auto& c : cases) {
    put("Resource/マップデータ/", c.stage, queenStage());
    auto battle = build(c.stage);
    EXPECT_EQ(dxtest::handlePath(battle->backgroundImage), c.background) << c.stage;
    if (c.fog) {
      EXPECT_EQ(dxtest::handlePath(battle->fogImage), fog) << c.stage;
    } else {
      // A handle of 0 means no fog image was loaded.
      EXPECT_EQ(battle->fogImage, 0) << c.stage;
    }
    // Releases both handles before the next case loads its own.
    dxDeleteImage(battle->backgroundImage);
    dxDeleteImage(battle->fogImage);
  }
}

TEST_F(StageSetup, CursorStart) {
  struct Case {
    int startX, startY;
    int cursorX, cursorY;
    double scrollX, scrollY;
  };
  // If either start coordinate is 0, the cursor goes to (21, 12), the first unit's cell, and the
  // scroll becomes (-96, -696). The file's scroll start of (40, -500) is used only when both
  // coordinates are set.
  const Case cases[] = {
      {30, 20, 30, 20, 40, -500},
      {0, 20, 21, 12, -96, -696},
      {30, 0, 21, 12, -96, -696},
  };
  for (const Case& c : cases) {
    StageFile s = queenStage();
    s.settings.cursorStartX = c.startX;
    s.settings.cursorStartY = c.startY;
    s.settings.scrollStartX = 40;
    s.settings.scrollStartY = -500;
    put("Resource/マップデータ/", "CUR", s);
    auto b = build("CUR");
    EXPECT_EQ(b->cursorX, c.cursorX) << c.startX << "," << c.startY;
    EXPECT_EQ(b->cursorY, c.cursorY);
    EXPECT_EQ(b->scrollX, c.scrollX);
    EXPECT_EQ(b->scrollY, c.scrollY);
    // stageData keeps the start value as read, even when the cursor fell back.
    EXPECT_EQ(b->stageData->cursorStartX, c.startX);
  }
}

TEST_F(StageSetup, RefusedFileTouchesNothing) {
  // With no file at all, nothing is loaded, no units are made and the scripts stay empty.
  auto b = build("MISSING");
  EXPECT_FALSE(b->map->fileLoaded);
  EXPECT_FALSE(b->stageData->fileLoaded);
  EXPECT_TRUE(b->units.empty());
  EXPECT_EQ(b->startScript, "");
  // The map area keeps its default right edge, 79, the last column of an 80-wide grid.
  EXPECT_EQ(b->stageData->mapArea[1], 79);
}

TEST_F(StageSetup, ConditionTextsAndMusic) {
  StageFile s = queenStage();
  s.settings.bgmIndex = 8;
  put("Resource/マップデータ/", "BGM", s);
  auto b = build("BGM");
  // There are four victory texts, one for each victory type 0 to 3; index 3 is the reach-an-area
  // condition.
  EXPECT_EQ(b->stageData->victoryTexts.size(), 4u);
  EXPECT_EQ(b->stageData->victoryTexts[3], "味方が指定エリアに到達する");
  EXPECT_EQ(b->stageData->defeatTexts[1], "味方が全滅する");
  // bgmIndex 8 selects this track at volume 100. Index 9 is already refused by the reader.
  EXPECT_EQ(b->stageData->bgmPath, "Resource/音響/BGM/最終決戦.mp3");
  EXPECT_EQ(b->stageData->bgmVolume, 100);
}

}  // namespace
