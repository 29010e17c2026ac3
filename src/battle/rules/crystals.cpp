// Adding and removing crystals, the aim toward a cell, and the damage step of
// crystal magic. Every change of the crystal list rebuilds the barriers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "battle/sim_scene_data.h"
#include "shell/system_data.h"

namespace {

constexpr double MAGIC_DAMAGE_FACTOR = 1.5;

Unit* actingUnit(SimSceneData& d) {
  if (d.selectedUnit < 0 || d.selectedUnit >= static_cast<int>(d.units.size())) return nullptr;
  return d.units[d.selectedUnit];
}

void reindexCrystals(Map& m) {
  std::fill(std::begin(m.crystalIndex), std::end(m.crystalIndex), -1);
  for (size_t k = 0; k < m.crystals.size(); ++k) {
    const Crystal& c = *m.crystals[k];
    if (cellInGrid(c.cellX, c.cellY)) m.crystalIndex[cellIndex(c.cellX, c.cellY)] = static_cast<int>(k);
  }
}

}  // namespace

void SimSceneData::placeCrystal(int x, int y) {
  if (map == nullptr) return;
  if (x == -1) {
    x = cursorX;
    y = cursorY;
  }
  if (!cellInGrid(x, y)) return;
  Map& m = *map;
  m.crystals.push_back(new Crystal(x, y, nextCrystalDurability));
  if (crystalPreview) {
    previewCrystalX = x;
    previewCrystalY = y;
  } else {
    nextCrystalDurability = CRYSTAL_MAX_DURABILITY;
  }
  m.crystalIndex[cellIndex(x, y)] = static_cast<int>(m.crystals.size()) - 1;
  m.occupancy[cellIndex(x, y)] = OCC_CRYSTAL;
  m.rebuildBarriers();
}

void SimSceneData::removeCrystal() {
  if (map == nullptr) return;
  Map& m = *map;
  int x = cursorX, y = cursorY;
  if (crystalPreview) {
    x = previewCrystalX;
    y = previewCrystalY;
    previewCrystalX = previewCrystalY = -1;
  }
  if (!cellInGrid(x, y)) return;  // no preview crystal stands
  const int k = m.crystalIndex[cellIndex(x, y)];
  if (k < 0 || k >= static_cast<int>(m.crystals.size())) return;
  delete m.crystals[k];
  m.crystals.erase(m.crystals.begin() + k);
  // Also when none remain: a stale barrier would keep the last crystal's
  // cell marked as a crystal, and the preview could never stand there again.
  m.rebuildBarriers();
  reindexCrystals(m);
  rebuildOccupancy();
}

int SimSceneData::faceToward(int x, int y) {
  Unit* unit = actingUnit(*this);
  if (unit == nullptr) return FACING_X_MINUS;
  const int dx = x - unit->cellX, dy = y - unit->cellY;
  // The screen direction of the diamond projection.
  const double angle = std::atan2((dx + dy) * 0.6, dx - dy);
  aimCos = std::cos(angle);
  aimSin = std::sin(angle);
  if (dy < 0 && std::abs(dx) <= std::abs(dy)) return FACING_Y_MINUS;
  if (dx > 0 && std::abs(dy) <= std::abs(dx)) return FACING_X_PLUS;
  if (dx < 0 && std::abs(dy) <= std::abs(dx)) return FACING_X_MINUS;
  if (dy > 0 && std::abs(dx) <= std::abs(dy)) return FACING_Y_PLUS;
  return unit->facing;
}

void SimSceneData::castCrystalMagic() {
  if (map == nullptr) return;
  Map& m = *map;
  int x = cursorX, y = cursorY;
  if (magicCellX != -1) {
    x = magicCellX;
    y = magicCellY;
  }
  LinkSet group;
  if (cellInGrid(x, y)) {
    const int k = m.crystalIndex[cellIndex(x, y)];
    if (k >= 0 && k < static_cast<int>(m.crystals.size())) group = m.crystals[k]->links;
  }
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
  rebuildOccupancy();

  std::vector<int> standing(kMapCells, -1);  // the later of two units on a cell wins
  for (size_t i = 0; i < units.size(); ++i)
    if (cellInGrid(units[i]->cellX, units[i]->cellY))
      standing[cellIndex(units[i]->cellX, units[i]->cellY)] = static_cast<int>(i);
  reindexCrystals(m);

  bool hit = false;
  for (int row = 0; row < MAP_SIZE; ++row) {
    for (int col = 0; col < MAP_SIZE; ++col) {
      const int cell = cellIndex(col, row);
      if (before[cell] == m.barrier[cell] || standing[cell] == -1) continue;
      Unit& target = *units[standing[cell]];
      if (target.side != SIDE_ENEMY) continue;
      const int damage = static_cast<int>(before[cell] * MAGIC_DAMAGE_FACTOR);
      target.hp -= damage;
      target.damagePopups.push_back(-damage);
      if (stageRecord != nullptr) {
        if (!hit) stageRecord->magicCasts += 1;
        stageRecord->maxMagicDamage = std::max(stageRecord->maxMagicDamage, damage);
      }
      hit = true;
      systemData.statistics.magicDamage += damage;
    }
  }
  previewCrystalX = previewCrystalY = -1;
}
