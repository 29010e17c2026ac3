// From the title into chapter 1's battle, where the player moves the heroine.
#include "battle/battle_state.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/sim_scene_data.h"
#include "e2e/e2e.h"
#include "menus/stage_select/stage_select.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/title_scene.h"
#include "story/novel_scene.h"

namespace {

class BattleRoad : public e2e::WholeGameTest {
 protected:
  SimSceneController* battle() { return scene<SimSceneController>(); }
  SimSceneData& sim() { return *static_cast<SimSceneData*>(battle()->data); }
};

TEST_F(BattleRoad, TitleToChapterOneBattleAndMoveTheHeroine) {
  // The chapter's story ends by starting its battle.
  ASSERT_NO_FATAL_FAILURE(toTitleMenu());
  ASSERT_NO_FATAL_FAILURE(storyIntoChapterOneBattle());
  // The battle loads, then plays its start script over itself.
  ASSERT_TRUE(stepUntil([&] { return scene<NovelSceneController>(1) != nullptr; }, 600));
  ASSERT_TRUE(spaceUntil([&] { return game->sceneStack->slots[1] == nullptr; }, 3000));
  dxtest::setKey(DIK_SPACE, false);
  ASSERT_TRUE(step(2));
  ASSERT_EQ(battle()->mode, NATURAL);

  SimSceneData& d = sim();
  // The stage's own music plays.
  EXPECT_GT(d.bgmSound, 0);
  EXPECT_EQ(dxIsSoundPlaying(d.bgmSound), 1);
  ASSERT_FALSE(d.units.empty());
  Unit* heroine = d.units[0];
  EXPECT_EQ(heroine->name, "ペムリン");
  ASSERT_EQ(d.cursorX, heroine->cellX);
  ASSERT_EQ(d.cursorY, heroine->cellY);
  const int startX = heroine->cellX;
  const int startY = heroine->cellY;

  // The free cursor carries the scroll with it.
  double scrollX = d.scrollX, scrollY = d.scrollY;
  ASSERT_TRUE(tap(DIK_RIGHT));
  EXPECT_EQ(d.cursorX, startX + 1);
  EXPECT_EQ(d.scrollX, scrollX - 48);
  EXPECT_EQ(d.scrollY, scrollY - 29);
  ASSERT_TRUE(tap(DIK_LEFT));
  EXPECT_EQ(d.cursorX, startX);
  EXPECT_EQ(d.scrollX, scrollX);
  EXPECT_EQ(d.scrollY, scrollY);

  // Z on the heroine opens her menu; its first command moves her.
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, MENU);
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, MOVE_CHOICE);
  ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_TRUE(tap(DIK_DOWN));
  EXPECT_EQ(d.cursorY, startY + 2);
  EXPECT_EQ(d.scrollX, scrollX);  // the limited cursor leaves the scroll alone
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_TRUE(stepUntil([&] { return battle()->mode != MOVEING && !heroine->walking; }, 120));
  EXPECT_EQ(battle()->mode, NATURAL);
  EXPECT_EQ(heroine->cellX, startX);
  EXPECT_EQ(heroine->cellY, startY + 2);
  EXPECT_EQ(heroine->hasMoved, 1);
}

}  // namespace
