// The enemy's decisions written out step by step as the rules state them
// (the attack-from grid filled, read over the whole map and cleared again):
// the reference the game's faster EnemyAI is compared with.
#pragma once

struct SimSceneData;
class Map;

namespace battletest {

struct ReferenceAI {
  SimSceneData& d;
  Map& m;
  void chooseTargetBeforeMove();
  void chooseTargetInRange();
  int chooseMoveDestination();
};

}  // namespace battletest
