// A battle's data without its scene: grass everywhere, the cell tables
// loaded (material flags, blocked chips), units placed by hand and keys set
// straight into the game's counters, for the rules' own tests.
#pragma once

#include <memory>
#include <string>

#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_map.h"
#include "platform/dx.h"
#include "shell/game.h"
#include "shell/system_data.h"
#include "support/headless.h"

namespace rulestest {

class RulesTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    systemData.statistics = GameStatistics();
  }
  void TearDown() override {
    battle.reset();
    PlatformTest::TearDown();
  }

  // Builds the battle on a stage of grass with these crystals and objects.
  void build(StageFile stage = StageFile()) {
    for (int& t : stage.terrain)
      if (t == 0) t = 1;
    battle = std::make_unique<SimSceneData>();
    battle->map = mapFromStage(stage);
    battle->map->loadCellTables();
    battle->stageRecord = std::make_unique<StageRecord>("TEST");
    battle->rebuildOccupancy();
  }
  Unit* add(const char* name, int side, int x, int y) {
    auto* u = new Unit(name, false);
    u->side = side;
    u->cellX = x;
    u->cellY = y;
    battle->units.push_back(u);
    battle->rebuildOccupancy();
    return u;
  }
  // Makes the unit the acting one with the cursor on the cell.
  void act(Unit* u, int cursorX, int cursorY) {
    for (size_t i = 0; i < battle->units.size(); ++i)
      if (battle->units[i] == u) battle->selectedUnit = static_cast<int>(i);
    battle->cursorX = cursorX;
    battle->cursorY = cursorY;
  }
  // Keys of this frame (each pressed, counter 1).
  void keys(std::initializer_list<int> down) {
    std::fill(std::begin(game.keyCount), std::end(game.keyCount), 0);
    for (int k : down) game.keyCount[k] = 1;
  }
  SimSceneData& d() { return *battle; }
  Map& m() { return *battle->map; }

  Game game;
  std::unique_ptr<SimSceneData> battle;
};

}  // namespace rulestest
