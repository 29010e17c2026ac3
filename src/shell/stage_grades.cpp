// The evaluation of a won battle's record: four criteria graded against the
// stage's targets, and the total grade from their scores.
#include "shell/system_data.h"

const char* gradeLetter(int grade) {
  static const char* const kLetters[5] = {"D", "C", "B", "A", "S"};
  return grade >= 0 && grade <= 4 ? kLetters[grade] : "?";
}

namespace {

// How far a criterion missed its target: at or under it is S.
int gradeOf(int miss) {
  if (miss <= 0) return GRADE_S;
  if (miss == 1) return GRADE_A;
  if (miss <= 3) return GRADE_B;
  if (miss <= 5) return GRADE_C;
  return GRADE_D;
}

}  // namespace

void StageRecord::evaluate() {
  // For the magic criterion a higher damage is better.
  const int misses[4] = {turn - targets[0], alliesLost - targets[1], defendedDamage - targets[2],
                         targets[3] - maxMagicDamage};
  for (int i = 0; i < 4; ++i) grades[i] = gradeOf(misses[i]);
  scores[0] = 4 * grades[0];
  if (turn < targets[0]) scores[0] += 3 * (targets[0] - turn);
  for (int i = 1; i < 4; ++i) scores[i] = 2 * grades[i];
  const int total = scores[0] + scores[1] + scores[2] + scores[3];
  scores[4] = total;
  if (total >= 35)
    grades[4] = GRADE_S;
  else if (total >= 25)
    grades[4] = GRADE_A;
  else if (total >= 20)
    grades[4] = GRADE_B;
  else if (total >= 15)
    grades[4] = GRADE_C;
  else
    scores[4] = 0;  // the total grade keeps what it had (D for a fresh record)
}
