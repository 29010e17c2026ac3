// Terrain chips and map objects: the two cell tables whose indices the stage
// files store, so their order is fixed.
#pragma once

#include <string>
#include <vector>

constexpr int CHIP_COUNT = 56;
constexpr int OBJECT_COUNT = 49;
constexpr int COST_IMPASSABLE = 9999;
constexpr int NO_CELL = -10000;
constexpr int TILE_WIDTH = 96;
constexpr int TILE_HEIGHT = 58;

enum Facing { FACING_Y_MINUS = 1, FACING_X_PLUS = 2, FACING_Y_PLUS = 3, FACING_X_MINUS = 4 };

// One terrain chip: its tile picture and its move cost.
struct MapChip {
  int image = -1;
  int cost = 1;
};

// A thing standing on the map. Units and crystals begin with these fields, so
// walking and drawing treat all three alike.
struct MapObject {
  unsigned char isMaterial = 0;
  int cellX = 0, cellY = 0;
  float stepX = 0.0f, stepY = 0.0f;
  int walkOriginX = NO_CELL, walkOriginY = NO_CELL;
  int facing = FACING_X_MINUS;
  int image = -1;
  std::vector<int> frames;  // animation pictures, frameCount of them
  int footprintW = 1, footprintH = 1;
  int offsetX = 0, offsetY = 0;
  int animSpeed = 0;
  int frameCount = 0;

  // Deletes the record's picture (and its animation frames).
  void releaseImage();
};

// Chip constructions.
MapChip* makePassableChip(const std::string& file);
MapChip* makeBlockedChip(const std::string& file);  // cost 9999, darkened picture

// Object constructions, named after the kinds of the object table.
MapObject* makePlainMapObject(const std::string& name);
MapObject* makeDecorMapObject(const std::string& name);
MapObject* makeMaterialMapObject(const std::string& name);
MapObject* makeLargeMapObject(const std::string& name);
MapObject* makeTreeMapObject(const std::string& name);
MapObject* makeAnimatedMapObject(const std::string& name, int perRow, int rows, int pieceW, int pieceH,
                                 int count);

// The chip of a terrain value: its picture file and whether it is blocked.
struct ChipEntry {
  const char* file;
  bool blocked;
};
const ChipEntry& chipEntry(int index);  // index 0..55

// The footprint object k of the table has (1 x 1 for a value past it).
void objectFootprint(int index, int& w, int& h);

// The picture path of object k of the table (k 0..48), for the content tools.
std::string objectPicturePath(int index);
