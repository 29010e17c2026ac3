// The map part of a stage file: a battle's Map filled from the decoded file,
// so the map knows nothing of the file it came from.
#pragma once

#include <memory>
#include <string>

class Map;
struct StageFile;

// Fills an empty map with the stage's terrain, objects and crystals (each at
// full durability) and builds their barriers; the map is then loaded.
void fillMapFromStage(Map& map, const StageFile& stage);
// The battle's map from the stage read for it: null when the file was
// missing or refused, which leaves the map empty with fileLoaded false.
void fillMapFromStage(Map& map, const StageFile* stage);
// Reads the map part of the stage of this name in the difficulty given (the
// current one when left out). A missing or bad file leaves the map empty with
// fileLoaded false; the reader has reported it.
void readStageMap(Map& map, const std::string& stageName, int difficulty);
void readStageMap(Map& map, const std::string& stageName);
// A new map filled from a stage already read (tests, tools and benches).
std::unique_ptr<Map> mapFromStage(const StageFile& stage);
