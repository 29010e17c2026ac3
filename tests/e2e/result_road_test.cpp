// From the title into chapter 1's battle, won by play: the result screen
// grades the battle, the save file holds the new record, and the clear
// script follows. The system menu restarts the stage and goes back to the
// title with keys.
#include <string>

#include "battle/battle_state.h"
#include "battle/results/result_screen.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/sim_scene_data.h"
#include "e2e/e2e.h"
#include "menus/stage_select/stage_select.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "shell/title_scene.h"
#include "story/novel_scene.h"
#include "support/headless.h"

namespace {

class ResultRoad : public e2e::WholeGameTest {
 protected:
  SimSceneController* battle() { return scene<SimSceneController>(); }
  SimSceneData& sim() { return *battle()->sim(); }

  // Through the chapter's story and the battle's start script.
  void intoChapterOneBattle() {
    ASSERT_NO_FATAL_FAILURE(toTitleMenu());
    ASSERT_NO_FATAL_FAILURE(storyIntoChapterOneBattle());
    ASSERT_NO_FATAL_FAILURE(throughStartScript());
  }

  void throughStartScript() {
    ASSERT_TRUE(stepUntil([&] { return scene<NovelSceneController>(1) != nullptr; }, 600));
    ASSERT_TRUE(spaceUntil([&] { return game->sceneStack->slots[1] == nullptr; }, 3000));
    dxtest::setKey(DIK_SPACE, false);
    ASSERT_TRUE(step(2));
    ASSERT_EQ(battle()->mode, NATURAL);
  }

  // The text drawn in the last frame with this exact text (null if none).
  bool drawnText(const std::string& text) {
    for (const auto& c : dxtest::drawTrace())
      if (c.op == "text" && c.text == text && c.blendParam > 0) return true;
    return false;
  }
  bool traceOneFrame() {
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    const bool ok = step();
    dxtest::enableTrace(false);
    return ok;
  }
};

TEST_F(ResultRoad, AWonBattleShowsItsGradesSavesAndGoesOnToTheClearScript) {
  ASSERT_NO_FATAL_FAILURE(intoChapterOneBattle());
  SimSceneData& d = sim();
  ASSERT_EQ(d.units.size(), 2u);
  EXPECT_EQ(d.units[1]->name, "蜂");

  // The heroine strikes the bee three cells to her right.
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, MENU);
  ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_EQ(d.units[0]->commands[d.menuCursor]->name, "攻撃");
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, ATTACK_CHOICE);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(tap(DIK_RIGHT));
  ASSERT_EQ(d.cursorX, d.units[1]->cellX);
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_TRUE(stepUntil([&] { return battle()->mode == VICTORY; }, 1500));

  // The result screen: one turn against a target of three, nobody lost, no
  // magic against a target of 10: 22 + 8 + 8 + 0 = 38, an S.
  ResultScreen& screen = *d.resultScreen;
  const StageRecord& record = *d.stageRecord;
  ASSERT_TRUE(stepUntil([&] { return screen.resultElapsed > 340; }, 600));
  EXPECT_EQ(record.turn, 1);
  EXPECT_EQ(record.grades[0], GRADE_S);
  EXPECT_EQ(record.grades[3], GRADE_D);
  EXPECT_EQ(record.scores[4], 38);
  EXPECT_EQ(record.grades[4], GRADE_S);
  ASSERT_TRUE(traceOneFrame());
  EXPECT_TRUE(drawnText("クリアターン数　　　1　[S]"));
  EXPECT_TRUE(drawnText("S"));
  EXPECT_FALSE(testsupport::fileExists(folder() + "/SYSTEM_DATA_bk.bin"));

  // Dismissed, the lines give way to the titles won: alone on chapter 1, and
  // every hit the heroine's own.
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_TRUE(
      stepUntil([&] { return !screen.titleAlphas.empty() && screen.titleAlphas.back() >= 255; }, 200));
  EXPECT_EQ(screen.titlesWon, (std::vector<std::string>{"ひとりでできるもん", "ペムリン無双"}));
  ASSERT_TRUE(traceOneFrame());
  EXPECT_TRUE(drawnText("・ひとりでできるもん"));
  EXPECT_TRUE(drawnText("・ペムリン無双"));
  EXPECT_TRUE(drawnText("セーブデータを保存しました。"));
  ASSERT_TRUE(tap(DIK_Z));

  // Saved (and its backup), with the new record and the title.
  ASSERT_TRUE(testsupport::fileExists(folder() + "/SYSTEM_DATA_bk.bin"));
  SystemData saved = makeDefaultSystemData();  // reads this folder's save
  const StageRecord* stage1 = saved.findRecord("STAGE1");
  ASSERT_NE(stage1, nullptr);
  EXPECT_EQ(stage1->cleared, 1);
  EXPECT_EQ(stage1->clears, 1);
  EXPECT_EQ(stage1->turn, 1);
  EXPECT_EQ(stage1->scores[4], 38);
  EXPECT_EQ(stage1->grades[4], GRADE_S);
  EXPECT_EQ(saved.findRecord("STAGE2")->unlocked, 1);
  EXPECT_EQ(saved.titleFlags[0], 1);
  EXPECT_EQ(saved.titleFlags[5], 1);

  // The clear script plays over the battle, then the stage select follows.
  auto* clear = scene<NovelSceneController>(1);
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->scriptName, "第1章クリア.txt");
  ASSERT_TRUE(spaceUntil([&] { return scene<Flip3DSceneController>() != nullptr; }, 3000));
}

TEST_F(ResultRoad, SystemMenuRestartsTheStageAndGoesBackToTheTitle) {
  ASSERT_NO_FATAL_FAILURE(intoChapterOneBattle());
  SimSceneController* first = battle();

  // Z on an empty cell opens the system menu; "ステージリセット", then "はい".
  ASSERT_TRUE(tap(DIK_UP));
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, SIM_MENU);
  ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, CONFIRM);
  EXPECT_EQ(sim().dialogWindow->title, "このステージをやり直しますか？");
  EXPECT_EQ(sim().menuCursor, 1);  // on "いいえ"
  ASSERT_TRUE(tap(DIK_UP));
  ASSERT_EQ(sim().menuCursor, 0);
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_TRUE(stepUntil([&] { return battle() != nullptr && battle() != first; }, 10));
  EXPECT_EQ(battle()->stageName, "STAGE1");
  ASSERT_NO_FATAL_FAILURE(throughStartScript());

  // "タイトルに戻る", "いいえ" first (back to the menu), then "はい".
  ASSERT_TRUE(tap(DIK_UP));
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, SIM_MENU);
  ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, CONFIRM);
  EXPECT_EQ(sim().dialogWindow->title, "タイトルに戻りますがよろしいですか？");
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, SIM_MENU);
  ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, CONFIRM);
  ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_TRUE(stepUntil([&] { return scene<TitleSceneController>() != nullptr; }, 10));
  EXPECT_EQ(game->sceneStack->slots[1], nullptr);
}

}  // namespace
