// The effect store on a real battle: the animators' positions, pictures and
// sounds, the two full animations and the attacker's own sprite.
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/effects/attack_animation.h"
#include "battle/effects/sim_effect_data.h"
#include "battle/rules/attack.h"
#include "battle/scene/draw/effects_draw.h"
#include "battle/scene/states/state_steps.h"
#include "battle/units/skills.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/session.h"

namespace battletest {
namespace {

// Fixture for a started battle with no units on the map. The scroll is set to fractions so that
// expected positions show whether a step keeps the scroll's fraction (EXPECT_DOUBLE_EQ) or
// truncates it (the fire ball's int cast).
class Effects : public BattleScene {
 protected:
  void SetUp() override {
    BattleScene::SetUp();
    open();
    throughStartScript();
    SimSceneData& d = sim();
    // Each unit goes through deleteUnit before the vector is cleared, so no pointer to a removed
    // unit stays in the list.
    for (Unit* u : d.units) d.deleteUnit(u);
    d.units.clear();
    d.scrollX = 100.5;
    d.scrollY = -200.25;
  }

  // Appends a new unit to sim().units, so its index is its place in the order of calls; tests use
  // those indexes for selectedUnit, attackTarget and aiTargetUnit.
  Unit* place(const char* name, int side, int x, int y, int facing = FACING_X_PLUS) {
    Unit* u = new Unit(name, false);
    u->side = side;
    u->cellX = x;
    u->cellY = y;
    u->facing = facing;
    sim().units.push_back(u);
    return u;
  }

  // The clock at t frames after the attack's start.
  void at(unsigned t) { session().activeFrameCount = static_cast<uint32_t>(sim().attackStartFrame) + t; }

  // The static counter gives each call a new file name, so every frame slot filled from here gets
  // its own loaded handle, and the draw trace can tell the slots apart.
  int picture() {
    static int n = 0;
    const std::string path = "fx" + std::to_string(n++) + ".png";
    dir.write(path, kTinyPng);
    return dxLoadImage(path.c_str(), 0);
  }

