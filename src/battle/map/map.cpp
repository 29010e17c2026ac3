/*
 * Builds and tears down a Map: the constructor resets every layer through clearLayers, and the
 * destructor frees both cell tables' pictures and records and every crystal, so the Map owns all
 * three lists.
 */
#include "battle/map/map.h"

#include <algorithm>

#include "platform/dx.h"

Crystal::Crystal(int x, int y, int durabilityValue) {
  cellX = x;
  cellY = y;
  durability = durabilityValue;
}

Map::Map() { clearLayers(); }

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
  // -1 marks a cell with no object, because 0 is the first row of the object table.
  std::fill(std::begin(object), std::end(object), -1);
  for (int* layer : {moveRange, attackRange, occupancy, targetCells, attackFrom, barrier})
    std::fill(layer, layer + kMapCells, 0);
  std::fill(std::begin(crystalIndex), std::end(crystalIndex), -1);
  walkIndex = 0;
  brightness = 255;
}
