// A story battle tells how it is won and lost before it starts, in its start
// script, and what it tells is what its stage file holds.
#include <string>
#include <vector>

#include "battle/scene/sim_scene_controller.h"
#include "battle/stage/stage_data.h"
#include "battle/stage/stage_file.h"
#include "e2e/e2e.h"
#include "story/novel_scene.h"

namespace {

class BattleGoals : public e2e::WholeGameTest {
 protected:
  // The story scene playing this script, in whichever slot.
  NovelSceneController* storyOf(const std::string& script) {
    for (SceneController* c : game->sceneStack->slots) {
      auto* story = dynamic_cast<NovelSceneController*>(c);
      if (story && story->scriptName == script) return story;
    }
    return nullptr;
  }
  // The message window's text as it stands.
  static std::string shown(NovelSceneController& story) {
    std::string text;
    for (const auto& line : story.novelData()->text) text += std::string(line) + "\n";
    return text;
  }
  static std::string script(const std::string& name) {
    std::vector<unsigned char> bytes;
    if (!dxReadWholeFile(("Resource/スクリプト/" + name).c_str(), bytes)) return "";
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(BattleGoals, ChapterOneStartTellsItsGoalOnScreen) {
  toTitleMenu();
  storyIntoChapterOneBattle();
  ASSERT_TRUE(stepUntil([&] { return storyOf("第1章スタート.txt") != nullptr; }, 3000));
  // Read page by page as a player does, until the goal is in the window.
  std::string seen;
  ASSERT_TRUE(spaceUntil(
      [&] {
        NovelSceneController* story = storyOf("第1章スタート.txt");
        if (story) seen = shown(*story);
        return !story || seen.find("勝利条件") != std::string::npos;
      },
      600));
  // Chapter 1 is won by defeating every enemy and lost with every ally.
  EXPECT_NE(seen.find("勝利条件：敵を全滅させる"), std::string::npos) << dxSjisToUtf8(seen);
  EXPECT_NE(seen.find("敗北条件：味方が全滅する"), std::string::npos) << dxSjisToUtf8(seen);
}

// Each chapter's start script names what its stage file sets: the targets to
// defeat, the units to defend, the turns to hold out or to beat, per
// difficulty where they differ.
TEST_F(BattleGoals, EveryChapterStartAgreesWithItsStageFile) {
  for (int chapter = 1; chapter <= 12; ++chapter) {
    const std::string text = script("第" + std::to_string(chapter) + "章スタート.txt");
    ASSERT_NE(text.find("勝利条件"), std::string::npos) << chapter;
    ASSERT_NE(text.find("敗北条件"), std::string::npos) << chapter;
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
      StageFile stage;
      ASSERT_TRUE(readStageFile("STAGE" + std::to_string(chapter), difficulty, stage)) << chapter;
      const StageSettings& s = stage.settings;
      std::vector<std::string> told;
      if (s.victoryType == VICTORY_ALL_ENEMIES) told.push_back("敵を全滅させる");
      if (s.victoryType == VICTORY_SURVIVE_TURNS)
        told.push_back(std::to_string(s.victoryTurn) + "ターン目まで");
      if (s.victoryType == VICTORY_REACH_AREA) told.push_back("に到達する");
      for (const std::string& name : s.targetNames) {
        if (s.victoryType == VICTORY_TARGETS && !name.empty()) told.push_back(name + "を倒す");
      }
      if (s.defeatType == DEFEAT_ALL_ALLIES) told.push_back("味方が全滅する");
      if (s.defeatType == DEFEAT_TURN_REACHED)
        told.push_back(std::to_string(s.defeatTurn) + "ターン目になる");
      for (const std::string& name : s.defendedNames) {
        if (s.defeatType == DEFEAT_DEFENDED_LOST && !name.empty()) told.push_back(name + "が倒される");
      }
      ASSERT_GE(told.size(), 2u) << chapter << " " << difficulty;
      for (const std::string& words : told) {
        EXPECT_NE(text.find(words), std::string::npos)
            << "chapter " << chapter << ", difficulty " << difficulty << ": " << dxSjisToUtf8(words);
      }
    }
  }
}

}  // namespace
