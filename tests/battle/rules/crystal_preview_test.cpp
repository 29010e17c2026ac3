// The crystal preview of the battle frame on the real crystal operations: it
// follows the cursor with the barrier it would make, and steps aside on a
// standing crystal.
#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/scene/states/state_steps.h"
#include "platform/dx.h"

namespace battletest {
namespace {

TEST_F(BattleScene, CrystalPreviewFollowsTheCursorAndStepsAsideOnACrystal) {
  open();
  ASSERT_NO_FATAL_FAILURE(throughStartScript());
  SimSceneData& d = sim();
  Map& m = *d.map;
  placeCrystalAt(d, 12, 12);  // a real crystal on the heroine's diagonal
  ASSERT_EQ(m.crystals.size(), 1u);
  ASSERT_EQ(d.cursorX, 10);
  ASSERT_EQ(d.cursorY, 10);

  ASSERT_NO_FATAL_FAILURE(press({DIK_V}));
  ASSERT_EQ(d.crystalPreview, 1);
  EXPECT_EQ(m.crystals.size(), 2u);
  EXPECT_EQ(d.previewCrystalX, 10);
  EXPECT_EQ(m.barrier[cellIndex(11, 11)], 2);  // the link it would make

  for (int key : {DIK_RIGHT, DIK_RIGHT, DIK_DOWN, DIK_DOWN}) ASSERT_NO_FATAL_FAILURE(press({key}));
  ASSERT_EQ(d.cursorX, 12);
  ASSERT_EQ(d.cursorY, 12);
  EXPECT_EQ(m.cursorOnCrystal, 1);
  EXPECT_EQ(m.crystals.size(), 1u);
  EXPECT_EQ(d.previewCrystalX, -1);
  EXPECT_EQ(m.barrier[cellIndex(11, 11)], 0);

  ASSERT_NO_FATAL_FAILURE(press({DIK_LEFT}));
  EXPECT_EQ(m.cursorOnCrystal, 0);
  EXPECT_EQ(m.crystals.size(), 2u);
  EXPECT_EQ(d.previewCrystalX, 11);
  EXPECT_EQ(m.barrier[cellIndex(11, 12)], BARRIER_CRYSTAL_CELL);

  ASSERT_NO_FATAL_FAILURE(press({DIK_V}));
  EXPECT_EQ(d.crystalPreview, 0);
  EXPECT_EQ(m.crystals.size(), 1u);
  EXPECT_EQ(m.barrier[cellIndex(11, 12)], 0);
  EXPECT_EQ(battle->mode, NATURAL);
}

}  // namespace
}  // namespace battletest
