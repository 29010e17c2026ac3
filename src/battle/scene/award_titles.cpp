// The story mode's titles at a victory: the flags are saved with the system
// data, and the result screen lists what this battle won first.
#include "battle/results/result_screen.h"
#include "battle/results/titles.h"
#include "battle/sim_scene_data.h"
#include "shell/system_data.h"

void SimSceneData::awardTitles() {
  if (stageRecord == nullptr) return;
  const std::vector<std::string> won =
      awardNewTitles(*stageRecord, systemData.statistics, systemData.titleFlags);
  if (resultScreen) resultScreen->titlesWon.insert(resultScreen->titlesWon.end(), won.begin(), won.end());
}
