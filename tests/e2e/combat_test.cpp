// Fights as a player fights them, from the title: the heroine's fire ball on
// chapter 1's bee, and Jack's dragon on chapter 10's pawn, each played to the
// end of its effect.
#include "battle/battle_state.h"
#include "battle/effects/sim_effect_data.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/sim_scene_data.h"
#include "battle/units/skills.h"
#include "e2e/e2e.h"
#include "menus/stage_select/stage_select.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "shell/title_scene.h"
#include "story/novel_scene.h"

namespace {

// Each test starts a fresh game at the title and plays a fight by key presses alone. The helpers
// below read the battle's state through the scene in slot 0.
class Combat : public e2e::WholeGameTest {
 protected:
  SimSceneController* battle() { return scene<SimSceneController>(); }
  // Valid only while a SimSceneController is in slot 0: battle() is a dynamic_cast and returns
  // null for any other screen, so calling this earlier dereferences null.
  SimSceneData& sim() { return *static_cast<SimSceneData*>(battle()->data); }

  // The battle has loaded and its start script has played out.
  void intoTheBattle() {
    // Waits for the battle controller to exist and to set its started flag, which happens before
    // its start script is pushed.
    ASSERT_TRUE(stepUntil([&] { return battle() != nullptr && battle()->started != 0; }, 3000));
    // The start script runs as a novel scene in slot 1, over the battle.
    ASSERT_TRUE(stepUntil([&] { return scene<NovelSceneController>(1) != nullptr; }, 600));
    dxtest::setKey(DIK_LCONTROL, true);
    const bool ended = stepUntil([&] { return game->sceneStack->slots[1] == nullptr; }, 3000);
    // Ctrl is released before the assert, so later frames never run with it held, whether or not
    // the script ended in time.
    dxtest::setKey(DIK_LCONTROL, false);
    ASSERT_TRUE(ended);
    // Two more frames let the battle take control back once slot 1 is empty, before its mode is
    // checked.
    ASSERT_TRUE(step(2));
    ASSERT_EQ(battle()->mode, NATURAL);
  }

  // Returns the index of the first unit with that name, or -1 when none matches. Callers assert
  // the result is at least 0 before indexing units.
  int unitNamed(const char* name) {
    const SimSceneData& d = sim();
    for (size_t i = 0; i < d.units.size(); ++i)
      if (d.units[i]->name == name) return static_cast<int>(i);
    return -1;
  }

  // Taps the menu cursor onto a command and chooses it.
  void choose(const char* command) {
    SimSceneData& d = sim();
    const Unit& u = *d.units[d.selectedUnit];
    for (int i = 0; i < 10 && u.commands[d.menuCursor]->name != command; ++i) ASSERT_TRUE(tap(DIK_DOWN));
    ASSERT_EQ(u.commands[d.menuCursor]->name, command);
    ASSERT_TRUE(tap(DIK_Z));
  }

  void tapTimes(int key, int n) {
    // An n of zero or less taps nothing. A failed tap ends only this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(tap(key));
  }
};

TEST_F(Combat, HeroineBurnsTheBeeOfChapterOne) {
  ASSERT_NO_FATAL_FAILURE(toTitleMenu());
  ASSERT_NO_FATAL_FAILURE(storyIntoChapterOneBattle());
  ASSERT_NO_FATAL_FAILURE(intoTheBattle());

  SimSceneData& d = sim();
  const int heroineAt = unitNamed("ペムリン");
  const int beeAt = unitNamed("蜂");
  ASSERT_GE(heroineAt, 0);
  ASSERT_GE(beeAt, 0);
  Unit& heroine = *d.units[heroineAt];
  Unit& bee = *d.units[beeAt];
  const int beeHp = bee.hp;
  // A copy taken before the attack, so the check on damageDealt below compares a difference.
  const GameStatistics before = systemData.statistics;
  ASSERT_EQ(d.cursorX, heroine.cellX);

  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, MENU);
  ASSERT_NO_FATAL_FAILURE(choose("攻撃"));
  ASSERT_EQ(battle()->mode, ATTACK_CHOICE);
  // The cursor starts on the heroine, so the column difference in taps reaches the bee. This holds
  // only when the bee is to her right on her row, which the next two asserts confirm.
  ASSERT_NO_FATAL_FAILURE(tapTimes(DIK_RIGHT, bee.cellX - heroine.cellX));
  ASSERT_EQ(d.cursorX, bee.cellX);
  ASSERT_EQ(d.cursorY, bee.cellY);

