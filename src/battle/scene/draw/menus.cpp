/*
 * Draws the battle's menus and its top-most layer: the selected unit's command list, the six-entry
 * system menu, and, by state, the guide book, the victory result or the confirm dialog.
 * drawBattleMenus and drawBattleLastLayer are the entry points, both driven by the battle state
 * and the shared scene data. The unit menu's fade is kept in SimSceneDraw between frames, so it
 * must be drawn every frame for the fade to count up and reset. Steps that change brightness,
 * blend or font size set them back before returning.
 */
#include <algorithm>
#include <string>

#include "battle/battle_state.h"
#include "battle/scene/draw/battle_panels.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/scene/sim_scene_draw.h"
#include "battle/sim_scene_data.h"
#include "platform/dx.h"
#include "shell/session.h"
#include "shell/window_layer.h"

namespace {

// Indexed by d.menuCursor in drawSystemMenu, whose loop draws exactly six rows, so this array and
// that count must change together.
const char* const kSystemMenuLabels[6] = {"ターン終了", "タイトルに戻る", "ステージリセット",
                                          "オプション", "ガイドブック",   "ゲームに戻る"};

// The cursor cycles four pictures, each held for 8 active frames: at frame 37, 37 / 8 = 4 and 4 %
// 4 = 0, so picture 0 shows. cursorFrames needs at least four entries.
int cursorPicture(const SimSceneData& d) { return d.cursorFrames[session().activeFrameCount / 8 % 4]; }

// The unit's commands, fading in each time the menu opens; commands it
// cannot use now are greyed.
void drawUnitMenu(SimSceneDraw& draw, SimSceneData& d, int state) {
  // Outside MENU, or with no valid selection, the fade is reset so the next opening starts from
  // transparent again.
  if (state != MENU || d.selectedUnit < 0 || d.selectedUnit >= static_cast<int>(d.units.size())) {
    draw.unitMenuAlpha = 0;
    return;
  }
  const Unit& u = *d.units[d.selectedUnit];
  // The fade runs 55, 110, 165, 220, then stops at 255 on the fifth frame.
  draw.unitMenuAlpha = std::min(draw.unitMenuAlpha + 55, 255);
  dxSetBlendMode(BLEND_ALPHA, draw.unitMenuAlpha);
  dxDrawImage(100, 200, d.commandImage, 1);
  dxSetDefaultFontSize(24);
  for (size_t i = 0; i < u.commands.size(); ++i) {
    const UnitCommand& c = *u.commands[i];
    const int y = 220 + 30 * static_cast<int>(i);
    // A command is greyed when commandAvailable returns 0, or when it is 再生 and the unit has 3 HP
    // or less.
    const bool grey =
        SimSceneData::commandAvailable(u, c) == 0 || (c.name.find("再生") != std::string::npos && u.hp <= 3);
    if (grey) dxSetDrawBrightness(96, 96, 96);
    if (static_cast<int>(i) == d.menuCursor) dxDrawImage(80, y - 18, cursorPicture(d), 1);
    dxDrawTextWithFont(120, y, c.name.c_str(), draw.white, d.panelFont, 0, 0);
    // Brightness is reset after every row so a grey row never darkens the next one.
    dxSetDrawBrightness(255, 255, 255);
  }
  dxSetBlendMode(BLEND_ALPHA, 255);
  dxSetDefaultFontSize(16);
}

void drawSystemMenu(SimSceneDraw& draw, SimSceneData& d) {
  dxDrawImageStretched(500, 24, 780, 252, d.window3aImage, 1);
  dxSetDefaultFontSize(24);
  for (int i = 0; i < 6; ++i) {
    // Only the row under menuCursor is full bright; the other rows are dimmed to 96.
    const int b = i == d.menuCursor ? 255 : 96;
    dxSetDrawBrightness(b, b, b);
    dxDrawText(528, 50 + 30 * i, kSystemMenuLabels[i], draw.white, 0);
  }
  dxSetDrawBrightness(255, 255, 255);
  dxSetDefaultFontSize(16);
}

}  // namespace

void drawBattleMenus(SimSceneDraw& draw, SimSceneData& d, int state) {
  drawUnitMenu(draw, d, state);
  // The unit menu is called in every state so its fade resets; the system menu shows only in
  // SIM_MENU.
  if (state == SIM_MENU) drawSystemMenu(draw, d);
}

void drawBattleLastLayer(SimSceneDraw& draw, SimSceneData& d, int state) {
  if (d.map == nullptr) return;
  const int normal = d.map->normalBrightness;
  const int lit = d.map->brightness;
  dxSetDrawBrightness(normal, normal, normal);
  // Only GUIDE_BOOK, VICTORY and CONFIRM draw here; any other state just leaves the map's normal
  // brightness set.
  switch (state) {
    case GUIDE_BOOK: {
      dxSetDrawBrightness(255, 255, 255);
      dxDrawImage(0, 0, d.guideBookImage, 1);
      const int pages = static_cast<int>(d.guidePages.size());
      if (d.guidePage >= 0 && d.guidePage < pages) dxDrawImage(0, 0, d.guidePages[d.guidePage], 1);
      // The counter is one-based: guidePage 0 of 3 pages shows "1 / 3".
      dxDrawFormattedTextWithFont(700, 570, draw.white, draw.textFont, "%d / %d", d.guidePage + 1, pages);
      dxSetDrawBrightness(normal, normal, normal);
      return;
    }
    case VICTORY:
      dxSetDrawBrightness(255, 255, 255);
      if (d.resultScreen) d.resultScreen->drawResult(d.battleFontSmall, d.battleFontLarge);
      // After the result, brightness goes to the map's lit level rather than its normal one.
      dxSetDrawBrightness(lit, lit, lit);
      return;
    case CONFIRM:
      // A dark band behind the question.
      dxSetBlendMode(BLEND_ALPHA, 150);
      dxDrawBox(0, 138, 800, 188, draw.black, 1);
      dxSetBlendMode(BLEND_ALPHA, 255);
      dxSetDrawBrightness(255, 255, 255);
      d.dialogWindow->draw();
      // The cursor moves 55 pixels per choice: menuCursor 1 puts it at y 270.
      dxDrawImage(295, 215 + 55 * d.menuCursor, cursorPicture(d), 1);
      dxSetDrawBrightness(lit, lit, lit);
      return;
    default:
      return;
  }
}
