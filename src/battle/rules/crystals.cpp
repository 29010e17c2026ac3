// Adding and removing crystals, the aim toward a cell, the damage step of
// crystal magic and the throw of a lifted crystal. Every change of the
// crystal list rebuilds the barriers.
#include "battle/rules/crystals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "battle/battle_model.h"
#include "shell/system_data.h"

namespace {

// Magic damage is the removed barrier value times 1.5, truncated. A barrier of 5 gives 7.
constexpr double MAGIC_DAMAGE_FACTOR = 1.5;
constexpr int SHIFT_LINE_LENGTH = 5;

Unit* actingUnit(BattleModel& d) {
  if (d.selectedUnit < 0 || d.selectedUnit >= static_cast<int>(d.units.size())) return nullptr;
  return d.units[d.selectedUnit];
}

// This maps each grid cell to the index of the crystal standing on it, or -1 if there is none. It
// must run after every erase, because the later indices shift down by one.
void reindexCrystals(Map& m) {
  std::fill(std::begin(m.crystalIndex), std::end(m.crystalIndex), -1);
  for (size_t k = 0; k < m.crystals.size(); ++k) {
    const Crystal& c = *m.crystals[k];
    if (cellInGrid(c.cellX, c.cellY)) m.crystalIndex[cellIndex(c.cellX, c.cellY)] = static_cast<int>(k);
  }
}

// An unknown facing gives a step of (0, 0).
void facingStep(int facing, int& dx, int& dy) {
  dx = dy = 0;
  switch (facing) {
    case FACING_Y_MINUS:
      dy = -1;
      break;
    case FACING_X_PLUS:
      dx = 1;
      break;
    case FACING_Y_PLUS:
      dy = 1;
      break;
    case FACING_X_MINUS:
      dx = -1;
      break;
    default:
      break;
  }
}

// Without a chip table no cell is impassable. A terrain value outside the table counts as chip 0.
bool impassable(const Map& m, int cell) {
  if (m.chipTable.empty()) return false;
  int t = m.terrain[cell];
  if (t < 0 || t >= static_cast<int>(m.chipTable.size())) t = 0;  // drawn as chip 0
  return m.chipTable[t] != nullptr && m.chipTable[t]->cost == COST_IMPASSABLE;
}

}  // namespace

// The new crystal is taken from nextCrystalDurability, which holds a lifted crystal's durability.
// A preview keeps that value pending for the real placement; a real placement resets it to the
// maximum.
bool placeCrystal(BattleModel& d, int x, int y, bool preview) {
  if (d.map == nullptr || !cellInGrid(x, y)) return false;
  Map& m = *d.map;
  m.crystals.push_back(new Crystal(x, y, d.nextCrystalDurability));
  if (!preview) d.nextCrystalDurability = CRYSTAL_MAX_DURABILITY;
  m.crystalIndex[cellIndex(x, y)] = static_cast<int>(m.crystals.size()) - 1;
  m.occupancy[cellIndex(x, y)] = OCC_CRYSTAL;
  m.rebuildBarriers();
  return true;
}

void removeCrystal(BattleModel& d, int x, int y) {
  if (d.map == nullptr) return;
  Map& m = *d.map;
  if (!cellInGrid(x, y)) return;  // no preview crystal stands
  // If no crystal stands at the cell, nothing is removed.
  const int k = m.crystalIndex[cellIndex(x, y)];
  if (k < 0 || k >= static_cast<int>(m.crystals.size())) return;
  delete m.crystals[k];
  m.crystals.erase(m.crystals.begin() + k);
  // Also when none remain: a stale barrier would keep the last crystal's
  // cell marked as a crystal, and the preview could never stand there again.
  m.rebuildBarriers();
  // Indices after the erased crystal have shifted, so the cell lookup and the occupancy are
  // rebuilt.
  reindexCrystals(m);
  d.rebuildOccupancy();
}

// The cos and sin of the aim are stored as a side effect. The facing follows the longer axis, and
// ties are settled in the order of the tests. For (dx, dy) = (2, -2) the result is Y_MINUS, and
// for (2, 2) it is X_PLUS. At dx = dy = 0 the unit keeps its facing.
int faceToward(BattleModel& d, int x, int y) {
  Unit* unit = actingUnit(d);
  if (unit == nullptr) return FACING_X_MINUS;
  const int dx = x - unit->cellX, dy = y - unit->cellY;
  // The screen direction of the diamond projection.
  const double angle = std::atan2((dx + dy) * 0.6, dx - dy);
  d.aimCos = std::cos(angle);
  d.aimSin = std::sin(angle);
  if (dy < 0 && std::abs(dx) <= std::abs(dy)) return FACING_Y_MINUS;
  if (dx > 0 && std::abs(dy) <= std::abs(dx)) return FACING_X_PLUS;
  if (dx < 0 && std::abs(dy) <= std::abs(dx)) return FACING_X_MINUS;
  if (dy > 0 && std::abs(dx) <= std::abs(dy)) return FACING_Y_PLUS;
  return unit->facing;
}

