// A battle field without a scene: an open map of cost-1 chips (chip 1 is
// impassable, chip 2 costs two points), units built from the table without
// pictures, crystals and the stage's name lists. For the enemy AI, the upkeep
// and the victory test.
#pragma once

#include <algorithm>
#include <string>

#include "battle/map/map.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_data.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_map.h"
#include "battle/units/statuses.h"
#include "shell/system_data.h"

namespace battletest {

struct Field {
  SimSceneData d;
  Map& m;

  Field() : m(*(d.map = mapFromStage(StageFile()))) {
    m.chipTable.push_back(new MapChip{-1, 1});
    m.chipTable.push_back(new MapChip{-1, COST_IMPASSABLE});
    m.chipTable.push_back(new MapChip{-1, 2});
    std::fill(std::begin(m.object), std::end(m.object), -1);
    d.stageData = std::make_unique<StageData>();
    d.stageData->defendedNames.assign(5, "");
    d.stageData->targetNames.assign(5, "");
    d.stageRecord = std::make_unique<StageRecord>("STAGE1");
  }

  Unit* unit(const char* name, int side, int x, int y, int hp = 5, int move = 5, int range = 2) {
    Unit* u = new Unit(name, false);
    u->side = side;
    u->cellX = x;
    u->cellY = y;
    u->hp = hp;
    u->move = move;
    u->range = range;
    d.units.push_back(u);
    d.rebuildOccupancy();
    return u;
  }
  Unit* ally(int x, int y, int hp = 5) { return unit("ペムリン", SIDE_ALLY, x, y, hp); }
  Unit* enemy(int x, int y, int move = 5, int range = 2) {
    return unit("蜂", SIDE_ENEMY, x, y, 5, move, range);
  }

  Crystal* crystal(int x, int y, int durability = 3) {
    Crystal* c = new Crystal(x, y, durability);
    m.crystals.push_back(c);
    m.crystalIndex[cellIndex(x, y)] = static_cast<int>(m.crystals.size()) - 1;
    d.rebuildOccupancy();
    return c;
  }

  void wall(int x, int y) { m.terrain[cellIndex(x, y)] = 1; }

  // A Tempt on the unit whose area covers every cell within 8 steps of it.
  UnitState* tempt(Unit* u) {
    auto* s = new UnitState(STATUS_TEMPT, 4, 2, 1);
    for (int x = 0; x < MAP_SIZE; ++x)
      for (int y = 0; y < MAP_SIZE; ++y) {
        const int dist = std::abs(x - u->cellX) + std::abs(y - u->cellY);
        if (dist < 9) s->area[cellIndex(x, y)] = 9 - dist;
      }
    u->statuses.push_back(s);
    return s;
  }

  int indexOf(const Unit* u) const {
    return static_cast<int>(std::find(d.units.begin(), d.units.end(), u) - d.units.begin());
  }
};

}  // namespace battletest
