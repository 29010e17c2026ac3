// Setting a battle up with its stage: the model takes the units, targets,
// scripts and rules, the screen the start cursor and scroll, the assets the
// music and pictures the stage names.
#pragma once

#include <string>

struct BattleAssets;
struct SimSceneData;
struct StageFile;

// Makes the battle's stage data and sets the battle up with a stage already
// read (null: it was missing or refused, and nothing of the battle but the
// scripts, the fog and the map's normal brightness is changed).
void setUpStage(SimSceneData& battle, const std::string& stageName, const StageFile* stage);
// Reads the stage of this name in the difficulty of the battle's record (the
// current one when the battle has none) and sets the battle up with it.
void setUpStage(SimSceneData& battle, const std::string& stageName);

// The grid-line, range and overhead-cursor pictures.
void loadRangeImages(BattleAssets& assets);
