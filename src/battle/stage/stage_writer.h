// Saving a running battle as a stage file: what is on the map at that moment,
// the units with their current values and the stage settings.
#pragma once

#include <string>

#include "battle/stage/stage_file.h"

struct SimSceneData;

// The battle as a stage (crystal durability is not kept: every crystal reads
// back with 3).
StageFile stageFileFromBattle(const SimSceneData& battle);

// Writes the battle to a game path. False, with a line on stderr and nothing
// written, when the battle does not fit the file's parts or the file cannot
// be written. Used by the stage editor and the content compiler alike.
bool writeBattleStageFile(const SimSceneData& battle, const char* path, std::string* fault = nullptr);
