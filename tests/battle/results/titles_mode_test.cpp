// Titles are won only by story-mode victories: an extra stage or a
// sub-scenario won under the same conditions leaves every flag as it was.
#include <algorithm>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/results/result_screen.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/sim_scene_data.h"
#include "gtest/gtest.h"
#include "shell/game.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {

using namespace battletest;

class TitlesByMode : public BattleScene {
 protected:
  void SetUp() override {
    BattleScene::SetUp();
    savedStatistics = systemData.statistics;
    systemData.statistics = GameStatistics();
  }
  void TearDown() override {
    systemData.statistics = savedStatistics;
    BattleScene::TearDown();
  }
  GameStatistics savedStatistics;
};

TEST_F(TitlesByMode, OnlyAStoryVictoryWinsTitles) {
  struct Case {
    int mode;
    bool wins;
  };
  const Case cases[] = {{PLAY_STORY, true}, {PLAY_EXTRA, false}, {PLAY_SUB_SCENARIO, false}};
  for (const Case& c : cases) {
    std::fill(std::begin(systemData.titleFlags), std::end(systemData.titleFlags), 0);
    opened = Opened();
    game.clearScenes();
    session().overlayActive = false;
    open();
    ASSERT_NO_FATAL_FAILURE(throughStartScript());
    SimSceneData& d = sim();
    // Chapter 1 won without a golem: "ひとりでできるもん" in story mode.
    d.stageRecord->name = "STAGE1";
    d.stageRecord->golemsMade = 0;
    d.stageRecord->playMode = c.mode;
    d.conditionsShown = 1;  // an extra stage's conditions have been shown and dismissed
    battle->mode = VICTORY;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.iterate());
    ASSERT_EQ(battle->mode, VICTORY) << c.mode;
    EXPECT_EQ(systemData.titleFlags[0], c.wins ? 1 : 0) << "mode " << c.mode;
    EXPECT_EQ(d.resultScreen->titlesWon,
              c.wins ? std::vector<std::string>{"ひとりでできるもん"} : std::vector<std::string>{})
        << "mode " << c.mode;
    for (int k = 1; k < 12; ++k)
      EXPECT_EQ(systemData.titleFlags[k], 0) << "mode " << c.mode << " title " << k + 1;
  }
}

}  // namespace
