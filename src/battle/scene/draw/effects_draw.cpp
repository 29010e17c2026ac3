/*
 * Draws the battle's timed effects over the map: the full-screen crystal break of crystal magic,
 * the golem creation picture next to the cursor, and the picture of a running attack. The two
 * timed animations keep their start frame in the scene data, with 0 meaning not started, and count
 * from the session's active frame counter. When an animation ends, it clears that start, sets
 * effectFinished and returns the map to its normal brightness. drawBattleEffects picks the
 * animations by battle state, and after each additive draw the map's brightness is set again.
 */
#include "battle/scene/draw/effects_draw.h"

#include <algorithm>

#include "battle/battle_state.h"
#include "battle/effects/sim_effect_data.h"
#include "battle/sim_scene_data.h"
#include "platform/dx.h"
#include "shell/layer.h"
#include "shell/session.h"

namespace {

// Golem creation: the map stays lit while the 18-tick animation plays.
constexpr int kGolemEffectTicks = 18;
// The map's brightness while crystal magic plays, dimming the map under the additive break picture
// until the last frame restores normalBrightness.
constexpr int kMagicBrightness = 64;

// Uses the map's current brightness, which is still dimmed during crystal magic.
void restoreBrightness(const Map& m) {
  dxSetDrawBrightness(m.brightness, m.brightness, m.brightness);
  dxSetBlendMode(BLEND_NONE, 255);
}

}  // namespace

void drawCrystalMagicAnimation(SimSceneData& d) {
  if (d.effectData == nullptr || d.map == nullptr) return;
  Map& m = *d.map;
  // The first frame stamps the start, because 0 marks an animation not yet begun.
  if (d.crystalMagicStartFrame == 0) d.crystalMagicStartFrame = static_cast<int>(session().activeFrameCount);
  // Capped, not counted: skipped frames do not lengthen the animation.
  const int t = static_cast<int>(std::min<uint32_t>(
      session().activeFrameCount - static_cast<uint32_t>(d.crystalMagicStartFrame), kCrystalMagicLastFrame));
  m.brightness = kMagicBrightness;
  dxSetBlendMode(BLEND_ADD, 255);
  dxSetDrawBrightness(255, 255, 255);
  // Each break picture lasts 3 frames and the last one holds: t = 10 shows picture 3.
  dxDrawImageStretched(0, 0, 800, 600,
                       d.effectData->crystalBreakFrames[std::min(t / 3, kCrystalBreakFrames - 1)], 1);
  restoreBrightness(m);
  // Clearing the start here lets the next cast begin again from frame 0.
  if (t == kCrystalMagicLastFrame) {
    d.crystalMagicStartFrame = 0;
    d.effectFinished = 1;
    m.brightness = m.normalBrightness;
    dxSetDrawBrightness(m.brightness, m.brightness, m.brightness);
  }
}

void drawGolemCreationAnimation(SimSceneData& d) {
  if (d.effectData == nullptr || d.map == nullptr) return;
  Map& m = *d.map;
  if (d.golemEffectStartFrame == 0) d.golemEffectStartFrame = static_cast<int>(session().activeFrameCount);
  const int t = static_cast<int>(session().activeFrameCount - static_cast<uint32_t>(d.golemEffectStartFrame));
  dxSetBlendMode(BLEND_ADD, 255);
  dxSetDrawBrightness(255, 255, 255);
  // The new golem stands on the cell the creator faces.
  int fx = 0, fy = 0;
  if (d.selectedUnit >= 0 && d.selectedUnit < static_cast<int>(d.units.size())) {
    // The screen offset of one isometric cell step for facings 1 to 4, with entry 0 unused; any
    // other facing draws at the cursor cell itself.
    static const int steps[5][2] = {{0, 0}, {48, -29}, {48, 29}, {-48, 29}, {-48, -29}};
    const int f = d.units[d.selectedUnit]->facing;
    if (f >= 1 && f <= 4) {
      fx = steps[f][0];
      fy = steps[f][1];
    }
  }
  const int cx = d.cursorX, cy = d.cursorY;
  // The same isometric projection as the damage pop-ups, lifted 10 left and 64 up: cursor (3, 1)
  // with no scroll and no facing gives x = 96 - 10 = 86.
  const double x = 48.0 * (cx - cy) + d.scrollX + fx - 10;
  const double y = 29.0 * (cx + cy) + d.scrollY + fy - 64;
  // Each picture is held for two frames; an index outside the frame list draws handle -1.
  const int k = t / 2;
  const int picture = k >= 0 && k < kGolemCreateFrames ? d.effectData->golemCreateFrames[k] : -1;
  dxDrawImage(static_cast<int>(x), static_cast<int>(y), picture, 1);
  restoreBrightness(m);
  const int ticks = session().activeFrameCount % 4 == 0 ? t + 1 : t;
  if (ticks >= kGolemEffectTicks) {
    // Clearing the start lets the next creation begin from frame 0.
    d.golemEffectStartFrame = 0;
    d.effectFinished = 1;
    m.brightness = m.normalBrightness;
  }
}

void drawRunningAttackEffect(SimSceneData& d) {
  if (d.effectData == nullptr) return;
  if (d.selectedUnit < 0 || d.selectedUnit >= static_cast<int>(d.units.size())) return;
  const SimEffectData& e = *d.effectData;
  const Unit& u = *d.units[d.selectedUnit];
  // Nothing is drawn unless the acting unit is attacking and the effect has a current frame
  // (frameIndex not -1).
  if (e.frameIndex == -1 || !u.attacking) return;
  // Effects add light.
  dxSetDrawBrightness(255, 255, 255);
  dxSetBlendMode(BLEND_ADD, 255);
  const int picture = e.currentPicture();
  // A skill attack draws its picture scaled and offset by the skill's sheet; a unit without a
  // sheet, or a plain attack, draws it unscaled, mirrored when the effect says so.
  const SkillSheet* skill = d.skillAttack ? skillSheetOf(u.name) : nullptr;
  if (skill != nullptr) {
    drawRotatedImage(0, e.drawX + skill->effectX, e.drawY + skill->effectY, skill->effectScale,
                     skill->effectScale, 0, picture);
  } else {
    const int x = static_cast<int>(e.drawX), y = static_cast<int>(e.drawY);
    if (e.mirrored)
      dxDrawImageMirrored(x, y, picture, 1);
    else
      dxDrawImage(x, y, picture, 1);
  }
  dxSetBlendMode(BLEND_NONE, 200);
}

void drawBattleEffects(SimSceneData& d, int state) {
  // Crystal magic's picture waits until magicWaitUnit is -1; the attack effect is tried every
  // frame and checks its own conditions.
  if (state == CRYSTAL_MAGIC && d.magicWaitUnit == -1) drawCrystalMagicAnimation(d);
  if (state == GOLEM_EFFECT) drawGolemCreationAnimation(d);
  drawRunningAttackEffect(d);
}
