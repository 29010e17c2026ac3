// The player's hand on the battle: the free-cursor state, choosing where to
// walk and whom to strike, and the unit command menu. The enemy phase walks
// the same move and attack choices with the AI in place of the keys.
#include <string>

#include "battle/ai/enemy_ai.h"
#include "battle/battle_state.h"
#include "battle/editor/editor_window.h"
#include "battle/map/ranges.h"
#include "battle/rules/crystals.h"
#include "battle/rules/upkeep.h"
#include "battle/scene/acting_unit.h"
#include "battle/scene/states/state_steps.h"
#include "battle/sim_scene_data.h"
#include "battle/units/skills.h"
#include "battle/units/statuses.h"
#include "platform/dx.h"
#include "shell/keys.h"
#include "shell/session.h"

namespace {

// Resets every one of the `kMapCells` entries of a map layer. `targetCells` is cleared with -1,
// the other range layers with 0, and cells above 0 count as in range.
void clearLayer(int* layer, int value = 0) { std::fill(layer, layer + kMapCells, value); }

// The palette entry the debug key places: the editor palette's unit choice,
// -1 when it lies past the palette (which scrolls without bound).
int paletteChoice(const SimSceneData& d) {
  // With no palette window, or too few palette choices to hold a unit entry, the first palette
  // entry (0) is used.
  if (d.paletteWindow == nullptr || d.paletteWindow->choices.size() <= EDITOR_UNITS) return 0;
  const int c = d.paletteWindow->choices[EDITOR_UNITS];
  return c >= 0 && c < kUnitPaletteSize ? c : -1;
}

// Pins the cell if it is not pinned yet, or unpins it if it is. The x and y lists are parallel, so
// both erase together at the same index and both push together.
void togglePin(Map& m, int x, int y) {
  auto& p = m.pinnedCells;
  for (size_t i = 0; i < p.x.size() && i < p.y.size(); ++i) {
    if (p.x[i] == x && p.y[i] == y) {
      p.x.erase(p.x.begin() + static_cast<long>(i));
      p.y.erase(p.y.begin() + static_cast<long>(i));
      return;
    }
  }
  p.x.push_back(x);
  p.y.push_back(y);
}

// Moves the menu cursor on past commands the unit cannot use now.
void skipUnavailable(SimSceneData& d, const Unit& unit, bool upward) {
  // The walk makes at most n steps, so with every command unavailable it comes back to its start
  // after one full lap and stops there. A command kind `commandAvailable` does not know (-1) is
  // logged and skipped like an unavailable one.
  const int n = static_cast<int>(unit.commands.size());
  for (int tries = 0; tries < n; ++tries) {
    const int available = SimSceneData::commandAvailable(unit, *unit.commands[d.menuCursor]);
    if (available == 1) return;
    if (available < 0) dxDebugString("アクトタイプがデフォルトに来た");
    // The cursor moves with wrap-around, in the same direction as the key that moved it. For
    // example, with n = 4 going up from 0 gives (0 + 3) % 4 = 3.
    d.menuCursor = upward ? (d.menuCursor + n - 1) % n : (d.menuCursor + 1) % n;
  }
}

}  // namespace

// ----------------------------------------------------------------- NATURAL

