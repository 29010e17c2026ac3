// The evaluation of a won battle's record: four criteria against the stage's
// targets, and the total grade from their scores.
#include <string>

#include "gtest/gtest.h"
#include "shell/system_data.h"

namespace {

// One row of the table: the record's four measurements, the stage's four targets, and the expected
// grades and scores, where index 4 of each holds the total. In the first row a turn of 2 against a
// target of 5 is three under, and it earns grade 4 with a turn score of 25.
struct GradeCase {
  const char* what;
  int turn, alliesLost, defendedDamage, maxMagicDamage;
  int targets[4];
  int grades[5];
  int scores[5];
};

TEST(StageGrades, CriteriaScoresAndTotal) {
  const GradeCase cases[] = {
      {"three turns under the target", 2, 0, 0, 0, {5, 0, 0, 0}, {4, 4, 4, 4, 4}, {25, 8, 8, 8, 49}},
      {"one over each", 6, 1, 1, 9, {5, 0, 0, 10}, {3, 3, 3, 3, 3}, {12, 6, 6, 6, 30}},
      {"two and three over", 7, 3, 2, 7, {5, 0, 0, 10}, {2, 2, 2, 2, 2}, {8, 4, 4, 4, 20}},
      {"four and five over", 9, 5, 4, 5, {5, 0, 0, 10}, {1, 1, 1, 1, 0}, {4, 2, 2, 2, 0}},
      {"a total of 16 is a C", 3, 0, 6, 0, {1, 0, 0, 6}, {2, 4, 0, 0, 1}, {8, 8, 0, 0, 16}},
      {"a total of 14 is stored as 0, a D", 7, 0, 1, 0, {1, 0, 0, 6}, {0, 4, 3, 0, 0}, {0, 8, 6, 0, 0}},
      {"more magic than the target", 1, 0, 0, 40, {1, 0, 0, 30}, {4, 4, 4, 4, 4}, {16, 8, 8, 8, 40}},
      {"no magic against a target of 6", 1, 0, 0, 0, {1, 0, 0, 6}, {4, 4, 4, 0, 3}, {16, 8, 8, 0, 32}},
  };
  // Each row gets a fresh record, so no grade or score from an earlier row can carry into the next
  // one.
  for (const GradeCase& c : cases) {
    StageRecord r("STAGE1");
    r.turn = c.turn;
    r.alliesLost = c.alliesLost;
    r.defendedDamage = c.defendedDamage;
    r.maxMagicDamage = c.maxMagicDamage;
    for (int i = 0; i < 4; ++i) r.targets[i] = c.targets[i];
    r.evaluate();
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(r.grades[i], c.grades[i]) << c.what << " grade " << i;
      EXPECT_EQ(r.scores[i], c.scores[i]) << c.what << " score " << i;
    }
  }
}

TEST(StageGrades, ALowTotalLeavesTheTotalGradeAsItWas) {
  StageRecord r("STAGE1");
  r.targets[0] = 5;
  r.turn = 5;
  r.evaluate();  // 16 + 8 + 8 + 8
  EXPECT_EQ(r.grades[4], GRADE_S);
  // Fifteen turns over the target and defended damage above a target of 0 bring those criteria to
  // 0, and a magic target of 50 against no magic does the same.
  r.turn = 20;
  r.defendedDamage = 10;
  r.targets[3] = 50;
  // This sum of 8 is stored as 0, and grades[4] keeps the S that the first call set.
  r.evaluate();  // 0 + 8 + 0 + 0
  EXPECT_EQ(r.scores[4], 0);
  EXPECT_EQ(r.grades[4], GRADE_S);
}

TEST(StageGrades, Letters) {
  const std::string letters[] = {"D", "C", "B", "A", "S"};
  for (int g = 0; g < 5; ++g) EXPECT_EQ(gradeLetter(g), letters[g]);
  // Values outside 0 to 4 give "?", above the range as well as below it.
  EXPECT_EQ(std::string(gradeLetter(7)), "?");
  EXPECT_EQ(std::string(gradeLetter(-1)), "?");
}

}  // namespace