  // Assumes the scene built its effect store; the first test checks that effectData is not null.
  SimEffectData& fx() { return *sim().effectData; }
};

// The 17 sounds match the 17 rows that EachEffectSoundIsLoadedFromItsOwnFile checks file by file,
// and frameIndex -1 means no picture is shown before any animator runs.
TEST_F(Effects, StoreLoadsEverySoundIntoTheEffectVolumeList) {
  const SimSceneData& d = sim();
  ASSERT_NE(d.effectData, nullptr);
  EXPECT_EQ(d.effectSounds.size(), 17u);
  EXPECT_EQ(d.effectSounds.front(), fx().fireBallSound);  // load order
  EXPECT_EQ(fx().frameIndex, -1);
}

// The cursor sits on the caster's own cell (10, 10), so 48 * (x - y) is 0, and an aim of (1, 0)
// puts all of the travel on drawX.
TEST_F(Effects, FireBallGathersThenFliesWithItsSound) {
  SimSceneData& d = sim();
  place("ペムリン", SIDE_ALLY, 10, 10);
  d.selectedUnit = 0;
  d.cursorX = d.cursorY = 10;
  d.aimCos = 1.0;
  d.aimSin = 0.0;
  d.attackStartFrame = 5000;
  std::vector<int> travel;
  for (unsigned t = 0; t <= 31; ++t) {
    at(t);
    // Called every frame with the clock moved forward, so the animator reads t from
    // activeFrameCount minus attackStartFrame.
    fx().animateFireBall(0);
    if (t < 3) {
      // For t from 0 to 2, t / 3 is 0, so the picture index is 0.
      EXPECT_EQ(fx().currentPicture(), -1) << t;  // slot 0 holds nothing
    }
    if (t == 29) {
      EXPECT_EQ(fx().soundPlayed, 0);
    }
    travel.push_back(fx().travelX);
  }
  // Travel equals t up to 29 and is 12 * (t - 27) afterwards: 12 * 3 = 36 at t = 30 and 12 * 4 =
  // 48 at t = 31.
  EXPECT_EQ(travel[29], 29);  // one pixel a frame
  EXPECT_EQ(travel[30], 36);  // then 12 a frame, from 3 frames back
  EXPECT_EQ(travel[31], 48);
  // The sound fires after t = 29 and before the end of the run, once the ball starts its fast
  // flight.
  EXPECT_EQ(fx().soundPlayed, 1);
  // int(0 + 100.5 - 120) truncates -19.5 to -19, and adding travel 48 times aimCos 1 gives 29.
  EXPECT_EQ(fx().drawX, static_cast<int>(48 * 0 + 100.5 - 120) + 48);
  EXPECT_EQ(fx().frameIndex, 10);  // 31 / 3
}

// With no unit target and crystal 0 chosen by the AI, the effect is anchored on the crystal's cell
// (12, 14) instead of on a unit.
TEST_F(Effects, EnemyRabbitWithoutAUnitTargetStrikesTheAisCrystal) {
  SimSceneData& d = sim();
  place("骨兎スペード", SIDE_ENEMY, 10, 10);
  d.map->crystals.push_back(new Crystal(12, 14, 3));
  d.selectedUnit = 0;
  d.enemyTurn = 1;
  d.aiTargetUnit = -1;
  d.aiTargetCrystal = 0;
  d.attackStartFrame = 7000;
  at(0);
  playAttackEffect(d, *d.units[0]);
  EXPECT_EQ(fx().currentFrames, fx().rabbitAttackFrames);
  // 48 * (12 - 14) + 100.5 - 10 = -5.5, so the scroll's fraction is kept here.
  EXPECT_DOUBLE_EQ(fx().drawX, 48.0 * (12 - 14) + 100.5 - 10);
  // 29 * 26 - 200.25 - 55 = 498.75.
  EXPECT_DOUBLE_EQ(fx().drawY, 29.0 * (12 + 14) - 200.25 - 55);
  EXPECT_EQ(fx().frameIndex, -1);  // before its delay
  d.enemyTurn = 0;
}

// Maps attacker names to the frame array that playAttackEffect selects. The last row, a name that
// is in no list, falls back to the rabbit frames.
TEST_F(Effects, EachAttackerGetsItsEffectAndUnknownNamesTheRabbits) {
  SimSceneData& d = sim();
  place("ペムリン", SIDE_ALLY, 12, 10);
  SimEffectData& e = fx();
  const std::vector<std::pair<const char*, const int*>> cases = {
      {"ファイアーゴーレム", e.fireFrames},
      {"キノゴーレム", e.golemAttackFrames},
      {"骨兎ハート", e.rabbitAttackFrames},
      {"ハリネズミ", e.hedgehogAttackFrames},
      {"キラービー", e.beeAttackFrames},
      {"マッドハッター", e.darkMagicFrames},
      {"ペムリン", e.fireBallFrames},
      {"ジャック", e.iceMagicFrames},
      {"ハートの女王", e.queenAttackFrames},
      {"ミリア", e.miriaAttackFrames},
      {"黒のポーン", e.pawnFrames},
      {"黒のナイト", e.knightAttackFrames},
      {"黒のキング", e.kingAttackFrames},
      {"テトラ", e.tetraAttackFrames},
      {"ハートの精兵", e.soldierAttackFrames},
      {"シャドウ", e.shadowAttackFrames},
      {"だれか", e.rabbitAttackFrames},
  };
  d.attackTarget = 0;
  for (const auto& [name, frames] : cases) {
    Unit attacker(name, false);
    // Cleared before each call so that a pointer left over from the previous row cannot match by
    // accident.
    e.currentFrames = nullptr;
    playAttackEffect(d, attacker);
    EXPECT_EQ(e.currentFrames, frames) << name;
  }
}

// The pawn mirrors on facings 2 and 4, and the soldier mirrors on facings 1 and 2.
TEST_F(Effects, PawnAndSoldierTurnWithTheirFacing) {
  SimSceneData& d = sim();
  place("ペムリン", SIDE_ALLY, 12, 10);
  struct Case {
    const char* name;
    int facing;
    int mirrored;
  };
  const Case cases[] = {
      {"黒のポーン", 1, 0},   {"黒のポーン", 2, 1},   {"黒のポーン", 3, 0},   {"黒のポーン", 4, 1},
      {"ハートの精兵", 1, 1}, {"ハートの精兵", 2, 1}, {"ハートの精兵", 3, 0}, {"ハートの精兵", 4, 0},
  };
  for (const Case& c : cases) {
    // Removes the previous row's attacker while the ally at index 0 stays, so the new attacker is
    // always at index 1.
    if (d.units.size() > 1) {
      d.deleteUnit(d.units.back());
      d.units.pop_back();
    }
    place(c.name, SIDE_ENEMY, 13, 10, c.facing);
    d.selectedUnit = 1;
    d.attackTarget = 0;
    // Reset so that a 1 left over from the previous row cannot pass a mirrored case.
    fx().mirrored = 0;
    fx().frameCounter = 0;
    d.attackStartFrame = 9000;
    // t = 20 lies past the delay of 5 that both units have in the timed-sheet rows, while pictures
    // are still running.
    at(20);
    playAttackEffect(d, *d.units[1]);
    EXPECT_EQ(fx().mirrored, c.mirrored) << c.name << " facing " << c.facing;
  }
}

// Golem sheet with delay 10, pace 5 and six pictures. Picture 0 shows at t 11 to 15, picture 1
// from 16, and picture 5 at t 36 to 39, one frame short, before the sheet hides at 40.
TEST_F(Effects, TimedSheetWaitsItsDelayThenRunsOutOfPictures) {
  SimSceneData& d = sim();
  place("キノゴーレム", SIDE_ALLY, 10, 10, FACING_Y_PLUS);
  d.selectedUnit = 0;
  d.cursorX = d.cursorY = 10;
  d.attackStartFrame = 10000;  // a multiple of the golem's pace 5
  std::vector<int> shown;
  for (unsigned t = 0; t <= 45; ++t) {
    at(t);
    fx().animate(EFFECT_GOLEM, 0);
    shown.push_back(fx().frameIndex);
  }
  EXPECT_EQ(shown[10], -1);  // delay: t above 10
  EXPECT_EQ(shown[11], 0);
  EXPECT_EQ(shown[15], 0);  // the counter steps on multiples of 5
  EXPECT_EQ(shown[16], 1);
  EXPECT_EQ(shown[39], 5);
  EXPECT_EQ(shown[40], -1);  // six pictures, then nothing
  EXPECT_EQ(shown[45], -1);
  // Anchored on the faced cell (facing 3: one cell toward y + 1).
  EXPECT_DOUBLE_EQ(fx().drawX, 0 + 100.5 - 48 - 10);
  // 29 * 21 = 609, and 609 - 200.25 - 60 = 348.75.
  EXPECT_DOUBLE_EQ(fx().drawY, 29.0 * 20 - 200.25 + 29 - 60);
}

// picture() gives the pawn slots real handles, so the trace can name the one drawn. frameIndex 2
// selects pawnFrames[2], and mirrored 1 selects the mirrored draw op.
TEST_F(Effects, RunningEffectIsDrawnAdditivelyAndMirrored) {
  SimSceneData& d = sim();
  Unit* a = place("黒のポーン", SIDE_ENEMY, 10, 10);
  for (int& f : fx().pawnFrames) f = picture();
  a->attacking = 1;
  d.selectedUnit = 0;
  fx().currentFrames = fx().pawnFrames;
  fx().currentFrameCount = kPawnFrames;
  fx().frameIndex = 2;
  fx().drawX = 300.7;
  fx().drawY = 200.2;
  fx().mirrored = 1;
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  drawRunningAttackEffect(d);
  a->attacking = 0;
  // Drawing depends on a unit's attacking flag, so this second call must add nothing to the trace.
  drawRunningAttackEffect(d);  // no unit attacking: nothing
  const auto trace = dxtest::drawTrace();
  dxtest::enableTrace(false);
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].op, "mirrored");
  EXPECT_EQ(trace[0].handle, fx().pawnFrames[2]);
  // The fractional drawX 300.7 and drawY 200.2 reach the draw call truncated to 300 and 200.
  EXPECT_EQ(trace[0].x[0], 300);
  EXPECT_EQ(trace[0].y[0], 200);
  EXPECT_EQ(trace[0].blendMode, BLEND_ADD);
}

