// Every stage opened as a tester opens it: the title's debug jumps for the
// chapters' battles, the stage select's extra mode for the extra stages.
// Each must load, play its start script and hand the map to the player.
#include <set>
#include <string>
#include <utility>

#include "battle/battle_state.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_data.h"
#include "battle/units/unit.h"
#include "e2e/e2e.h"
#include "menus/stage_select/stage_select.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/session.h"
#include "shell/title_scene.h"
#include "story/novel_scene.h"
#include "story/script_reader.h"

namespace {

struct StageJumpCase {
  int key;
  const char* stage;
};

const StageJumpCase kJumps[] = {
    {DIK_1, "STAGE1"},  {DIK_2, "STAGE2"},  {DIK_3, "STAGE3"},  {DIK_4, "STAGE4"}, {DIK_5, "STAGE5"},
    {DIK_6, "STAGE6"},  {DIK_7, "STAGE7"},  {DIK_8, "STAGE8"},  {DIK_9, "STAGE9"}, {DIK_0, "STAGE10"},
    {DIK_Q, "STAGE11"}, {DIK_W, "STAGE12"}, {DIK_E, "STAGE13"},
};

class EveryStage : public e2e::WholeGameTest {
 protected:
  SimSceneController* battle() { return scene<SimSceneController>(); }

  // From the logo to the title menu with debug mode on.
  void openDebugTitleMenu() {
    ASSERT_NO_FATAL_FAILURE(toTitleMenu());
    ASSERT_TRUE(tap(DIK_N));
    ASSERT_TRUE(session().debugMode);
  }

