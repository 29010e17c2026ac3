/*
 * Draws one battle frame from the shared SimSceneData; draw() is the single entry point and passes
 * the battle state to each step. While images still load asynchronously, only the loading picture
 * shows. After that it paints, in order: the background, the back layer of cells (tiles, area
 * statuses, range markers and barrier backs), the cursor grid, the front layer (units, objects,
 * crystals and barrier fronts), the overhead cursor and fog, and then the panel, effect, editor
 * and menu drawers. Brightness and blend mode are global draw state, so each step puts back what
 * it changed, usually to the map's brightness. markerPulsePhase moves forward once per drawn frame
 * and makes markers and barriers pulse; other animations take their frame from the session's
 * active frame counter.
 */
#include "battle/scene/sim_scene_draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/battle_state.h"
#include "battle/scene/draw/battle_panels.h"
#include "battle/scene/draw/editor_draw.h"
#include "battle/scene/draw/effects_draw.h"
#include "battle/sim_scene_data.h"
#include "battle/units/skills.h"
#include "battle/units/statuses.h"
#include "platform/dx.h"
#include "shell/layer.h"
#include "shell/session.h"
#include "shell/window_layer.h"

namespace {

// The screen point of a cell: the top-left corner of its tile's box.
int cellPointX(const SimSceneData& d, int x, int y) { return 48 * (x - y) + static_cast<int>(d.scrollX); }
// Isometric projection: one step in x moves a cell 48 right and 29 down, and one step in y moves
// it 48 left and 29 down. Cell (2,1) at scroll (100,50) lands at (148,137). The scroll is
// truncated before it is added.
int cellPointY(const SimSceneData& d, int x, int y) { return 29 * (x + y) + static_cast<int>(d.scrollY); }
// The exact point: the sum truncated (differs by a pixel while walking).
int exactPointX(const SimSceneData& d, int x, int y) { return static_cast<int>(48 * (x - y) + d.scrollX); }
// With scrollX -10.6 and x-y of 1, cellPointX gives 48-10=38 but exactPointX gives trunc(37.4)=37.
// That one-pixel gap is why markers and statuses use this form.
int exactPointY(const SimSceneData& d, int x, int y) { return static_cast<int>(29 * (x + y) + d.scrollY); }

// The result runs from base to base+amplitude; for example (120,50) gives 50..170.
int pulseAlpha(double phase, double amplitude, int base) {
  return static_cast<int>(std::fabs(std::sin(phase) * amplitude) + base);
}

// Returns the counter mod period, divided by per, mod count. frameOf(4,60,15) at counter 47 gives
// 47/15=3, so frame 3. A period or per of zero or less returns 0, and a count below 1 counts as 1,
// so no modulo by zero happens.
int frameOf(int count, int period, int per) {
  if (period <= 0 || per <= 0) return 0;
  return static_cast<int>(session().activeFrameCount % static_cast<uint32_t>(period)) / per %
         std::max(count, 1);
}

}  // namespace

// Keeps d both as the base's data and as the typed sim; the three font handles made here are freed
// in the destructor.
SimSceneDraw::SimSceneDraw(SimSceneData* d) : SceneDraw(d), sim(d) {
  dxLogText("SimSceneDraw　コンストラクタ\n");
  popupFont = dxCreateFont("じゃぽねすく", 40, 3, FONT_ANTIALIAS_EDGE, 0, -1, 0, -1);
  textFont = dxCreateFont(nullptr, 20, 5, FONT_ANTIALIAS, -1, -1, 0, -1);
  smallFont = dxCreateFont(nullptr, 16, 5, FONT_ANTIALIAS, -1, -1, 0, -1);
}

SimSceneDraw::~SimSceneDraw() {
  dxDeleteHandle(popupFont);
  dxDeleteHandle(smallFont);
  dxDeleteHandle(textFont);
}

