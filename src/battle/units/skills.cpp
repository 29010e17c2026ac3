/*
 * Runs unit skills by id. The constructor fills a name-to-slot map and a slot table of
 * member-function pointers, and run looks the id up and calls the handler on this object.
 * paralyze, charm and explosion attach a status to the unit and apply it at once. dragon and
 * putItem act on targetX and targetY, so the caller must set those before run. putItemIndex
 * carries the material cycle from one call to the next.
 */
#include "battle/units/skills.h"

#include "battle/map/map.h"
#include "battle/units/battlefield.h"
#include "battle/units/statuses.h"
#include "battle/units/unit.h"

const int PUT_ITEM_MATERIALS[kPutItemMaterialCount] = {11, 1, 23, 27, 28, 42, 43, 47};

namespace {

constexpr int kFullStatusTurns = 2;

// Makes a status, hands it to the unit and applies it at once.
void giveStatus(UnitState* status, Unit* unit, Battlefield* field) {
  // The unit's status list now holds the status, and stepStatuses deletes it once its turns run
  // out.
  unit->statuses.push_back(status);
  status->apply(unit, field);
  // Marking it applied stops stepStatuses from applying it a second time in the same phase.
  status->applied = 1;
}

}  // namespace

SkillExecutor::SkillExecutor() {
  const std::pair<const char*, Handler> table[] = {
      {"paralyze", &SkillExecutor::paralyze}, {"charm", &SkillExecutor::charm},
      {"dragon", &SkillExecutor::dragon},     {"explosion", &SkillExecutor::explosion},
      {"putItem", &SkillExecutor::putItem},
  };
  // Slots follow table order, so "paralyze" gets slot 0 and "putItem" slot 4. The table must stay
  // within SKILL_HANDLER_SLOTS entries.
  int slot = 0;
  for (const auto& [id, handler] : table) {
    handlerIndex[id] = slot;
    handlers[slot++] = handler;
  }
}

void SkillExecutor::run(const std::string& skillId, Unit* unit, Battlefield* field) {
  const auto it = handlerIndex.find(skillId);
  // A slot outside the handler array is refused, just like an unknown id.
  if (it == handlerIndex.end() || it->second < 0 || it->second >= SKILL_HANDLER_SLOTS) return;
  const Handler handler = handlers[it->second];
  // A null field makes the call do nothing, even for handlers that never read it.
  if (handler != nullptr && field != nullptr) (this->*handler)(unit, field);
}

void SkillExecutor::paralyze(Unit* unit, Battlefield* field) {
  if (unit == nullptr) return;
  if (UnitState* s = findStatus(*unit, STATUS_PARALYZE)) {
    // Renewing only resets turnsLeft to 2. Apply is not run again here.
    s->turnsLeft = kFullStatusTurns;
    return;
  }
  giveStatus(new Paralyze(), unit, field);
}

void SkillExecutor::charm(Unit* unit, Battlefield* field) {
  if (unit == nullptr) return;
  if (UnitState* s = findStatus(*unit, STATUS_TEMPT)) {
    s->turnsLeft = kFullStatusTurns;
    return;
  }
  giveStatus(new Tempt(), unit, field);
}

void SkillExecutor::explosion(Unit* unit, Battlefield* field) {
  // A lit fuse is not lit again, nor lengthened.
  if (unit == nullptr || findStatus(*unit, STATUS_IGNITION) != nullptr) return;
  giveStatus(new Explosion(), unit, field);
}

void SkillExecutor::dragon(Unit*, Battlefield* field) {
  if (field->selectedUnit < 0 || field->selectedUnit >= static_cast<int>(field->units.size())) return;
  // The damage comes from the selected unit, not the unit argument, and is truncated: attack 5
  // gives 7 (5 * 1.5 = 7.5).
  const int damage = static_cast<int>(field->units[field->selectedUnit]->attack * DRAGON_DAMAGE_FACTOR);
  const int cross[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (Unit* u : field->units) {
    if (u->side != SIDE_ENEMY) continue;
    for (const auto& c : cross) {
      const int x = targetX + c[0], y = targetY + c[1];
      // Each enemy is checked against all five cells. It can sit on only one of them, so it is hit
      // at most once.
      if (!cellInGrid(x, y) || u->cellX != x || u->cellY != y) continue;
      // hp can drop below zero here; nothing in this handler removes the unit.
      u->hp -= damage;
      u->damagePopups.push_back(-damage);
    }
  }
}

void SkillExecutor::putItem(Unit*, Battlefield* field) {
  // An index out of range restarts the cycle at the first material.
  if (putItemIndex < 0 || putItemIndex >= kPutItemMaterialCount) putItemIndex = 0;
  if (putItemIndex == kPutItemMaterialCount - 1) field->specialMaterialPlaced = 1;
  if (field->map != nullptr && cellInGrid(targetX, targetY))
    field->map->object[cellIndex(targetX, targetY)] = PUT_ITEM_MATERIALS[putItemIndex];
  putItemIndex += 1;
  // The special material comes once: after it the cycle leaves it out.
  const int limit = field->specialMaterialPlaced ? kPutItemMaterialCount - 2 : kPutItemMaterialCount - 1;
  if (putItemIndex > limit) putItemIndex = 0;
}
