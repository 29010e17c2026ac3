/*
 * Gives the statuses their effects and runs their life cycle. Statuses with an area are listed in
 * Battlefield::areaStatuses once, through registerArea. stepStatuses applies pending statuses,
 * then removes spent ones from both lists and deletes them. The turn-end functions clear applied,
 * so that the next step applies those statuses again.
 */
#include "battle/units/statuses.h"

#include <algorithm>

#include "battle/map/map.h"
#include "battle/map/ranges.h"
#include "battle/units/battlefield.h"
#include "battle/units/unit.h"

namespace {

void registerArea(UnitState& status, Battlefield& field) {
  // The flag keeps a status that is applied in every phase from being listed more than once.
  if (status.registered) return;
  field.areaStatuses.push_back(&status);
  status.registered = 1;
}

}  // namespace

void Paralyze::apply(Unit* unit, Battlefield*) {
  if (unit != nullptr) unit->hasMoved = 1;
}

void Tempt::apply(Unit* unit, Battlefield* field) {
  // The area is cleared before refilling because apply runs again in later phases, and the unit
  // may have moved.
  std::fill(std::begin(area), std::end(area), 0);
  if (unit != nullptr) fillDistance(unit->cellX, unit->cellY, area, 9);
  if (field != nullptr) registerArea(*this, *field);
}

void Explosion::apply(Unit* unit, Battlefield* field) {
  std::fill(std::begin(area), std::end(area), 0);
  if (unit == nullptr || field == nullptr) return;
  const int ux = unit->cellX, uy = unit->cellY;
  auto inBlock = [&](int x, int y) { return x >= ux - 1 && x <= ux + 1 && y >= uy - 1 && y <= uy + 1; };
  for (int x = ux - 1; x <= ux + 1; ++x)
    for (int y = uy - 1; y <= uy + 1; ++y)
      if (cellInGrid(x, y)) area[cellIndex(x, y)] = 1;
  registerArea(*this, *field);
  // While turns remain, apply only marks the 3 x 3 block. An Explosion starts with 1 turn;
  // countDownStatuses brings it to 0, and the next apply sets off the blast.
  if (turnsLeft != 0) return;
  // The blast is twice the golem's HP, taken before anyone is hit.
  const int damage = 2 * unit->hp;
  for (Unit* u : field->units) {
    // Allies in the block other than the golem itself are not hit.
    const bool struck = u == unit || (u->side == SIDE_ENEMY && inBlock(u->cellX, u->cellY));
    if (!struck) continue;
    u->damagePopups.push_back(-damage);
    u->hp -= damage;
  }
}

UnitState* findStatus(const Unit& unit, const std::string& name) {
  for (UnitState* s : unit.statuses)
    if (s != nullptr && s->name == name) return s;
  return nullptr;
}

void stepStatuses(Unit& unit, Battlefield& field) {
  // Applying may explode a golem, which changes nothing in this list.
  for (size_t i = 0; i < unit.statuses.size(); ++i) {
    UnitState* s = unit.statuses[i];
    if (s != nullptr && !s->applied) {
      s->apply(&unit, &field);
      s->applied = 1;
    }
  }
  auto& list = unit.statuses;
  for (auto it = list.begin(); it != list.end();) {
    UnitState* s = *it;
    if (s != nullptr && s->turnsLeft >= 1) {
      ++it;
      continue;
    }
    auto& areas = field.areaStatuses;
    // The status is removed from areaStatuses before the delete, so that list keeps no pointer to
    // freed memory. A null entry is erased from the unit's list as well.
    areas.erase(std::remove(areas.begin(), areas.end(), s), areas.end());
    delete s;
    it = list.erase(it);
  }
}

void clearStatusesAtTurnEnd(Unit& unit) {
  for (UnitState* s : unit.statuses)
    if (s != nullptr && !s->persistent) s->applied = 0;
}

void countDownStatuses(Unit& unit) {
  for (UnitState* s : unit.statuses) {
    if (s == nullptr) continue;
    // An Explosion at 1 drops to 0 here. The next stepStatuses applies it, which sets off the
    // blast, and then removes it because turnsLeft is below 1.
    s->turnsLeft -= 1;
    if (!s->persistent) s->applied = 0;
  }
}
