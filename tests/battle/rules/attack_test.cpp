// Attack resolution on a real battle: the ATTACK state run frame by frame
// (the clock stepped by hand), with the units the rules name.
#include "battle/rules/attack.h"

#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/effects/sim_effect_data.h"
#include "battle/rules/upkeep.h"
#include "battle/units/skills.h"
#include "battle/units/statuses.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace battletest {
namespace {

// Fixture for driving the ATTACK state by hand: each test starts in an opened battle that is past
// its start script and has no units, then places exactly the units it names, and
// session().activeFrameCount serves as the clock.
class Attack : public BattleScene {
 protected:
  void SetUp() override {
    BattleScene::SetUp();
    open();
    throughStartScript();
    // The units left by the start script are removed, so the first unit a test places gets index 0
    // and later ones follow in order; selectedUnit and attackTarget refer to units by these
    // indices.
    clearUnits();
  }

  void clearUnits() {
    SimSceneData& d = sim();
    // Each unit goes through deleteUnit before the vector is emptied, so repeated clears inside a
    // loop start every case from an empty list.
    for (Unit* u : d.units) d.deleteUnit(u);
    d.units.clear();
  }

  // hp and maxHP both get the given value (10 by default), and the unit is only appended to
  // sim().units, so its index is its place in the order of calls; the map's occupancy is not
  // touched.
  Unit* place(const char* name, int side, int x, int y, int hp = 10) {
    Unit* u = new Unit(name, false);
    u->side = side;
    u->cellX = x;
    u->cellY = y;
    u->hp = u->maxHP = hp;
    sim().units.push_back(u);
    return u;
  }

  // Runs the ATTACK state until it hands back; the frames it took.
  int runAttack(int limit = 1000) {
    // The same state object is updated each frame. The frame counter is raised before every update
    // so that anything timed from attackStartFrame sees one frame pass per call. The result is the
    // 1-based frame on which update returned NATURAL, or -1 if that did not happen within limit
    // frames.
    GameState& state = *sim().gameStates[STATE_SLOT_ATTACK];
    for (int frame = 1; frame <= limit; ++frame) {
      ++session().activeFrameCount;
      if (state.update() == NATURAL) return frame;
    }
    return -1;
  }