int SimNaturalState::update() {
  SimSceneData& d = *data;
  Map& m = *d.map;
  // The cursor's unit and crystal are looked up again every frame, so the guide text and the other
  // states always see the cell under the cursor as it is now.
  d.selectedUnit = d.unitAt(d.cursorX, d.cursorY);
  d.cursorCrystal = -1;
  for (size_t i = 0; i < m.crystals.size(); ++i) {
    if (m.crystals[i]->cellX == d.cursorX && m.crystals[i]->cellY == d.cursorY) {
      d.cursorCrystal = static_cast<int>(i);
      break;
    }
  }
  Unit* unit = actingUnit(d);

  // Z first removes any crystal preview. It then opens the unit menu for an ally, shows an enemy's
  // move range, or opens the system menu on an empty, finished or dying cell.
  if (keyPressed(DIK_Z)) {
    if (d.crystalPreview) {
      removeCursorCrystal(d);
      d.crystalPreview = 0;
    }
    // A dying unit only fades out: it takes no more commands.
    if (unit == nullptr || unit->finished || unit->hp <= 0) return SIM_MENU;
    if (unit->side == SIDE_ALLY) {
      if (unit->commands.empty()) return NATURAL;
      // A cursor left over from another unit's menu may lie past this unit's list, so it starts
      // again at the first command.
      if (d.menuCursor < 0 || d.menuCursor >= static_cast<int>(unit->commands.size())) d.menuCursor = 0;
      skipUnavailable(d, *unit, false);
      return MENU;
    }
    if (unit->side == SIDE_ENEMY) {
      // This only shows how far the enemy can walk. The mode stays NATURAL, and X on an empty cell
      // clears the range again.
      clearLayer(m.moveRange);
      fillMoveRange(m, unit->cellX, unit->cellY, unit->move, unit->side, 0);
    }
    return NATURAL;
  }

  if (keyPressed(DIK_X)) {
    if (unit != nullptr) {
      const auto& undo = unit->undoCell;
      // A zero undo coordinate means no undo: acting with a targetless skill sets it to 0,0. The
      // saved cell must also still be inside the grid and empty. If all this holds, the unit goes
      // back, facing and all, and can move again.
      if (unit->hasMoved == 1 && undo.x != 0 && undo.y != 0 && cellInGrid(undo.x, undo.y) &&
          m.occupancy[cellIndex(undo.x, undo.y)] == OCC_EMPTY) {
        unit->cellX = undo.x;
        unit->cellY = undo.y;
        unit->facing = undo.facing;
        unit->hasMoved = 0;
        unit->finished = 0;
        d.moveCursorTo(unit->cellX, unit->cellY);
        // The area statuses are recomputed for the unit's old place.
        resetAreaStatuses(d);
      }
    } else {
      clearLayer(m.moveRange);
    }
  }

  if (keyPressed(DIK_B)) togglePin(m, d.cursorX, d.cursorY);

  if (keyPressed(DIK_V)) {
    if (d.crystalPreview) removeCursorCrystal(d);
    d.crystalPreview = d.crystalPreview ? 0 : 1;
  }

  if (session().debugMode) {
    if (keyPressed(DIK_K)) {
      // Debug K deletes every unit and empties the list, so no index into it is left pointing
      // anywhere.
      for (Unit* u : d.units) d.deleteUnit(u);
      d.units.clear();
      d.selectedUnit = -1;
    }
    if (keyPressed(DIK_2)) {
      const int at = d.unitAt(d.cursorX, d.cursorY);
      const int choice = paletteChoice(d);
      // Debug 2 places the chosen palette unit on an empty cell, or removes the unit standing on
      // the cursor. Nothing is placed while the palette choice is out of range (-1).
      if (at == -1 && choice >= 0) {
        Unit* placed = new Unit(UNIT_PALETTE_NAMES[choice], *d.unitSheets);
        placed->cellX = d.cursorX;
        placed->cellY = d.cursorY;
        d.units.push_back(placed);
        // The cell is marked with the unit's side at once, so lookups on the same frame see it.
        m.occupancy[cellIndex(d.cursorX, d.cursorY)] = placed->side;
      } else if (at != -1) {
        Unit* taken = d.units[at];
        d.units.erase(d.units.begin() + at);
        d.deleteUnit(taken);
        d.selectedUnit = -1;
      }
    }
    // K and 2 may have changed the list: look the cell up again.
    const int at = d.unitAt(d.cursorX, d.cursorY);
    if (keyPressed(DIK_T) && at != -1) {
      auto* paralysis = new Paralyze();
      paralysis->turnsLeft = 3;  // one more than a skill gives
      d.units[at]->statuses.push_back(paralysis);
    }
  }
  return NATURAL;
}

// ------------------------------------------------------------- MOVE_CHOICE

int SimMoveChoiceState::update() {
  SimSceneData& d = *data;
  Map& m = *d.map;
  Unit* unit = actingUnit(d);
  if (unit == nullptr) return NATURAL;
  // On the player's turn, Z picks the cursor cell and X returns the cursor to the unit. On the
  // enemy's turn, the AI picks the cell instead.
  if (!d.enemyTurn) {
    if (!keyPressed(DIK_Z)) {
      if (keyPressed(DIK_X)) {
        d.cursorX = unit->cellX;
        d.cursorY = unit->cellY;
        return NATURAL;
      }
      return MOVE_CHOICE;
    }
    // Occupied cells, the unit's own included, are no destination.
    if (m.occupancy[cellIndex(d.cursorX, d.cursorY)] != OCC_EMPTY) return MOVE_CHOICE;
    m.pathTargetX = d.cursorX;
    m.pathTargetY = d.cursorY;
  } else if (enemyAIOf(d).chooseMoveDestination() == -1) {
    unit->hasMoved = 1;  // nothing to go for: it stays
    return NATURAL;
  }
  findPath(m, *unit);
  // The cell and facing before the walk are saved, so X in the free-cursor state can undo the
  // move.
  unit->undoCell.x = unit->cellX;
  unit->undoCell.y = unit->cellY;
  unit->undoCell.facing = unit->facing;
  clearLayer(m.moveRange);
  return MOVEING;
}

