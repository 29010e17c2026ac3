// The attack effects' animators: where each effect stands, which picture it
// shows on this frame and when its sound plays. Timing of the attack itself
// is the caller's.
#include <cmath>

#include "battle/battle_model.h"
#include "battle/battle_screen.h"
#include "battle/effects/sim_effect_data.h"
#include "battle/units/skills.h"
#include "platform/dx.h"
#include "shell/session.h"

namespace {

using Sheet = SimEffectData::TimedSheet;

// Which sheets turn with their attacker.
enum MirrorRule { MIRROR_NEVER, MIRROR_FACING_X, MIRROR_FACING_BACK_RIGHT };

// Fields in order: anchor, offsetX, offsetY, delay, pace, limit. kGolem, for example, draws 10 px
// left of and 60 px above the faced cell, stays hidden while t ≤ 10, steps a picture on every
// fifth frame count and stops after 6 pictures.
constexpr Sheet kGolem{SimEffectData::ANCHOR_FACED_CELL, -10, -60, 10, 5, 6};
constexpr Sheet kRabbit{SimEffectData::ANCHOR_TARGET_BY_SIDE, -10, -55, 10, 5, 7};
constexpr Sheet kBee{SimEffectData::ANCHOR_FACED_CELL, -10, -60, 10, 5, 8};
constexpr Sheet kDarkMagic{SimEffectData::ANCHOR_AI_TARGET, -10, -60, 10, 5, 9};
constexpr Sheet kIce{SimEffectData::ANCHOR_TARGET_BY_PHASE, -238, -196, 30, 2, 30};
constexpr Sheet kPawn{SimEffectData::ANCHOR_FACED_CELL, 20, -20, 10, 5, 4};
constexpr Sheet kFire{SimEffectData::ANCHOR_TARGET_BY_PHASE, -238, -196, 10, 2, 27};
constexpr Sheet kKing{SimEffectData::ANCHOR_TARGET_BY_PHASE, -10, -40, 5, 5, 5};
// A pace of 0 sends animateTimedSheet to its two-speed branch: a picture every 3 frames for
// pictures 0 to 11, then every 6 frames up to the limit of 20.
constexpr Sheet kTetra{SimEffectData::ANCHOR_TARGET_BY_PHASE, -75, -150, 20, 0, 20};  // pace: see below
constexpr Sheet kShadow{SimEffectData::ANCHOR_TARGET_BY_PHASE, -10, -55, 30, 5, 10};
constexpr Sheet kSoldier{SimEffectData::ANCHOR_TARGET_BY_PHASE, -10, -40, 5, 5, 5};
constexpr Sheet kQueen{SimEffectData::ANCHOR_TARGET_BY_PHASE, -10, -50, 30, 4, 8};
constexpr Sheet kHedgehog{SimEffectData::ANCHOR_TARGET_BY_PHASE, -10, -50, 5, 3, 10};
constexpr Sheet kKnight{SimEffectData::ANCHOR_TARGET_BY_PHASE, -40, -50, 15, 2, 9};

// Tetra's sword slows down after its first twelve pictures.
constexpr int kTetraFastPictures = 12;

// True on frame counts divisible by pace; a pace of 0 or less is always false, which also keeps
// the modulo off zero. The count is the session's, not the attack's, so the first step after a
// delay can come on any of the next pace frames.
bool multipleOf(int pace) {
  return pace > 0 && session().activeFrameCount % static_cast<uint32_t>(pace) == 0;
}

// The unit selected in the model, or null when selectedUnit is out of range, for example -1 after
// a stage event clears the selection.
const Unit* attackerOf(const BattleModel& d) {
  if (d.selectedUnit < 0 || d.selectedUnit >= static_cast<int>(d.units.size())) return nullptr;
  return d.units[d.selectedUnit];
}

}  // namespace

// ------------------------------------------------------------------ anchors

unsigned SimEffectData::elapsed() const {
  // An unsigned 32-bit difference from attackStartFrame, so t stays right even when the frame
  // count has wrapped past its maximum since the attack began.
  return static_cast<unsigned>(session().activeFrameCount - static_cast<uint32_t>(model.attackStartFrame));
}

bool SimEffectData::cellPoint(int x, int y, double& px, double& py) const {
  // Isometric projection: each x step moves 48 right and 29 down, each y step 48 left and 29 down,
  // so cell (3, 1) lands at (96, 116) plus the scroll. It never fails; the bool only lets it chain
  // with the other anchor helpers.
  px = 48.0 * (x - y) + screen.scrollX;
  py = 29.0 * (x + y) + screen.scrollY;
  return true;
}

