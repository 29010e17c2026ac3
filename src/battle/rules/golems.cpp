// Golem creation and revival: the heroine turns a golem material next to her
// into a golem, a reviver raises a bone rabbit from its corpse.
#include <string>

#include "battle/battle_state.h"
#include "battle/sim_scene_data.h"
#include "platform/dx.h"
#include "shell/keys.h"
#include "shell/system_data.h"

namespace {

constexpr int REVIVE_HP_COST = 3;

struct ObjectUnit {
  int object;
  const char* unit;
};

constexpr ObjectUnit kGolemOfMaterial[] = {
    {1, "フラワーゴーレム"},  {11, "キノゴーレム"},     {23, "シルクゴーレム"},
    {27, "ロックゴーレム"},   {28, "フェザーゴーレム"}, {42, "ファイアーゴーレム"},
    {43, "ボンバーゴーレム"}, {47, "しまぱんゴーレム"}, {48, "結晶ゴーレム"},
};

constexpr ObjectUnit kRabbitOfCorpse[] = {
    {19, "骨兎クラブ"}, {20, "骨兎ハート"}, {21, "骨兎ダイヤ"}, {22, "骨兎スペード"}, {46, "骨兎ジョーカー"},
};

template <size_t N>
std::string unitOf(const ObjectUnit (&table)[N], int object) {
  for (const ObjectUnit& e : table)
    if (e.object == object) return e.unit;
  return std::string();
}

Unit* actingUnit(SimSceneData& d) {
  if (d.selectedUnit < 0 || d.selectedUnit >= static_cast<int>(d.units.size())) return nullptr;
  return d.units[d.selectedUnit];
}

bool isMaterialObject(const Map& m, int object) {
  if (object < 0 || object >= static_cast<int>(m.objectTable.size()) || m.objectTable[object] == nullptr)
    return false;
  return m.objectTable[object]->isMaterial != 0;
}

}  // namespace

int SimSceneData::updateGolemCreation() {
  Unit* unit = actingUnit(*this);
  if (unit == nullptr || map == nullptr) return NATURAL;
  Map& m = *map;
  unit->facing = faceToward(cursorX, cursorY);
  const bool onUnit = cursorX == unit->cellX && cursorY == unit->cellY;
  if (keyPressed(DIK_Z) && !onUnit) {
    const bool reviver = unit->hasCommand("再生");
    const int cell = cellIndex(cursorX, cursorY);
    const int object = m.object[cell];
    if (m.occupancy[cell] == OCC_OBJECT && isMaterialObject(m, object)) {
      // A reviver raises only corpses; anyone else makes only golems.
      const std::string name = reviver ? unitOf(kRabbitOfCorpse, object) : unitOf(kGolemOfMaterial, object);
      if (name.empty()) return GOLEM_CREATE;
      createUnitAtCursor(name);
      if (!reviver) {
        if (stageRecord != nullptr) stageRecord->golemsMade += 1;
        systemData.statistics.golemsMade += 1;
        systemData.statistics.addGolem(name);
        if (name == "しまぱんゴーレム") specialGolemMade = 1;
      } else {
        systemData.statistics.rabbitsRevived += 1;
      }
      unit->undoCell.x = unit->undoCell.y = 0;
      unit->hasActed = 1;
      cursorX = unit->cellX;
      cursorY = unit->cellY;
      if (reviver) {
        unit->hp -= REVIVE_HP_COST;
        unit->damagePopups.push_back(-REVIVE_HP_COST);
      }
      dxPlaySound(golemCreateSound, PLAY_BACKGROUND, 1);
      return GOLEM_EFFECT;
    }
  }
  if (keyPressed(DIK_X)) {
    cursorX = unit->cellX;
    cursorY = unit->cellY;
    return NATURAL;
  }
  return GOLEM_CREATE;
}

void SimSceneData::createUnitAtCursor(const std::string& name) {
  if (map == nullptr || !cellInGrid(cursorX, cursorY)) return;
  map->object[cellIndex(cursorX, cursorY)] = -1;  // the material or corpse is used up
  auto* made = new Unit(name, *unitSheets);
  if (const Unit* creator = actingUnit(*this)) made->facing = creator->facing;
  units.push_back(made);
  made->cellX = cursorX;
  made->cellY = cursorY;
  rebuildOccupancy();
}
