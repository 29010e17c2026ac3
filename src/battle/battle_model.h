// The battle model: the stage, its map and units, the crystals and statuses,
// the settings and the running record, and the flags of the action under way.
// It holds no picture handle of its own (a unit's frames are its sheets').
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/map/map.h"
#include "battle/stage/stage_data.h"
#include "battle/units/battlefield.h"
#include "battle/units/unit.h"
#include "shell/system_data.h"

class SkillExecutor;
class UnitState;

// Built on the Battlefield (map, units, selected unit, area statuses), all
// that the units' statuses and skills are given of it.
struct BattleModel : Battlefield {
  BattleModel();
  ~BattleModel();
  BattleModel(const BattleModel&) = delete;
  BattleModel& operator=(const BattleModel&) = delete;

  // Recomputes Map::occupancy: units (living or not), then crystals, then the
  // objects' footprints, each later one winning.
  void rebuildOccupancy();
  // Index of the first unit standing on the cell, -1 when none.
  int unitAt(int x, int y) const;
  // Deletes a unit taken out of the list, with its statuses (also taken out
  // of areaStatuses, which must never point at a freed status).
  void deleteUnit(Unit* unit);

  std::unique_ptr<StageRecord> stageRecord;
  std::unique_ptr<StageData> stageData;
  std::string startScript;
  std::string clearScript;
  std::string afterClearScript;
  std::string gameOverScript;
  // Shared only so that the model, which stands below the AI, lets it go
  // without knowing it: the one who makes it gives the deleter.
  std::vector<unsigned char> stageEventFlags;
  unsigned char skillAttack = 0;
  std::unique_ptr<SkillExecutor> skillExecutor;
  int cursorCrystal = -1;
  double aimCos = 0.0, aimSin = 0.0;
  int attackStartFrame = 0;
  int attackTarget = -1;
  int aiTargetUnit = -1, aiTargetCrystal = -1;
  int liftedCrystalX = -1, liftedCrystalY = -1;
  int defendedLost = 0, targetsDestroyed = 0;
  int nextCrystalDurability = 3;
  unsigned char enemyTurn = 0;
  unsigned char aiReachable = 0;
  int specialGolemMade = 0;
  int magicCellX = -1, magicCellY = -1;
  int magicWaitUnit = -1;
  int aiChoiceDelay = 0;       // frames the enemy's ATTACK_CHOICE has waited (it acts on the 20th)
  int jackSkillHoldTicks = 0;  // ticks of 5 frames Jack's skill sprite has held its picture 28
};
