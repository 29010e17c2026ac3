/*
 * Turns a running battle into a StageFile and saves it. stageFileFromBattle copies the map's
 * terrain, objects and crystal cells, one entry per unit, the record's targets and the stage
 * data's settings. writeBattleStageFile only passes that result to writeStageFile, so any change
 * to what gets saved belongs in stageFileFromBattle.
 */
#include "battle/stage/stage_writer.h"

#include <cstring>

#include "battle/map/map.h"
#include "battle/stage/stage_data.h"
#include "battle/units/unit.h"
#include "shell/system_data.h"

StageFile stageFileFromBattle(const Map* map, const std::vector<Unit*>& units, const StageRecord* record,
                              const StageData* settings) {
  StageFile stage;
  if (map != nullptr) {
    // This is a raw byte copy, so Map::terrain and Map::object must match StageFile's arrays in
    // size and element type.
    std::memcpy(stage.terrain, map->terrain, sizeof stage.terrain);
    std::memcpy(stage.object, map->object, sizeof stage.object);
    // Only each crystal's cell is stored.
    for (const Crystal* c : map->crystals) stage.crystals.emplace_back(c->cellX, c->cellY);
  }
  for (const Unit* u : units) {
    // Unit fields are filled by position, so this list must follow the order of StageFile's unit
    // fields. Current values are saved, so a wounded unit keeps its hp below maxHP.
    stage.units.push_back({u->name, u->side, u->cellX, u->cellY, u->facing, u->maxHP, u->hp, u->dimOnAttack,
                           u->breakPower, u->move, u->attack, u->range});
  }
  StageSettings& s = stage.settings;
  if (record != nullptr)
    for (int i = 0; i < 4; ++i) s.targets[i] = record->targets[i];
  if (const StageData* d = settings) {
    s.cursorStartX = d->cursorStartX;
    s.cursorStartY = d->cursorStartY;
    s.scrollStartX = d->scrollStartX;
    s.scrollStartY = d->scrollStartY;
    s.victoryType = d->victoryType;
    // Lists longer than kStageNameSlots are cut there. A shorter list leaves the remaining slots
    // as a new StageFile has them.
    for (int i = 0; i < kStageNameSlots && i < static_cast<int>(d->targetNames.size()); ++i)
      s.targetNames[i] = d->targetNames[static_cast<size_t>(i)];
    s.victoryCount = d->victoryCount;
    s.victoryTurn = d->victoryTurn;
    for (int i = 0; i < 4; ++i) s.victoryArea[i] = d->victoryArea[i];
    s.defeatType = d->defeatType;
    for (int i = 0; i < kStageNameSlots && i < static_cast<int>(d->defendedNames.size()); ++i)
      s.defendedNames[i] = d->defendedNames[static_cast<size_t>(i)];
    s.defeatCount = d->defeatCount;
    s.defeatTurn = d->defeatTurn;
    for (int i = 0; i < 4; ++i) s.defeatArea[i] = d->defeatArea[i];
    for (int i = 0; i < 4; ++i) s.mapArea[i] = d->mapArea[i];
    s.bgmIndex = d->bgmIndex;
  }
  return stage;
}

bool writeBattleStageFile(const Map* map, const std::vector<Unit*>& units, const StageRecord* record,
                          const StageData* settings, const char* path, std::string* fault) {
  return writeStageFile(stageFileFromBattle(map, units, record, settings), path, fault);
}
