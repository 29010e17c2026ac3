#include "battle/map/map.h"

#include <algorithm>
#include <cstring>

#include "battle/stage/stage_file.h"
#include "platform/dx.h"
#include "shell/system_data.h"

Crystal::Crystal(int x, int y, int durabilityValue) {
  cellX = x;
  cellY = y;
  durability = durabilityValue;
}

Map::Map(const std::string& stageName) : Map(stageName, session().difficulty) {}

Map::Map(const std::string& stageName, int difficultyValue) {
  dxLogText("Map.cppスタート\n");
  clearLayers();
  StageFile stage;
  if (readStageFile(stageName, difficultyValue, stage)) {
    takeMapPart(stage);
    fileLoaded = true;
  }
}

Map::Map(const StageFile& stage) {
  clearLayers();
  takeMapPart(stage);
  fileLoaded = true;
}

Map::Map(const StageFile* stage) {
  dxLogText("Map.cppスタート\n");
  clearLayers();
  if (stage != nullptr) {
    takeMapPart(*stage);
    fileLoaded = true;
  }
}

Map::~Map() {
  for (MapChip* chip : chipTable) {
    dxDeleteImage(chip->image, 0);
    delete chip;
  }
  for (MapObject* obj : objectTable) {
    obj->releaseImage();
    delete obj;
  }
  for (Crystal* c : crystals) delete c;
}

void Map::clearLayers() {
  std::fill(std::begin(pathVisited), std::end(pathVisited), 0);
  std::fill(std::begin(terrain), std::end(terrain), 0);
  std::fill(std::begin(object), std::end(object), -1);
  for (int* layer : {moveRange, attackRange, occupancy, targetCells, attackFrom, barrier})
    std::fill(layer, layer + kMapCells, 0);
  std::fill(std::begin(crystalIndex), std::end(crystalIndex), -1);
  walkIndex = 0;
  brightness = 255;
}

void Map::takeMapPart(const StageFile& stage) {
  std::memcpy(terrain, stage.terrain, sizeof terrain);
  std::memcpy(object, stage.object, sizeof object);
  for (const auto& [x, y] : stage.crystals) {
    crystals.push_back(new Crystal(x, y, CRYSTAL_MAX_DURABILITY));
    occupancy[cellIndex(x, y)] = OCC_CRYSTAL;
    crystalIndex[cellIndex(x, y)] = static_cast<int>(crystals.size()) - 1;
  }
  rebuildBarriers();
}
