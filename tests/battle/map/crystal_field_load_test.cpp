// The fullest crystal field a stage file holds, written by the game's own
// stage-file writer and loaded the way a battle loads its stage.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/map/barrier_reference.h"
#include "platform/dx.h"

namespace battletest {
namespace {

class CrystalField : public BattleTestBase {};

TEST_F(CrystalField, AStageOf1099CrystalsInLinesLoadsWithItsBarriers) {
  StageFile stage;
  std::fill(std::begin(stage.terrain), std::end(stage.terrain), 1);
  // Every other cell of every other row, shifted by one from row to row:
  // rows, columns and diagonals link, with lines crossing everywhere.
  for (int y = 1; y < MAP_SIZE && stage.crystals.size() < kStageMaxCrystals; y += 2)
    for (int x = y % 4 / 2; x < MAP_SIZE && stage.crystals.size() < kStageMaxCrystals; x += 2)
      stage.crystals.push_back({x, y});
  stage.units.push_back(unitRecord("ペムリン", SIDE_ALLY, 70, 70));
  stage.units.push_back(unitRecord("蜂", SIDE_ENEMY, 72, 72));
  stage.settings.cursorStartX = 70;
  stage.settings.cursorStartY = 70;
  ASSERT_EQ(stage.crystals.size(), static_cast<size_t>(kStageMaxCrystals));
  dir.write("Resource/マップデータ/.folder", std::string());
  dir.write("Resource/音響/BGM/test.wav", silentWav());
  ASSERT_NO_FATAL_FAILURE(startGame());
  ASSERT_TRUE(writeStageFile(stage, "Resource/マップデータ/STAGE1.bin"));

  open("STAGE1");
  waitForLoads();
  const Map& map = *sim().map;
  ASSERT_TRUE(map.fileLoaded);
  ASSERT_EQ(map.crystals.size(), static_cast<size_t>(kStageMaxCrystals));

  ReferenceBarriers reference(stage.crystals);
  reference.rebuildBarriers(true);
  int differing = 0;
  for (int i = 0; i < kMapCells; ++i) differing += map.barrier[i] != reference.barrier[i];
  EXPECT_EQ(differing, 0);
  // Two groups (the two parities of x + y never align), each covering its
  // lines with its size.
  const std::set<int> values(std::begin(map.barrier), std::end(map.barrier));
  EXPECT_EQ(values, (std::set<int>{0, 539, 560, BARRIER_CRYSTAL_CELL}));
  for (size_t k = 0; k < map.crystals.size(); ++k) {
    ASSERT_EQ(std::set<int>(map.crystals[k]->links.begin(), map.crystals[k]->links.end()), reference.links[k])
        << "crystal " << k;
  }
  EXPECT_EQ(map.crystalIndex[cellIndex(stage.crystals.back().first, stage.crystals.back().second)],
            kStageMaxCrystals - 1);
  EXPECT_EQ(map.barrier[cellIndex(72, 72)], 0);

  // The battle runs on it.
  ASSERT_NO_FATAL_FAILURE(throughStartScript());
  EXPECT_EQ(battle->mode, NATURAL);
}

}  // namespace
}  // namespace battletest