// The first call records the start frame and dims the map to 64. The call at 20158 (t = 158)
// finishes because t is capped at 119, clears the start frame and restores normalBrightness.
TEST_F(Effects, CrystalMagicEndsAfter119FramesEvenWhenFramesWereSkipped) {
  SimSceneData& d = sim();
  d.map->normalBrightness = 150;
  d.map->brightness = 150;
  session().activeFrameCount = 20000;
  drawCrystalMagicAnimation(d);
  EXPECT_EQ(d.crystalMagicStartFrame, 20000);
  EXPECT_EQ(d.map->brightness, 64);
  EXPECT_EQ(d.effectFinished, 0);
  session().activeFrameCount += 118;
  drawCrystalMagicAnimation(d);
  EXPECT_EQ(d.effectFinished, 0);
  session().activeFrameCount += 40;  // skipped frames: t is capped at 119
  drawCrystalMagicAnimation(d);
  EXPECT_EQ(d.effectFinished, 1);
  EXPECT_EQ(d.crystalMagicStartFrame, 0);
  EXPECT_EQ(d.map->brightness, 150);
}

// The ending frame depends on the start's remainder mod 4. 30000 + 17 = 30017 is not a multiple of
// 4, so it ends at 18; 30003 + 17 = 30020 is, so it ends at 17.
TEST_F(Effects, GolemCreationLastsSeventeenOrEighteenFrames) {
  SimSceneData& d = sim();
  place("ペムリン", SIDE_ALLY, 10, 10);
  d.selectedUnit = 0;
  for (uint32_t start : {30000u, 30001u, 30002u, 30003u}) {
    d.effectFinished = 0;
    d.golemEffectStartFrame = 0;
    int last = -1;  // t of the frame that ends it
    // The loop moves the session clock itself. The guard last < 100 stops it if the effect never
    // finishes.
    for (session().activeFrameCount = start; !d.effectFinished && last < 100; ++session().activeFrameCount) {
      last = static_cast<int>(session().activeFrameCount - start);
      drawGolemCreationAnimation(d);
    }
    // Across the four starts, exactly one has start + 17 divisible by 4.
    EXPECT_EQ(last, (start + 17) % 4 == 0 ? 17 : 18) << start;  // t = 17 ends it on a multiple of 4
    // Finishing also clears the start frame, so the next start value begins a fresh run.
    EXPECT_EQ(d.golemEffectStartFrame, 0);
  }
}