  // Sets up what target choice would leave: the attacker and target by index, with the target
  // flagged as targeted. ASSERT_GT only returns from this helper, so a test keeps running after an
  // attack that never finishes.
  void attack(int attacker, int target) {
    SimSceneData& d = sim();
    d.selectedUnit = attacker;
    d.attackTarget = target;
    d.units[target]->targeted = 1;
    ASSERT_GT(runAttack(), 0);
  }
};

// Each case clears the list, so the attacker is index 0 and the target index 1, both at 10 hp. The
// damage is read as 10 minus the target's hp, and the single popup shows it was one hit: a 4 case
// leaves 6 hp, a 1 case leaves 9.
TEST_F(Attack, AttributeChartDoublesHalvesOrLeavesTheAttack) {
  struct Case {
    const char* attacker;
    const char* target;
    int damage;
  };
  const Case cases[] = {
      {"骨兎スペード", "骨兎ハート", 4},      // spade beats heart
      {"骨兎スペード", "骨兎クラブ", 1},      // club is spade's master
      {"骨兎スペード", "骨兎ジョーカー", 2},  // the joker is neutral
      {"骨兎スペード", "蜂", 2},              // no attribute
      {"骨兎スペード", "骨兎スペード", 2},    // same attribute
      {"骨兎ハート", "骨兎ダイヤ", 4},
      {"骨兎ダイヤ", "骨兎クラブ", 4},
      {"骨兎クラブ", "骨兎スペード", 4},
      {"骨兎ハート", "骨兎スペード", 1},
      {"骨兎ダイヤ", "骨兎ハート", 1},
      {"骨兎ジョーカー", "骨兎ハート", 5},
      {"骨兎ジョーカー", "骨兎クラブ", 5},
      {"蜂", "骨兎ハート", 2},
  };
  for (const Case& c : cases) {
    clearUnits();
    place(c.attacker, SIDE_ALLY, 10, 10);
    Unit* target = place(c.target, SIDE_ENEMY, 11, 10);
    attack(0, 1);
    EXPECT_EQ(target->hp, 10 - c.damage) << c.attacker << " on " << c.target;
    EXPECT_EQ(target->damagePopups, std::vector<int>{-c.damage}) << c.attacker << " on " << c.target;
    // After the attack resolves, the target's targeted flag is back to 0.
    EXPECT_EQ(target->targeted, 0);
  }
}

// Index 0 attacks index 1, which has 5 hp and dies, then index 2, which has 6 hp and lives. Only
// the killed unit has leavesCorpse cleared. A different attacker at index 3 then brings the 1-hp
// unit at index 4 to 0 hp or below, and that unit keeps its corpse.
TEST_F(Attack, OnlyTheJokersVictimsLeaveNoCorpse) {
  place("骨兎ジョーカー", SIDE_ENEMY, 10, 10);
  Unit* killed = place("骨兎ハート", SIDE_ALLY, 11, 10, 5);
  Unit* survivor = place("骨兎クラブ", SIDE_ALLY, 9, 10, 6);
  attack(0, 1);
  attack(0, 2);
  EXPECT_EQ(killed->hp, 0);
  EXPECT_EQ(killed->leavesCorpse, 0);
  EXPECT_EQ(survivor->leavesCorpse, 1);

  place("蜂", SIDE_ENEMY, 12, 10);
  Unit* stung = place("骨兎ダイヤ", SIDE_ALLY, 13, 10, 1);
  attack(3, 4);
  EXPECT_LE(stung->hp, 0);
  EXPECT_EQ(stung->leavesCorpse, 1);
}

// Two starting brightnesses: from 255 the map takes 11 frames to reach 35, and from 150 it takes 6
// frames to reach 30, before attackStartFrame is set. From that frame the state needs 121 more
// frames, one more than the unit's attackDuration of 120, and then restores the starting
// brightness.
TEST_F(Attack, DimmingAttackerDarkensThenResolvesAfterItsDuration) {
  struct Case {
    int start;
    int darkFrames;
    int darkest;
  };
  for (const Case& c : {Case{255, 11, 35}, Case{150, 6, 30}}) {
    clearUnits();
    SimSceneData& d = sim();
    Unit* tetra = place("テトラ", SIDE_ENEMY, 10, 10);
    ASSERT_EQ(tetra->dimOnAttack, 1);
    ASSERT_EQ(tetra->attackDuration, 120);
    place("ペムリン", SIDE_ALLY, 11, 10);
    d.map->brightness = d.map->normalBrightness = c.start;
    d.selectedUnit = 0;
    d.attackTarget = 1;
    d.units[1]->targeted = 1;
    GameState& state = *d.gameStates[STATE_SLOT_ATTACK];
    int dark = 0;
    // dark counts the updates after which attackStartFrame is still 0. The cap of 100 ends the
    // loop if the attack never starts, and each update must stay in ATTACK while the map darkens.
    while (d.attackStartFrame == 0 && dark < 100) {
      ++session().activeFrameCount;
      ASSERT_EQ(state.update(), ATTACK);
      if (d.attackStartFrame == 0) ++dark;
    }
    EXPECT_EQ(dark, c.darkFrames) << c.start;
    EXPECT_EQ(d.map->brightness, c.darkest) << c.start;
    EXPECT_EQ(tetra->attacking, 1);
    // start is taken as uint32_t so that the difference from activeFrameCount is compared with the
    // unsigned 121u.
    const uint32_t start = static_cast<uint32_t>(d.attackStartFrame);
    int result = ATTACK;
    // The loop stops once update leaves ATTACK, or after 500 frames so a stuck state cannot hang
    // the test.
    while (result == ATTACK && session().activeFrameCount - start < 500) {
      ++session().activeFrameCount;
      result = state.update();
    }
    EXPECT_EQ(session().activeFrameCount - start, 121u) << c.start;
    EXPECT_EQ(d.map->brightness, c.start);
    EXPECT_EQ(d.attackStartFrame, 0);
    EXPECT_EQ(tetra->attacking, 0);
    EXPECT_EQ(tetra->hasActed, 1);
    // The next attack's effect starts from its first picture, with its sound.
    EXPECT_EQ(d.effectData->frameCounter, 0);
    EXPECT_EQ(d.effectData->soundPlayed, 0);
  }
}

// It is the enemy's turn, the AI has chosen crystal 0 and no unit. breakPower 3 against durability
// 3 leaves crystal 0 at 0 and clears its flag, while crystal 1 keeps 3. The ally still marked
// targeted takes no damage and gets no popup.
TEST_F(Attack, EnemyOnACrystalWearsItDownAndHitsNoUnit) {
  SimSceneData& d = sim();
  Unit* enemy = place("蜂", SIDE_ENEMY, 10, 10);
  enemy->breakPower = 3;
  Unit* ally = place("ペムリン", SIDE_ALLY, 12, 10);
  ally->targeted = 1;  // left over: the crystal is the AI's target
  d.map->crystals.push_back(new Crystal(11, 10, 3));
  d.map->crystals.push_back(new Crystal(11, 12, 3));
  d.map->crystals[0]->targeted = 1;
  d.enemyTurn = 1;
  d.aiTargetUnit = -1;
  d.aiTargetCrystal = 0;
  d.selectedUnit = 0;
  ASSERT_GT(runAttack(), 0);
  EXPECT_EQ(d.map->crystals[0]->durability, 0);
  EXPECT_EQ(d.map->crystals[0]->targeted, 0);
  EXPECT_EQ(d.map->crystals[1]->durability, 3);
  EXPECT_EQ(ally->hp, 10);
  EXPECT_TRUE(ally->damagePopups.empty());
  d.enemyTurn = 0;
}

// defendedNames lists one name twice, so damage to that unit counts twice in defendedDamage: its 4
// damage adds 8. The heroine is listed once, so her 4 damage adds 4, reaching 12. allyDamage adds
// each hit on an ally once, reaching 8.
TEST_F(Attack, DamageCountsByTheTargetsSideAndTheDefendedNames) {
  SimSceneData& d = sim();
  d.stageData->defendedNames = {"ジャック", "ペムリン", "ジャック"};
  Unit* enemy = place("蜂", SIDE_ENEMY, 10, 10);
  enemy->attack = 4;
  place("ジャック", SIDE_ALLY, 11, 10, 50);
  Unit* heroine = place("ペムリン", SIDE_ALLY, 9, 10);
  heroine->attack = 3;
  StageRecord& record = *d.stageRecord;
  // systemData.statistics is global, so it is copied before the attacks and the checks compare
  // differences against this copy.
  const GameStatistics before = systemData.statistics;

  attack(0, 1);  // the enemy on Jack, listed twice
  EXPECT_EQ(record.allyDamage, 4);
  EXPECT_EQ(record.defendedDamage, 8);
  EXPECT_EQ(systemData.statistics.allyDamageTaken, before.allyDamageTaken + 4);
  EXPECT_EQ(systemData.statistics.heroineDamageTaken, before.heroineDamageTaken);

  attack(0, 2);  // the enemy on the heroine, listed once
  EXPECT_EQ(record.allyDamage, 8);
  EXPECT_EQ(record.defendedDamage, 12);
  EXPECT_EQ(systemData.statistics.heroineDamageTaken, before.heroineDamageTaken + 4);

  attack(2, 0);  // the heroine strikes back
  EXPECT_EQ(record.damageDealt, 3);
  EXPECT_EQ(record.heroineDamageDealt, 3);
  EXPECT_EQ(systemData.statistics.damageDealt, before.damageDealt + 3);
  EXPECT_EQ(record.allyDamage, 8);

  // Jack's attack is not set here, so he uses his own value; the final hp line shows it lands for
  // 5. damageDealt rises from 3 to 8, and heroineDamageDealt stays at 3.
  attack(1, 0);  // Jack's hit is no heroine damage
  EXPECT_EQ(record.damageDealt, 8);
  EXPECT_EQ(record.heroineDamageDealt, 3);
  EXPECT_EQ(enemy->hp, 10 - 3 - 5);
}

// This is a skill attack aimed at cell (13, 10) rather than at a unit. Jack pays 10 of his 50 hp
// and shows it as his own popup. The enemies at (13, 10) and (13, 11) each take 7, leaving 3 hp.
// skillAttack is cleared afterwards, and the attack counts as Jack's action.
TEST_F(Attack, JacksDragonCostsAFifthOfHisHpAndBurnsTheCross) {
  SimSceneData& d = sim();
  Unit* jack = place("ジャック", SIDE_ALLY, 10, 10, 50);
  Unit* enemy = place("蜂", SIDE_ENEMY, 13, 10);
  Unit* next = place("蜂", SIDE_ENEMY, 13, 11);
  d.selectedUnit = 0;
  d.skillAttack = 1;
  d.skillExecutor->targetX = 13;
  d.skillExecutor->targetY = 10;
  d.map->brightness = 30;  // already dark: no darkening frames
  // The start frame, then the attack resolves once 351 frames have passed.
  EXPECT_EQ(runAttack(), 1 + DRAGON_ATTACK_DURATION + 1);
  EXPECT_EQ(jack->hp, 40);
  EXPECT_EQ(jack->damagePopups, std::vector<int>{-10});
  EXPECT_EQ(enemy->hp, 3);
  EXPECT_EQ(next->hp, 3);
  EXPECT_EQ(d.skillAttack, 0);
  EXPECT_EQ(jack->hasActed, 1);
}

// This skill attack has no unit target (attackTarget -1), only the cell (12, 11). The trace
// records every sound call, so exactly one play of handle 4242 over all 52 frames shows the sound
// is not replayed each frame. The cell then holds the first entry of PUT_ITEM_MATERIALS.
TEST_F(Attack, MiriasSkillPutsAMaterialAndPlaysHerSoundOnce) {
  SimSceneData& d = sim();
  place("ミリア", SIDE_ALLY, 10, 10);
  d.selectedUnit = 0;
  d.skillAttack = 1;
  d.attackTarget = -1;
  d.skillExecutor->targetX = 12;
  d.skillExecutor->targetY = 11;
  d.effectData->miriaAttackSound = 4242;  // any handle: the trace records the play
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  EXPECT_EQ(runAttack(), 1 + 50 + 1);  // her 50 frames, without darkening
  int plays = 0;
  // A bool adds as 0 or 1, so plays ends up as the number of play calls made with handle 4242.
  for (const auto& call : dxtest::soundTrace()) plays += call.op == "play" && call.handle == 4242;
  // Tracing is switched off before the checks so that sound calls made later are not recorded.
  dxtest::enableTrace(false);
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(d.map->object[cellIndex(12, 11)], PUT_ITEM_MATERIALS[0]);
  EXPECT_EQ(d.skillAttack, 0);
  EXPECT_EQ(d.effectData->frameIndex, -1);
}

// skillAttack is set again before the second attack because the state clears it once an attack
// resolves. The first skill paralyses the enemy and sets hasMoved without changing its hp. The
// second skill is used by index 2 on index 3, an ally, and ignites it without damage; it also adds
// exactly one area status.
TEST_F(Attack, SkillAttacksParalyseOrIgniteTheirTargetsWithoutDamage) {
  SimSceneData& d = sim();
  place("キノゴーレム", SIDE_ALLY, 10, 10);
  Unit* enemy = place("蜂", SIDE_ENEMY, 11, 10);
  d.skillAttack = 1;
  attack(0, 1);
  EXPECT_EQ(enemy->hp, 10);
  ASSERT_NE(findStatus(*enemy, STATUS_PARALYZE), nullptr);
  EXPECT_EQ(enemy->hasMoved, 1);

  place("ファイアーゴーレム", SIDE_ALLY, 12, 12);
  Unit* bomber = place("ボンバーゴーレム", SIDE_ALLY, 12, 13);
  d.skillAttack = 1;
  attack(2, 3);
  EXPECT_EQ(bomber->hp, 10);
  EXPECT_NE(findStatus(*bomber, STATUS_IGNITION), nullptr);
  EXPECT_EQ(d.areaStatuses.size(), 1u);
}

// The AI names unit 1, but nothing is marked targeted and attackTarget is not set. The ally keeps
// all 10 hp, and the enemy's action still ends with hasActed set.
TEST_F(Attack, EnemyWithoutATargetHitsNobodyAndStillEndsItsAction) {
  SimSceneData& d = sim();
  Unit* enemy = place("蜂", SIDE_ENEMY, 10, 10);
  Unit* ally = place("ペムリン", SIDE_ALLY, 11, 10);
  d.enemyTurn = 1;
  d.aiTargetUnit = 1;
  d.aiTargetCrystal = -1;
  d.selectedUnit = 0;
  ASSERT_GT(runAttack(), 0);
  EXPECT_EQ(ally->hp, 10);
  EXPECT_EQ(enemy->hasActed, 1);
  d.enemyTurn = 0;
}

// The state is set up as if an attack were five frames in: the map is darkened to 35, it is a
// skill attack, and the effect is at frame 40 with its sound played. clearUnits then leaves
// selectedUnit 0 naming no unit. The state hands back on its first update and resets the
// brightness, the attack clock, skillAttack and the effect.
TEST_F(Attack, AnAttackWhoseAttackerIsGoneEndsCleanly) {
  SimSceneData& d = sim();
  place("テトラ", SIDE_ENEMY, 10, 10);
  d.selectedUnit = 0;
  d.map->normalBrightness = 255;
  d.map->brightness = 35;
  d.attackStartFrame = static_cast<int>(session().activeFrameCount) - 5;
  d.skillAttack = 1;
  d.effectData->soundPlayed = 1;  // its effect has sounded and run a while
  d.effectData->frameCounter = 40;
  clearUnits();  // removed mid-attack
  EXPECT_EQ(runAttack(5), 1);
  EXPECT_EQ(d.attackStartFrame, 0);  // the next attack starts its own clock
  EXPECT_EQ(d.map->brightness, 255);
  EXPECT_EQ(d.skillAttack, 0);
  // The next attack's effect starts from its first picture, with its sound.
  EXPECT_EQ(d.effectData->frameCounter, 0);
  EXPECT_EQ(d.effectData->soundPlayed, 0);
}

// The bomber at index 0 has hp -7 and still shows its -14 popup, and it attacks the enemy at index
// 2. After five frames it is mid-attack.
TEST_F(Attack, AnAttackerRemovedMidAttackEndsItWithoutTheNextUnitTakingOver) {
  SimSceneData& d = sim();
  // The bomber golem has blown up: it fades out while its number shows.
  Unit* bomber = place("ボンバーゴーレム", SIDE_ALLY, 10, 10, 7);
  bomber->hp = -7;
  bomber->damagePopups = {-14};
  Unit* next = place("骨兎スペード", SIDE_ALLY, 20, 20);
  next->attack = 2;
  Unit* enemy = place("蜂", SIDE_ENEMY, 11, 10);
  d.selectedUnit = 0;
  d.attackTarget = 2;
  enemy->targeted = 1;
  GameState& state = *d.gameStates[STATE_SLOT_ATTACK];
  for (int i = 0; i < 5; ++i) {
    ++session().activeFrameCount;
    ASSERT_EQ(state.update(), ATTACK);
  }
  ASSERT_EQ(bomber->attacking, 1);
  bomber->damagePopups.clear();
  updateUnits(d);  // the number is gone: the golem leaves the battle
  // Removing the bomber shifts the list: selectedUnit 0 now names the rabbit, and attackTarget 2
  // is past the end. The checks confirm the state acts for neither of them.
  ASSERT_EQ(d.units.size(), 2u);
  EXPECT_EQ(runAttack(5), 1);
  EXPECT_EQ(next->hasActed, 0);  // the rabbit keeps its turn
  EXPECT_EQ(next->attacking, 0);
  EXPECT_EQ(enemy->hp, 10);
  EXPECT_TRUE(enemy->damagePopups.empty());
  EXPECT_EQ(enemy->targeted, 0);  // a later attack must not strike it too
  EXPECT_EQ(d.attackStartFrame, 0);
}

// In the natural state, Z on the cursor cell opens MENU for a living unit. The same press does
// nothing on the bomber once its hp is -7 and its popup shows, but it still works on the unit at
// (11, 10). keyCount is zeroed at the end so later updates do not see the press.
TEST_F(Attack, ADyingUnitOpensNoCommandMenu) {
  SimSceneData& d = sim();
  Unit* bomber = place("ボンバーゴーレム", SIDE_ALLY, 10, 10, 7);
  place("骨兎スペード", SIDE_ALLY, 11, 10);
  d.cursorX = 10;
  d.cursorY = 10;
  game.keyCount[DIK_Z] = 1;
  EXPECT_EQ(d.gameStates[STATE_SLOT_NATURAL]->update(), MENU);  // alive: its menu opens
  bomber->hp = -7;
  bomber->damagePopups = {-14};
  EXPECT_NE(d.gameStates[STATE_SLOT_NATURAL]->update(), MENU);
  d.cursorX = 11;  // the living one next to it still takes commands
  EXPECT_EQ(d.gameStates[STATE_SLOT_NATURAL]->update(), MENU);
  game.keyCount[DIK_Z] = 0;
}

// Both units have hasMoved set and an undoCell at x 10 on their own row. The X press is handled
// once on each unit's cell, so only the unit that has not attacked goes back.
TEST_F(Attack, AfterMovingAndAttackingXCannotPutTheUnitBack) {
  SimSceneData& d = sim();
  // Both walked here from (10, 10) and (10, 14); only the first attacks.
  Unit* striker = place("骨兎スペード", SIDE_ALLY, 12, 10);
  Unit* walker = place("骨兎ハート", SIDE_ALLY, 12, 14);
  place("蜂", SIDE_ENEMY, 13, 10);
  for (Unit* u : {striker, walker}) {
    u->hasMoved = 1;
    u->undoCell.x = 10;
    u->undoCell.y = u->cellY;
    u->undoCell.facing = FACING_X_MINUS;
  }
  attack(0, 2);
  EXPECT_EQ(striker->hasActed, 1);
  // place only appends units, so the occupancy is rebuilt to match the units before the natural
  // state runs.
  d.rebuildOccupancy();
  game.keyCount[DIK_X] = 1;
  for (Unit* u : {striker, walker}) {
    d.cursorX = u->cellX;
    d.cursorY = u->cellY;
    d.gameStates[STATE_SLOT_NATURAL]->update();
  }
  game.keyCount[DIK_X] = 0;
  EXPECT_EQ(walker->cellX, 10);   // an unfinished move still goes back
  EXPECT_EQ(striker->cellX, 12);  // after an attack it stands
  EXPECT_EQ(striker->cellY, 10);
  EXPECT_EQ(striker->hasMoved, 1);
}

// The enemy at (13, 10) is both the attackTarget and inside the cross around (13, 10). It takes a
// single 7, the same as the enemy at (13, 9), and one popup shows it was hit only once. The ally
// at (12, 10) is untouched, and Jack pays his 10 hp.
TEST_F(Attack, TheDragonStrikesEachEnemyOnceAlsoWhenAimedStraightAtIt) {
  SimSceneData& d = sim();
  Unit* jack = place("ジャック", SIDE_ALLY, 10, 10, 50);
  jack->attack = 5;
  Unit* aimed = place("蜂", SIDE_ENEMY, 13, 10);
  Unit* beside = place("蜂", SIDE_ENEMY, 13, 9);
  Unit* ally = place("ペムリン", SIDE_ALLY, 12, 10);
  aimed->targeted = 1;  // the target choice marks the unit under the cursor
  d.selectedUnit = 0;
  d.attackTarget = 1;
  d.skillAttack = 1;
  d.skillExecutor->targetX = 13;
  d.skillExecutor->targetY = 10;
  d.map->brightness = 30;
  ASSERT_GT(runAttack(), 0);
  EXPECT_EQ(aimed->hp, 10 - 7);
  EXPECT_EQ(aimed->damagePopups, std::vector<int>{-7});
  EXPECT_EQ(aimed->targeted, 0);
  EXPECT_EQ(beside->hp, 10 - 7);
  EXPECT_EQ(beside->damagePopups, std::vector<int>{-7});
  EXPECT_EQ(ally->hp, 10);  // allies on the cross are spared
  EXPECT_EQ(jack->damagePopups, std::vector<int>{-10});
}

}  // namespace
}  // namespace battletest
