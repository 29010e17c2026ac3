// The path search of the enemy's wide flood (pruned against the plain
// enumeration) and one whole battle frame on the largest demo stage.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "battle/map/map.h"
#include "battle/map/ranges.h"
#include "battle/scene/battle_state.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/scene/sim_scene_draw.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/globals.h"

namespace {

// The AI's 20-point flood on open ground with a target at its far edge.
struct WideFlood {
  Map map{StageFile()};
  WideFlood() {
    map.chipTable.push_back(new MapChip{-1, 1});
    fillMoveRange(map, 40, 40, 20, OCC_ENEMY, 0);
    map.pathTargetX = 49;
    map.pathTargetY = 50;
  }
};

// The whole best-path array, entries past the length included.
std::vector<int> bestPathOf(const Map& map) {
  std::vector<int> cells{map.pathLength};
  for (const MapCell& c : map.bestPath) cells.push_back(cellIndex(c.x, c.y));
  return cells;
}

template <bool Pruned>
void BM_PathSearchWideFlood(benchmark::State& state) {
  WideFlood flood;
  findPathExhaustive(flood.map, 40, 40);
  const std::vector<int> reference = bestPathOf(flood.map);
  findPath(flood.map, 40, 40);
  if (bestPathOf(flood.map) != reference) {
    state.SkipWithError("pruned search differs from the enumeration");
    return;
  }
  PathSearchStats stats;
  for (auto _ : state) {
    stats = PathSearchStats();
    if (Pruned) findPath(flood.map, 40, 40, &stats);
    else findPathExhaustive(flood.map, 40, 40, &stats);
    benchmark::DoNotOptimize(flood.map.pathLength);
  }
  state.counters["visits"] = static_cast<double>(stats.visits);
  state.counters["pathLength"] = flood.map.pathLength;
}
BENCHMARK(BM_PathSearchWideFlood<true>)->Name("BM_PathSearchWideFlood/pruned");
BENCHMARK(BM_PathSearchWideFlood<false>)->Name("BM_PathSearchWideFlood/exhaustive")->Unit(benchmark::kMillisecond);

// The demo chapter with the most units and crystals.
std::string largestStage() {
  std::string best;
  size_t most = 0;
  for (int chapter = 1; chapter <= 13; ++chapter) {
    const std::string name = "STAGE" + std::to_string(chapter);
    if (findStageFile(name, 0).empty()) continue;
    StageFile stage;
    if (!readStageFile(name, 0, stage)) continue;
    const size_t size = stage.units.size() + stage.crystals.size();
    if (best.empty() || size > most) {
      best = name;
      most = size;
    }
  }
  return best;
}

template <bool Draw>
void BM_BattleFrameLargestStage(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (chdir(CONTENT_DIR) != 0) {
    state.SkipWithError("no generated content");
    return;
  }
  dxtest::useVirtualClock(true);
  Game game;
  game.startUp();
  const std::string stage = largestStage();
  if (stage.empty()) {
    game.shutDown();
    state.SkipWithError("no demo stage");
    return;
  }
  auto* battle = new SimSceneController(&game, stage);
  game.changeScene(battle, 1, 0);
  while (dxGetAsyncLoadCount() != 0) dxWaitMilliseconds(1);
  battle->started = 1;  // no start script: the battle itself is measured
  overlayActive = false;
  for (auto _ : state) {
    battle->update();
    if (Draw) battle->draw->draw(battle->mode);
    ++activeFrameCount;
  }
  state.SetLabel(stage + ", " + std::to_string(battle->sim()->units.size()) + " units");
  game.shutDown();
  game.clearScenes();
}
BENCHMARK(BM_BattleFrameLargestStage<false>)->Name("BM_BattleFrameLargestStage/update")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleFrameLargestStage<true>)->Name("BM_BattleFrameLargestStage/update+draw")->Unit(benchmark::kMicrosecond);

}  // namespace
