/*
 * Keeps the unit list, the area statuses and the occupancy grid in step. deleteUnit frees a unit
 * together with its statuses, first taking each status out of areaStatuses, so the destructor and
 * any removal of a unit go through it. rebuildOccupancy rewrites every cell from nothing: units,
 * then crystals, then object footprints, each overwriting what came before.
 */
#include "battle/battle_model.h"

#include <algorithm>

#include "battle/units/skills.h"
#include "battle/units/statuses.h"

BattleModel::BattleModel() = default;

BattleModel::~BattleModel() {
  // Units go through deleteUnit so areaStatuses never holds a freed status.
  for (Unit* u : units) deleteUnit(u);
  units.clear();
  areaStatuses.clear();
}

// Searches in list order, so when two units share a cell the lower index is returned.
int BattleModel::unitAt(int x, int y) const {
  for (size_t i = 0; i < units.size(); ++i) {
    if (units[i]->cellX == x && units[i]->cellY == y) return static_cast<int>(i);
  }
  return -1;
}

void BattleModel::deleteUnit(Unit* unit) {
  if (unit == nullptr) return;
  for (UnitState* s : unit->statuses) {
    // Erase-remove drops every copy of the status pointer, not only the first, before the status
    // is deleted.
    areaStatuses.erase(std::remove(areaStatuses.begin(), areaStatuses.end(), s), areaStatuses.end());
    delete s;
  }
  unit->statuses.clear();
  delete unit;
}

void BattleModel::rebuildOccupancy() {
  if (map == nullptr) return;
  int* occ = map->occupancy;
  std::fill(occ, occ + kMapCells, OCC_EMPTY);
  // Dead units still fading out keep their cell.
  for (const Unit* u : units)
    if (cellInGrid(u->cellX, u->cellY)) occ[cellIndex(u->cellX, u->cellY)] = u->side;
  for (const Crystal* c : map->crystals)
    if (cellInGrid(c->cellX, c->cellY)) occ[cellIndex(c->cellX, c->cellY)] = OCC_CRYSTAL;
  const int objects = static_cast<int>(map->objectTable.size());
  for (int x = 0; x < MAP_SIZE; ++x) {
    for (int y = 0; y < MAP_SIZE; ++y) {
      const int k = map->object[cellIndex(x, y)];
      if (k == -1) continue;
      // Before the tables are loaded the footprint comes from the object list.
      int w = 1, h = 1;
      // The object list's size is the fallback; a loaded table entry for k replaces it, and a k
      // outside the table keeps the list's size.
      objectFootprint(k, w, h);
      if (k >= 0 && k < objects && map->objectTable[k] != nullptr) {
        w = map->objectTable[k]->footprintW;
        h = map->objectTable[k]->footprintH;
      }
      // The footprint is cut at the grid edge: an object 3 wide at x = MAP_SIZE - 2 marks only two
      // columns.
      for (int i = 0; i < w && x + i < MAP_SIZE; ++i)
        for (int j = 0; j < h && y + j < MAP_SIZE; ++j) occ[cellIndex(x + i, y + j)] = OCC_OBJECT;
    }
  }
}
