// Battles played to their end from the title: chapter 1 won over player and
// enemy turns, through the result and the clear script to the next story;
// and a battle lost to its game-over script.
#include <cstdlib>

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

namespace {

class BattleEnd : public e2e::WholeGameTest {
 protected:
  SimSceneController* battle() { return scene<SimSceneController>(); }
  SimSceneData& sim() { return *battle()->sim(); }

  // Title, stage select, chapter 1's story, its battle.
  void playIntoChapterOne() {
    ASSERT_NO_FATAL_FAILURE(toTitleMenu());
    ASSERT_NO_FATAL_FAILURE(storyIntoChapterOneBattle());
    ASSERT_NO_FATAL_FAILURE(throughStartScript());
  }

  // The battle has loaded; its start script is played through.
  void throughStartScript() {
    ASSERT_TRUE(
        stepUntil([&] { return battle() != nullptr && scene<NovelSceneController>(1) != nullptr; }, 900));
    ASSERT_TRUE(spaceUntil([&] { return game->sceneStack->slots[1] == nullptr; }, 3000));
    dxtest::setKey(DIK_SPACE, false);
    ASSERT_TRUE(step(2));
    ASSERT_EQ(battle()->mode, NATURAL);
  }

  // Moves the free cursor onto a cell with the arrow keys.
  void cursorTo(int x, int y) {
    SimSceneData& d = sim();
    for (int i = 0; i < 80 && d.cursorX != x; ++i) ASSERT_TRUE(tap(d.cursorX < x ? DIK_RIGHT : DIK_LEFT));
    for (int i = 0; i < 80 && d.cursorY != y; ++i) ASSERT_TRUE(tap(d.cursorY < y ? DIK_DOWN : DIK_UP));
    ASSERT_EQ(d.cursorX, x);
    ASSERT_EQ(d.cursorY, y);
  }

  // Z on an empty cell opens the system menu; its first line ends the turn,
  // answering "はい" when the game asks because someone has not acted. Then
  // the enemy phase runs to its end.
  void endTurnAndWatchTheEnemies(int emptyX, int emptyY) {
    SimSceneData& d = sim();
    const int turn = d.stageRecord->turn;
    ASSERT_NO_FATAL_FAILURE(cursorTo(emptyX, emptyY));
    ASSERT_TRUE(tap(DIK_Z));
    ASSERT_EQ(battle()->mode, SIM_MENU);
    ASSERT_TRUE(tap(DIK_Z));
    if (battle()->mode == CONFIRM) {
      ASSERT_TRUE(tap(DIK_UP));  // from "いいえ" to "はい"
      ASSERT_TRUE(tap(DIK_Z));
    }
    ASSERT_EQ(d.enemyTurn, 1);
    EXPECT_EQ(d.stageRecord->turn, turn + 1);
    ASSERT_TRUE(stepUntil([&] { return battle() == nullptr || d.enemyTurn == 0; }, 3000));
  }
};

TEST_F(BattleEnd, ChapterOneWonByPlayThroughTheClearScriptToTheNextStory) {
  ASSERT_NO_FATAL_FAILURE(playIntoChapterOne());
  SimSceneData& d = sim();
  ASSERT_EQ(d.units.size(), 2u);
  Unit* heroine = d.units[0];
  Unit* bee = d.units[1];
  ASSERT_EQ(heroine->name, "ペムリン");
  ASSERT_EQ(bee->side, SIDE_ENEMY);
  const int heroineHP = heroine->hp;

  // Turn 1: the heroine steps back one cell; the turn ends; the bee comes
  // up next to her and strikes.
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, MENU);
  ASSERT_TRUE(tap(DIK_Z));  // 移動
  ASSERT_EQ(battle()->mode, MOVE_CHOICE);
  ASSERT_TRUE(tap(DIK_LEFT));
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_TRUE(stepUntil([&] { return battle()->mode == NATURAL && !heroine->walking; }, 200));
  ASSERT_EQ(heroine->hasMoved, 1);
  ASSERT_NO_FATAL_FAILURE(endTurnAndWatchTheEnemies(heroine->cellX - 1, heroine->cellY));
  EXPECT_EQ(std::abs(bee->cellX - heroine->cellX) + std::abs(bee->cellY - heroine->cellY), 1);
  EXPECT_LT(heroine->hp, heroineHP);
  EXPECT_EQ(d.cursorX, heroine->cellX);  // the player's turn starts on the heroine
  EXPECT_EQ(d.cursorY, heroine->cellY);