// Every sheet kind gets speed 5 and count 4, so stepping works whichever sheet
// updateAttackAnimation picks. Starting at 27, the loop counts the calls spent on picture 28
// before it passes to 29.
TEST_F(Effects, JacksSkillSpriteHoldsPicture28ForAHundredFrames) {
  SimSceneData& d = sim();
  Unit* jack = place("ジャック", SIDE_ALLY, 10, 10);
  for (int k = 0; k < ANIM_KIND_COUNT; ++k) {
    jack->animSpeed[k] = 5;
    jack->animFrameCount[k] = 4;
  }
  jack->attacking = 1;
  jack->attackFrame = 27;
  d.skillAttack = 1;
  d.jackSkillHoldTicks = 0;
  int on28 = 0;
  for (session().activeFrameCount = 40000; jack->attackFrame < 29 && on28 < 1000;
       ++session().activeFrameCount) {
    updateAttackAnimation(d, d.attackSpriteFrame);
    if (jack->attackFrame == 28) ++on28;
  }
  EXPECT_EQ(on28, 100);
  // The hold counter returns to 0 once the hold ends, ready for the next skill.
  EXPECT_EQ(d.jackSkillHoldTicks, 0);
  d.skillAttack = 0;
}

// After 200 frames, the sheet rests on picture 9 in both the unit and attackSpriteFrame instead of
// wrapping to 0.
TEST_F(Effects, OncePlayedSheetsHoldTheirLastPicture) {
  SimSceneData& d = sim();
  Unit* hatter = place("マッドハッター", SIDE_ENEMY, 10, 10);
  hatter->attacking = 1;
  for (session().activeFrameCount = 50000; session().activeFrameCount < 50200; ++session().activeFrameCount)
    updateAttackAnimation(d, d.attackSpriteFrame);
  EXPECT_EQ(hatter->attackFrame, 9);
  EXPECT_EQ(d.attackSpriteFrame, 9);
}

// Where the timed sheets stand: four anchors on four different cells. The
// attacker is an enemy in the player phase, so the target by side (the AI's)
// and the target by phase (the player's) differ.
class TimedSheets : public Effects {
 protected:
  // Indexes the cells table in cellOf, so the order of the enumerators must match its rows.
  enum Anchor { FACED, BY_SIDE, AI_TARGET, BY_PHASE };

  // Indexes 0, 1 and 2 are the attacker, the player's target and the AI's target. Enemy turn 0
  // means the player phase.
  void SetUp() override {
    Effects::SetUp();
    SimSceneData& d = sim();
    place("だれか", SIDE_ENEMY, 10, 10, FACING_Y_PLUS);  // renamed per row
    place("ペムリン", SIDE_ALLY, 14, 10);                // the player's target
    place("ジャック", SIDE_ALLY, 10, 16);                // the AI's target
    d.selectedUnit = 0;
    d.attackTarget = 1;
    d.aiTargetUnit = 2;
    d.aiTargetCrystal = -1;
    d.enemyTurn = 0;
    d.skillAttack = 0;
    d.cursorX = d.cursorY = 10;
  }

  // FACED is (10, 11) because the attacker at (10, 10) faces y + 1. BY_SIDE and AI_TARGET are both
  // (10, 16) because an enemy's target by side is the AI's target.
  static void cellOf(Anchor a, int& x, int& y) {
    static const int cells[4][2] = {{10, 11}, {10, 16}, {10, 16}, {14, 10}};
    x = cells[a][0];
    y = cells[a][1];
  }
};