bool SimEffectData::unitPoint(int index, double& px, double& py) const {
  // False for an index outside units, so a stale or -1 target hides the effect instead of reading
  // past the list.
  if (index < 0 || index >= static_cast<int>(model.units.size())) return false;
  return cellPoint(model.units[index]->cellX, model.units[index]->cellY, px, py);
}

bool SimEffectData::crystalPoint(int index, double& px, double& py) const {
  // False without a map or for a crystal index outside its list.
  if (model.map == nullptr || index < 0 || index >= static_cast<int>(model.map->crystals.size()))
    return false;
  return cellPoint(model.map->crystals[index]->cellX, model.map->crystals[index]->cellY, px, py);
}

bool SimEffectData::aiTargetPoint(double& px, double& py) const {
  // The AI aims at a crystal when aiTargetUnit is -1; any other value is read as a unit index, and
  // another negative value fails in unitPoint.
  if (model.aiTargetUnit == -1) return crystalPoint(model.aiTargetCrystal, px, py);
  return unitPoint(model.aiTargetUnit, px, py);
}

bool SimEffectData::phaseTargetPoint(int target, double& px, double& py) const {
  // On the player's turn the passed target is used; on the enemy's turn the AI's choice is used,
  // its unit when 0 or above and its crystal otherwise.
  if (!model.enemyTurn) return unitPoint(target, px, py);
  if (model.aiTargetUnit >= 0) return unitPoint(model.aiTargetUnit, px, py);
  return crystalPoint(model.aiTargetCrystal, px, py);
}

bool SimEffectData::anchorPoint(Anchor anchor, int target, double& px, double& py) const {
  switch (anchor) {
    case ANCHOR_FACED_CELL: {
      const Unit* a = attackerOf(model);
      if (a == nullptr) return false;
      cellPoint(screen.cursorX, screen.cursorY, px, py);
      // One cell step from the cursor by facing: facings 1 to 4 add the screen offsets of y - 1, x
      // + 1, y + 1 and x - 1; row 0 is no step and serves any other facing.
      static const int steps[5][2] = {{0, 0}, {48, -29}, {48, 29}, {-48, 29}, {-48, -29}};
      const int f = a->facing >= 1 && a->facing <= 4 ? a->facing : 0;
      px += steps[f][0];
      py += steps[f][1];
      return true;
    }
    case ANCHOR_TARGET_BY_SIDE: {
      const Unit* a = attackerOf(model);
      // An enemy attacker's effect goes to the AI target; a player attacker's, or one with no
      // selected unit, goes to the passed target.
      if (a != nullptr && a->side == SIDE_ENEMY) return aiTargetPoint(px, py);
      return unitPoint(target, px, py);
    }
    case ANCHOR_AI_TARGET:
      return aiTargetPoint(px, py);
    case ANCHOR_TARGET_BY_PHASE:
      return phaseTargetPoint(target, px, py);
    case ANCHOR_SKILL_TARGET:
      // On the player's turn Jack's skill lands on the executor's target cell; on the enemy's
      // turn, or with no executor, it falls back to the phase target.
      if (model.enemyTurn || model.skillExecutor == nullptr) return phaseTargetPoint(target, px, py);
      return cellPoint(model.skillExecutor->targetX, model.skillExecutor->targetY, px, py);
  }
  // Reached only for an Anchor value outside the enum.
  return false;
}

// ------------------------------------------------------------------ shared

void SimEffectData::useFrames(const int* frames, int count) {
  currentFrames = frames;
  currentFrameCount = count;
}

void SimEffectData::playOnce(int sound) {
  // soundPlayed latches after the first play, so calls made every frame sound once for as long as
  // it stays set.
  if (soundPlayed) return;
  dxPlaySound(sound, PLAY_BACKGROUND, 1);
  soundPlayed = 1;
}

int SimEffectData::currentPicture() const {
  // -1 when no set is chosen, when frameIndex is -1 (hidden) or when it is past the set's slots;
  // otherwise the handle in that slot, which is itself -1 for a slot never loaded.
  if (currentFrames == nullptr || frameIndex < 0 || frameIndex >= currentFrameCount) return -1;
  return currentFrames[frameIndex];
}

