// Golem creation from materials and bone-rabbit revival from corpses.
#include <gtest/gtest.h>

#include "battle/battle_state.h"
#include "battle/rules_fixture.h"
#include "battle/scene/states/state_steps.h"

namespace rulestest {
namespace {

// Each createOn rebuilds the whole battle, so every case starts from a fresh map and stage record.
// systemData.statistics is global, so the tests clear it themselves wherever they count.
class Golems : public RulesTest {
 protected:
  // The creator at (10, 10) facing the object at (11, 10); Z pressed on it.
  int createOn(const char* creator, int object, int hp = 10) {
    StageFile s;
    // A negative object leaves the neighbour as the default stage has it. The empty-neighbour case
    // then reads -1 back from that cell.
    if (object >= 0) s.object[cellIndex(11, 10)] = object;
    build(s);
    // The creator is the battle's first and only unit, so any later entry in units is what the
    // press made.
    unit = add(creator, SIDE_ALLY, 10, 10);
    unit->hp = hp;
    // The creator is selected with the cursor one cell east. That is why a made unit stands at x
    // 11 and the creator ends up facing X_PLUS.
    act(unit, 11, 10);
    // keys zeroes every counter first, so Z is the only key held in this frame.
    keys({DIK_Z});
    // Runs one frame of the creation step. It returns GOLEM_EFFECT when something was made and
    // GOLEM_CREATE when the press changed nothing.
    return updateGolemCreation(d());
  }
  // The newest unit, or null while only the creator exists.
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
  // Every row of the material table.
  const Case cases[] = {
      {1, "フラワーゴーレム", 10, 1, 0},  {11, "キノゴーレム", 10, 0, 0},
      {23, "シルクゴーレム", 3, 2, 0},    {27, "ロックゴーレム", 20, 4, 0},
      {28, "フェザーゴーレム", 10, 3, 0}, {42, "ファイアーゴーレム", 15, 6, 0},
      {43, "ボンバーゴーレム", 15, 5, 0}, {47, "しまぱんゴーレム", 60, 7, 1},
      {48, "結晶ゴーレム", 25, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golem);
    // The statistics outlive the rebuilt battle, so they are cleared for each row; this is what
    // lets the counts of 1 below hold.
    systemData.statistics = GameStatistics();
    EXPECT_EQ(createOn("ペムリン", c.object), GOLEM_EFFECT);
    ASSERT_NE(made(), nullptr);
    EXPECT_EQ(made()->name, c.golem);
    EXPECT_EQ(made()->side, SIDE_ALLY);
    EXPECT_EQ(made()->hp, c.hp);
    EXPECT_EQ(made()->facing, FACING_X_PLUS);  // as the heroine now faces
    EXPECT_EQ(made()->cellX, 11);
    EXPECT_EQ(made()->hasActed, 0);
    EXPECT_EQ(m().object[cellIndex(11, 10)], -1);
    EXPECT_EQ(m().occupancy[cellIndex(11, 10)], OCC_ALLY);
    // build makes the stage record anew, so it reads 1 without a reset.
    EXPECT_EQ(d().stageRecord->golemsMade, 1);
    EXPECT_EQ(systemData.statistics.golemsMade, 1);
    EXPECT_EQ(systemData.statistics.rabbitsRevived, 0);
    // Only the row's own kind slot rises. The crystal golem's row has -1, so all eight slots stay
    // 0 for it.
    for (int k = 0; k < 8; ++k)
      EXPECT_EQ(systemData.statistics.golemsByKind[k], k == c.kindSlot ? 1 : 0) << k;
    EXPECT_EQ(d().specialGolemMade, c.special);
    EXPECT_EQ(unit->hasActed, 1);
    // Making a golem costs the heroine no HP, unlike the revival's 3.
    EXPECT_EQ(unit->hp, 10);
    // act moved the cursor to x 11; it returns to the creator's column.
    EXPECT_EQ(d().cursorX, 10);
    // A reviver raises nothing from a material.
    EXPECT_EQ(createOn("ジャック", c.object), GOLEM_CREATE);
    EXPECT_EQ(d().units.size(), 1u);
    EXPECT_EQ(unit->hp, 10);
  }
}

TEST_F(Golems, JackRaisesTheRabbitOfEveryCorpse) {
  struct Case {
    int object;
    const char* rabbit;
    int hp;
    int attribute;
  };
  // Every row of the corpse table.
  const Case cases[] = {
      {19, "骨兎クラブ", 10, ATTR_CLUB},      {20, "骨兎ハート", 10, ATTR_HEART},
      {21, "骨兎ダイヤ", 10, ATTR_DIAMOND},   {22, "骨兎スペード", 10, ATTR_SPADE},
      {46, "骨兎ジョーカー", 30, ATTR_JOKER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rabbit);
    systemData.statistics = GameStatistics();
    EXPECT_EQ(createOn("ジャック", c.object, 10), GOLEM_EFFECT);
    ASSERT_NE(made(), nullptr);
    EXPECT_EQ(made()->name, c.rabbit);
    EXPECT_EQ(made()->hp, c.hp);
    EXPECT_EQ(made()->attribute, c.attribute);
    EXPECT_EQ(made()->side, SIDE_ALLY);
    EXPECT_EQ(made()->cellX, 11);
    EXPECT_EQ(m().object[cellIndex(11, 10)], -1);
    // The revival costs 3 HP, so 10 becomes 7.
    EXPECT_EQ(unit->hp, 7);
    EXPECT_EQ(unit->hasActed, 1);
    // Rabbits count only in rabbitsRevived, never as golems.
    EXPECT_EQ(d().stageRecord->golemsMade, 0);
    EXPECT_EQ(systemData.statistics.golemsMade, 0);
    EXPECT_EQ(systemData.statistics.rabbitsRevived, 1);
    // The heroine makes no golem of a corpse.
    EXPECT_EQ(createOn("ペムリン", c.object), GOLEM_CREATE);
    EXPECT_EQ(d().units.size(), 1u);
  }
}

TEST_F(Golems, JackRaisesARabbitFromItsCorpseForThreeHP) {
  EXPECT_EQ(createOn("ジャック", 46, 10), GOLEM_EFFECT);
  ASSERT_NE(made(), nullptr);
  EXPECT_EQ(made()->name, "骨兎ジョーカー");
  EXPECT_EQ(made()->hp, 30);
  EXPECT_EQ(made()->side, SIDE_ALLY);
  EXPECT_EQ(unit->hp, 7);
  // The cost shows as a single -3 pop-up on the creator.
  EXPECT_EQ(unit->damagePopups, std::vector<int>{-3});
  EXPECT_EQ(unit->hasActed, 1);
  EXPECT_EQ(d().stageRecord->golemsMade, 0);
  EXPECT_EQ(systemData.statistics.golemsMade, 0);
  EXPECT_EQ(systemData.statistics.rabbitsRevived, 1);
}

TEST_F(Golems, ACreationEndsTheCreatorsUndo) {
  // The creator walked from (10, 8); after making a unit, X on it in the free
  // cursor must not walk it back. Leaving with X made nothing: the undo stays.
  struct Case {
    const char* creator;
    int object;
    bool made;
  };
  // In the third row the heroine faces a corpse, so nothing is made and her undo must survive.
  for (const Case& c :
       {Case{"ペムリン", 42, true}, Case{"ジャック", 21, true}, Case{"ペムリン", 19, false}}) {
    SCOPED_TRACE(c.creator);
    StageFile s;
    s.object[cellIndex(11, 10)] = c.object;
    build(s);
    unit = add(c.creator, SIDE_ALLY, 10, 10);
    unit->hasMoved = 1;
    // undoCell is where X in the free cursor would walk the creator back to: y 8, against its
    // current y 10.
    unit->undoCell = {10, 8, FACING_Y_PLUS};
    act(unit, 11, 10);
    keys({DIK_Z});
    if (c.made) {
      ASSERT_EQ(updateGolemCreation(d()), GOLEM_EFFECT);
    } else {
      ASSERT_EQ(updateGolemCreation(d()), GOLEM_CREATE);
      keys({DIK_X});
      // X on the unchanged creation step leaves to NATURAL without spending the action.
      ASSERT_EQ(updateGolemCreation(d()), NATURAL);
    }
    // The cursor goes back on the creator, so the X below targets it.
    act(unit, 10, 10);
    keys({DIK_X});
    SimNaturalState natural(&d());
    natural.update();
    // X returns the creator to y 8 only when nothing was made.
    EXPECT_EQ(unit->cellY, c.made ? 10 : 8);
  }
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
    EXPECT_EQ(createOn(c.creator, c.object), GOLEM_CREATE);
    EXPECT_EQ(d().units.size(), 1u);
    // The object stays where it lay; in the empty case -1 stays -1.
    EXPECT_EQ(m().object[cellIndex(11, 10)], c.object);
    EXPECT_EQ(unit->hasActed, 0);
    EXPECT_EQ(unit->hp, 10);
    // The two counters are summed, so neither may have moved.
    EXPECT_EQ(systemData.statistics.golemsMade + systemData.statistics.rabbitsRevived, 0);
    // X then leaves with the action unspent.
    keys({DIK_X});
    // The action stays unspent and the cursor goes back to x 10.
    EXPECT_EQ(updateGolemCreation(d()), NATURAL);
    EXPECT_EQ(unit->hasActed, 0);
    EXPECT_EQ(d().cursorX, 10);
  }
}

}  // namespace
}  // namespace rulestest