TEST_F(TimedSheets, EveryRowKeepsItsAnchorOffsetDelayPaceLimitAndSound) {
  SimSceneData& d = sim();
  SimEffectData& e = fx();
  struct Row {
    const char* attacker;
    Anchor anchor;
    double offsetX, offsetY;
    int delay;     // pictures start once t is above it
    int pace;      // frames per picture (tetra's first twelve)
    int slowPace;  // tetra's later pictures; else the pace
    int limit;     // pictures shown
    // Member pointer to the handle that the row's single play must use.
    int SimEffectData::*sound;
  };
  const Row rows[] = {
      {"キノゴーレム", FACED, -10, -60, 10, 5, 5, 6, &SimEffectData::golemAttackSound},
      {"骨兎スペード", BY_SIDE, -10, -55, 10, 5, 5, 7, &SimEffectData::rabbitAttackSound},
      {"蜂", FACED, -10, -60, 10, 5, 5, 8, &SimEffectData::beeAttackSound},
      {"マッドハッター", AI_TARGET, -10, -60, 10, 5, 5, 9, &SimEffectData::darkMagicSound},
      {"ジャック", BY_PHASE, -238, -196, 30, 2, 2, 30, &SimEffectData::iceMagicSound},
      {"黒のポーン", FACED, 20, -20, 10, 5, 5, 4, &SimEffectData::rabbitAttackSound},
      {"ファイアーゴーレム", BY_PHASE, -238, -196, 10, 2, 2, 27, &SimEffectData::fireSound},
      {"黒のキング", BY_PHASE, -10, -40, 5, 5, 5, 5, &SimEffectData::kingAttackSound},
      {"テトラ", BY_PHASE, -75, -150, 20, 3, 6, 20, &SimEffectData::tetraAttackSound},
      {"シャドウ", BY_PHASE, -10, -55, 30, 5, 5, 10, &SimEffectData::shadowAttackSound},
      {"ハートの精兵", BY_PHASE, -10, -40, 5, 5, 5, 5, &SimEffectData::soldierAttackSound},
      {"ハートの女王", BY_PHASE, -10, -50, 30, 4, 4, 8, &SimEffectData::queenAttackSound},
      {"ハリネズミ", BY_PHASE, -10, -50, 5, 3, 3, 10, &SimEffectData::hedgehogAttackSound},
      {"黒のナイト", BY_PHASE, -40, -50, 15, 2, 2, 9, &SimEffectData::knightAttackSound},
  };
  // Every sound gets its own handle, so the trace tells them apart.
  int handle = 7100;
  // Thirteen distinct handles for fourteen rows, because the pawn reuses the rabbit's sound.
  for (int SimEffectData::*s :
       {&SimEffectData::golemAttackSound, &SimEffectData::rabbitAttackSound, &SimEffectData::beeAttackSound,
        &SimEffectData::darkMagicSound, &SimEffectData::iceMagicSound, &SimEffectData::fireSound,
        &SimEffectData::kingAttackSound, &SimEffectData::tetraAttackSound, &SimEffectData::shadowAttackSound,
        &SimEffectData::soldierAttackSound, &SimEffectData::queenAttackSound,
        &SimEffectData::hedgehogAttackSound, &SimEffectData::knightAttackSound})
    e.*s = handle++;

  Unit& attacker = *d.units[0];
  dxtest::enableTrace(true);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.attacker);
    // Only the name changes between rows; playAttackEffect chooses the sheet by the attacker's
    // name.
    attacker.name = r.attacker;
    // Resetting the counter and the played flag lets each row begin its run as if fresh.
    e.frameCounter = 0;
    e.soundPlayed = 0;
    // 60000 is divisible by 2, 3, 4, 5 and 6, so every pace's steps line up with t = 0.
    d.attackStartFrame = 60000;  // a multiple of every pace
    dxtest::clearTrace();
    std::vector<int> shown;  // the picture at each t
    int firstPlay = -1;
    for (unsigned t = 0; t <= 200; ++t) {
      at(t);
      playAttackEffect(d, attacker);
      shown.push_back(e.frameIndex);
      // The trace was cleared for this row, so the first non-empty trace marks the t of this row's
      // sound.
      if (firstPlay < 0 && !dxtest::soundTrace().empty()) firstPlay = static_cast<int>(t);
    }
    int plays = 0;
    for (const auto& call : dxtest::soundTrace()) {
      EXPECT_EQ(call.op, "play");
      EXPECT_EQ(call.handle, e.*r.sound);
      plays += call.op == "play";
    }
    EXPECT_EQ(plays, 1);
    // The sound starts with the first picture, one frame after the delay.
    EXPECT_EQ(firstPlay, r.delay + 1);

    int x = 0, y = 0;
    cellOf(r.anchor, x, y);
    // For example, the golem's FACED cell (10, 11) gives 48 * -1 + 100.5 - 10 = 42.5, and the ice
    // magic's BY_PHASE cell (14, 10) gives 192 + 100.5 - 238 = 54.5.
    EXPECT_DOUBLE_EQ(e.drawX, 48.0 * (x - y) + 100.5 + r.offsetX);
    EXPECT_DOUBLE_EQ(e.drawY, 29.0 * (x + y) - 200.25 + r.offsetY);
    EXPECT_EQ(e.currentFrames != nullptr, true);

    for (int t = 0; t <= r.delay; ++t) EXPECT_EQ(shown[t], -1) << "t " << t;
    EXPECT_EQ(shown[r.delay + 1], 0);
    // How long each picture shows; once hidden the sheet stays hidden.
    std::vector<int> frames(r.limit, 0);
    bool over = false;
    // Once a -1 appears, every later t must stay -1, and pictures may only rise from frame to
    // frame.
    for (int t = r.delay + 1; t <= 200; ++t) {
      if (shown[t] == -1) over = true;
      if (over) {
        EXPECT_EQ(shown[t], -1) << "t " << t;
        continue;
      }
      ASSERT_GE(shown[t], 0);
      ASSERT_LT(shown[t], r.limit) << "t " << t;
      if (t > r.delay + 1) {
        EXPECT_GE(shown[t], shown[t - 1]);
      }
      frames[shown[t]] += 1;
    }
    EXPECT_TRUE(over);
    // Picture 0 is skipped because it starts at delay + 1 and not on a pace boundary. For Tetra,
    // pictures from 12 on take the slow pace of 6.
    for (int p = 1; p + 1 < r.limit; ++p) {
      const bool slow = r.slowPace != r.pace && p >= 12;
      if (slow && p == 12) continue;  // see TetraStepsTwiceWhenItsSlowPaceMeetsItsFastOne
      EXPECT_EQ(frames[p], slow ? r.slowPace : r.pace) << "picture " << p;
    }
    // For example, the golem's last picture 5 shows for 4 frames, t 36 to 39, with pace 5.
    EXPECT_EQ(frames[r.limit - 1], r.slowPace - 1);  // hidden on the step past it
  }
  dxtest::enableTrace(false);
}

