// The goal of every story battle in words, made from the victory and defeat
// conditions of its stage source, so the story that opens a battle, the guide
// book and the stage file itself cannot disagree.
#pragma once

#include <string>
#include <vector>

#include "battle/stage/stage_file.h"

namespace content {

struct StageGoal {
  std::string stage;        // stage name, e.g. "STAGE1" (UTF-8)
  std::string startScript;  // its start script, e.g. "第1章スタート.txt" (UTF-8)
  std::string title;        // "第1章", "チュートリアル１", ...
  // "勝利条件：..." and "敗北条件：..." lines (UTF-8); a difficulty whose
  // condition differs is named in the line.
  std::vector<std::string> victory, defeat;
};

// The sentence of a stage file's victory and of its defeat condition.
std::string victorySentence(const StageFile& stage);
std::string defeatSentence(const StageFile& stage);

// Every stage under content/stages/ kept in the game's stage folder that has
// a start script of its own (chapters, the sub scenario, tutorials), in
// play order.
const std::vector<StageGoal>& storyGoals();

// The script lines telling a goal, as the heroine says them (UTF-8).
std::string goalScriptLines(const StageGoal& goal);

}  // namespace content
