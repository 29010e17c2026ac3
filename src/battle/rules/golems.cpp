// Golem creation and revival: the heroine turns a golem material next to her
// into a golem, a reviver raises a bone rabbit from its corpse.
#include "battle/rules/golems.h"

#include "battle/battle_model.h"
#include "shell/system_data.h"

namespace {

// A reviver loses this many hit points for each bone rabbit it raises, shown as a pop-up of the
// loss.
constexpr int REVIVE_HP_COST = 3;

// Links an object id from the map's object layer to the name of the unit it becomes.
struct ObjectUnit {
  int object;
  const char* unit;
};

// The golem made of each material object; an object id that is not listed makes no golem.
constexpr ObjectUnit kGolemOfMaterial[] = {
    {1, "フラワーゴーレム"},  {11, "キノゴーレム"},     {23, "シルクゴーレム"},
    {27, "ロックゴーレム"},   {28, "フェザーゴーレム"}, {42, "ファイアーゴーレム"},
    {43, "ボンバーゴーレム"}, {47, "しまぱんゴーレム"}, {48, "結晶ゴーレム"},
};

// The bone rabbit raised from each corpse object, with the same ids that upkeep leaves where a
// dead rabbit fell.
constexpr ObjectUnit kRabbitOfCorpse[] = {
    {19, "骨兎クラブ"}, {20, "骨兎ハート"}, {21, "骨兎ダイヤ"}, {22, "骨兎スペード"}, {46, "骨兎ジョーカー"},
};

// A linear search where the first match wins; an unlisted id gives an empty string, which callers
// read as making nothing.
template <size_t N>
std::string unitOf(const ObjectUnit (&table)[N], int object) {
  for (const ObjectUnit& e : table)
    if (e.object == object) return e.unit;
  return std::string();
}

// Any selectedUnit out of range, including -1, gives nullptr.
Unit* actingUnit(BattleModel& d) {
  if (d.selectedUnit < 0 || d.selectedUnit >= static_cast<int>(d.units.size())) return nullptr;
  return d.units[d.selectedUnit];
}

// An out-of-range id or an empty table slot is no material, so the -1 left by a used-up material
// never counts.
bool isMaterialObject(const Map& m, int object) {
  if (object < 0 || object >= static_cast<int>(m.objectTable.size()) || m.objectTable[object] == nullptr)
    return false;
  return m.objectTable[object]->isMaterial != 0;
}

}  // namespace

bool materialAt(const Map& m, int x, int y) {
  // There is no grid check here, so callers must pass a cell inside the grid.
  const int cell = cellIndex(x, y);
  return m.occupancy[cell] == OCC_OBJECT && isMaterialObject(m, m.object[cell]);
}

std::string unitMadeOf(int object, bool reviver) {
  // A reviver raises only corpses; anyone else makes only golems.
  return reviver ? unitOf(kRabbitOfCorpse, object) : unitOf(kGolemOfMaterial, object);
}

void createUnitAtCursor(BattleModel& d, UnitSheets& sheets, int cursorX, int cursorY,
                        const std::string& name) {
  if (d.map == nullptr || !cellInGrid(cursorX, cursorY)) return;
  d.map->object[cellIndex(cursorX, cursorY)] = -1;  // the material or corpse is used up
  auto* made = new Unit(name, sheets);
  // With no acting unit, the new unit keeps the facing its constructor gave it.
  if (const Unit* creator = actingUnit(d)) made->facing = creator->facing;
  d.units.push_back(made);
  made->cellX = cursorX;
  made->cellY = cursorY;
  // Occupancy is rebuilt only after the new unit's cell is set, so the cell then counts as the
  // unit's and no longer as an object's.
  d.rebuildOccupancy();
}

void makeUnit(BattleModel& d, UnitSheets& sheets, Unit& actor, int x, int y, const std::string& name,
              bool reviver) {
  createUnitAtCursor(d, sheets, x, y, name);
  if (!reviver) {
    if (d.stageRecord != nullptr) d.stageRecord->golemsMade += 1;
    systemData.statistics.golemsMade += 1;
    systemData.statistics.addGolem(name);
    if (name == "しまぱんゴーレム") d.specialGolemMade = 1;
  } else {
    systemData.statistics.rabbitsRevived += 1;
  }
  actor.undoCell.x = actor.undoCell.y = 0;
  // This ends the actor's action; upkeep finishes an ally once hasMoved, hasActed and
  // crystalActionUsed are all 1.
  actor.hasActed = 1;
  if (reviver) {
    // Hit points may fall to zero or below, and upkeep then fades the reviver out and removes it.
    actor.hp -= REVIVE_HP_COST;
    actor.damagePopups.push_back(-REVIVE_HP_COST);
  }
}
