// The evaluation of a won battle's record: four criteria against the stage's
// targets, and the total grade from their scores.
#include <string>

#include "gtest/gtest.h"
#include "shell/system_data.h"

namespace {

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

// Each criterion's grade by how far the battle missed its target, for
// every distance where the grade changes.
TEST(StageGrades, EachCriterionAtEveryGradeEdge) {
  struct Case {
    int miss, grade;
  };
  const Case cases[] = {{-1, 4}, {0, 4}, {1, 3}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 0}, {9, 0}};
  for (const Case& c : cases) {
    for (int criterion = 0; criterion < 4; ++criterion) {
      StageRecord r("STAGE1");
      r.targets[0] = 10;
      r.turn = 10;
      r.targets[1] = 2;
      r.alliesLost = 2;
      r.targets[2] = 20;
      r.defendedDamage = 20;
      r.targets[3] = 30;
      r.maxMagicDamage = 30;
      switch (criterion) {
        case 0:
          r.turn += c.miss;
          break;
        case 1:
          r.alliesLost += c.miss;
          break;
        case 2:
          r.defendedDamage += c.miss;
          break;
        case 3:
          r.maxMagicDamage -= c.miss;  // less magic damage than the target misses it
          break;
      }
      r.evaluate();
      EXPECT_EQ(r.grades[criterion], c.grade) << "criterion " << criterion << " missed by " << c.miss;
      for (int other = 0; other < 4; ++other) {
        if (other != criterion) {
          EXPECT_EQ(r.grades[other], GRADE_S) << criterion << " " << other;
        }
      }
    }
  }
}

// The total grade on both sides of each of its edges (35, 25, 20, 15). The
// first criterion scores 4 a grade plus 3 a turn saved, the others 2 a grade,
// so every total below 19 is even: 14 and 16 stand for the edge at 15.
TEST(StageGrades, TotalGradeOnBothSidesOfEveryEdge) {
  struct Case {
    int turnsSaved, turnGrade, otherGrades[3];
    int total, grade;
  };
  const Case cases[] = {
      {1, 4, {4, 4, 0}, 35, GRADE_S}, {0, 4, {4, 4, 1}, 34, GRADE_A}, {1, 4, {3, 0, 0}, 25, GRADE_A},
      {0, 4, {4, 0, 0}, 24, GRADE_B}, {0, 4, {2, 0, 0}, 20, GRADE_B}, {1, 4, {0, 0, 0}, 19, GRADE_C},
      {0, 4, {0, 0, 0}, 16, GRADE_C}, {0, 3, {1, 0, 0}, 14, GRADE_D}, {0, 0, {0, 0, 0}, 0, GRADE_D},
  };
  // Misses that give each grade 0..4 (see the table above).
  const int missFor[5] = {6, 4, 2, 1, 0};
  for (const Case& c : cases) {
    StageRecord r("STAGE1");
    r.targets[0] = 10;
    r.turn = c.turnsSaved > 0 ? 10 - c.turnsSaved : 10 + missFor[c.turnGrade];
    r.targets[1] = 0;
    r.alliesLost = missFor[c.otherGrades[0]];
    r.targets[2] = 0;
    r.defendedDamage = missFor[c.otherGrades[1]];
    r.targets[3] = 10;
    r.maxMagicDamage = 10 - missFor[c.otherGrades[2]];
    r.evaluate();
    EXPECT_EQ(r.scores[4], c.total >= 15 ? c.total : 0) << "total " << c.total;
    EXPECT_EQ(r.grades[4], c.grade) << "total " << c.total;
    EXPECT_EQ(gradeLetter(r.grades[4]), std::string(gradeLetter(c.grade))) << "total " << c.total;
  }
}

TEST(StageGrades, ALowTotalLeavesTheTotalGradeAsItWas) {
  StageRecord r("STAGE1");
  r.targets[0] = 5;
  r.turn = 5;
  r.evaluate();  // 16 + 8 + 8 + 8
  EXPECT_EQ(r.grades[4], GRADE_S);
  r.turn = 20;
  r.defendedDamage = 10;
  r.targets[3] = 50;
  r.evaluate();  // 0 + 8 + 0 + 0
  EXPECT_EQ(r.scores[4], 0);
  EXPECT_EQ(r.grades[4], GRADE_S);
}

TEST(StageGrades, Letters) {
  const std::string letters[] = {"D", "C", "B", "A", "S"};
  for (int g = 0; g < 5; ++g) EXPECT_EQ(gradeLetter(g), letters[g]);
  EXPECT_EQ(std::string(gradeLetter(7)), "?");
  EXPECT_EQ(std::string(gradeLetter(-1)), "?");
}

}  // namespace
