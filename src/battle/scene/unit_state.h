// Unit statuses and the battle's skill runner, as far as the battle scene
// reads and writes them: the debug key that paralyses, the status icons, the
// area overlays and the skill's target cell. What the statuses and skills do
// to the battle comes with the rules of skills.
#pragma once

#include <string>

#include "battle/map/map.h"

struct Unit;
struct SimSceneData;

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

  virtual void apply(Unit* unit, SimSceneData* data) {}

  int kind = 0;
  unsigned char registered = 0;  // listed in SimSceneData::areaStatuses
  std::string name;
  unsigned char applied = 0;
  int persistent = 0;
  int turnsLeft = 0;
  int area[MAP_CELLS] = {};  // cells the status covers (> 0)
};

class Paralyze : public UnitState {
 public:
  Paralyze() : UnitState(STATUS_PARALYZE, 2, 2, 0) {}
  void apply(Unit* unit, SimSceneData* data) override;
};

// Runs the units' skills; holds the cell a skill was aimed at.
class SkillExecutor {
 public:
  // Every skill but "charm" is aimed through the attack-target choice.
  static bool needsTarget(const std::string& skillId) { return skillId != "charm"; }
  void run(const std::string& skillId, Unit* unit, SimSceneData* data);

  int targetX = 0, targetY = 0;
  int putItemIndex = 0;
};