  // The battle loads, plays its start script (fast-forwarded with Ctrl held)
  // and settles in its free state with every unit on a cell of its map.
  void playIntoBattle(const std::string& stage) {
    SCOPED_TRACE(stage);
    ASSERT_TRUE(stepUntil([&] { return battle() != nullptr; }, 120));
    EXPECT_EQ(battle()->stageName, stage);
    ASSERT_TRUE(stepUntil([&] { return battle()->started != 0; }, 600));
    // The start script is there to be played, not skipped as missing.
    auto* script = scene<NovelSceneController>(1);
    ASSERT_NE(script, nullptr) << "no start script over the battle";
    EXPECT_EQ(script->scriptReader->scriptMissing, 0) << dxSjisToUtf8(script->scriptName);
    dxtest::setKey(DIK_LCONTROL, true);
    const bool scriptEnded = stepUntil([&] { return game->sceneStack->slots[1] == nullptr; }, 3000);
    dxtest::setKey(DIK_LCONTROL, false);
    ASSERT_TRUE(scriptEnded);
    ASSERT_TRUE(step(2));
    ASSERT_EQ(battle(), scene<SimSceneController>());
    auto& d = *static_cast<SimSceneData*>(battle()->data);
    if (d.stageRecord->playMode == PLAY_EXTRA) {
      // An extra stage shows its conditions, then its start picture.
      ASSERT_EQ(battle()->mode, SHOW_CONDITIONS);
      ASSERT_TRUE(tap(DIK_Z));
      ASSERT_TRUE(step(2));
      ASSERT_EQ(battle()->mode, SHOW_BATTLE_START);
      ASSERT_TRUE(tap(DIK_Z));
      ASSERT_TRUE(step(30));
    }
    EXPECT_EQ(battle()->mode, NATURAL);
    EXPECT_FALSE(session().overlayActive);
    ASSERT_NE(d.map, nullptr);
    EXPECT_TRUE(d.map->fileLoaded);
    ASSERT_NE(d.stageData, nullptr);
    ASSERT_FALSE(d.units.empty());
    const int* area = d.stageData->mapArea;
    std::set<std::pair<int, int>> cells;
    for (const Unit* u : d.units) {
      SCOPED_TRACE(dxSjisToUtf8(u->name));
      EXPECT_GE(u->cellX, area[0]);
      EXPECT_LE(u->cellX, area[1]);
      EXPECT_GE(u->cellY, area[2]);
      EXPECT_LE(u->cellY, area[3]);
      EXPECT_TRUE(cells.insert({u->cellX, u->cellY}).second) << "two units on one cell";
    }
    EXPECT_GE(d.cursorX, area[0]);
    EXPECT_LE(d.cursorX, area[1]);
    EXPECT_GE(d.cursorY, area[2]);
    EXPECT_LE(d.cursorY, area[3]);
    // The stage's music plays once the script has gone.
    EXPECT_EQ(dxIsSoundPlaying(d.bgmSound), 1);
    // A few frames of the free state with the cursor moving.
    ASSERT_TRUE(tap(DIK_RIGHT));
    ASSERT_TRUE(tap(DIK_DOWN));
    ASSERT_TRUE(step(10));
    EXPECT_EQ(battle()->mode, NATURAL);
  }
};

TEST_F(EveryStage, DebugJumpOpensEveryChapterBattle) {
  for (const StageJumpCase& jump : kJumps) {
    SCOPED_TRACE(jump.stage);
    // Each jump starts from the title, as the tester starts the game again.
    if (scene<TitleSceneController>() == nullptr) {
      TearDown();
      SetUp();
    }
    openDebugTitleMenu();
    auto* title = scene<TitleSceneController>();
    auto* data = static_cast<TitleSceneData*>(title->data);
    while (data->cursor != MENU_OPTION) ASSERT_TRUE(tap(DIK_DOWN));
    ASSERT_TRUE(tap(jump.key));
    playIntoBattle(jump.stage);
    if (HasFatalFailure()) return;
  }
}

TEST_F(EveryStage, ExtraModeOpensEveryExtraStage) {
  size_t count = 0;
  for (size_t pick = 0; pick == 0 || pick < count; ++pick) {
    if (pick > 0) {
      TearDown();
      SetUp();
    }
    openDebugTitleMenu();
    ASSERT_TRUE(hold(DIK_Z, 3));  // start
    ASSERT_TRUE(stepUntil([&] { return scene<Flip3DSceneController>() != nullptr; }, 600));
    ASSERT_TRUE(step(20));  // the cards settle
    auto* select = scene<Flip3DSceneController>();
    auto& d = *static_cast<Flip3DSceneData*>(select->data);
    ASSERT_TRUE(tap(DIK_UP));
    ASSERT_EQ(session().playMode, PLAY_EXTRA);
    count = d.extraNames.size();
    if (count == 0) GTEST_SKIP() << "no extra stage reachable";
    ASSERT_EQ(d.cards[PLAY_EXTRA].size(), count);
    for (size_t i = 0; i < pick; ++i) ASSERT_TRUE(tap(DIK_RIGHT));
    ASSERT_EQ(d.selected[PLAY_EXTRA], static_cast<int>(pick));
    const std::string stage = d.extraNames[pick];
    ASSERT_TRUE(tap(DIK_Z));
    playIntoBattle(stage);
    if (HasFatalFailure()) return;
  }
}

TEST_F(EveryStage, SubScenarioModeLeadsThroughItsStoryIntoItsBattle) {
  openDebugTitleMenu();
  ASSERT_TRUE(hold(DIK_Z, 3));  // start
  ASSERT_TRUE(stepUntil([&] { return scene<Flip3DSceneController>() != nullptr; }, 600));
  ASSERT_TRUE(step(20));
  ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_EQ(session().playMode, PLAY_SUB_SCENARIO);
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_TRUE(stepUntil([&] { return scene<NovelSceneController>() != nullptr; }, 120));
  EXPECT_EQ(scene<NovelSceneController>()->scriptReader->scriptMissing, 0);
  dxtest::setKey(DIK_LCONTROL, true);
  const bool storyEnded = stepUntil([&] { return scene<NovelSceneController>() == nullptr; }, 3000);
  dxtest::setKey(DIK_LCONTROL, false);
  ASSERT_TRUE(storyEnded);
  // The story hands over to its battle, not back to the title.
  playIntoBattle("STAGE13");
}

}  // namespace
