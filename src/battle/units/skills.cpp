#include "battle/units/skills.h"

#include "battle/battle_model.h"
#include "battle/units/statuses.h"

const int PUT_ITEM_MATERIALS[kPutItemMaterialCount] = {11, 1, 23, 27, 28, 42, 43, 47};

namespace {

constexpr int kFullStatusTurns = 2;

// Makes a status, hands it to the unit and applies it at once.
void giveStatus(UnitState* status, Unit* unit, BattleModel* data) {
  unit->statuses.push_back(status);
  status->apply(unit, data);
  status->applied = 1;
}

}  // namespace

SkillExecutor::SkillExecutor() {
  const std::pair<const char*, Handler> table[] = {
      {"paralyze", &SkillExecutor::paralyze}, {"charm", &SkillExecutor::charm},
      {"dragon", &SkillExecutor::dragon},     {"explosion", &SkillExecutor::explosion},
      {"putItem", &SkillExecutor::putItem},
  };
  int slot = 0;
  for (const auto& [id, handler] : table) {
    handlerIndex[id] = slot;
    handlers[slot++] = handler;
  }
}

void SkillExecutor::run(const std::string& skillId, Unit* unit, BattleModel* data) {
  const auto it = handlerIndex.find(skillId);
  if (it == handlerIndex.end() || it->second < 0 || it->second >= SKILL_HANDLER_SLOTS) return;
  const Handler handler = handlers[it->second];
  if (handler != nullptr && data != nullptr) (this->*handler)(unit, data);
}

void SkillExecutor::paralyze(Unit* unit, BattleModel* data) {
  if (unit == nullptr) return;
  if (UnitState* s = findStatus(*unit, STATUS_PARALYZE)) {
    s->turnsLeft = kFullStatusTurns;
    return;
  }
  giveStatus(new Paralyze(), unit, data);
}

void SkillExecutor::charm(Unit* unit, BattleModel* data) {
  if (unit == nullptr) return;
  if (UnitState* s = findStatus(*unit, STATUS_TEMPT)) {
    s->turnsLeft = kFullStatusTurns;
    return;
  }
  giveStatus(new Tempt(), unit, data);
}

void SkillExecutor::explosion(Unit* unit, BattleModel* data) {
  // A lit fuse is not lit again, nor lengthened.
  if (unit == nullptr || findStatus(*unit, STATUS_IGNITION) != nullptr) return;
  giveStatus(new Explosion(), unit, data);
}

void SkillExecutor::dragon(Unit*, BattleModel* data) {
  if (data->selectedUnit < 0 || data->selectedUnit >= static_cast<int>(data->units.size())) return;
  const int damage = static_cast<int>(data->units[data->selectedUnit]->attack * DRAGON_DAMAGE_FACTOR);
  const int cross[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (Unit* u : data->units) {
    if (u->side != SIDE_ENEMY) continue;
    for (const auto& c : cross) {
      const int x = targetX + c[0], y = targetY + c[1];
      if (!cellInGrid(x, y) || u->cellX != x || u->cellY != y) continue;
      u->hp -= damage;
      u->damagePopups.push_back(-damage);
    }
  }
}

void SkillExecutor::putItem(Unit*, BattleModel* data) {
  if (putItemIndex < 0 || putItemIndex >= kPutItemMaterialCount) putItemIndex = 0;
  if (putItemIndex == kPutItemMaterialCount - 1) data->specialMaterialPlaced = 1;
  if (data->map != nullptr && cellInGrid(targetX, targetY))
    data->map->object[cellIndex(targetX, targetY)] = PUT_ITEM_MATERIALS[putItemIndex];
  putItemIndex += 1;
  // The special material comes once: after it the cycle leaves it out.
  const int limit = data->specialMaterialPlaced ? kPutItemMaterialCount - 2 : kPutItemMaterialCount - 1;
  if (putItemIndex > limit) putItemIndex = 0;
}