void SimSceneDraw::draw(int state) {
  SimSceneData& d = *sim;
  if (dxGetAsyncLoadCount() != 0) {
    dxDrawImage(0, 0, d.loadingImage, 1);
    return;
  }
  // With no map nothing is drawn, and the pulse phase does not advance.
  if (d.map == nullptr) return;
  // At 0.02 per frame, |sin| repeats about every 157 drawn frames.
  markerPulsePhase += 0.02;
  const int b = d.map->brightness;
  dxSetDrawBrightness(b, b, b);
  dxDrawImageStretched(0, 0, 800, 600, d.backgroundImage, 1);
  drawCellsBack(state);

  // Pinned cells are drawn at full brightness, whatever the map's brightness is.
  dxSetDrawBrightness(255, 255, 255);
  const auto& pins = d.map->pinnedCells;
  for (size_t i = 0; i < pins.x.size() && i < pins.y.size(); ++i)
    dxDrawImage(cellPointX(d, pins.x[i], pins.y[i]), cellPointY(d, pins.x[i], pins.y[i]), d.markerImage, 1);

  // No cursor grid is drawn while a unit walks.
  if (state != MOVEING) {
    dxDrawImage(cellPointX(d, d.cursorX, d.cursorY), cellPointY(d, d.cursorX, d.cursorY), d.gridLineImage, 1);
    // The cross is shown only for a valid selected unit outside ATTACK, with skillAttack set,
    // whose sheet has marksCross.
    const SkillSheet* skill = d.selectedUnit >= 0 && d.selectedUnit < static_cast<int>(d.units.size()) &&
                                      state != ATTACK && d.skillAttack
                                  ? skillSheetOf(d.units[d.selectedUnit]->name)
                                  : nullptr;
    if (skill != nullptr && skill->marksCross) {
      const int around[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
      for (const auto& a : around) {
        const int x = d.cursorX + a[0], y = d.cursorY + a[1];
        dxDrawImage(cellPointX(d, x, y), cellPointY(d, x, y), d.gridLineImage, 1);
      }
    }
  }

  drawCellsFront(state);
  dxSetDrawBrightness(b, b, b);
  drawCursors(state);
  drawFog();
  drawBattleEffects(d, state);
  drawDamagePopups(*this, d);
  drawBattlePanels(*this, d, state);
  drawEditorAndDebug(*this, d, state);
  drawBattleMenus(*this, d, state);
  drawEditorTextField(d);
  drawBattleLastLayer(*this, d, state);
}

void SimSceneDraw::drawTile(int x, int y, int picture, double scale) {
  int w = 0, h = 0;
  dxGetImageSize(picture, &w, &h);
  const int px = cellPointX(*sim, x, y), py = cellPointY(*sim, x, y);
  dxDrawImageStretched(px, py, px + static_cast<int>(w * scale), py + static_cast<int>(h * scale), picture,
                       1);
}

// Tiles, range markers and the back of the barriers.
void SimSceneDraw::drawCellsBack(int state) {
  SimSceneData& d = *sim;
  Map& m = *d.map;
  const int chips = static_cast<int>(m.chipTable.size());
  const int* markLayer = nullptr;
  int markImage = -1;
  // The state picks which per-cell layer is marked. NATURAL, MOVE_CHOICE and MOVEING use the move
  // range; ATTACK_CHOICE uses the attack range; the crystal and golem states use target cells with
  // the attack-range picture. Any other state shows no markers.
  if (state == NATURAL || state == MOVE_CHOICE || state == MOVEING) {
    markLayer = m.moveRange;
    markImage = d.moveRangeImage;
  } else if (state == ATTACK_CHOICE) {
    markLayer = m.attackRange;
    markImage = d.attackRangeImage;
  } else if (state == CRYSTAL_PLACE || state == GOLEM_CREATE || state == CRYSTAL_SHIFT) {
    markLayer = m.targetCells;
    markImage = d.attackRangeImage;
  }
  const int markAlpha = pulseAlpha(markerPulsePhase, 120, 50);
  const int areaAlpha = pulseAlpha(markerPulsePhase, 40, 20);
  // Areas follow their units again once a walk ends; none show during it.
  std::vector<const UnitState*> areas;
  if (state != MOVEING) {
    for (const UnitState* s : d.areaStatuses)
      if (s != nullptr && s->applied) areas.push_back(s);
  }
  for (int x = 0; x < MAP_SIZE; ++x) {
    for (int y = 0; y < MAP_SIZE; ++y) {
      const double sx = 48.0 * (x - y) + d.scrollX, sy = 29.0 * (x + y) + d.scrollY;
      // Culls cells whose point lies outside a margin around the 800x600 screen. For example, cell
      // (0,5) at zero scroll has sx=-240 and is skipped.
      if (!(-114 < sx && sx < 786 && -89 < sy && sy < 611)) continue;
      const int cell = cellIndex(x, y);
      int t = m.terrain[cell];
      // Bad terrain is written back to the map as 0, so it stays repaired in later frames. If the
      // chip table is empty, t<chips fails and no tile is drawn.
      if (t < 0 || t > CHIP_COUNT - 1 || t >= chips) {
        m.terrain[cell] = 0;
        t = 0;
      }
      if (t < chips) drawTile(x, y, m.chipTable[t]->image, 1.0);
      // Each applied area status that is positive on this cell adds its own overlay, so
      // overlapping areas stack.
      for (const UnitState* s : areas) {
        if (s->area[cell] <= 0) continue;
        dxSetBlendMode(BLEND_ALPHA, areaAlpha);
        dxDrawImage(cellPointX(d, x, y), cellPointY(d, x, y), d.skillRangeImage, 1);
      }
      if (markLayer != nullptr && markLayer[cell] > 0) {
        dxSetBlendMode(BLEND_ALPHA, markAlpha);
        dxDrawImage(exactPointX(d, x, y), exactPointY(d, x, y), markImage, 1);
      }
      // Blend mode goes back to opaque before the barrier, which sets its own alpha.
      dxSetBlendMode(BLEND_ALPHA, 255);
      drawBarrier(x, y, cellPointX(d, x, y), cellPointY(d, x, y), false);
    }
  }
}

// The back pass maps BARRIER_CRYSTAL_CELL or v up to 2 to RANGE_1, v 3-5 to RANGE_2, 6-8 to
// RANGE_3, 9-11 to RANGE_4, and higher values to RANGE_5. The front pass draws only v from 6 to
// 9999. For example, v=7 draws RANGE_3 behind the units and RANGE_3_FRONT in front.
void SimSceneDraw::drawBarrier(int x, int y, int px, int py, bool front) {
  SimSceneData& d = *sim;
  const int v = d.map->barrier[cellIndex(x, y)];
  if (v < 1) return;
  int picture;
  if (front) {
    if (v < 6 || v > 9999) return;
    picture = v <= 8 ? CRYSTAL_RANGE_3_FRONT : v <= 11 ? CRYSTAL_RANGE_4_FRONT : CRYSTAL_RANGE_5_FRONT;
  } else if (v == BARRIER_CRYSTAL_CELL || v <= 2) {
    picture = CRYSTAL_RANGE_1;
  } else {
    picture = v <= 5    ? CRYSTAL_RANGE_2
              : v <= 8  ? CRYSTAL_RANGE_3
              : v <= 11 ? CRYSTAL_RANGE_4
                        : CRYSTAL_RANGE_5;
  }
  // For v=4, a=12, so the pulse runs from 32 to 132 and is capped at 80. Values at or above
  // BARRIER_CRYSTAL_CELL get no extra.
  const int a = v < BARRIER_CRYSTAL_CELL ? std::min(3 * v, 90) : 0;
  dxSetBlendMode(BLEND_ALPHA, std::min(pulseAlpha(markerPulsePhase, 100, 20 + a), 80));
  // The picture sits 70 pixels above the cell point.
  dxDrawImage(px, py - 70, d.crystalRangeImages[picture], 1);
  dxSetBlendMode(BLEND_ALPHA, 255);
}

// Units, objects, crystals and the front of the barriers.
void SimSceneDraw::drawCellsFront(int state) {
  SimSceneData& d = *sim;
  Map& m = *d.map;
  const int objects = static_cast<int>(m.objectTable.size());
  for (int x = 0; x < MAP_SIZE; ++x) {
    for (int y = 0; y < MAP_SIZE; ++y) {
      const double sx = 48.0 * (x - y) + d.scrollX, sy = 29.0 * (x + y) + d.scrollY;
      // Culls only past the right and bottom edges, because tall pictures from cells beyond the
      // top or left can still reach the screen.
      if (!(sx < 836 && sy < 661)) continue;
      const int cell = cellIndex(x, y);
      // Every unit is checked for every visible cell, so units on one cell are drawn in list
      // order.
      for (size_t i = 0; i < d.units.size(); ++i) {
        const Unit& u = *d.units[i];
        if (u.cellX != x || u.cellY != y) continue;
        // An unfinished unit is drawn at full brightness. A finished unit turns grey on a map
        // brighter than 128. On a dimmer map, a finished unit stays at full brightness only if it
        // is selected or targeted; otherwise it takes the map's brightness.
        if (!u.finished) {
          dxSetDrawBrightness(255, 255, 255);
        } else if (m.brightness > 128) {
          dxSetDrawBrightness(128, 128, 128);
        } else if (static_cast<int>(i) == d.selectedUnit || u.targeted) {
          dxSetDrawBrightness(255, 255, 255);
        } else {
          dxSetDrawBrightness(m.brightness, m.brightness, m.brightness);
        }
        if (u.alpha != 255) dxSetBlendMode(BLEND_ALPHA, u.alpha);
        if (u.attacking)
          drawAttackingUnit(d.units, static_cast<int>(i));
        else
          drawUnit(d.units, static_cast<int>(i), state);
        if (u.alpha != 255) dxSetBlendMode(BLEND_NONE, 255);
        // normalBrightness is applied after each unit, then the map's brightness is applied before
        // objects.
        dxSetDrawBrightness(m.normalBrightness, m.normalBrightness, m.normalBrightness);
      }
      dxSetDrawBrightness(m.brightness, m.brightness, m.brightness);

      const int o = m.object[cell];
      if (o >= 0 && o < objects && m.objectTable[o] != nullptr) {
        const MapObject& obj = *m.objectTable[o];
        // The tree turns see-through while the cursor stands behind it.
        const bool behind = o == 0 && ((d.cursorX == x - 1 && d.cursorY >= y - 2 && d.cursorY <= y) ||
                                       (d.cursorY == y - 1 && d.cursorX >= x - 2 && d.cursorX <= x));
        if (behind) dxSetBlendMode(BLEND_ALPHA, 60);
        const int px = static_cast<int>(d.scrollX) - obj.offsetX + 48 * (x - y);
        const int py = static_cast<int>(d.scrollY) - obj.offsetY + 29 * (x + y);
        int picture = obj.image;
        // The period is frameCount*animSpeed, so each frame lasts animSpeed counter ticks. An
        // index outside frames draws picture -1.
        if (obj.frameCount > 0 && obj.animSpeed > 0) {
          const size_t k =
              static_cast<size_t>(frameOf(obj.frameCount, obj.frameCount * obj.animSpeed, obj.animSpeed));
          picture = k < obj.frames.size() ? obj.frames[k] : -1;
        }
        dxDrawImage(px, py, picture, 1);
        if (behind) dxSetBlendMode(BLEND_ALPHA, 255);
      }

      // The preview cell's crystal is skipped here because drawCursors draws it half-transparent.
      if (m.occupancy[cell] == OCC_CRYSTAL && !(x == d.previewCrystalX && y == d.previewCrystalY)) {
        const int k = m.crystalIndex[cell];
        if (k >= 0 && k < static_cast<int>(m.crystals.size())) {
          const Crystal& c = *m.crystals[k];
          // Dims with wear: durability 30 of 60 gives 127. A maxDurability of 0 or less keeps it
          // at 255.
          const int cb = c.maxDurability > 0 ? 255 * c.durability / c.maxDurability : 255;
          dxSetDrawBrightness(cb, cb, cb);
          dxDrawImage(cellPointX(d, x, y) + 16, cellPointY(d, x, y) - 40, d.crystalFrames[frameOf(4, 60, 15)],
                      1);
          dxSetDrawBrightness(m.normalBrightness, m.normalBrightness, m.normalBrightness);
        }
      }
      drawBarrier(x, y, cellPointX(d, x, y), cellPointY(d, x, y), true);
    }
  }
}

void SimSceneDraw::drawUnit(const std::vector<Unit*>& units, int index, int state) {
  const SimSceneData& d = *sim;
  const Unit& u = *units[index];
  // A walker is placed from where its walk began, on the scroll of that
  // moment, so it keeps its place on screen while the map slides under it.
  double X, Y, scrollX, scrollY;
  if (u.walking) {
    X = u.walkStart.x + u.stepX;
    Y = u.walkStart.y + u.stepY;
    scrollX = d.walkScrollX;
    scrollY = d.walkScrollY;
  } else {
    X = u.cellX + u.stepX;
    Y = u.cellY + u.stepY;
    scrollX = d.scrollX;
    scrollY = d.scrollY;
  }
  const int bx = static_cast<int>(scrollX) + static_cast<int>(48 * (X - Y)) + 8;
  const int by = static_cast<int>(scrollY) + static_cast<int>(29 * (X + Y)) + 8;
  // Two sheets serve four facings: the X facings are mirrored, and the minus facings use the back
  // sheet.
  const bool back = u.facing == FACING_Y_MINUS || u.facing == FACING_X_MINUS;
  const int kind =
      back ? (u.walking ? ANIM_WALK_BACK : ANIM_IDLE_BACK) : (u.walking ? ANIM_WALK_FRONT : ANIM_IDLE_FRONT);
  const int speed = u.animSpeed[kind];
  int p = 0;
  // With speed 10 and 4 frames, the counter mod 39 divided by 10 gives p from 0 to 3. When
  // speed*frames-1 is 0 or less, p stays 0.
  if (speed > 0 && speed * u.animFrameCount[kind] - 1 > 0)
    p = static_cast<int>(session().activeFrameCount %
                         static_cast<uint32_t>(speed * u.animFrameCount[kind] - 1)) /
        speed;
  // A unit that has moved and acted, or is finished, holds frame 0.
  if ((u.hasMoved && u.hasActed) || u.finished) p = 0;
  p = std::clamp(p, 0, UNIT_FRAME_SLOTS - 1);
  int picture;
  // A walk frame of -1 falls back to the idle frame of the same slot.
  if (back)
    picture = u.walking && u.walkBackFrames[p] != -1 ? u.walkBackFrames[p] : u.idleBackFrames[p];
  else
    picture = u.walking && u.walkFrontFrames[p] != -1 ? u.walkFrontFrames[p] : u.idleFrontFrames[p];
  const int px = bx + u.offsetX, py = by + u.offsetY;
  if (u.facing == FACING_X_PLUS || u.facing == FACING_X_MINUS)
    dxDrawImageMirrored(px, py, picture, 1);
  else
    dxDrawImage(px, py, picture, 1);
  // The first status shows above the unit's own cell, not where it walks.
  if (state != MOVEING && !u.statuses.empty() && u.statuses[0] != nullptr) {
    const std::string& status = u.statuses[0]->name;
    const int sx = exactPointX(d, u.cellX, u.cellY), sy = exactPointY(d, u.cellX, u.cellY);
    if (status == STATUS_PARALYZE)
      dxDrawImage(sx + 32, sy - 50, d.paralysisFrames[frameOf(2, 10, 5)], 1);
    else if (status == STATUS_IGNITION)
      dxDrawImage(sx + 32, sy - 70, d.ignitionFrames[frameOf(2, 20, 10)], 1);
  }
  // Allies whose name contains the mark show a heart animation of 6 frames, each 4 ticks long.
  if (u.side == SIDE_ALLY && u.name.find(BONE_RABBIT_NAME_MARK) != std::string::npos)
    dxDrawImage(px, py - 40, d.heartImages[frameOf(6, 24, 4)], 1);
}

void SimSceneDraw::drawAttackingUnit(const std::vector<Unit*>& units, int index) {
  const SimSceneData& d = *sim;
  Unit& u = *units[index];
  const double X = u.cellX + u.stepX, Y = u.cellY + u.stepY;
  const int bx = static_cast<int>(d.scrollX) + static_cast<int>(48 * (X - Y)) + 8;
  const int by = static_cast<int>(d.scrollY) + static_cast<int>(29 * (X + Y)) + 8;
  int dx = 0, dy = 0;
  attackDrawShiftOf(u.name, u.facing, dx, dy);
  const int ox = u.offsetX + dx, oy = u.offsetY + dy;
  const SkillSheet* skill = d.skillAttack ? skillSheetOf(u.name) : nullptr;
  if (skill != nullptr) {
    // The skill's sheet jumps to the struck cell in its middle pictures.
    int px = bx + skill->drawX, py = by + skill->drawY;
    // Between jumpFirst and jumpLast, with an executor present, the picture is placed from the
    // target cell instead of the attacker's cell.
    if (u.attackFrame >= skill->jumpFirst && u.attackFrame <= skill->jumpLast && d.skillExecutor != nullptr) {
      const int tx = d.skillExecutor->targetX, ty = d.skillExecutor->targetY;
      px = static_cast<int>(d.scrollX) + static_cast<int>(48.0 * (tx - ty)) + skill->jumpX;
      py = static_cast<int>(d.scrollY) + static_cast<int>(29.0 * (tx + ty)) + skill->jumpY;
    }
    // The cap is written back into the unit, so the sheet holds on its last picture.
    if (u.attackFrame >= skill->lastPicture) u.attackFrame = skill->lastPicture;
    const int k = std::clamp(u.attackFrame, 0, UNIT_SPECIAL_FRAME_SLOTS - 1);
    dxDrawImage(px, py, u.specialFrames[k], 1);
    return;
  }
  // A plain attack uses the scene-wide attackSpriteFrame rather than a per-unit frame.
  const int k = std::clamp(d.attackSpriteFrame, 0, UNIT_FRAME_SLOTS - 1);
  int picture;
  const bool back = u.facing == FACING_Y_MINUS || u.facing == FACING_X_MINUS;
  // The attack sheet is used only when its slot 1 is positive; otherwise an idle picture is drawn.
  if (back)
    picture = u.attackBackFrames[1] > 0 ? u.attackBackFrames[k] : u.idleBackFrames[1];
  else
    picture = u.attackFrontFrames[1] > 0 ? u.attackFrontFrames[k] : u.idleFrontFrames[0];
  if (u.facing == FACING_X_PLUS || u.facing == FACING_X_MINUS)
    dxDrawImageMirrored(bx + ox, by + oy, picture, 1);
  else
    dxDrawImage(bx + ox, by + oy, picture, 1);
}

// The preview crystal, the hint and the bobbing cursor above the cell.
void SimSceneDraw::drawCursors(int state) {
  SimSceneData& d = *sim;
  if (state == MOVEING) return;
  dxSetDrawBrightness(255, 255, 255);
  const int px = cellPointX(d, d.cursorX, d.cursorY), py = cellPointY(d, d.cursorX, d.cursorY);
  // The preview crystal is half-transparent, and the hint appears only in NATURAL.
  if (d.crystalPreview) {
    dxSetBlendMode(BLEND_ALPHA, 128);
    dxDrawImage(px + 16, py - 40, d.crystalFrames[frameOf(4, 60, 15)], 1);
    dxSetBlendMode(BLEND_ALPHA, 255);
    if (state == NATURAL) dxDrawImage(20, 20, d.hintImage, 1);
  }
  // Counter mod 50 divided by 10 lowers the cursor 0 to 4 pixels, one step every 10 ticks.
  const int k = static_cast<int>(session().activeFrameCount % 50) / 10;
  dxDrawImage(px + 3, py - 65 + k, d.overheadCursorImage, 1);
  // Puts back the map's brightness, which the steps after it expect.
  const int b = d.map->brightness;
  dxSetDrawBrightness(b, b, b);
}

void SimSceneDraw::drawFog() {
  SimSceneData& d = *sim;
  // A fog image handle of 0 means the stage has no fog.
  if (d.fogImage == 0) return;
  dxSetBlendMode(BLEND_ALPHA, 140);
  // f runs from 0 to 799, one pixel every two ticks. The two copies sit 800 apart, so at counter
  // 401 they are drawn at -600 and 200.
  const int f = static_cast<int>(session().activeFrameCount % 1600) / 2;
  dxDrawImage(f - 800, 0, d.fogImage, 1);
  dxDrawImage(f, 0, d.fogImage, 1);
  dxSetBlendMode(BLEND_ALPHA, 255);
}
