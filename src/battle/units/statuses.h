// Unit statuses: paralysis, the charm area that lures enemies and the bomber
// golem's fuse. A unit keeps its statuses in Unit::statuses; those with an
// area are also listed in Battlefield::areaStatuses for the AI and the draw.
#pragma once

#include <string>

#include "battle/map/map.h"

struct Unit;
struct Battlefield;

// Statuses are looked up by these names.
inline const char* const STATUS_PARALYZE = "麻痺";
inline const char* const STATUS_TEMPT = "誘惑";
inline const char* const STATUS_IGNITION = "点火";

class UnitState {
 public:
  UnitState() = default;
  UnitState(const char* name, int kind, int turnsLeft, int persistent)
      : kind(kind), name(name), persistent(persistent), turnsLeft(turnsLeft) {}
  virtual ~UnitState() = default;
  UnitState(const UnitState&) = delete;
  UnitState& operator=(const UnitState&) = delete;

  virtual void apply(Unit* unit, Battlefield* field) {}

  int kind = 0;
  unsigned char registered = 0;  // listed in Battlefield::areaStatuses
  std::string name;
  unsigned char applied = 0;
  int persistent = 0;
  int turnsLeft = 0;
  int area[kMapCells] = {};  // cells the status covers (> 0)
};

// The unit cannot move in the current phase.
class Paralyze : public UnitState {
 public:
  Paralyze() : UnitState(STATUS_PARALYZE, 2, 2, 0) {}
  void apply(Unit* unit, Battlefield* field) override;
};

// Cells within 8 steps of the unit lure the enemy AI.
class Tempt : public UnitState {
 public:
  Tempt() : UnitState(STATUS_TEMPT, 4, 2, 1) {}
  void apply(Unit* unit, Battlefield* field) override;
};

// Lit fuse: applied with no turns left, the bomber golem blows up its 3 x 3
// block.
class Explosion : public UnitState {
 public:
  Explosion() : UnitState(STATUS_IGNITION, 2, 1, 0) {}
  void apply(Unit* unit, Battlefield* field) override;
};

// The unit's first status of this name, or null.
UnitState* findStatus(const Unit& unit, const std::string& name);

// One frame of a unit's statuses (the upkeep's step): a status not applied
// yet is applied and marked; then statuses with no turns left are taken out
// of areaStatuses and of the unit, and deleted.
void stepStatuses(Unit& unit, Battlefield& field);
// The player ends the turn: every status that is not persistent is applied
// again in the enemy phase.
void clearStatusesAtTurnEnd(Unit& unit);
// The enemy phase has ended: every status loses a turn, and the ones that
// are not persistent are applied again.
void countDownStatuses(Unit& unit);
