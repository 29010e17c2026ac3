// The barrier rebuild that every change of the crystal list runs (every
// frame of the crystal preview), against the literal per-crystal procedure,
// on an 80 x 80 map.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "battle/map/barrier_reference.h"
#include "battle/map/map.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_map.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

enum Layout { RANDOM = 0, LATTICE = 1, LINES = 2 };
const char* const kLayoutNames[] = {"random", "lattice", "lines"};

// Random: distinct cells anywhere (nearly all crystals end in one group).
// Lattice: every 8th cell of every 8th row, row by row: one group whose rows,
// columns and diagonals cut the map into many pockets, the reference's worst
// case. Lines: every other cell of every other row, 1099 being the most a
// stage file holds.
Cells layout(int kind, int count) {
  Cells out;
  if (kind == RANDOM) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> cell(0, kMapCells - 1);
    std::set<int> used;
    while (static_cast<int>(out.size()) < count) {
      const int c = cell(rng);
      if (used.insert(c).second) out.push_back({c / MAP_SIZE, c % MAP_SIZE});
    }
    return out;
  }
  const int step = kind == LATTICE ? 8 : 2;
  for (int y = step / 2; y < MAP_SIZE && static_cast<int>(out.size()) < count; y += step)
    for (int x = kind == LATTICE ? 4 : y % 4 / 2; x < MAP_SIZE && static_cast<int>(out.size()) < count;
         x += step)
      out.push_back({x, y});
  return out;
}

void BM_BarrierRebuildFast(benchmark::State& state) {
  StageFile stage;
  stage.crystals = layout(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Map map;
  fillMapFromStage(map, stage);
  for (auto _ : state) {
    map.rebuildBarriers();
    benchmark::DoNotOptimize(map.barrier[0]);
  }
  state.SetLabel(kLayoutNames[state.range(0)]);
}

void BM_BarrierRebuildReference(benchmark::State& state) {
  ReferenceBarriers ref(layout(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  for (auto _ : state) {
    ref.rebuildBarriers();
    benchmark::DoNotOptimize(ref.barrier[0]);
  }
  state.SetLabel(kLayoutNames[state.range(0)]);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int kind : {RANDOM, LATTICE})
    for (int n : {16, 48, 100}) b->Args({kind, n});
}

BENCHMARK(BM_BarrierRebuildFast)->Apply(sizes)->Args({LINES, 1099})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarrierRebuildReference)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarrierRebuildReference)->Args({LINES, 1099})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