  dxtest::enableTrace(true);
  // Cleared just before the confirming Z, so the sound trace holds only this attack's calls.
  dxtest::clearTrace();
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, ATTACK);
  bool ballShown = false;
  ASSERT_TRUE(stepUntil(
      [&] {
        // Latches: once any frame shows the effect picture while she attacks, it stays true.
        ballShown = ballShown || (heroine.attacking && d.effectData->currentPicture() != -1);
        return battle()->mode == NATURAL;
      },
      600));
  int ballSounds = 0;
  for (const auto& call : dxtest::soundTrace())
    ballSounds += call.op == "play" && call.handle == d.effectData->fireBallSound;
  dxtest::enableTrace(false);
  EXPECT_TRUE(ballShown);
  EXPECT_EQ(ballSounds, 1);

  // Her attack of 2 on a bee without attribute.
  EXPECT_EQ(bee.hp, beeHp - heroine.attack);
  ASSERT_FALSE(bee.damagePopups.empty());
  EXPECT_EQ(bee.damagePopups.front(), -heroine.attack);
  EXPECT_EQ(d.stageRecord->damageDealt, heroine.attack);
  EXPECT_EQ(d.stageRecord->heroineDamageDealt, heroine.attack);
  EXPECT_EQ(d.stageRecord->allyDamage, 0);
  EXPECT_EQ(systemData.statistics.damageDealt, before.damageDealt + heroine.attack);
  EXPECT_EQ(heroine.hasActed, 1);
  EXPECT_EQ(heroine.attacking, 0);
  EXPECT_EQ(d.map->brightness, d.map->normalBrightness);
}

TEST_F(Combat, JacksDragonBurnsThePawnOfChapterTen) {
  ASSERT_NO_FATAL_FAILURE(toTitleMenu());
  ASSERT_TRUE(tap(DIK_N));  // the tester's jumps
  auto* data = static_cast<TitleSceneData*>(scene<TitleSceneController>()->data);
  while (data->cursor != MENU_OPTION) ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_TRUE(tap(DIK_0));  // chapter 10's battle
  ASSERT_NO_FATAL_FAILURE(intoTheBattle());

  SimSceneData& d = sim();
  const int jackAt = unitNamed("ジャック");
  const int pawnAt = unitNamed("黒のポーン");
  ASSERT_GE(jackAt, 0);
  ASSERT_GE(pawnAt, 0);
  Unit& jack = *d.units[jackAt];
  Unit& pawn = *d.units[pawnAt];
  const int pawnHp = pawn.hp;
  const int jackHp = jack.hp;

  // Jack walks up the hall to within reach of the pawn.
  ASSERT_NO_FATAL_FAILURE(tapTimes(DIK_RIGHT, jack.cellX - d.cursorX));
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, MENU);
  ASSERT_NO_FATAL_FAILURE(choose("移動"));
  ASSERT_EQ(battle()->mode, MOVE_CHOICE);
  ASSERT_NO_FATAL_FAILURE(tapTimes(DIK_UP, 3));
  ASSERT_NO_FATAL_FAILURE(tapTimes(DIK_LEFT, 1));
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_TRUE(stepUntil([&] { return battle()->mode == NATURAL; }, 600));
  ASSERT_EQ(jack.cellY, pawn.cellY + 2);

  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, MENU);
  ASSERT_NO_FATAL_FAILURE(choose("特技"));
  ASSERT_EQ(battle()->mode, ATTACK_CHOICE);
  // Choosing the skill command sets this flag; the finished attack clears it, as checked below.
  ASSERT_EQ(d.skillAttack, 1);
  ASSERT_NO_FATAL_FAILURE(tapTimes(DIK_UP, 1));  // the pawn is on the cross of this cell
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, ATTACK);

  // The dragon flies from t = 141 to t = 250; the attack lasts 350 frames.
  int dragonFrames = 0;
  ASSERT_TRUE(stepUntil(
      [&] {
        // Counts frames rather than latching. The effect spans about 110 frames (141 to 250), so
        // at least 100 must show it.
        if (jack.attacking && d.effectData->currentPicture() != -1) ++dragonFrames;
        return battle()->mode == NATURAL;
      },
      1000));
  int roars = 0;
  for (const auto& call : dxtest::soundTrace())
    roars += call.op == "play" && call.handle == d.effectData->jackSkillSound;
  dxtest::enableTrace(false);
  EXPECT_GE(dragonFrames, 100);
  EXPECT_EQ(roars, 1);

  // Integer division: with 23 HP he would lose 4.
  EXPECT_EQ(jack.hp, jackHp - jackHp / 5);  // the dragon's price
  // Half as much again of 5 is 7.5, so an expected 7 means the fraction is dropped.
  EXPECT_EQ(pawn.hp, pawnHp - 7);           // his attack of 5, half as much again
  EXPECT_EQ(d.skillAttack, 0);
  EXPECT_EQ(jack.hasActed, 1);
  EXPECT_EQ(d.map->brightness, d.map->normalBrightness);
}

}  // namespace
