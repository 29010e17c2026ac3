// The enemy's decisions: whom to go for before moving, where to stand, and
// whom to strike from there. Nothing random: the same field always gives the
// same choices. Results go to BattleModel::aiTargetUnit / aiTargetCrystal,
// the targeted flags and Map::pathTargetX / pathTargetY.
#pragma once

#include <string>
#include <vector>

struct BattleModel;
class Map;
struct Unit;

// The points of the wide flood the destination's path search runs over.
constexpr int AI_RANGE_FLOOD_POINTS = 20;

class EnemyAI {
 public:
  EnemyAI(BattleModel* data, Map* map) : data(data), map(map) {}

  // Needs Map::moveRange filled for the actor with the first-step flag.
  void chooseTargetBeforeMove();
  // Marks the chosen unit or crystal as targeted.
  void chooseTargetInRange();
  // -1 without a target; else 1 when the destination has the target within
  // range - 1, 0 when not. Leaves the actor's real move range in
  // Map::moveRange and the destination in Map::pathTargetX / pathTargetY.
  int chooseMoveDestination();

  BattleModel* data;  // not owned
  Map* map;           // not owned
};

// Whether a unit carries a Tempt status whose area covers the cell (the
// first Tempt it carries decides).
bool temptCovers(const Unit& unit, int x, int y);
// How many entries of the list equal the name (whole-string comparison).
int countNameEntries(const std::vector<std::string>& list, const std::string& name);

// The battle's decision maker over the model's units and map. It keeps
// nothing between calls, so one is made for each use.
EnemyAI enemyAIOf(BattleModel& model);

// One call of the enemy phase: the next state and, when the cursor follows
// an enemy or returns to the player's first unit, the cell it goes to.
struct EnemyTurnStep {
  int state;
  bool moveCursor = false;
  int cursorX = 0, cursorY = 0;
};
// The enemies act one by one in list order, each in three calls (choose and
// move, choose and strike, finish); when all are done the player's turn
// begins.
EnemyTurnStep stepEnemyTurn(BattleModel& model);