void SimEffectData::animateTimedSheet(const TimedSheet& sheet, int target, const int* frames, int count,
                                      int sound) {
  double px = 0, py = 0;
  useFrames(frames, count);
  if (!anchorPoint(sheet.anchor, target, px, py)) {
    frameIndex = -1;
    return;
  }
  // The position is set before the delay check, so drawX and drawY stay current even while the
  // picture is hidden.
  originX = drawX = px + sheet.offsetX;
  originY = drawY = py + sheet.offsetY;
  // The picture shown is frameCounter's value before this frame's step below.
  frameIndex = frameCounter;
  // kIce, with a delay of 30, stays hidden for t from 0 to 30 and first shows at t = 31; the sound
  // waits for the delay too.
  if (elapsed() <= sheet.delay) {
    frameIndex = -1;
    return;
  }
  playOnce(sound);
  if (sheet.pace > 0) {
    if (multipleOf(sheet.pace)) frameCounter += 1;
  } else {
    if (frameCounter < kTetraFastPictures && multipleOf(3)) frameCounter += 1;
    if (frameCounter >= kTetraFastPictures && multipleOf(6)) frameCounter += 1;
  }
  // When this frame's step brings the counter to the limit, the picture hides on that same frame:
  // kGolem shows up to picture 5 and hides once the counter reaches 6, staying hidden as it keeps
  // counting.
  if (frameCounter >= sheet.limit) frameIndex = -1;
}

// ----------------------------------------------------------- timed sheets

bool SimEffectData::timedSetOf(AttackEffect effect, TimedSet& out) const {
  switch (effect) {
    case EFFECT_GOLEM:
      out = {kGolem, golemAttackFrames, kGolemAttackFrames, golemAttackSound, MIRROR_NEVER};
      return true;
    case EFFECT_RABBIT:
      out = {kRabbit, rabbitAttackFrames, kRabbitAttackFrames, rabbitAttackSound, MIRROR_NEVER};
      return true;
    case EFFECT_BEE:
      out = {kBee, beeAttackFrames, kBeeAttackFrames, beeAttackSound, MIRROR_NEVER};
      return true;
    case EFFECT_DARK_MAGIC:
      out = {kDarkMagic, darkMagicFrames, kDarkMagicFrames, darkMagicSound, MIRROR_NEVER};
      return true;
    case EFFECT_ICE_MAGIC:
      out = {kIce, iceMagicFrames, kIceMagicFrames, iceMagicSound, MIRROR_NEVER};
      return true;
    case EFFECT_PAWN:
      out = {kPawn, pawnFrames, kPawnFrames, rabbitAttackSound, MIRROR_FACING_X};
      return true;
    case EFFECT_FIRE:
      out = {kFire, fireFrames, kFireFrames, fireSound, MIRROR_NEVER};
      return true;
    case EFFECT_KING:
      out = {kKing, kingAttackFrames, kKingAttackFrames, kingAttackSound, MIRROR_NEVER};
      return true;
    case EFFECT_TETRA:
      out = {kTetra, tetraAttackFrames, kTetraAttackFrames, tetraAttackSound, MIRROR_NEVER};
      return true;
    case EFFECT_SHADOW:
      out = {kShadow, shadowAttackFrames, kShadowAttackFrames, shadowAttackSound, MIRROR_NEVER};
      return true;
    case EFFECT_SOLDIER:
      out = {kSoldier, soldierAttackFrames, kSoldierAttackFrames, soldierAttackSound,
             MIRROR_FACING_BACK_RIGHT};
      return true;
    case EFFECT_QUEEN:
      out = {kQueen, queenAttackFrames, kQueenAttackFrames, queenAttackSound, MIRROR_NEVER};
      return true;
    case EFFECT_HEDGEHOG:
      out = {kHedgehog, hedgehogAttackFrames, kHedgehogAttackFrames, hedgehogAttackSound, MIRROR_NEVER};
      return true;
    case EFFECT_KNIGHT:
      out = {kKnight, knightAttackFrames, kKnightAttackFrames, knightAttackSound, MIRROR_NEVER};
      return true;
    default:
      return false;
  }
}

void SimEffectData::animate(AttackEffect effect, int target) {
  TimedSet set;
  // Effects without a timed set go to their own animators; any other effect does nothing.
  if (!timedSetOf(effect, set)) {
    if (effect == EFFECT_FIRE_BALL)
      animateFireBall(target);
    else if (effect == EFFECT_JACK_SKILL)
      animateJackSkill(target);
    else if (effect == EFFECT_MIRIA)
      animateMiriaAttack(target);
    return;
  }
  // A mirrored sheet turns with its attacker and turns back once it has run out.
  const Unit* a = attackerOf(model);
  const int f = a != nullptr ? a->facing : 0;
  if (set.mirror == MIRROR_NEVER) mirrored = 0;
  // A rule whose facing does not match leaves mirrored as it was; only MIRROR_NEVER clears it
  // beforehand.
  if (set.mirror == MIRROR_FACING_X && (f == FACING_X_PLUS || f == FACING_X_MINUS)) mirrored = 1;
  if (set.mirror == MIRROR_FACING_BACK_RIGHT && (f == FACING_Y_MINUS || f == FACING_X_PLUS)) mirrored = 1;
  animateTimedSheet(set.sheet, target, set.frames, set.count, set.sound);
  // Checked after the step, against the counter the step just advanced.
  if (set.mirror != MIRROR_NEVER && frameCounter >= set.sheet.limit) mirrored = 0;
}

