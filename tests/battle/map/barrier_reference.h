// The barrier rebuild done literally, crystal by crystal, as the game's
// design describes it: the reference the fast rebuild is checked and
// measured against.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "battle/map/map.h"

class ReferenceBarriers {
 public:
  // Crystal cells in index order.
  explicit ReferenceBarriers(std::vector<std::pair<int, int>> cells);

  // Every crystal in index order, as the game's design describes. With
  // oncePerGroup a crystal already in an earlier crystal's link set takes
  // that set instead of exploring again (its area is the same): the same
  // results in quadratic rather than cubic time, for very large fields.
  void rebuildBarriers(bool oncePerGroup = false);
  void linkCrystal(int k, std::set<int>& set);
  void linkCrystalPair(int k, int i);
  void computeBarrierArea(int k);
  struct Box {
    int minX, minY, maxX, maxY;
  };
  void fillOutside(const Box& box, std::vector<unsigned char>& outside, int x, int y);
  void mergeBarrier(const std::vector<int>& result);

  std::vector<std::pair<int, int>> crystals;
  std::vector<std::set<int>> links;
  int barrier[kMapCells];
  int wallScratch[kMapCells];
  int barrierCrystal = 0;
};
