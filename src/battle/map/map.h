// The battle's grid: the two layers of the stage file, the working layers the
// floods, the path search, the AI and the barriers compute into, the cell
// tables and the crystals. Layers are indexed x * MAP_SIZE + y.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "battle/map/crystal.h"
#include "battle/map/map_object.h"

constexpr int MAP_SIZE = 80;
constexpr int kMapCells = MAP_SIZE * MAP_SIZE;
// The path length limit of the path search. POSIX's PATH_MAX macro (from
// <climits>, included above so it cannot come back later) would shadow it.
#undef PATH_MAX
constexpr int PATH_MAX = 99;
constexpr int BARRIER_CRYSTAL_CELL = 10000;

enum CellOccupant {
  OCC_EMPTY = 0,
  OCC_ALLY = 10,
  OCC_ENEMY = 20,
  OCC_CRYSTAL = 40,
  OCC_OBJECT = 50,
};

inline int cellIndex(int x, int y) { return x * MAP_SIZE + y; }
inline bool cellInGrid(int x, int y) { return x >= 0 && x < MAP_SIZE && y >= 0 && y < MAP_SIZE; }

struct MapCell {
  int x = 0;
  int y = 0;
};

class Map {
 public:
  // An empty map: terrain 0, no objects, no crystals, fileLoaded false. The
  // stage fills it (stage/stage_map.h).
  Map();
  ~Map();
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  // Chip and object tables with their pictures, and the footstep sound.
  void loadCellTables();

  // Barriers: every crystal's link group (the crystals aligned with it by
  // column, row or diagonal, transitively) and the barrier layer, from
  // Map::crystals. Run after every change of the crystal list; the callers
  // keep crystalIndex themselves.
  void rebuildBarriers();

  int pathVisited[kMapCells];
  MapCell pathStack[PATH_MAX];
  int pathLength = PATH_MAX;
  int stackDepth = 0;
  MapCell bestPath[PATH_MAX];
  std::vector<MapChip*> chipTable;
  std::vector<MapObject*> objectTable;
  int terrain[kMapCells];
  int object[kMapCells];
  int moveRange[kMapCells];
  int attackRange[kMapCells];
  int occupancy[kMapCells];
  int targetCells[kMapCells];
  int attackFrom[kMapCells];
  struct PinnedCells {
    std::vector<int> x;
    std::vector<int> y;
  } pinnedCells;
  int barrier[kMapCells];
  int crystalIndex[kMapCells];
  int pathTargetX = 0, pathTargetY = 0;
  int walkIndex = 0;
  // Frames spent on the current tile of a walk, and tiles walked since the
  // last footstep (carried over from one walk to the next).
  int walkFrameCount = 0;
  int walkTileCount = 0;
  std::vector<Crystal*> crystals;
  int footstepSound = -1;
  int brightness = 255;
  int normalBrightness = 255;
  unsigned char cursorOnCrystal = 0;

  // False when the stage file was missing or refused.
  bool fileLoaded = false;

 private:
  void clearLayers();
};