TEST_F(TimedSheets, TetraStepsTwiceWhenItsSlowPaceMeetsItsFastOne) {
  SimSceneData& d = sim();
  d.units[0]->name = "テトラ";
  // Its counter reaches 12 at t = 54: on a multiple of 6 it goes on to 13 in
  // the same frame, so picture 12 never shows; from a start three frames on
  // it shows until the next multiple of 6.
  for (int start : {60000, 60003}) {
    fx().frameCounter = 0;
    d.attackStartFrame = start;
    int twelve = 0, thirteen = 0;
    for (unsigned t = 0; t <= 200; ++t) {
      at(t);
      playAttackEffect(d, *d.units[0]);
      twelve += fx().frameIndex == 12;
      thirteen += fx().frameIndex == 13;
    }
    // From 60003 the counter reaches 12 off a multiple of 6, so picture 12 shows for 3 frames
    // until the next multiple.
    EXPECT_EQ(twelve, start % 6 == 0 ? 0 : 3) << start;
    EXPECT_EQ(thirteen, 6) << start;
  }
}

// Each facing chosen here is one that mirrors, so mirrored is 1 while the counter is below the
// picture count and drops to 0 with the last picture.
TEST_F(TimedSheets, PawnAndSoldierDropTheirMirrorOnlyWhenThePicturesRunOut) {
  SimSceneData& d = sim();
  struct Case {
    const char* name;
    int facing;
    int limit;
  };
  for (const Case& c : {Case{"黒のポーン", FACING_X_PLUS, 4}, Case{"ハートの精兵", FACING_Y_MINUS, 5}}) {
    d.units[0]->name = c.name;
    d.units[0]->facing = c.facing;
    fx().frameCounter = 0;
    fx().mirrored = 0;
    d.attackStartFrame = 60000;
    for (unsigned t = 0; t <= 100; ++t) {
      at(t);
      playAttackEffect(d, *d.units[0]);
      EXPECT_EQ(fx().mirrored, fx().frameCounter < c.limit ? 1 : 0) << c.name << " t " << t;
    }
    // After 100 frames both sheets have run out and are hidden.
    EXPECT_EQ(fx().frameIndex, -1);
  }
}

// Rows with a step other than 7 (the hatter's 10, the golems' and soldier's 5) keep their own pace
// and cap instead of the sheet values set below. The picture cap is first reached on call every *
// (cap - 1); for example, the hatter's is 10 * 8 = 80.
TEST_F(Effects, EveryOncePlayedAttackSheetHoldsItsOwnLastPicture) {
  SimSceneData& d = sim();
  struct Row {
    const char* name;
    int every;  // frames per step
    int cap;    // the picture it holds
  };
  // The front attack sheet: 7 frames a picture, 6 pictures; the back sheet
  // differs, and the units face away, so only the front values can match.
  const Row rows[] = {
      {"黒のキング", 7, 5},   {"黒のナイト", 7, 5},       {"シャドウ", 7, 5},
      {"黒のポーン", 7, 5},   {"ハリネズミ", 7, 5},       {"マッドハッター", 10, 9},
      {"キノゴーレム", 5, 5}, {"ボンバーゴーレム", 5, 5}, {"ハートの精兵", 5, 4},
  };
  for (const Row& r : rows) {
    for (Unit* u : d.units) d.deleteUnit(u);
    d.units.clear();
    Unit* u = place(r.name, SIDE_ENEMY, 10, 10, FACING_Y_MINUS);
    u->animSpeed[ANIM_ATTACK_FRONT] = 7;
    u->animFrameCount[ANIM_ATTACK_FRONT] = 6;
    u->animSpeed[ANIM_ATTACK_BACK] = 3;
    u->animFrameCount[ANIM_ATTACK_BACK] = 9;
    u->attacking = 1;
    int reached = -1;  // the call on which it first shows its last picture
    for (int i = 0; i < 300; ++i) {
      session().activeFrameCount = 70000 + static_cast<uint32_t>(i);  // a multiple of every step
      updateAttackAnimation(d, d.attackSpriteFrame);
      if (reached < 0 && d.attackSpriteFrame == r.cap) reached = i;
      // The picture never passes the cap, so once-played sheets do not wrap.
      EXPECT_LE(d.attackSpriteFrame, r.cap) << r.name;
    }
    EXPECT_EQ(reached, r.every * (r.cap - 1)) << r.name;
    EXPECT_EQ(d.attackSpriteFrame, r.cap) << r.name;
    EXPECT_EQ(u->attackFrame, r.cap) << r.name;
  }
}