void castCrystalMagic(BattleModel& d, int x, int y) {
  if (d.map == nullptr) return;
  Map& m = *d.map;
  // A cell chosen earlier for the magic takes precedence over the coordinates passed in.
  if (d.magicCellX != -1) {
    x = d.magicCellX;
    y = d.magicCellY;
  }
  LinkSet group;
  if (cellInGrid(x, y)) {
    const int k = m.crystalIndex[cellIndex(x, y)];
    // The group is the set of linked crystal indices. It stays empty when no crystal stands there,
    // so nothing is removed and no damage is dealt.
    if (k >= 0 && k < static_cast<int>(m.crystals.size())) group = m.crystals[k]->links;
  }
  // This snapshot lets the damage pass find the cells whose barrier changed.
  const std::vector<int> before(std::begin(m.barrier), std::end(m.barrier));

  // Highest index first keeps the lower indices of the group valid.
  std::vector<int> members(group.begin(), group.end());
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    if (*it < 0 || *it >= static_cast<int>(m.crystals.size())) continue;
    Crystal* c = m.crystals[*it];
    m.barrier[cellIndex(c->cellX, c->cellY)] = 0;
    delete c;
    m.crystals.erase(m.crystals.begin() + *it);
  }
  m.rebuildBarriers();
  d.rebuildOccupancy();

  // This table maps each cell to the index of the unit standing on it.
  std::vector<int> standing(kMapCells, -1);  // the later of two units on a cell wins
  for (size_t i = 0; i < d.units.size(); ++i)
    if (cellInGrid(d.units[i]->cellX, d.units[i]->cellY))
      standing[cellIndex(d.units[i]->cellX, d.units[i]->cellY)] = static_cast<int>(i);
  reindexCrystals(m);

  bool hit = false;
  for (int row = 0; row < MAP_SIZE; ++row) {
    for (int col = 0; col < MAP_SIZE; ++col) {
      const int cell = cellIndex(col, row);
      // Only enemy units on cells whose barrier value changed are hit. Their damage comes from the
      // value before the removal.
      if (before[cell] == m.barrier[cell] || standing[cell] == -1) continue;
      Unit& target = *d.units[standing[cell]];
      if (target.side != SIDE_ENEMY) continue;
      const int damage = static_cast<int>(before[cell] * MAGIC_DAMAGE_FACTOR);
      target.hp -= damage;
      target.damagePopups.push_back(-damage);
      if (d.stageRecord != nullptr) {
        // A cast counts once, at its first hit, and the record keeps the largest single hit. The
        // statistics add up every hit, even without a record.
        if (!hit) d.stageRecord->magicCasts += 1;
        d.stageRecord->maxMagicDamage = std::max(d.stageRecord->maxMagicDamage, damage);
      }
      hit = true;
      systemData.statistics.magicDamage += damage;
    }
  }
}

// While carrying a lifted crystal, the unit spends its crystal action and not its turn. Clearing
// the undo cell means the move can no longer be taken back.
void keepPreviewCrystal(BattleModel& d, Unit& unit) {
  if (d.map != nullptr) std::fill(std::begin(d.map->targetCells), std::end(d.map->targetCells), 0);
  if (d.liftedCrystalX != -1) {
    unit.crystalActionUsed = 1;
    d.liftedCrystalX = d.liftedCrystalY = -1;
    d.nextCrystalDurability = CRYSTAL_MAX_DURABILITY;
  } else {
    unit.hasActed = 1;
  }
  unit.undoCell.x = unit.undoCell.y = 0;
}

void dropLiftedCrystal(BattleModel& d, const Unit& unit) {
  if (d.liftedCrystalX == -1) return;
  int dx = 0, dy = 0;
  facingStep(unit.facing, dx, dy);
  placeCrystal(d, unit.cellX + dx, unit.cellY + dy, false);
  d.liftedCrystalX = d.liftedCrystalY = -1;
  // This reset also covers the case where the cell in front is off the grid and placeCrystal
  // placed nothing.
  d.nextCrystalDurability = CRYSTAL_MAX_DURABILITY;
}

// Only the durability is recorded here; the crystal itself is not removed.
void liftCrystal(BattleModel& d, int x, int y) {
  if (d.map == nullptr || !cellInGrid(x, y)) return;
  const Map& m = *d.map;
  const int k = m.crystalIndex[cellIndex(x, y)];
  if (k >= 0 && k < static_cast<int>(m.crystals.size())) d.nextCrystalDurability = m.crystals[k]->durability;
}

// Every cell is set to -1, then the origin and up to five empty, passable cells ahead are set to
// 1. The line stops at the first blocked cell or at the grid's edge. Facing X_PLUS from (3, 4)
// with something at (6, 4) marks (3, 4), (4, 4) and (5, 4). An unknown facing marks only the
// origin.
void markCrystalShiftLine(BattleModel& d, int x, int y, int facing) {
  if (d.map == nullptr) return;
  Map& m = *d.map;
  d.liftedCrystalX = x;
  d.liftedCrystalY = y;
  std::fill(std::begin(m.targetCells), std::end(m.targetCells), -1);
  if (!cellInGrid(x, y)) return;
  m.targetCells[cellIndex(x, y)] = 1;
  int dx = 0, dy = 0;
  facingStep(facing, dx, dy);
  if (dx == 0 && dy == 0) return;
  for (int i = 1; i <= SHIFT_LINE_LENGTH; ++i) {
    const int cx = x + i * dx, cy = y + i * dy;
    if (!cellInGrid(cx, cy)) break;  // the grid's edge ends the line
    const int cell = cellIndex(cx, cy);
    if (m.occupancy[cell] != OCC_EMPTY || impassable(m, cell)) break;
    m.targetCells[cell] = 1;
  }
}