  // Turn 2: the heroine strikes the bee.
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, MENU);
  ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_TRUE(tap(DIK_Z));  // 攻撃
  ASSERT_EQ(battle()->mode, ATTACK_CHOICE);
  ASSERT_NO_FATAL_FAILURE([&] {
    for (int i = 0; i < 4 && (d.cursorX != bee->cellX || d.cursorY != bee->cellY); ++i) {
      const int key = bee->cellX > d.cursorX   ? DIK_RIGHT
                      : bee->cellX < d.cursorX ? DIK_LEFT
                      : bee->cellY > d.cursorY ? DIK_DOWN
                                               : DIK_UP;
      ASSERT_TRUE(tap(key));
    }
  }());
  ASSERT_TRUE(tap(DIK_Z));
  // The bee falls, fades out and leaves: the stage is won.
  ASSERT_TRUE(stepUntil([&] { return battle()->mode == VICTORY; }, 600));
  EXPECT_TRUE(d.units.size() == 1 && d.units[0] == heroine);

  // The result screen, dismissed with Z; then the clear script over the battle.
  bool zDown = false;
  ASSERT_TRUE(stepUntil(
      [&] {
        zDown = !zDown;
        dxtest::setKey(DIK_Z, zDown);
        return battle()->battleOver == 1;
      },
      2000));
  dxtest::setKey(DIK_Z, false);
  auto* clear = scene<NovelSceneController>(1);
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(static_cast<NovelSceneData*>(clear->data)->scriptName, "第1章クリア.txt");
  const StageRecord* saved = systemData.findRecord("STAGE1");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->cleared, 1);
  EXPECT_EQ(saved->clears, 1);
  EXPECT_EQ(saved->turn, 2);
  {
    // The record is on disk: a fresh load finds it cleared.
    SystemData reread = systemData;
    for (StageRecord& r : reread.stageRecords) r.cleared = r.clears = 0;
    reread.load();
    const StageRecord* onDisk = reread.findRecord("STAGE1");
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(onDisk->cleared, 1);
    EXPECT_EQ(onDisk->clears, 1);
    EXPECT_TRUE(reread.findRecord("STAGE2")->unlocked);
  }

  // The clear script ends; the stage select follows, and chapter 2's story.
  ASSERT_TRUE(spaceUntil([&] { return scene<Flip3DSceneController>() != nullptr; }, 3000));
  dxtest::setKey(DIK_SPACE, false);
  ASSERT_TRUE(step(150));
  ASSERT_TRUE(tap(DIK_RIGHT));
  ASSERT_TRUE(step(60));
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_TRUE(stepUntil([&] { return scene<NovelSceneController>() != nullptr; }, 300));
  EXPECT_EQ(static_cast<NovelSceneData*>(scene<NovelSceneController>()->data)->scriptName, "第2章.txt");
}

TEST_F(BattleEnd, ChapterOneLostToTheGameOverScript) {
  ASSERT_NO_FATAL_FAILURE(playIntoChapterOne());
  SimSceneData& d = sim();
  Unit* heroine = d.units[0];
  ASSERT_EQ(heroine->name, "ペムリン");
  // The heroine stands still turn after turn; the bee wears her down.
  int turns = 0;
  while (battle() != nullptr && turns < 10) {
    ASSERT_NO_FATAL_FAILURE(endTurnAndWatchTheEnemies(heroine->cellX - 1, heroine->cellY));
    ++turns;
    if (battle() == nullptr) break;
  }
  ASSERT_GE(turns, 2);
  ASSERT_EQ(battle(), nullptr);
  auto* gameOver = scene<NovelSceneController>();
  ASSERT_NE(gameOver, nullptr);
  EXPECT_EQ(static_cast<NovelSceneData*>(gameOver->data)->scriptName, "第1章ゲームオーバー.txt");
  const StageRecord* saved = systemData.findRecord("STAGE1");
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->gameOvers, 1);
  EXPECT_EQ(saved->cleared, 0);
  SystemData reread = systemData;
  for (StageRecord& r : reread.stageRecords) r.gameOvers = 0;
  reread.load();
  EXPECT_EQ(reread.findRecord("STAGE1")->gameOvers, 1);
}

}  // namespace