// The bee cycles its sheet. Facings Y_MINUS and X_MINUS select the back sheet (3 frames, 9
// pictures), and the others select the front sheet (7, 6). One period is speed * count - 1 frames,
// for example 3 * 9 - 1 = 26.
TEST_F(Effects, OtherAttackSheetsCycleWithTheirLastPictureAFrameShorter) {
  SimSceneData& d = sim();
  struct Case {
    int facing;
    int speed;  // of the sheet the facing picks
    int count;
  };
  for (const Case& c : {Case{FACING_Y_MINUS, 3, 9}, Case{FACING_X_MINUS, 3, 9}, Case{FACING_X_PLUS, 7, 6},
                        Case{FACING_Y_PLUS, 7, 6}}) {
    for (Unit* u : d.units) d.deleteUnit(u);
    d.units.clear();
    Unit* bee = place("蜂", SIDE_ENEMY, 10, 10, c.facing);
    bee->animSpeed[ANIM_ATTACK_FRONT] = 7;
    bee->animFrameCount[ANIM_ATTACK_FRONT] = 6;
    bee->animSpeed[ANIM_ATTACK_BACK] = 3;
    bee->animFrameCount[ANIM_ATTACK_BACK] = 9;
    bee->attacking = 1;
    const int period = c.speed * c.count - 1;
    std::vector<int> frames(c.count, 0);
    for (int i = 0; i < period; ++i) {
      // The window is exactly one period long, so each picture's share holds whatever phase the
      // start frame has.
      session().activeFrameCount = static_cast<uint32_t>(period * 1000 + i);
      updateAttackAnimation(d, d.attackSpriteFrame);
      ASSERT_GE(d.attackSpriteFrame, 0);
      ASSERT_LT(d.attackSpriteFrame, c.count);
      frames[d.attackSpriteFrame] += 1;
    }
    for (int p = 0; p + 1 < c.count; ++p) EXPECT_EQ(frames[p], c.speed) << "facing " << c.facing;
    EXPECT_EQ(frames[c.count - 1], c.speed - 1) << "facing " << c.facing;
    EXPECT_EQ(bee->attackFrame, 0);
  }
}

// The start 80001 sits off the pace. Picture (t + 1) % 8 shows, and the mirror flips every eight
// frames: at t = 7 the picture is 0 and mirrored is 1, and at t = 15 the picture is 0 and mirrored
// is 0. From t = 64 the effect is hidden and unmirrored.
TEST_F(Effects, MiriasSlashCountsMirrorsEveryEightAndHidesFrom64) {
  SimSceneData& d = sim();
  place("ミリア", SIDE_ALLY, 10, 10);
  place("骨兎スペード", SIDE_ENEMY, 12, 13);
  d.selectedUnit = 0;
  d.attackTarget = 1;
  fx().miriaAttackSound = 4343;
  fx().frameCounter = 0;
  fx().mirrored = 0;
  d.attackStartFrame = 80001;
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  for (unsigned t = 0; t <= 80; ++t) {
    at(t);
    playAttackEffect(d, *d.units[0]);
    if (t == 0) {
      EXPECT_EQ(dxtest::soundTrace().size(), 1u);  // her sound on the first call
    }
    if (t < 64) {
      // 1..7 plain, 0..7 mirrored, 0..7 plain, and so on.
      EXPECT_EQ(fx().frameIndex, static_cast<int>((t + 1) % 8)) << t;
      EXPECT_EQ(fx().mirrored, ((t + 1) / 8) % 2) << t;
    } else {
      EXPECT_EQ(fx().frameIndex, -1) << t;
      EXPECT_EQ(fx().mirrored, 0) << t;
    }
  }
  int plays = 0;
  for (const auto& call : dxtest::soundTrace()) plays += call.op == "play" && call.handle == 4343;
  dxtest::enableTrace(false);
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(fx().currentFrames, fx().miriaAttackFrames);
  // On the target at (12, 13): 48 * -1 + 100.5 - 10 = 42.5.
  EXPECT_DOUBLE_EQ(fx().drawX, 48.0 * (12 - 13) + 100.5 - 10);
  // 29 * 25 = 725, and 725 - 200.25 - 50 = 474.75.
  EXPECT_DOUBLE_EQ(fx().drawY, 29.0 * (12 + 13) - 200.25 - 50);
}

// The skill anchors on skillExecutor's target cell (15, 12), not on a unit. The flames are visible
// only for t from 141 to 250 and only use pictures 3 to 7.
TEST_F(Effects, DragonFlamesShowPictures3To7Between141And250) {
  SimSceneData& d = sim();
  place("ジャック", SIDE_ALLY, 10, 10);
  d.selectedUnit = 0;
  d.skillAttack = 1;
  d.skillExecutor->targetX = 15;
  d.skillExecutor->targetY = 12;
  fx().jackSkillSound = 4444;
  fx().frameCounter = 0;
  d.attackStartFrame = 90000;
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  std::vector<int> count(kJackSkillLoaded, 0);
  int first = -1, last = -1, plays = 0;
  for (unsigned t = 0; t <= 350; ++t) {
    at(t);
    playAttackEffect(d, *d.units[0]);
    if (t == 0) {
      for (const auto& call : dxtest::soundTrace()) plays += call.op == "play" && call.handle == 4444;
    }
    const int f = fx().frameIndex;
    if (f == -1) continue;
    ASSERT_GE(f, 0);
    ASSERT_LT(f, kJackSkillLoaded);
    count[f] += 1;
    if (first < 0) first = static_cast<int>(t);
    last = static_cast<int>(t);
  }
  EXPECT_EQ(plays, 1);  // the sound plays on the first call
  int all = 0;
  for (const auto& call : dxtest::soundTrace()) all += call.op == "play";
  dxtest::enableTrace(false);
  // Counting every play over the whole run checks that no other sound starts later.
  EXPECT_EQ(all, 1);
  EXPECT_EQ(first, 141);
  EXPECT_EQ(last, 250);
  for (int p : {0, 1, 2, 8, 9}) EXPECT_EQ(count[p], 0) << p;
  for (int p = 3; p <= 7; ++p) EXPECT_GE(count[p], 21) << p;  // 110 frames, 3 a picture
  EXPECT_EQ(fx().currentFrames, fx().jackSkillFrames);
  // On the skill's target cell, not on a unit.
  EXPECT_DOUBLE_EQ(fx().drawX, 48.0 * (15 - 12) + 100.5 - 70);
  // 29 * 27 = 783, and 783 - 200.25 - 130 = 452.75.
  EXPECT_DOUBLE_EQ(fx().drawY, 29.0 * (15 + 12) - 200.25 - 130);
  d.skillAttack = 0;
}

