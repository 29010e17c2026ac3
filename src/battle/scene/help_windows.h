// The texts of the battle's help windows: the guide window's one line for
// the material under the map cursor or the command under the menu cursor,
// and the victory and defeat conditions an extra stage shows first.
#pragma once

#include <string>
#include <vector>

class StageData;
struct Unit;

// The guide line of a map object (empty for objects without one).
std::string objectGuideLine(int object);
// The guide line of one of the unit's commands, from the unit's current values.
std::string commandGuideLine(const Unit& unit, const std::string& command);

std::vector<std::string> victoryConditionLines(const StageData& stage);
std::vector<std::string> defeatConditionLines(const StageData& stage);