// ----------------------------------------------------------- ATTACK_CHOICE

int SimAttackChoiceState::update() {
  SimSceneData& d = *data;
  Map& m = *d.map;
  Unit* actor = actingUnit(d);
  if (actor == nullptr) return NATURAL;
  if (d.enemyTurn) {
    // Each update call counts one, so an enemy shows its choice for 20 calls before it strikes.
    d.aiChoiceDelay += 1;
    if (d.aiChoiceDelay < 20) return ATTACK_CHOICE;
  }
  bool cellSkill = false;
  if (!d.enemyTurn) {
    if (!keyPressed(DIK_Z)) {
      if (keyPressed(DIK_X)) {
        clearLayer(m.attackRange);
        d.cursorX = actor->cellX;
        d.cursorY = actor->cellY;
        d.skillAttack = 0;
        return NATURAL;
      }
      return ATTACK_CHOICE;
    }
    const int cx = d.cursorX, cy = d.cursorY;
    if (d.skillAttack) {
      // "ミリア"'s skill needs no unit: it hits an empty cell with nonzero terrain.
      if (actor->name == "ミリア") {
        cellSkill = m.occupancy[cellIndex(cx, cy)] == OCC_EMPTY && m.terrain[cellIndex(cx, cy)] != 0;
      } else if (actor->name == "ジャック") {
        // "ジャック"'s skill is valid when an enemy stands on the cursor cell or on one of its four
        // direct neighbours.
        const int around[5][2] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        for (const auto& a : around) {
          const int x = cx + a[0], y = cy + a[1];
          if (cellInGrid(x, y) && m.occupancy[cellIndex(x, y)] == OCC_ENEMY) cellSkill = true;
        }
      }
    }
    const bool fireSkill = actor->name == "ファイアーゴーレム" && d.skillAttack;
    bool found = false;
    for (size_t i = 0; i < d.units.size() && !found; ++i) {
      Unit* u = d.units[i];
      if (u->cellX != cx || u->cellY != cy) continue;
      // "ファイアーゴーレム"'s skill targets only a "ボンバーゴーレム" on the cell. Any other attack targets a
      // non-ally other than the actor itself. At most one unit is marked.
      const bool target = fireSkill ? u->name == "ボンバーゴーレム" : (u != actor && u->side != SIDE_ALLY);
      if (!target) continue;
      u->targeted = 1;
      d.attackTarget = static_cast<int>(i);
      found = true;
    }
    // A Z press on a cell that has no valid target and is no valid skill cell is ignored.
    if (!found && !cellSkill) return ATTACK_CHOICE;
  }

  const Unit* struck = nullptr;
  // The strike goes to the first unit in the list that is flagged as targeted and stands inside
  // the attack range. This works the same way for units the AI flagged and for units marked above.
  for (const Unit* u : d.units) {
    if (u->targeted && cellInGrid(u->cellX, u->cellY) && m.attackRange[cellIndex(u->cellX, u->cellY)] > 0) {
      struck = u;
      break;
    }
  }
  if (cellSkill || struck != nullptr) {
    if (cellSkill)
      actor->facing = faceToward(d, d.cursorX, d.cursorY);
    else
      actor->facing = faceToward(d, struck->cellX, struck->cellY);
    // The skill executor is told the chosen cell. For a cell skill that cell may have no unit on
    // it.
    if (d.skillExecutor) {
      d.skillExecutor->targetX = d.cursorX;
      d.skillExecutor->targetY = d.cursorY;
    }
    d.cursorX = actor->cellX;
    d.cursorY = actor->cellY;
    d.aiChoiceDelay = 0;
    return ATTACK;
  }
  for (const Crystal* c : m.crystals) {
    if (c->targeted && cellInGrid(c->cellX, c->cellY) && m.attackRange[cellIndex(c->cellX, c->cellY)] > 0) {
      actor->facing = faceToward(d, c->cellX, c->cellY);
      d.cursorX = actor->cellX;
      d.cursorY = actor->cellY;
      // As for a unit: the next enemy waits its own 20 frames again.
      d.aiChoiceDelay = 0;
      return ATTACK;
    }
  }
  // Nothing can be struck. The enemy's target flag is dropped, and the actor's action is used up
  // either way.
  d.aiChoiceDelay = 0;
  if (d.enemyTurn && d.aiTargetUnit >= 0 && d.aiTargetUnit < static_cast<int>(d.units.size()))
    d.units[d.aiTargetUnit]->targeted = 0;
  actor->hasActed = 1;
  return NATURAL;
}

