// Saving a running battle as a stage file: what is on the map at that moment,
// the units with their current values and the stage settings.
#pragma once

#include <string>
#include <vector>

#include "battle/stage/stage_file.h"

class Map;
class StageData;
struct StageRecord;
struct Unit;

// The battle as a stage, from its map, units, record (targets) and stage
// data (settings); any of the pointers may be null, leaving that part as a
// new StageFile has it. Crystal durability is not kept: every crystal reads
// back with 3.
StageFile stageFileFromBattle(const Map* map, const std::vector<Unit*>& units, const StageRecord* record,
                              const StageData* settings);

// Writes the battle to a game path. False, with a line on stderr and nothing
// written, when the battle does not fit the file's parts or the file cannot
// be written.
bool writeBattleStageFile(const Map* map, const std::vector<Unit*>& units, const StageRecord* record,
                          const StageData* settings, const char* path, std::string* fault = nullptr);
