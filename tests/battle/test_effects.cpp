// The effect store on a real battle: the animators' positions, pictures and
// sounds, the two full animations and the attacker's own sprite.
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "battle/effects/sim_effect_data.h"
#include "battle/rules/attack.h"
#include "battle/scene/draw/effects_draw.h"
#include "battle_fixture.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/globals.h"

namespace battletest {
namespace {

// Opens a battle, runs its start script, then removes every unit so each test places only the
// units it needs.
class Effects : public BattleScene {
 protected:
  void SetUp() override {
    BattleScene::SetUp();
    open();
    throughStartScript();
    SimSceneData& d = sim();
    // Each unit goes through deleteUnit before clear, which only drops the pointers.
    for (Unit* u : d.units) d.deleteUnit(u);
    d.units.clear();
    // Fractional scroll values show in the expected positions below whether a draw position is
    // truncated to int or kept as a double.
    d.scrollX = 100.5;
    d.scrollY = -200.25;
  }

  // Appends to sim().units, so units get indices in placement order, as selectedUnit and
  // attackTarget use them.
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
  void at(unsigned t) { activeFrameCount = static_cast<uint32_t>(sim().attackStartFrame) + t; }

  // Writes a tiny PNG under a new name and loads it, giving a distinct handle per call; the static
  // counter keeps names unique across tests.
  int picture() {
    static int n = 0;
    const std::string path = "fx" + std::to_string(n++) + ".png";
    dir.write(path, kTinyPng);
    return dxLoadImage(path.c_str(), 0);
  }

  SimEffectData& fx() { return *sim().effectData; }
};

// The store exists once the battle is open: 17 sounds in the effect volume list, the fire-ball
// sound first, and no picture shown yet.
TEST_F(Effects, StoreLoadsEverySoundIntoTheEffectVolumeList) {
  const SimSceneData& d = sim();
  ASSERT_NE(d.effectData, nullptr);
  EXPECT_EQ(d.effectSounds.size(), 17u);
  EXPECT_EQ(d.effectSounds.front(), fx().fireBallSound);  // load order
  EXPECT_EQ(fx().frameIndex, -1);
}

TEST_F(Effects, FireBallGathersThenFliesWithItsSound) {
  SimSceneData& d = sim();
  place("ペムリン", SIDE_ALLY, 10, 10);
  d.selectedUnit = 0;
  d.cursorX = d.cursorY = 10;
  // Aims straight along x, so the whole travel shows in drawX.
  d.aimCos = 1.0;
  d.aimSin = 0.0;
  d.attackStartFrame = 5000;
  std::vector<int> travel;
  for (unsigned t = 0; t <= 31; ++t) {
    at(t);
    fx().animateFireBall(0);
    if (t < 3) {
      EXPECT_EQ(fx().currentPicture(), -1) << t;  // slot 0 holds nothing
    }
    if (t == 29) {
      EXPECT_EQ(fx().soundPlayed, 0);
    }
    travel.push_back(fx().travelX);
  }
  // At t = 30 the travel is 12·3 = 36 and at t = 31 it is 48, after a frame-by-frame climb to 29.
  EXPECT_EQ(travel[29], 29);  // one pixel a frame
  EXPECT_EQ(travel[30], 36);  // then 12 a frame, from 3 frames back
  EXPECT_EQ(travel[31], 48);
  // The sound is played once, between t = 29 and t = 31.
  EXPECT_EQ(fx().soundPlayed, 1);
  // int(0 + 100.5 − 120) truncates −19.5 to −19, and adding the travel 48 gives 29.
  EXPECT_EQ(fx().drawX, static_cast<int>(48 * 0 + 100.5 - 120) + 48);
  EXPECT_EQ(fx().frameIndex, 10);  // 31 / 3
}

// During the enemy turn with aiTargetUnit −1, the effect is anchored on crystal aiTargetCrystal
// instead of a unit.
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
  // 48·(12 − 14) + 100.5 − 10 = −5.5, kept as a double.
  EXPECT_DOUBLE_EQ(fx().drawX, 48.0 * (12 - 14) + 100.5 - 10);
  // 29·26 − 200.25 − 55 = 498.75.
  EXPECT_DOUBLE_EQ(fx().drawY, 29.0 * (12 + 14) - 200.25 - 55);
  EXPECT_EQ(fx().frameIndex, -1);  // before its delay
  d.enemyTurn = 0;
}

// The last case shows that a name outside the list falls back to the rabbit's frames.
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
  // Every attacker strikes the ally placed at index 0.
  d.attackTarget = 0;
  for (const auto& [name, frames] : cases) {
    Unit attacker(name, false);
    // Cleared first so a pointer left by the previous case cannot pass the check.
    e.currentFrames = nullptr;
    playAttackEffect(d, attacker);
    EXPECT_EQ(e.currentFrames, frames) << name;
  }
}