// -------------------------------------------------------------------- MENU

int SimUnitMenuState::update() {
  SimSceneData& d = *data;
  Map& m = *d.map;
  Unit* unit = actingUnit(d);
  if (unit == nullptr || unit->commands.empty()) return NATURAL;
  const int n = static_cast<int>(unit->commands.size());
  // The cursor is brought back into range before it moves, because it is also used by other
  // windows and states.
  if (d.menuCursor < 0 || d.menuCursor >= n) d.menuCursor = 0;

  const bool up = keyPressed(DIK_UP);
  if (up)
    d.menuCursor = (d.menuCursor + n - 1) % n;
  else if (keyPressed(DIK_DOWN))
    d.menuCursor = (d.menuCursor + 1) % n;
  // After a move with DOWN, the skip continues downward as well; only UP makes it go up.
  skipUnavailable(d, *unit, up);

  if (keyPressed(DIK_Z)) {
    const std::string& name = unit->commands[d.menuCursor]->name;
    // Each command only works while its turn resource is still unused. A used one falls through,
    // and the menu stays as it is.
    if (name == "移動" && !unit->hasMoved) {
      clearLayer(m.moveRange);
      fillMoveRange(m, unit->cellX, unit->cellY, unit->move, unit->side, 0);
      d.menuCursor = 0;
      return MOVE_CHOICE;
    }
    if ((name == "攻撃" || name == "特技") && !unit->hasActed) {
      if (name == "特技" && !SkillExecutor::needsTarget(unit->skills[0])) {
        // A skill without a target runs at once; the menu stays open.
        if (d.skillExecutor) d.skillExecutor->run(unit->skills[0], unit, &d);
        unit->hasActed = 1;
        // Once the skill has run, the undo cell is set to 0,0, so X in the free-cursor state no
        // longer walks the unit back.
        unit->undoCell.x = unit->undoCell.y = 0;
        d.menuCursor = 0;
        return MENU;
      }
      clearLayer(m.attackRange);
      fillAttackRange(m, unit->cellX, unit->cellY, unit->range);
      d.menuCursor = 0;
      if (name == "特技") d.skillAttack = 1;
      return ATTACK_CHOICE;
    }
    if (name == "待機") {
      // A unit with moves, action and crystal action all used finishes at once. Otherwise the
      // player is asked to confirm ending early.
      if (unit->hasMoved && unit->hasActed && unit->crystalActionUsed) {
        unit->finished = 1;
        d.menuCursor = 0;
        return NATURAL;
      }
      d.dialogAnswer = -1;
      d.buildConfirmDialog(CONFIRM_END_ACTION);
      return CONFIRM;
    }
    if (name == "クリスタル" && !unit->hasActed) {
      d.menuCursor = 0;
      clearLayer(m.targetCells, -1);
      // The crystal can go on the unit's own cell or one of its four neighbours, as long as that
      // cell is inside the grid.
      const int around[5][2] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
      for (const auto& a : around) {
        const int x = unit->cellX + a[0], y = unit->cellY + a[1];
        if (cellInGrid(x, y)) m.targetCells[cellIndex(x, y)] = 1;
      }
      return CRYSTAL_PLACE;
    }
    if (name == "ゴーレム生成" && !unit->hasActed) {
      d.menuCursor = 0;
      return GOLEM_CREATE;
    }
    if (name == "再生" && !unit->hasActed) {
      d.menuCursor = 0;
      // "再生" needs more than 3 HP. Otherwise the menu stays open with the cursor set on entry 2.
      if (unit->hp > 3) return GOLEM_CREATE;
      d.menuCursor = 2;
      return MENU;
    }
    if (name == "結晶化") {
      d.buildConfirmDialog(CONFIRM_CRYSTALLIZE);
      d.menuCursor = 0;
      d.dialogAnswer = -1;
      return CONFIRM;
    }
    if (name == "結晶飛ばし" && !unit->crystalActionUsed) {
      d.menuCursor = 0;
      return CRYSTAL_SHIFT;
    }
  }
  if (keyPressed(DIK_X)) {
    d.menuCursor = 0;
    return NATURAL;
  }
  return MENU;
}
