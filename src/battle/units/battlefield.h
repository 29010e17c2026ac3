// The part of a battle the units' statuses and skills act on: the map, the
// units on it, the one selected, the statuses with an area and whether the
// last golem material is down. The battle model is built on it, so a status
// or a skill sees no more of the battle than this.
#pragma once

#include <memory>
#include <vector>

class Map;
struct Unit;
class UnitState;

struct Battlefield {
  std::unique_ptr<Map> map;
  // In creation order; the battle model deletes them (BattleModel::deleteUnit).
  std::vector<Unit*> units;
  int selectedUnit = -1;
  // The statuses with an area (charm, lit fuse), for the AI and the draw;
  // each is owned by its unit.
  std::vector<UnitState*> areaStatuses;
  int specialMaterialPlaced = 0;
};
