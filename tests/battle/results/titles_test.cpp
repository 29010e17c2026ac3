// The story mode's twelve titles as a table over battle records and the
// statistics, and their global flags.
#include "battle/results/titles.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "shell/system_data.h"

namespace {

// One row of the title table: the record's stage name and counters, two statistics values, and the
// 1-based numbers of the titles the row must win.
struct TitleCase {
  const char* what;
  const char* stage;
  int golemsMade, damageDealt, heroineDamageDealt, magicCasts, maxMagicDamage, golemsLost;
  int golemKinds, shimapanGolems;
  std::set<int> won;
};

TEST(Titles, ConditionsOverRecordsAndStatistics) {
  // Every record here deals 5 damage by someone else unless it says otherwise,
  // so the magic and heroine titles stay out of the way.
  const TitleCase cases[] = {
      {"alone on STAGE1", "STAGE1", 0, 5, 0, 0, 0, 0, 0, 0, {1}},
      {"alone on STAGE1 nightmare", "STAGE1_NIGHTMARE", 0, 5, 0, 0, 0, 0, 0, 0, {1}},
      {"one golem on STAGE1 hard", "STAGE1_HARD", 1, 5, 0, 0, 0, 0, 0, 0, {2}},
      {"one golem on STAGE1 normal", "STAGE1", 1, 5, 0, 0, 0, 0, 0, 0, {}},
      {"alone elsewhere", "STAGE2", 0, 5, 0, 0, 0, 0, 0, 0, {}},
      {"magic alone, one cast", "STAGE2", 2, 0, 0, 1, 12, 0, 0, 0, {3, 4}},
      {"a best magic of 1 is no mastery", "STAGE2", 2, 0, 0, 1, 1, 0, 0, 0, {4}},
      {"two casts", "STAGE2", 2, 0, 0, 2, 12, 0, 0, 0, {3}},
      {"a 30-damage cast", "STAGE2", 2, 5, 0, 2, 30, 0, 0, 0, {5}},
      {"the heroine did it all", "STAGE2", 2, 9, 9, 0, 0, 0, 0, 0, {6}},
      {"the heroine and magic", "STAGE2", 2, 9, 9, 1, 4, 0, 0, 0, {}},
      {"five kinds", "STAGE2", 2, 5, 0, 0, 0, 0, 5, 0, {7}},
      {"seven kinds", "STAGE2", 2, 5, 0, 0, 0, 0, 7, 0, {7, 8}},
      {"the striped golem", "STAGE2", 2, 5, 0, 0, 0, 0, 1, 1, {9, 10}},
      {"ten golems", "STAGE2", 10, 5, 0, 0, 0, 0, 0, 0, {11}},
      {"seven golems lost", "STAGE2", 2, 5, 0, 0, 0, 7, 0, 0, {12}},
  };
  // Every row starts from a fresh record, empty statistics and all flags zero, so no title is
  // already held.
  for (const TitleCase& c : cases) {
    StageRecord r(c.stage);
    r.golemsMade = c.golemsMade;
    r.damageDealt = c.damageDealt;
    r.heroineDamageDealt = c.heroineDamageDealt;
    r.magicCasts = c.magicCasts;
    r.maxMagicDamage = c.maxMagicDamage;
    r.golemsLost = c.golemsLost;
    GameStatistics s;
    s.golemKinds = c.golemKinds;
    // The row's shimapanGolems count is stored under kind 7 of golemsByKind.
    s.golemsByKind[7] = c.shimapanGolems;
    int16_t flags[200] = {};
    const std::vector<std::string> won = awardNewTitles(r, s, flags);
    std::vector<std::string> expected;
    // std::set yields the numbers in ascending order, so the returned names must come in title
    // order.
    for (int k : c.won) expected.push_back(titleName(k));
    EXPECT_EQ(won, expected) << c.what;
    // Title k is stored at flags[k - 1], and every title the row does not win must stay 0.
    for (int k = 1; k <= kTitleCount; ++k)
      EXPECT_EQ(flags[k - 1], c.won.count(k) ? 1 : 0) << c.what << " title " << k;
  }
}

// The first chapter's two titles on each of its difficulties and elsewhere.
TEST(Titles, FirstChapterTitlesForEveryDifficulty) {
  struct Case {
    const char* stage;
    int golemsMade;
    std::set<int> won;
  };
  // No golems wins title 1 on every first-chapter difficulty. One golem wins title 2 only on HARD
  // or NIGHTMARE, and two win nothing. Names that merely begin with STAGE1, or other stages, win
  // neither.
  const Case cases[] = {
      {"STAGE1", 0, {1}},
      {"STAGE1", 1, {}},
      {"STAGE1", 2, {}},
      {"STAGE1_HARD", 0, {1}},
      {"STAGE1_HARD", 1, {2}},
      {"STAGE1_HARD", 2, {}},
      {"STAGE1_NIGHTMARE", 0, {1}},
      {"STAGE1_NIGHTMARE", 1, {2}},
      {"STAGE1_NIGHTMARE", 2, {}},
      {"STAGE11", 0, {}},
      {"STAGE11_HARD", 1, {}},
      {"STAGE10_NIGHTMARE", 1, {}},
      {"Ex1", 0, {}},
      {"STAGE13", 1, {}},
  };
  for (const Case& c : cases) {
    StageRecord r(c.stage);
    r.golemsMade = c.golemsMade;
    r.damageDealt = 5;
    GameStatistics s;
    int16_t flags[200] = {};
    const std::vector<std::string> won = awardNewTitles(r, s, flags);
    std::vector<std::string> expected;
    for (int k : c.won) expected.push_back(titleName(k));
    EXPECT_EQ(won, expected) << c.stage << " with " << c.golemsMade << " golems";
  }
}

TEST(Titles, AFlagWonEarlierIsNotAwardedAgain) {
  StageRecord r("STAGE1");
  GameStatistics s;
  s.golemKinds = 5;
  int16_t flags[200] = {};
  // Title 1 is already held, so STAGE1 with no golems adds nothing for it, while five golem kinds
  // still win title 7.
  flags[0] = 1;  // won in an earlier battle
  EXPECT_EQ(awardNewTitles(r, s, flags), std::vector<std::string>{"ゴーレムクリエイター"});
  // The first call set title 7's flag, so the same inputs now return nothing.
  EXPECT_TRUE(awardNewTitles(r, s, flags).empty());  // the next frame adds nothing
}

TEST(Titles, Names) {
  EXPECT_EQ(titleName(1), "ひとりでできるもん");
  EXPECT_EQ(titleName(12), "私が死んでも・・・");
  // Numbers outside 1 to 12 give no name.
  EXPECT_EQ(titleName(0), "");
  EXPECT_EQ(titleName(13), "");
}

}  // namespace
