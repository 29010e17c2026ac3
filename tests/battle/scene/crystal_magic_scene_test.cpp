// Crystal magic in a running battle: once the break has played and struck,
// the heroine has acted and can no longer be walked back, and the preview
// has no crystal of its own left.
#include <gtest/gtest.h>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/scene/states/state_steps.h"
#include "platform/dx.h"
#include "shell/keys.h"

namespace battletest {
namespace {

TEST_F(BattleScene, CrystalMagicEndsTheHeroinesUndo) {
  open();
  throughStartScript();
  SimSceneData& d = sim();
  Unit* heroine = d.units[0];
  Unit* rabbit = d.units[2];
  ASSERT_EQ(heroine->name, "ペムリン");
  ASSERT_EQ(rabbit->side, SIDE_ENEMY);
  // She walked here from (10, 12); a pair of crystals holds the rabbit.
  heroine->hasMoved = 1;
  heroine->undoCell = {10, 12, FACING_Y_PLUS};
  placeCrystalAt(d, 14, 9);
  placeCrystalAt(d, 14, 11);
  ASSERT_EQ(d.map->barrier[cellIndex(14, 10)], 2);
  const int hp = rabbit->hp;
  d.selectedUnit = 0;
  d.magicCellX = 14;
  d.magicCellY = 9;
  d.cursorX = 14;  // where the cast's start left the view: the last enemy struck
  d.cursorY = 10;
  battle->mode = CRYSTAL_MAGIC;
  for (int i = 0; i < 600 && battle->mode != NATURAL; ++i) ASSERT_TRUE(game.iterate());
  ASSERT_EQ(battle->mode, NATURAL);
  EXPECT_EQ(rabbit->hp, hp - 3);
  EXPECT_TRUE(d.map->crystals.empty());
  EXPECT_EQ(heroine->hasActed, 1);
  ASSERT_EQ(d.cursorX, 10);  // back on the heroine
  ASSERT_EQ(d.cursorY, 10);
  press({DIK_X});
  EXPECT_EQ(heroine->cellY, 10);
  EXPECT_EQ(heroine->hasMoved, 1);
}

TEST_F(BattleScene, CrystalMagicForgetsThePreviewCrystal) {
  // A preview cell left from before the cast must not take a real crystal
  // away when the preview is next turned on.
  open();
  throughStartScript();
  SimSceneData& d = sim();
  placeCrystalAt(d, 14, 9);
  placeCrystalAt(d, 14, 11);
  placeCrystalAt(d, 20, 20);
  d.previewCrystalX = 20;
  d.previewCrystalY = 20;
  d.selectedUnit = 0;
  d.magicCellX = 14;
  d.magicCellY = 9;
  d.cursorX = 14;
  d.cursorY = 10;
  battle->mode = CRYSTAL_MAGIC;
  for (int i = 0; i < 600 && battle->mode != NATURAL; ++i) ASSERT_TRUE(game.iterate());
  ASSERT_EQ(battle->mode, NATURAL);
  ASSERT_EQ(d.map->crystals.size(), 1u);
  press({DIK_V});
  ASSERT_EQ(d.crystalPreview, 1);
  EXPECT_GE(d.map->crystalIndex[cellIndex(20, 20)], 0);
}

}  // namespace
}  // namespace battletest
