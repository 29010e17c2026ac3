// The battle's panels and the damage pop-ups above them.
#include <algorithm>
#include <climits>
#include <string>

#include "battle/battle_state.h"
#include "battle/scene/draw/battle_panels.h"
#include "battle/scene/sim_scene_draw.h"
#include "battle/sim_scene_data.h"
#include "battle/units/skills.h"
#include "battle/units/statuses.h"
#include "platform/dx.h"
#include "shell/layer.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "shell/window_layer.h"

namespace {

// Panel texts stand on a soft shadow two pixels down and right.
void shadowText(const SimSceneDraw& draw, int x, int y, const std::string& text, int colour, int font) {
  // The shadow goes down first at 200 alpha so the opaque text lands on top of it.
  dxSetBlendMode(BLEND_ALPHA, 200);
  dxDrawTextWithFont(x + 2, y + 2, text.c_str(), draw.black, font);
  dxSetBlendMode(BLEND_ALPHA, 255);
  dxDrawTextWithFont(x, y, text.c_str(), colour, font);
}

std::string withNumber(const std::string& head, int value) { return head + intToString(value); }

// Any of the saved records of STAGE4 (9, 10, 11) unlocked.
bool stage4Open() {
  // Indices 9 to 11 are read only as far as the list reaches; a list of 9 records or fewer makes
  // this false.
  const auto& list = systemData.stageRecords;
  for (size_t i = 9; i <= 11 && i < list.size(); ++i)
    if (list[i].unlocked) return true;
  return false;
}

bool cursorOnMaterial(const SimSceneData& d) {
  const Map& m = *d.map;
  // An off-grid cursor, an object index outside objectTable or a null entry all count as no
  // material.
  if (!cellInGrid(d.cursorX, d.cursorY)) return false;
  const int o = m.object[cellIndex(d.cursorX, d.cursorY)];
  return o >= 0 && o < static_cast<int>(m.objectTable.size()) && m.objectTable[o] != nullptr &&
         m.objectTable[o]->isMaterial;
}

void drawUnitPanel(SimSceneDraw& draw, SimSceneData& d, int state) {
  // The unit panel shows only in these four states, and only with a valid selected unit.
  const bool panelState =
      state == NATURAL || state == MENU || state == EDIT_UNIT_DATA || state == ATTACK_CHOICE;
  const int count = static_cast<int>(d.units.size());
  if (!panelState || d.selectedUnit < 0 || d.selectedUnit >= count) return;
  const Unit& selected = *d.units[d.selectedUnit];
  // For a unit whose name contains BONE_RABBIT_NAME_MARK, the attribute chart is drawn at the top
  // right once any of those stage records is unlocked.
  if (selected.name.find(BONE_RABBIT_NAME_MARK) != std::string::npos && stage4Open())
    dxDrawImageStretched(630, 10, 782, 160, d.attributeChartImage, 1);

  // While aiming, the panel follows the cursor onto the unit it stands on.
  const Unit* shown = &selected;
  if (state == ATTACK_CHOICE) {
    // unitAt gives -1 for an empty cell, which keeps the selected unit on the panel.
    const int at = d.unitAt(d.cursorX, d.cursorY);
    if (at != -1) shown = d.units[at];
  }
  const Unit& u = *shown;
  const bool ally = u.side == SIDE_ALLY;
  dxDrawImageStretched(15, 395, 485, 585, ally ? d.playerWindowImage : d.enemyWindowImage, 1);
  // Only units not on SIDE_ALLY show their breakPower line.
  if (!ally)
    shadowText(draw, 270, 442, withNumber(" 結晶破壊力   ", u.breakPower), dxGetColor(100, 180, 255),
               draw.textFont);
  shadowText(draw, 200, 412, "UNIT DATA", draw.white, draw.smallFont);
  shadowText(draw, 70, 430, "名前 " + u.name, draw.white, draw.textFont);
  const int statusColour = dxGetColor(200, 200, 68);
  // Only the first status is shown; a unit with none shows 通常.
  const UnitState* status = u.statuses.empty() ? nullptr : u.statuses[0];
  if (status != nullptr) {
    shadowText(draw, 70, 456, "状態　" + status->name, statusColour, draw.textFont);
    // The turn count is placed by byte length, 10 pixels per byte: a name of four double-byte
    // characters (8 bytes) puts it at x 150.
    const int n = static_cast<int>(status->name.size());  // Shift-JIS bytes
    shadowText(draw, 10 * n + 70, 456, "      (" + intToString(status->turnsLeft) + ")", statusColour,
               draw.textFont);
  } else {
    shadowText(draw, 70, 456, "状態　通常", statusColour, draw.textFont);
  }
  shadowText(draw, 70, 484, withNumber("　　 ＨＰ　　 ", u.hp), draw.white, draw.textFont);
  shadowText(draw, 70, 524, withNumber("　　 攻撃力　 ", u.attack), draw.white, draw.textFont);
  shadowText(draw, 270, 484, withNumber("　　 移動力　 ", u.move), draw.white, draw.textFont);
  shadowText(draw, 270, 524, withNumber("　　 攻撃範囲 ", u.range), draw.white, draw.textFont);
}

void drawMapPanel(SimSceneDraw& draw, SimSceneData& d, int state) {
  bool shown = state == MOVE_CHOICE || state == MENU || state == ATTACK_CHOICE || state == CRYSTAL_PLACE ||
               state == GOLEM_CREATE || state == CRYSTAL_SHIFT;
  // Not while the start script still runs over the battle.
  if (state == NATURAL && d.conditionsShown != 0 && !session().overlayActive) shown = true;
  if (!shown || !cellInGrid(d.cursorX, d.cursorY)) return;
  const Map& m = *d.map;
  const int cell = cellIndex(d.cursorX, d.cursorY);
  dxDrawImageStretched(495, 395, 785, 585, d.window2Image, 1);
  shadowText(draw, 600, 412, "MAP DATA", draw.white, draw.smallFont);

  // The damage crystal magic would deal here.
  const int v = m.barrier[cell];
  // A crystal cell reads as infinite; any other barrier shows at 1.5 times its value, truncated,
  // so 5 shows as 7.
  const std::string barrier = v == BARRIER_CRYSTAL_CELL
                                  ? std::string("結界力　　 ∞")
                                  : withNumber("結界力　　 ", static_cast<int>(v * 1.5));
  shadowText(draw, 520, 450, barrier, draw.white, draw.textFont);

  // The bone-rabbit corpses are materials for revival, not for golems.
  const int o = m.object[cell];
  const bool corpse = o >= 19 && o <= 22;
  // ○ only for a material object outside 19 to 22; everything else, including off-table objects,
  // shows ×.
  shadowText(draw, 520, 490, cursorOnMaterial(d) && !corpse ? "ゴーレム生成　○" : "ゴーレム生成　×",
             draw.white, draw.textFont);

  const int t = m.terrain[cell];
  // Passable needs a valid, non-null chip whose cost is not COST_IMPASSABLE; entry also needs the
  // cell to be OCC_EMPTY.
  const bool passable = t >= 0 && t < static_cast<int>(m.chipTable.size()) && m.chipTable[t] != nullptr &&
                        m.chipTable[t]->cost != COST_IMPASSABLE;
  const bool enter = m.occupancy[cell] == OCC_EMPTY && passable;
  shadowText(draw, 520, 530, enter ? "進入　　　　　○" : "進入　　　　　×", draw.white, draw.textFont);
}

void drawGuideWindow(SimSceneDraw& draw, SimSceneData& d, int state) {
  // The guide window shows when the cursor is on a material or in MENU, never in VICTORY;
  // otherwise its fade resets.
  if (state == VICTORY || !(cursorOnMaterial(d) || state == MENU)) {
    draw.guideWindowAlpha = 0;
    return;
  }
  draw.guideWindowAlpha = std::min(draw.guideWindowAlpha + 55, 255);
  // The window draws at its own alpha: carry the fade-in through it.
  d.guideWindow->alpha = draw.guideWindowAlpha;
  dxSetBlendMode(BLEND_ALPHA, draw.guideWindowAlpha);
  d.guideWindow->draw();
  dxSetBlendMode(BLEND_ALPHA, 255);
}

}  // namespace

