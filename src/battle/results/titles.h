// The twelve titles a story-mode victory can award. Their flags are global
// over all stages (SystemData::titleFlags, title k at index k - 1), so each
// is announced only in the battle that first wins it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ResultScreen;
struct StageRecord;
struct GameStatistics;

constexpr int kTitleCount = 12;

// The name of title k (1..12); empty outside that range.
std::string titleName(int k);

// Whether the battle's record and the statistics meet title k's condition.
bool titleConditionHolds(int k, const StageRecord& record, const GameStatistics& statistics);

// Sets the flag of every title not yet won whose condition holds, in title
// order, and returns the names of those newly won.
std::vector<std::string> awardNewTitles(const StageRecord& record, const GameStatistics& statistics,
                                        int16_t* titleFlags);

// The story mode's titles at a victory: their flags are saved with the system
// data, and the result screen (when there is one) lists what this battle won
// first.
void awardTitles(const StageRecord& record, ResultScreen* screen);
