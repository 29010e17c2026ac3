// Golem creation from materials and bone-rabbit revival from corpses.
#include <gtest/gtest.h>

#include "battle/battle_state.h"
#include "rules_fixture.h"

namespace rulestest {
namespace {

class Golems : public RulesTest {
 protected:
  // The creator at (10, 10) facing the object at (11, 10); Z pressed on it.
  int createOn(const char* creator, int object, int hp = 10) {
    StageFile s;
    // A negative object leaves the neighbour empty, as in the last case of
    // TheWrongObjectDoesNothing.
    if (object >= 0) s.object[cellIndex(11, 10)] = object;
    build(s);
    unit = add(creator, SIDE_ALLY, 10, 10);
    unit->hp = hp;
    act(unit, 11, 10);
    keys({DIK_Z});
    // Returns the mode the creation step leads to: GOLEM_EFFECT once a unit is made, GOLEM_CREATE
    // while still choosing, NATURAL after X.
    return d().updateGolemCreation();
  }
  // The creator is the only unit the stage holds, so any second unit is the one just made.
  Unit* made() { return d().units.size() > 1 ? d().units.back() : nullptr; }
  Unit* unit = nullptr;
};

TEST_F(Golems, TheHeroineMakesTheGolemOfTheMaterial) {
  struct Case {
    int object;
    const char* golem;
    int hp;
    int kindSlot;  // golemsByKind entry that rises, -1 none
    int special;
  };
  // An hp of -1 skips the hp check. Only the material 47 case sets specialGolemMade, the flag the
  // final chapter's second scene needs.
  const Case cases[] = {
      {42, "ファイアーゴーレム", 15, 6, 0},
      {48, "結晶ゴーレム", -1, -1, 0},
      {47, "しまぱんゴーレム", -1, 7, 1},
      {11, "キノゴーレム", -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golem);
    // Statistics are reset per case, so each case sees only its own counts.
    systemData.statistics = GameStatistics();
    EXPECT_EQ(createOn("ペムリン", c.object), GOLEM_EFFECT);
    ASSERT_NE(made(), nullptr);
    EXPECT_EQ(made()->name, c.golem);
    EXPECT_EQ(made()->side, SIDE_ALLY);
    if (c.hp > 0) {
      EXPECT_EQ(made()->hp, c.hp);
    }
    EXPECT_EQ(made()->facing, FACING_X_PLUS);  // as the heroine now faces
    EXPECT_EQ(made()->cellX, 11);
    EXPECT_EQ(made()->hasActed, 0);
    EXPECT_EQ(m().object[cellIndex(11, 10)], -1);
    EXPECT_EQ(m().occupancy[cellIndex(11, 10)], OCC_ALLY);
    // A golem counts both in the stage record and in the game statistics.
    EXPECT_EQ(d().stageRecord->golemsMade, 1);
    EXPECT_EQ(systemData.statistics.golemsMade, 1);
    EXPECT_EQ(systemData.statistics.rabbitsRevived, 0);
    for (int k = 0; k < 8; ++k)
      EXPECT_EQ(systemData.statistics.golemsByKind[k], k == c.kindSlot ? 1 : 0) << k;
    EXPECT_EQ(d().specialGolemMade, c.special);
    EXPECT_EQ(unit->hasActed, 1);
    // Making a golem costs the heroine nothing, unlike Jack's revival.
    EXPECT_EQ(unit->hp, 10);
    EXPECT_EQ(d().cursorX, 10);
  }
}

TEST_F(Golems, JackRaisesARabbitFromItsCorpseForThreeHP) {
  EXPECT_EQ(createOn("ジャック", 46, 10), GOLEM_EFFECT);
  ASSERT_NE(made(), nullptr);
  EXPECT_EQ(made()->name, "骨兎ジョーカー");
  EXPECT_EQ(made()->hp, 30);
  EXPECT_EQ(made()->side, SIDE_ALLY);
  // The revival takes 3 of Jack's 10 HP, shown as one popup of -3. It counts as a rabbit revived,
  // not as a golem made.
  EXPECT_EQ(unit->hp, 7);
  EXPECT_EQ(unit->damagePopups, std::vector<int>{-3});
  EXPECT_EQ(unit->hasActed, 1);
  EXPECT_EQ(d().stageRecord->golemsMade, 0);
  EXPECT_EQ(systemData.statistics.golemsMade, 0);
  EXPECT_EQ(systemData.statistics.rabbitsRevived, 1);
}

TEST_F(Golems, TheWrongObjectDoesNothing) {
  struct Case {
    const char* name;
    const char* creator;
    int object;  // -1: an empty neighbour
  };
  const Case cases[] = {
      {"Jack on a material", "ジャック", 42},
      {"the heroine on a corpse", "ペムリン", 19},
      {"an object that is no material", "ペムリン", 3},
      {"an empty neighbour", "ペムリン", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    systemData.statistics = GameStatistics();
    // Nothing is made: the mode stays GOLEM_CREATE, the object stays in place and the action is
    // unspent.
    EXPECT_EQ(createOn(c.creator, c.object), GOLEM_CREATE);
    EXPECT_EQ(d().units.size(), 1u);
    EXPECT_EQ(m().object[cellIndex(11, 10)], c.object);
    EXPECT_EQ(unit->hasActed, 0);
    EXPECT_EQ(unit->hp, 10);
    EXPECT_EQ(systemData.statistics.golemsMade + systemData.statistics.rabbitsRevived, 0);
    // X then leaves with the action unspent.
    keys({DIK_X});
    EXPECT_EQ(d().updateGolemCreation(), NATURAL);
    EXPECT_EQ(unit->hasActed, 0);
    EXPECT_EQ(d().cursorX, 10);
  }
}

}  // namespace
}  // namespace rulestest
