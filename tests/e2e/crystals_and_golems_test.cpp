// The crystal and golem tutorials played from the title with keys: a thrown
// crystal closes a barrier around the bees and crystal magic breaks it; the
// heroine makes a golem from a material beside her.
#include <algorithm>
#include <string>

#include "battle/battle_state.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/sim_scene_data.h"
#include "e2e/e2e.h"
#include "menus/stage_select/stage_select.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/system_data.h"
#include "shell/title_scene.h"

namespace {

// The heroine's menu lines.
constexpr int kMoveLine = 0, kCrystalLine = 2, kGolemLine = 3, kShiftLine = 4;

class CrystalsAndGolems : public e2e::WholeGameTest {
 protected:
  SimSceneController* battle() { return scene<SimSceneController>(); }
  SimSceneData& sim() { return *static_cast<SimSceneData*>(battle()->data); }

  // Title, stage select's extra mode, the named stage; through its start
  // script, conditions and start picture into the player's phase.
  void openExtraStage(const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(toTitleMenu());
    ASSERT_TRUE(hold(DIK_Z, 3));  // start
    ASSERT_TRUE(stepUntil([&] { return scene<Flip3DSceneController>() != nullptr; }, 600));
    ASSERT_TRUE(step(20));
    auto& select = *static_cast<Flip3DSceneData*>(scene<Flip3DSceneController>()->data);
    ASSERT_TRUE(tap(DIK_UP));
    ASSERT_EQ(session().playMode, PLAY_EXTRA);
    const auto& names = select.extraNames;
    const auto at = std::find(names.begin(), names.end(), name);
    ASSERT_NE(at, names.end()) << dxSjisToUtf8(name) << " is not offered";
    for (auto i = names.begin(); i != at; ++i) ASSERT_TRUE(tap(DIK_RIGHT));
    ASSERT_TRUE(tap(DIK_Z));
    ASSERT_TRUE(stepUntil([&] { return battle() != nullptr && battle()->started != 0; }, 900));
    dxtest::setKey(DIK_LCONTROL, true);  // the start script, fast
    const bool scriptEnded = stepUntil([&] { return game->sceneStack->slots[1] == nullptr; }, 3000);
    dxtest::setKey(DIK_LCONTROL, false);
    ASSERT_TRUE(scriptEnded);
    ASSERT_TRUE(step(2));
    ASSERT_EQ(battle()->mode, SHOW_CONDITIONS);
    ASSERT_TRUE(tap(DIK_Z));
    ASSERT_TRUE(step(2));
    ASSERT_TRUE(tap(DIK_Z));
    ASSERT_TRUE(step(30));
    ASSERT_EQ(battle()->mode, NATURAL);
  }

