// A crystal on the field. It begins with the fields of MapObject so walking
// and drawing treat it like any other thing on the map.
#pragma once

#include <set>

#include "battle/map/map_object.h"

constexpr int CRYSTAL_MAX_DURABILITY = 3;

struct Crystal : MapObject {
  int maxDurability = CRYSTAL_MAX_DURABILITY;
  int durability = CRYSTAL_MAX_DURABILITY;
  unsigned char targeted = 0;
  std::set<int> links;  // indices of its link group, itself included

  Crystal(int x, int y, int durability);
};