TEST_F(Effects, PawnAndSoldierTurnWithTheirFacing) {
  SimSceneData& d = sim();
  place("ペムリン", SIDE_ALLY, 12, 10);
  struct Case {
    const char* name;
    int facing;
    int mirrored;
  };
  // A pawn is mirrored on facings 2 and 4, a soldier on facings 1 and 2.
  const Case cases[] = {
      {"黒のポーン", 1, 0},   {"黒のポーン", 2, 1},   {"黒のポーン", 3, 0},   {"黒のポーン", 4, 1},
      {"ハートの精兵", 1, 1}, {"ハートの精兵", 2, 1}, {"ハートの精兵", 3, 0}, {"ハートの精兵", 4, 0},
  };
  for (const Case& c : cases) {
    // Removes the previous case's attacker so the new one is always index 1, next to the ally.
    if (d.units.size() > 1) {
      d.deleteUnit(d.units.back());
      d.units.pop_back();
    }
    place(c.name, SIDE_ENEMY, 13, 10, c.facing);
    d.selectedUnit = 1;
    d.attackTarget = 0;
    // Both are reset so each case's result comes from this call alone.
    fx().mirrored = 0;
    fx().frameCounter = 0;
    d.attackStartFrame = 9000;
    at(20);
    playAttackEffect(d, *d.units[1]);
    EXPECT_EQ(fx().mirrored, c.mirrored) << c.name << " facing " << c.facing;
  }
}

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
  // From t = 11 to t = 39 the picture advances every 5 frames through indices 0 to 5.
  EXPECT_EQ(shown[11], 0);
  EXPECT_EQ(shown[15], 0);  // the counter steps on multiples of 5
  EXPECT_EQ(shown[16], 1);
  EXPECT_EQ(shown[39], 5);
  EXPECT_EQ(shown[40], -1);  // six pictures, then nothing
  EXPECT_EQ(shown[45], -1);
  // Anchored on the faced cell (facing 3: one cell toward y + 1).
  EXPECT_DOUBLE_EQ(fx().drawX, 0 + 100.5 - 48 - 10);
  // 29·21 = 609, less 200.25 and the 60 offset, gives 348.75.
  EXPECT_DOUBLE_EQ(fx().drawY, 29.0 * 20 - 200.25 + 29 - 60);
}

TEST_F(Effects, RunningEffectIsDrawnAdditivelyAndMirrored) {
  SimSceneData& d = sim();
  Unit* a = place("黒のポーン", SIDE_ENEMY, 10, 10);
  // Real handles in every pawn slot let the trace be matched on handle.
  for (int& f : fx().pawnFrames) f = picture();
  a->attacking = 1;
  d.selectedUnit = 0;
  fx().currentFrames = fx().pawnFrames;
  fx().currentFrameCount = PAWN_FRAMES;
  fx().frameIndex = 2;
  fx().drawX = 300.7;
  fx().drawY = 200.2;
  fx().mirrored = 1;
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  drawRunningAttackEffect(d);
  a->attacking = 0;
  drawRunningAttackEffect(d);  // no unit attacking: nothing
  const auto trace = dxtest::drawTrace();
  dxtest::enableTrace(false);
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].op, "mirrored");
  EXPECT_EQ(trace[0].handle, fx().pawnFrames[2]);
  // 300.7 and 200.2 are drawn truncated to 300 and 200.
  EXPECT_EQ(trace[0].x[0], 300);
  EXPECT_EQ(trace[0].y[0], 200);
  EXPECT_EQ(trace[0].blendMode, BLEND_ADD);
}