// With skillAttack set, the 1 x 1 picture is drawn as a quad two pixels wide, centred on (300 +
// 120, 200 + 40) = (420, 240), so its corners fall at 419 and 421. Without skillAttack it is drawn
// as a plain image at (drawX, drawY).
TEST_F(Effects, OnlyTheDragonIsDrawnAtDoubleSize) {
  SimSceneData& d = sim();
  Unit* jack = place("ジャック", SIDE_ALLY, 10, 10);
  for (int& f : fx().jackSkillFrames) f = picture();  // 1 x 1 pictures
  jack->attacking = 1;
  d.selectedUnit = 0;
  fx().currentFrames = fx().jackSkillFrames;
  fx().currentFrameCount = kJackSkillFrames;
  fx().frameIndex = 4;
  fx().drawX = 300;
  fx().drawY = 200;
  fx().mirrored = 0;
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  d.skillAttack = 1;
  drawRunningAttackEffect(d);
  d.skillAttack = 0;  // his ordinary attack: plain size at the corner
  drawRunningAttackEffect(d);
  const auto trace = dxtest::drawTrace();
  dxtest::enableTrace(false);
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].op, "quad");
  EXPECT_EQ(trace[0].handle, fx().jackSkillFrames[4]);
  EXPECT_EQ(trace[0].blendMode, BLEND_ADD);
  // Centred on (drawX + 120, drawY + 40), two pixels across.
  EXPECT_EQ(trace[0].x[0], 419);
  EXPECT_EQ(trace[0].y[0], 239);
  EXPECT_EQ(trace[0].x[2], 421);
  EXPECT_EQ(trace[0].y[2], 241);
  EXPECT_EQ(trace[1].op, "image");
  EXPECT_EQ(trace[1].x[0], 300);
  EXPECT_EQ(trace[1].y[0], 200);
}

TEST_F(Effects, EachEffectSoundIsLoadedFromItsOwnFile) {
  const struct {
    int SimEffectData::*sound;
    const char* file;
  } rows[] = {
      {&SimEffectData::crystalBreakSound, "クリスタル破壊.mp3"},
      {&SimEffectData::golemAttackSound, "golemAttack.wav"},
      {&SimEffectData::fireBallSound, "fireBall.wav"},
      {&SimEffectData::rabbitAttackSound, "rabbitAttack.mp3"},
      {&SimEffectData::beeAttackSound, "beeAttack.mp3"},
      {&SimEffectData::darkMagicSound, "darkMagic.mp3"},
      {&SimEffectData::iceMagicSound, "kori1.wav"},
      {&SimEffectData::fireSound, "fire01.wav"},
      {&SimEffectData::jackSkillSound, "ジャック特技.wav"},
      {&SimEffectData::kingAttackSound, "kingAttack.wav"},
      {&SimEffectData::tetraAttackSound, "tetraAttack.wav"},
      {&SimEffectData::miriaAttackSound, "miriaAttack.wav"},
      {&SimEffectData::shadowAttackSound, "shadowAttack.wav"},
      {&SimEffectData::soldierAttackSound, "soldierAttack.wav"},
      {&SimEffectData::queenAttackSound, "queenAttack.wav"},
      {&SimEffectData::hedgehogAttackSound, "harinezumiAttack.wav"},
      {&SimEffectData::knightAttackSound, "knightAttack.wav"},
  };
  // Writes a silent sound at each expected path before the store is built, so every load has its
  // own file to open.
  for (const auto& r : rows) dir.write(std::string("Resource/音響/SE/") + r.file, silentWav());
  BattleModel model;
  BattleScreen screen;
  std::vector<int> sounds;
  // A fresh store built from its own model, screen and sound list loads every sound at
  // construction. handlePath then shows which file each handle came from.
  SimEffectData store(model, screen, sounds);
  for (const auto& r : rows) {
    ASSERT_GE(store.*r.sound, 0) << r.file;
    EXPECT_EQ(dxtest::handlePath(store.*r.sound), std::string("Resource/音響/SE/") + r.file);
  }
}

}  // namespace
}  // namespace battletest