void drawBattlePanels(SimSceneDraw& draw, SimSceneData& d, int state) {
  if (d.map == nullptr) return;
  // Panels draw at full brightness with size-24 text; the size returns to 16 before the guide and
  // condition windows.
  dxSetDrawBrightness(255, 255, 255);
  dxSetDefaultFontSize(24);
  drawUnitPanel(draw, d, state);
  drawMapPanel(draw, d, state);
  dxSetDefaultFontSize(16);
  drawGuideWindow(draw, d, state);
  if (state == SHOW_CONDITIONS) {
    d.victoryWindow->draw();
    d.defeatWindow->draw();
  }
  // The battle-start layer is drawn only while its alpha is above zero.
  if (d.battleStartLayer->alpha > 0) d.battleStartLayer->draw();
}

// Up about 80 pixels, down, a small bounce, and rest 14 pixels above the start.
const int POPUP_BOUNCE[51] = {-4, -6, -8, -4, -3, -3, -3, -2, -2, -1, -1, -1, -1, -1, 0,  0,  0,
                              1,  1,  2,  2,  2,  3,  3,  4,  4,  5,  5,  -3, -3, -2, -1, -1, 0,
                              1,  2,  3,  5,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0};

void drawDamagePopups(SimSceneDraw& draw, SimSceneData& d) {
  // Set once any pop-up is drawn this frame; only the first drawn pop-up steps the shared bounce.
  bool drawn = false;
  for (Unit* u : d.units) {
    if (u->damagePopups.empty()) continue;
    // One start frame serves every unit's pop-ups: the first unit with a pop-up sets it, and only
    // a frame that draws none clears it.
    if (d.popupStartFrame == 0) d.popupStartFrame = static_cast<int>(session().activeFrameCount);
    const int t = static_cast<int>(session().activeFrameCount) - d.popupStartFrame;
    // After 60 frames the front pop-up is dropped and the bounce reset; a unit's next pop-up waits
    // for a frame with nothing drawn, which restarts the clock.
    if (t >= 60) {
      draw.popupBounce = 0;
      u->damagePopups.erase(u->damagePopups.begin());
      continue;
    }
    // Cells are placed isometrically, 48 pixels across and 29 down per step: cell (3,1) with no
    // scroll lands at (96, 116).
    const int px = 48 * (u->cellX - u->cellY) + static_cast<int>(d.scrollX);
    const int py = 29 * (u->cellX + u->cellY) + static_cast<int>(d.scrollY);
    // The number drifts right one pixel a frame for 40 frames, then holds.
    const int x = px + 36 + std::clamp(t, 0, 40);
    // All pop-ups of a frame share one bounce.
    if (!drawn && t >= 0 && t <= 50) draw.popupBounce += 2 * POPUP_BOUNCE[t];
    const int y = py + draw.popupBounce;
    // Alpha is 10 * t before frame 50 and 1755 - 30 * t from then on: 255 at t 50, 75 at t 56, 15
    // at t 58.
    const int alpha = t < 50 ? 10 * t : 1755 - 30 * t;
    dxSetBlendMode(BLEND_ALPHA, alpha);
    // A hit is stored as a negative change; the number shown is the hit.
    const int change = u->damagePopups.front();
    // INT_MIN cannot be negated in an int, so it shows as INT_MAX; a change of -12 shows 12.
    const int shown = change == INT_MIN ? INT_MAX : -change;
    dxDrawFormattedTextWithFont(x, y, dxGetColor(255, 0, 0), draw.popupFont, "%d", shown);
    dxSetBlendMode(BLEND_NONE, 0);
    drawn = true;
  }
  // With nothing drawn this frame the clock is cleared, so the next pop-up starts again at t 0.
  if (!drawn) d.popupStartFrame = 0;
}