// --------------------------------------------------------------- fire ball

void SimEffectData::animateFireBall(int) {
  mirrored = 0;
  aimCos = model.aimCos;
  aimSin = model.aimSin;
  const int cx = screen.cursorX, cy = screen.cursorY;
  // The origin is the cursor cell's screen point moved 120 left and 120 up; no anchor is used, so
  // the passed target is ignored.
  originX = 48.0 * (cx - cy) + screen.scrollX - 120;
  originY = 29.0 * (cx + cy) + screen.scrollY - 120;
  const unsigned t = elapsed();
  // For t up to 29 the ball drifts t pixels along the aim. From t = 30 it jumps to 3 × 12 = 36 and
  // gains 12 a frame, so t = 40 gives 13 × 12 = 156 px; the sound starts at t = 30.
  if (t < 30) {
    // A slow drift while the ball gathers...
    travelX = static_cast<int>(t * aimCos);
    travelY = static_cast<int>(t * aimSin);
  } else {
    // ...then it flies 12 pixels a frame toward the target.
    playOnce(fireBallSound);
    travelX = static_cast<int>((static_cast<double>(t) - 27) * aimCos * 12);
    travelY = static_cast<int>((static_cast<double>(t) - 27) * aimSin * 12);
  }
  // The origin is truncated to whole pixels before the travel is added.
  drawX = static_cast<int>(originX) + travelX;
  drawY = static_cast<int>(originY) + travelY;
  useFrames(fireBallFrames, kFireBallFrames);
  // Each picture lasts 3 calls, with the counter stepping on every call; counts 0 to 2 show slot
  // 0, which holds -1. When the counter goes from 89 to 90 it is set to 33, so after slot 29 the
  // ball loops over slots 11 to 29.
  frameIndex = frameCounter / 3;
  frameCounter += 1;
  // Past the last picture the ball loops over its later pictures.
  if (frameCounter / 3 > 29) frameCounter = 33;
}

// ------------------------------------------------------------ Jack's skill

void SimEffectData::animateJackSkill(int target) {
  mirrored = 0;
  useFrames(jackSkillFrames, kJackSkillFrames);
  double px = 0, py = 0;
  if (!anchorPoint(ANCHOR_SKILL_TARGET, target, px, py)) {
    frameIndex = -1;
    return;
  }
  originX = drawX = px - 70;
  originY = drawY = py - 130;
  // The sound plays on the first call that finds an anchor, long before the flames show at t =
  // 141.
  playOnce(jackSkillSound);
  const unsigned t = elapsed();
  // The flames are visible only for t from 141 to 250.
  if (t <= 140 || t > 250) {
    frameIndex = -1;
    return;
  }
  // The dragon's flames cycle over pictures 3 to 7.
  if (multipleOf(3)) frameCounter += 1;
  // Keeps the counter in 3 to 7: a counter of 0 or 1 on the first visible frame becomes 3, and a
  // step from 7 to 8 wraps back to 3.
  if (frameCounter < 3 || frameCounter > 7) frameCounter = 3;
  frameIndex = frameCounter;
}

// ---------------------------------------------------------------- ミリア

void SimEffectData::animateMiriaAttack(int target) {
  // With no target the slash shows nothing, since useFrames(nullptr) makes currentPicture return
  // -1, but its sound still plays.
  if (target == -1) {
    frameIndex = -1;
    useFrames(nullptr, 0);
    playOnce(miriaAttackSound);
    return;
  }
  useFrames(miriaAttackFrames, kMiriaAttackFrames);
  double px = 0, py = 0;
  if (!anchorPoint(ANCHOR_TARGET_BY_PHASE, target, px, py)) {
    frameIndex = -1;
    return;
  }
  originX = drawX = px - 10;
  originY = drawY = py - 50;
  playOnce(miriaAttackSound);
  // The slash plays forward, then mirrored, then forward again.
  frameCounter += 1;
  // The counter steps on every call, not by pace: from 0, calls 1 to 7 show pictures 1 to 7, and
  // the eighth wraps to 0 and flips mirrored, so each pass lasts 8 calls.
  if (frameCounter >= kMiriaAttackFrames) {
    frameCounter = 0;
    mirrored = mirrored ? 0 : 1;
  }
  frameIndex = frameCounter;
  // From t = 64 the slash is hidden and the mirror cleared, whatever pass it is in.
  if (elapsed() >= 64) {
    frameIndex = -1;
    mirrored = 0;
  }
}
