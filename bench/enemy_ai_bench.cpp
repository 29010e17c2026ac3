// The decisions of one whole enemy phase on the heaviest field the game
// allows: 40 enemies, 20 allies and 30 crystals on an open 80 x 80 map. Per
// enemy: its move range, both target choices, the destination with its wide
// flood and path search, and the path it walks, against the step-by-step
// reference the tests compare the AI with. Allocations are counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "battle/ai/ai_reference.h"
#include "battle/ai/enemy_ai.h"
#include "battle/map/ranges.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_map.h"

namespace {
std::atomic<long long> allocations{0};
}  // namespace

// The counting operators pair malloc with free, which GCC cannot see across
// the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct PhaseField {
  SimSceneData d;
  std::vector<MapCell> start;

  PhaseField() {
    d.map = mapFromStage(StageFile());
    Map& m = *d.map;
    m.chipTable.push_back(new MapChip{-1, 1});
    std::fill(std::begin(m.object), std::end(m.object), -1);
    d.stageData = std::make_unique<StageData>();
    d.stageData->defendedNames = {"ミリア", "", "", "", ""};
    d.stageData->targetNames.assign(5, "");
    // Allies in a loose band across the middle, enemies around them, crystals
    // between: every enemy has units and crystals within its reach.
    for (int i = 0; i < 20; ++i)
      addUnit(i == 7 ? "ミリア" : "ペムリン", SIDE_ALLY, 10 + 3 * i, 38 + (i % 3) * 2);
    for (int i = 0; i < 40; ++i)
      addUnit("蜂", SIDE_ENEMY, 4 + (i % 20) * 4 - (i / 20) * 2, i < 20 ? 26 : 52, 2 + i % 3);
    for (int i = 0; i < 30; ++i) {
      const int x = 6 + (i % 15) * 5, y = i < 15 ? 31 : 46;
      m.crystals.push_back(new Crystal(x, y, 1 + i % 3));
    }
    d.rebuildOccupancy();
    for (const Unit* u : d.units) start.push_back(MapCell{u->cellX, u->cellY});
  }

  void addUnit(const char* name, int side, int x, int y, int range = 2) {
    Unit* u = new Unit(name, false);
    u->side = side;
    u->cellX = x;
    u->cellY = y;
    u->range = range;
    u->move = 5;
    d.units.push_back(u);
  }

  void reset() {
    for (size_t i = 0; i < d.units.size(); ++i) {
      d.units[i]->cellX = start[i].x;
      d.units[i]->cellY = start[i].y;
      d.units[i]->targeted = 0;
    }
    for (Crystal* c : d.map->crystals) c->targeted = 0;
    d.rebuildOccupancy();
  }
};

// One enemy phase: each enemy in turn chooses, walks (put straight on its
// destination) and chooses again. The first-step flood and attack range are
// what the phase driver prepares.
struct PhaseTally {
  long long moved = 0, unitTargets = 0, crystalTargets = 0;
};

template <class AI>
long long runPhase(PhaseField& f, AI&& ai, PhaseTally* tally = nullptr) {
  SimSceneData& d = f.d;
  Map& m = *d.map;
  long long walked = 0;
  for (size_t i = 0; i < d.units.size(); ++i) {
    Unit& u = *d.units[i];
    if (u.side != SIDE_ENEMY) continue;
    d.selectedUnit = static_cast<int>(i);
    std::fill(std::begin(m.moveRange), std::end(m.moveRange), 0);
    fillMoveRange(m, u.cellX, u.cellY, u.move, u.side, 1);
    std::fill(std::begin(m.attackRange), std::end(m.attackRange), 0);
    fillAttackRange(m, u.cellX, u.cellY, u.range);
    ai.chooseTargetBeforeMove();
    if (ai.chooseMoveDestination() != -1) {
      findPath(m, u);  // the walk's own path over the real move range
      walked += m.pathLength;
      std::fill(std::begin(m.moveRange), std::end(m.moveRange), 0);
      const MapCell dest = m.bestPath[m.pathLength - 1];
      if (m.pathLength < PATH_MAX && m.occupancy[cellIndex(dest.x, dest.y)] == OCC_EMPTY) {
        m.occupancy[cellIndex(u.cellX, u.cellY)] = OCC_EMPTY;
        if (tally && (dest.x != u.cellX || dest.y != u.cellY)) ++tally->moved;
        u.cellX = dest.x;
        u.cellY = dest.y;
        m.occupancy[cellIndex(u.cellX, u.cellY)] = u.side;
      }
    }
    std::fill(std::begin(m.attackRange), std::end(m.attackRange), 0);
    fillAttackRange(m, u.cellX, u.cellY, u.range);
    ai.chooseTargetInRange();
    walked += d.aiTargetUnit + d.aiTargetCrystal;
    if (tally) {
      tally->unitTargets += d.aiTargetUnit != -1 && d.aiTargetUnit != static_cast<int>(i);
      tally->crystalTargets += d.aiTargetCrystal != -1;
    }
  }
  return walked;
}

template <bool Game>
void BM_EnemyPhaseDecisions(benchmark::State& state) {
  PhaseField f;
  EnemyAI game(&f.d, f.d.map.get());
  battletest::ReferenceAI reference{f.d, *f.d.map};
  long long perPhase = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.reset();
    const long long before = allocations.load();
    state.ResumeTiming();
    const long long sum = Game ? runPhase(f, game) : runPhase(f, reference);
    benchmark::DoNotOptimize(sum);
    perPhase = allocations.load() - before;
  }
  // What a phase did: enemies that walked, and strikes at units and crystals.
  PhaseTally tally;
  f.reset();
  if (Game)
    runPhase(f, game, &tally);
  else
    runPhase(f, reference, &tally);
  state.counters["allocations/phase"] = static_cast<double>(perPhase);
  state.counters["moved"] = static_cast<double>(tally.moved);
  state.counters["unitStrikes"] = static_cast<double>(tally.unitTargets);
  state.counters["crystalStrikes"] = static_cast<double>(tally.crystalTargets);
  state.SetLabel("40 enemies, 20 allies, 30 crystals, 80 x 80");
}
BENCHMARK(BM_EnemyPhaseDecisions<true>)->Name("BM_EnemyPhaseDecisions/game")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnemyPhaseDecisions<false>)
    ->Name("BM_EnemyPhaseDecisions/reference")
    ->Unit(benchmark::kMillisecond);

}  // namespace
