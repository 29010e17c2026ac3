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

Map::Map(const std::string& stageName) : Map(stageName, difficulty) {}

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
  for (int* layer : {moveRange, attackRange, occupancy, targetCells, attackFrom, barrier, wallScratch})
    std::fill(layer, layer + MAP_CELLS, 0);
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

// ------------------------------------------------------------------ barriers

void Map::rebuildBarriers() {
  std::fill(std::begin(barrier), std::end(barrier), 0);
  for (int k = 0; k < static_cast<int>(crystals.size()); ++k) {
    crystals[k]->links.clear();
    barrierCrystal = k;
    std::fill(std::begin(wallScratch), std::end(wallScratch), 0);
    linkCrystal(k, crystals[k]->links);
    computeBarrierArea(k);
  }
}

void Map::linkCrystal(int k, std::set<int>& set) {
  if (set.empty()) set.insert(k);
  const int kx = crystals[k]->cellX, ky = crystals[k]->cellY;
  for (int i = 0; i < static_cast<int>(crystals.size()); ++i) {
    if (i == k) continue;
    const int ix = crystals[i]->cellX, iy = crystals[i]->cellY;
    const bool aligned = (ix == kx && iy < ky) || (ix + iy == kx + ky && kx < ix) || (iy == ky && kx < ix) ||
                         (ix - iy == kx - ky && kx < ix) || (ix == kx && ky < iy) ||
                         (ix + iy == kx + ky && kx > ix) || (iy == ky && kx > ix) ||
                         (ix - iy == kx - ky && kx > ix);
    if (aligned) linkCrystalPair(k, i);
  }
}

void Map::linkCrystalPair(int k, int i) {
  const int kx = crystals[k]->cellX, ky = crystals[k]->cellY;
  int dx = crystals[i]->cellX - kx, dy = crystals[i]->cellY - ky;
  while (dx != 0 || dy != 0) {
    if (dx != 0) dx += dx > 0 ? -1 : 1;
    if (dy != 0) dy += dy > 0 ? -1 : 1;
    wallScratch[cellIndex(kx + dx, ky + dy)] = 1;
  }
  std::set<int>& set = crystals[barrierCrystal]->links;
  if (set.count(i) == 0) {
    set.insert(i);
    linkCrystal(i, set);
  }
}

void Map::computeBarrierArea(int k) {
  const std::set<int>& set = crystals[k]->links;
  const int v = static_cast<int>(crystals[*set.begin()]->links.size());
  BarrierBox box{MAP_SIZE, MAP_SIZE, 0, 0};
  for (int m : set) {
    box.minX = std::min(box.minX, crystals[m]->cellX);
    box.minY = std::min(box.minY, crystals[m]->cellY);
    box.maxX = std::max(box.maxX, crystals[m]->cellX);
    box.maxY = std::max(box.maxY, crystals[m]->cellY);
  }
  std::vector<unsigned char> outside(MAP_CELLS, 0);
  fillOutside(box, outside, box.minX, box.minY);
  fillOutside(box, outside, box.minX, box.maxY);
  fillOutside(box, outside, box.maxX, box.minY);
  fillOutside(box, outside, box.maxX, box.maxY);
  std::vector<int> result(MAP_CELLS, 0);
  for (int x = box.minX; x <= box.maxX; ++x)
    for (int y = box.minY; y <= box.maxY; ++y)
      if (!outside[cellIndex(x, y)]) result[cellIndex(x, y)] = v;
  mergeBarrier(result);
}

void Map::fillOutside(const BarrierBox& box, std::vector<unsigned char>& outside, int x, int y) {
  // An explicit stack instead of recursion: only the marked set matters.
  std::vector<MapCell> stack{{x, y}};
  static const int kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  while (!stack.empty()) {
    const MapCell c = stack.back();
    stack.pop_back();
    for (const auto& s : kStep) {
      const int nx = c.x + s[0], ny = c.y + s[1];
      if (nx < box.minX || nx > box.maxX || ny < box.minY || ny > box.maxY) continue;
      const int n = cellIndex(nx, ny);
      if (outside[n] || wallScratch[n]) continue;
      outside[n] = 1;
      stack.push_back({nx, ny});
    }
  }
}

void Map::mergeBarrier(const std::vector<int>& result) {
  for (int i = 0; i < MAP_CELLS; ++i) barrier[i] = std::max(barrier[i], result[i]);
  for (const Crystal* c : crystals) barrier[cellIndex(c->cellX, c->cellY)] = BARRIER_CRYSTAL_CELL;
}