  // Z on the unit under the cursor, then down to the menu line and Z.
  void choose(int line) {
    ASSERT_TRUE(tap(DIK_Z));
    ASSERT_EQ(battle()->mode, MENU);
    while (sim().menuCursor < line) ASSERT_TRUE(tap(DIK_DOWN));
    ASSERT_EQ(sim().menuCursor, line);
    ASSERT_TRUE(tap(DIK_Z));
  }
  int barrierAt(int x, int y) { return sim().map->barrier[cellIndex(x, y)]; }
};

TEST_F(CrystalsAndGolems, AThrownCrystalClosesTheBarrierAndMagicBreaksIt) {
  ASSERT_NO_FATAL_FAILURE(openExtraStage("チュートリアル３"));
  SimSceneData& d = sim();
  ASSERT_EQ(d.units.size(), 3u);
  Unit* heroine = d.units[0];
  Unit* bee = d.units[1];
  Unit* otherBee = d.units[2];
  ASSERT_EQ(heroine->name, "ペムリン");
  ASSERT_EQ(d.cursorX, 20);
  ASSERT_EQ(d.cursorY, 17);
  EXPECT_EQ(barrierAt(21, 12), 0);  // the bees stand outside every barrier
  EXPECT_EQ(barrierAt(22, 13), 0);

  // Lift the crystal in front of her and throw it one cell up the column.
  ASSERT_NO_FATAL_FAILURE(choose(kShiftLine));
  ASSERT_EQ(battle()->mode, CRYSTAL_SHIFT);
  ASSERT_TRUE(tap(DIK_UP));
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, CRYSTAL_PLACE);
  EXPECT_EQ(d.liftedCrystalX, 20);
  EXPECT_EQ(d.liftedCrystalY, 16);
  ASSERT_TRUE(tap(DIK_UP));
  EXPECT_EQ(d.previewCrystalY, 15);  // the preview follows the cursor
  EXPECT_EQ(barrierAt(21, 12), 3);   // and shows the barrier it would close
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, NATURAL);
  EXPECT_EQ(heroine->crystalActionUsed, 1);
  EXPECT_EQ(heroine->hasActed, 0);
  EXPECT_EQ(d.map->crystalIndex[cellIndex(20, 15)], 2);
  EXPECT_EQ(barrierAt(21, 12), 3);
  EXPECT_EQ(barrierAt(22, 13), 3);

  // Step beside the thrown crystal.
  ASSERT_EQ(d.cursorX, 20);
  ASSERT_EQ(d.cursorY, 17);
  ASSERT_NO_FATAL_FAILURE(choose(kMoveLine));
  ASSERT_EQ(battle()->mode, MOVE_CHOICE);
  ASSERT_TRUE(tap(DIK_LEFT));
  ASSERT_TRUE(tap(DIK_UP));
  ASSERT_TRUE(tap(DIK_UP));
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_TRUE(stepUntil([&] { return battle()->mode == NATURAL && !heroine->walking; }, 200));
  ASSERT_EQ(heroine->cellX, 19);
  ASSERT_EQ(heroine->cellY, 15);

  // Crystal, then the standing crystal: crystal magic.
  ASSERT_NO_FATAL_FAILURE(choose(kCrystalLine));
  ASSERT_EQ(battle()->mode, CRYSTAL_PLACE);
  ASSERT_TRUE(tap(DIK_RIGHT));
  ASSERT_EQ(d.cursorX, 20);
  EXPECT_EQ(d.map->cursorOnCrystal, 1);
  const int castsBefore = d.stageRecord->magicCasts;
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, CRYSTAL_MAGIC);
  EXPECT_EQ(d.magicCellX, 20);
  EXPECT_EQ(d.magicCellY, 15);
  // The crystal-break animation plays, then the triangle breaks.
  ASSERT_TRUE(stepUntil([&] { return d.map->crystals.empty(); }, 400));
  EXPECT_EQ(bee->hp, 3 - 4);
  EXPECT_EQ(otherBee->hp, 3 - 4);
  EXPECT_EQ(d.stageRecord->magicCasts, castsBefore + 1);
  EXPECT_EQ(d.stageRecord->maxMagicDamage, 4);
  EXPECT_EQ(heroine->hp, heroine->maxHP);
}

TEST_F(CrystalsAndGolems, TheHeroineMakesAGolemFromTheFlowerBesideHer) {
  ASSERT_NO_FATAL_FAILURE(openExtraStage("チュートリアル４"));
  SimSceneData& d = sim();
  Unit* heroine = d.units[0];
  ASSERT_EQ(heroine->name, "ペムリン");
  const size_t unitsBefore = d.units.size();
  const int madeBefore = systemData.statistics.golemsMade;
  const int flowersBefore = systemData.statistics.golemsByKind[1];

  ASSERT_NO_FATAL_FAILURE(choose(kGolemLine));
  ASSERT_EQ(battle()->mode, GOLEM_CREATE);
  ASSERT_TRUE(tap(DIK_RIGHT));  // the big flower at (21, 13)
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_EQ(battle()->mode, GOLEM_EFFECT);
  ASSERT_TRUE(stepUntil([&] { return battle()->mode == NATURAL; }, 300));

  ASSERT_EQ(d.units.size(), unitsBefore + 1);
  const Unit& golem = *d.units.back();
  EXPECT_EQ(golem.name, "フラワーゴーレム");
  EXPECT_EQ(golem.side, SIDE_ALLY);
  EXPECT_EQ(golem.cellX, 21);
  EXPECT_EQ(golem.cellY, 13);
  EXPECT_EQ(golem.facing, FACING_X_PLUS);
  EXPECT_EQ(d.map->object[cellIndex(21, 13)], -1);
  EXPECT_EQ(d.stageRecord->golemsMade, 1);
  EXPECT_EQ(systemData.statistics.golemsMade, madeBefore + 1);
  EXPECT_EQ(systemData.statistics.golemsByKind[1], flowersBefore + 1);
  EXPECT_EQ(heroine->hasActed, 1);
  EXPECT_EQ(d.cursorX, heroine->cellX);
}

}  // namespace