// The first call records the start frame and dims the map to 64; the end sets effectFinished,
// clears the start frame and restores normalBrightness.
TEST_F(Effects, CrystalMagicEndsAfter119FramesEvenWhenFramesWereSkipped) {
  SimSceneData& d = sim();
  d.map->normalBrightness = 150;
  d.map->brightness = 150;
  activeFrameCount = 20000;
  drawCrystalMagicAnimation(d);
  EXPECT_EQ(d.crystalMagicStartFrame, 20000);
  EXPECT_EQ(d.map->brightness, 64);
  EXPECT_EQ(d.effectFinished, 0);
  activeFrameCount += 118;
  drawCrystalMagicAnimation(d);
  EXPECT_EQ(d.effectFinished, 0);
  // 118 + 40 = 158 frames since the start; capping t at 119 still ends the animation instead of
  // missing its last frame.
  activeFrameCount += 40;  // skipped frames: t is capped at 119
  drawCrystalMagicAnimation(d);
  EXPECT_EQ(d.effectFinished, 1);
  EXPECT_EQ(d.crystalMagicStartFrame, 0);
  EXPECT_EQ(d.map->brightness, 150);
}

TEST_F(Effects, GolemCreationLastsSeventeenOrEighteenFrames) {
  SimSceneData& d = sim();
  place("ペムリン", SIDE_ALLY, 10, 10);
  d.selectedUnit = 0;
  // Four starts cover each remainder mod 4: 30000 + 17 = 30017 is not a multiple of 4, so it takes
  // 18; 30003 + 17 = 30020 is, so it takes 17.
  for (uint32_t start : {30000u, 30001u, 30002u, 30003u}) {
    d.effectFinished = 0;
    d.golemEffectStartFrame = 0;
    int last = -1;  // t of the frame that ends it
    // The bound of 100 stops the loop if the animation never finishes.
    for (activeFrameCount = start; !d.effectFinished && last < 100; ++activeFrameCount) {
      last = static_cast<int>(activeFrameCount - start);
      drawGolemCreationAnimation(d);
    }
    EXPECT_EQ(last, (start + 17) % 4 == 0 ? 17 : 18) << start;  // t = 17 ends it on a multiple of 4
    // The start frame is cleared, so the next run begins fresh.
    EXPECT_EQ(d.golemEffectStartFrame, 0);
  }
}

TEST_F(Effects, JacksSkillSpriteHoldsPicture28ForAHundredFrames) {
  SimSceneData& d = sim();
  Unit* jack = place("ジャック", SIDE_ALLY, 10, 10);
  for (int k = 0; k < ANIM_KIND_COUNT; ++k) {
    // Every animation kind gets pace 5 and four pictures, so the hold at 28 is the only thing that
    // can keep the frame there.
    jack->animSpeed[k] = 5;
    jack->animFrameCount[k] = 4;
  }
  jack->attacking = 1;
  jack->attackFrame = 27;
  d.skillAttack = 1;
  d.jackSkillHoldTicks = 0;
  int on28 = 0;
  // The 1000 cap stops the loop if the frame never passes 28.
  for (activeFrameCount = 40000; jack->attackFrame < 29 && on28 < 1000; ++activeFrameCount) {
    d.updateAttackAnimation();
    if (jack->attackFrame == 28) ++on28;
  }
  EXPECT_EQ(on28, 100);
  // The hold counter is back at zero once the sprite leaves picture 28.
  EXPECT_EQ(d.jackSkillHoldTicks, 0);
  d.skillAttack = 0;
}

TEST_F(Effects, OncePlayedSheetsHoldTheirLastPicture) {
  SimSceneData& d = sim();
  Unit* hatter = place("マッドハッター", SIDE_ENEMY, 10, 10);
  hatter->attacking = 1;
  for (activeFrameCount = 50000; activeFrameCount < 50200; ++activeFrameCount) d.updateAttackAnimation();
  // After 200 frames the sprite stays on its last picture 9, and attackSpriteFrame reports the
  // same.
  EXPECT_EQ(hatter->attackFrame, 9);
  EXPECT_EQ(d.attackSpriteFrame, 9);
}

}  // namespace
}  // namespace battletest
