/*
 * Copies a decoded stage into a Map: first the terrain and object layers in one block each, then
 * one full-durability Crystal per listed cell with its occupancy and index, then the barriers. The
 * other entry points only log, read the file or allocate a map before that copy.
 */
#include "battle/stage/stage_map.h"

#include <cstring>

#include "battle/map/map.h"
#include "battle/stage/stage_file.h"
#include "platform/dx.h"
#include "shell/session.h"

void fillMapFromStage(Map& map, const StageFile& stage) {
  // A plain copy works because both sides index cells as x * 80 + y; the byte count is taken from
  // the map's own arrays.
  std::memcpy(map.terrain, stage.terrain, sizeof map.terrain);
  std::memcpy(map.object, stage.object, sizeof map.object);
  for (const auto& [x, y] : stage.crystals) {
    map.crystals.push_back(new Crystal(x, y, CRYSTAL_MAX_DURABILITY));
    map.occupancy[cellIndex(x, y)] = OCC_CRYSTAL;
    // crystalIndex holds the crystal's position in map.crystals.
    map.crystalIndex[cellIndex(x, y)] = static_cast<int>(map.crystals.size()) - 1;
  }
  map.rebuildBarriers();
  map.fileLoaded = true;
}

std::unique_ptr<Map> mapFromStage(const StageFile& stage) {
  auto map = std::make_unique<Map>();
  fillMapFromStage(*map, stage);
  return map;
}

void fillMapFromStage(Map& map, const StageFile* stage) {
  dxLogText("Map.cppスタート\n");
  if (stage != nullptr) fillMapFromStage(map, *stage);
}

void readStageMap(Map& map, const std::string& stageName, int difficulty) {
  dxLogText("Map.cppスタート\n");
  StageFile stage;
  if (readStageFile(stageName, difficulty, stage)) fillMapFromStage(map, stage);
}

void readStageMap(Map& map, const std::string& stageName) {
  readStageMap(map, stageName, session().difficulty);
}
