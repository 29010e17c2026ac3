// The per-frame walk of one unit along the path the search found.
#pragma once

#include "battle/map/map.h"

struct Unit;

constexpr int WALK_FRAMES_PER_TILE = 7;
constexpr int FOOTSTEP_TILES = 2;

// One frame of the walk along map.bestPath: moves the unit, turns it and
// scrolls the map with it; plays the footstep every second tile. Returns 1 on
// the frame the walk ends, else 0.
int walkStep(Map& map, double& scrollX, Unit& unit, double& scrollY);
