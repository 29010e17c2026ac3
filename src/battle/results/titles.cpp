/*
 * Decides and records the story-mode titles. Each title k from 1 to 12 has a condition on the
 * battle's StageRecord or on the running GameStatistics. awardNewTitles tests those not yet
 * flagged, sets their flags and collects their names in title order. awardTitles runs it against
 * the global system data and appends the names to the result screen.
 */
#include "battle/results/titles.h"

#include "battle/results/result_screen.h"
#include "shell/system_data.h"

namespace {

const char* const kTitleNames[kTitleCount] = {
    "ひとりでできるもん",   "僕の唯一のともだち", "クリスタルマスター",   "ピタゴラクリスタル",
    "クリスタルブレイカー", "ペムリン無双",       "ゴーレムクリエイター", "ゴーレムエキスパート",
    "ゴーレムマスター",     "究極はすぐそばに",   "つくってあそぼ",       "私が死んでも・・・",
};

// The entry of the striped-pants golem in GameStatistics::golemsByKind.
constexpr int kShimapanGolemKind = 7;

// This matches any difficulty of the first stage.
bool isStage1(const std::string& name) {
  return name == "STAGE1" || name == "STAGE1_HARD" || name == "STAGE1_NIGHTMARE";
}

}  // namespace

// Title k is stored at index k - 1. Any k outside 1..12 gives an empty name.
std::string titleName(int k) { return k >= 1 && k <= kTitleCount ? kTitleNames[k - 1] : ""; }

bool titleConditionHolds(int k, const StageRecord& r, const GameStatistics& s) {
  switch (k) {
    case 1:
      return isStage1(r.name) && r.golemsMade == 0;
    case 2:
      return (r.name == "STAGE1_HARD" || r.name == "STAGE1_NIGHTMARE") && r.golemsMade == 1;
    case 3:
      // This holds when magic did more than 1 damage while ordinary attacks dealt none.
      return r.damageDealt == 0 && r.maxMagicDamage > 1;
    case 4:
      return r.magicCasts == 1 && r.damageDealt == 0;
    case 5:
      return r.maxMagicDamage >= 30;
    case 6:
      return r.heroineDamageDealt == r.damageDealt && r.heroineDamageDealt > 0 && r.magicCasts == 0;
    case 7:
      return s.golemKinds >= 5;
    case 8:
      return s.golemKinds >= 7;
    case 9:
    // Titles 9 and 10 share one condition, so they are always won together.
    case 10:
      return s.golemsByKind[kShimapanGolemKind] >= 1;
    case 11:
      return r.golemsMade >= 10;
    case 12:
      return r.golemsLost >= 7;
    default:
      return false;
  }
}

std::vector<std::string> awardNewTitles(const StageRecord& record, const GameStatistics& statistics,
                                        int16_t* titleFlags) {
  std::vector<std::string> won;
  for (int k = 1; k <= kTitleCount; ++k) {
    // A flagged title is skipped before its condition is tested, so it is never reported a second
    // time.
    if (titleFlags[k - 1] != 0 || !titleConditionHolds(k, record, statistics)) continue;
    titleFlags[k - 1] = 1;
    won.push_back(kTitleNames[k - 1]);
  }
  return won;
}

void awardTitles(const StageRecord& record, ResultScreen* screen) {
  const std::vector<std::string> won = awardNewTitles(record, systemData.statistics, systemData.titleFlags);
  // The names are appended, so any already on the screen's list stay there.
  if (screen != nullptr) screen->titlesWon.insert(screen->titlesWon.end(), won.begin(), won.end());
}
