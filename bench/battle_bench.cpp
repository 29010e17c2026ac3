// The battle: the path search in time (the pruned search against the plain
// enumeration it must match and a breadth-first search over the grid, on open
// and obstructed ground), and whole frames of the heaviest battle a stage
// file can hold, updated alone and updated, drawn and presented by the real
// loop, as a share of the 16.67 ms frame.
#include <benchmark/benchmark.h>
#include <time.h>

#include <string>
#include <vector>

#include "battle/effects/sim_effect_data.h"
#include "battle/map/map.h"
#include "battle/map/ranges.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/scene/sim_scene_draw.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_data.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_map.h"
#include "battle/units/unit.h"
#include "bench_content.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/session.h"

namespace {

constexpr double kFrameUs = 1000000.0 / 60.0;

double usOf(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// ------------------------------------------------------------ path search

// The AI's 20-point flood from (40, 40) with the target at its far edge; the
// obstructed ground adds walls of objects with a gap in each, so paths wind.
struct Flood {
  Map map;
  explicit Flood(bool obstructed) {
    fillMapFromStage(map, StageFile());
    map.chipTable.push_back(new MapChip{-1, 1});
    if (obstructed) {
      for (int x = 0; x < MAP_SIZE; ++x) {
        for (int y = 0; y < MAP_SIZE; ++y) {
          const bool wall = (x % 4 == 2 && (y + x) % 11 != 0) || (y % 5 == 3 && x % 7 == 5);
          if (wall && !(x == 40 && y == 40)) map.occupancy[cellIndex(x, y)] = OCC_OBJECT;
        }
      }
    }
    fillMoveRange(map, 40, 40, 20, OCC_ENEMY, 0);
    // The reached cell of the flood farthest from its start.
    int best = cellIndex(40, 40), far = -1;
    for (int c = 0; c < kMapCells; ++c) {
      if (map.moveRange[c] <= 0 || map.occupancy[c] != OCC_EMPTY) continue;
      const int d = 20 - map.moveRange[c];
      if (d > far) far = d, best = c;
    }
    map.pathTargetX = best / MAP_SIZE;
    map.pathTargetY = best % MAP_SIZE;
  }
};

// The whole best-path array, entries past the length included.
std::vector<int> bestPathOf(const Map& map) {
  std::vector<int> cells{map.pathLength};
  for (const MapCell& c : map.bestPath) cells.push_back(cellIndex(c.x, c.y));
  return cells;
}

// A plain breadth-first search over the cells the flood reached, with its
// own arrays made and cleared on every call: the shortest walk by steps.
int breadthFirstPathLength(const Map& map, int startX, int startY) {
  std::vector<int> from(kMapCells, -1);
  std::vector<int> queue;
  queue.reserve(kMapCells);
  const int start = cellIndex(startX, startY), target = cellIndex(map.pathTargetX, map.pathTargetY);
  from[start] = start;
  queue.push_back(start);
  constexpr int kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (size_t head = 0; head < queue.size(); ++head) {
    const int c = queue[head];
    if (c == target) break;
    for (const auto& s : kStep) {
      const int nx = c / MAP_SIZE + s[0], ny = c % MAP_SIZE + s[1];
      if (!cellInGrid(nx, ny)) continue;
      const int n = cellIndex(nx, ny);
      if (from[n] != -1 || map.moveRange[n] <= 0) continue;
      from[n] = c;
      queue.push_back(n);
    }
  }
  if (from[target] == -1) return PATH_MAX;
  int length = 1;
  for (int c = target; c != start; c = from[c]) ++length;
  return length;
}

enum Search { PRUNED, EXHAUSTIVE, BREADTH_FIRST };

// One whole call per iteration: the search's clearing and allocation included.
template <Search S>
void BM_PathSearch(benchmark::State& state) {
  const bool obstructed = state.range(0) != 0;
  Flood f(obstructed);
  Map& map = f.map;
  findPathExhaustive(map, 40, 40);
  const std::vector<int> reference = bestPathOf(map);
  findPath(map, 40, 40);
  if (bestPathOf(map) != reference) {
    state.SkipWithError("pruned search differs from the enumeration");
    return;
  }
  PathSearchStats stats;
  int length = 0;
  for (auto _ : state) {
    stats = PathSearchStats();
    if (S == PRUNED) findPath(map, 40, 40, &stats);
    if (S == EXHAUSTIVE) findPathExhaustive(map, 40, 40, &stats);
    if (S == BREADTH_FIRST) length = breadthFirstPathLength(map, 40, 40);
    benchmark::DoNotOptimize(map.pathLength);
    benchmark::DoNotOptimize(length);
  }
  if (S != BREADTH_FIRST) {
    length = map.pathLength;
    state.counters["visits"] = static_cast<double>(stats.visits);
  }
  state.counters["pathCells"] = length;
  state.SetLabel(obstructed ? "obstructed" : "open");
}
BENCHMARK(BM_PathSearch<PRUNED>)->Name("BM_PathSearch/pruned")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathSearch<EXHAUSTIVE>)
    ->Name("BM_PathSearch/exhaustive")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathSearch<BREADTH_FIRST>)
    ->Name("BM_PathSearch/breadthFirst")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ heavy battle

constexpr const char* kHeavyStage = "BENCHHEAVY";

// The whole 80 x 80 map in grass with scattered flowers, 60 units (allies and
// enemies of every kind the demo has) and 50 crystals, all around the middle
// of the map where the screen looks.
std::string heavyStageFile() {
  static const char* const allies[] = {"ペムリン",     "ジャック",     "ミリア",         "骨兎クラブ",
                                       "骨兎スペード", "キノゴーレム", "ロックゴーレム", "フェザーゴーレム"};
  static const char* const enemies[] = {"蜂",         "ハリネズミ",   "マッドハッター", "黒のポーン",
                                        "黒のナイト", "ハートの精兵", "シャドウ",       "キラービー",
                                        "骨兎ハート", "テトラ"};
  StageFile s;
  for (int c = 0; c < kStageCells; ++c) {
    s.terrain[c] = 1 + (c * 7 + c / 80) % 8;
    if (c % 13 == 5) s.object[c] = 3 + c % 7;  // flowers and grass tufts
  }
  auto clear = [&](int x, int y) { s.object[x * 80 + y] = -1; };
  for (int i = 0; i < 60; ++i) {
    StageUnitRecord u;
    const bool ally = i % 3 == 0;
    u.name = ally ? allies[i / 3 % 8] : enemies[i % 10];
    u.side = ally ? 10 : 20;
    u.x = 32 + i % 10 * 2;
    u.y = 32 + i / 10 * 3;
    u.facing = 1 + i % 4;
    u.maxHP = u.hp = 30;
    u.move = 5;
    u.attack = 5;
    u.range = 1;
    clear(u.x, u.y);
    s.units.push_back(u);
  }
  for (int i = 0; i < 50; ++i) {
    const int x = 31 + i % 10 * 2, y = 33 + i / 10 * 3;
    clear(x, y);
    s.crystals.emplace_back(x, y);
  }
  // Ends only when every ally is lost, so the measured battle goes on.
  s.settings.defeatType = DEFEAT_ALL_ALLIES;
  s.settings.cursorStartX = 32;
  s.settings.cursorStartY = 32;
  // Cell (40, 40) near the middle of the screen.
  s.settings.scrollStartX = 352;
  s.settings.scrollStartY = 270 - 29 * 80;
  std::vector<unsigned char> bytes;
  std::string fault;
  if (!encodeStageFile(s, bytes, fault)) return std::string();
  return std::string(bytes.begin(), bytes.end());
}

// What a heavy battle shows besides the map, units and crystals, one line each.
using HeavyExtra = void (*)(SimSceneController&);
const HeavyExtra kHeavyExtras[] = {
    [](SimSceneController& c) { c.sim()->crystalPreview = 1; },  // the crystal preview and its hint
    // The first unit selected under the cursor: the unit panel, the map panel.
    [](SimSceneController& c) {
      SimSceneData& d = *c.sim();
      d.selectedUnit = 0;
      d.conditionsShown = 1;
      d.cursorX = d.units[0]->cellX;
      d.cursorY = d.units[0]->cellY;
    },
    // Its attack effect running: the fire ball's pictures, added light.
    [](SimSceneController& c) {
      SimSceneData& d = *c.sim();
      d.units[0]->attacking = 1;
      d.effectData->currentFrames = d.effectData->fireBallFrames;
      d.effectData->frameIndex = 12;
    },
};

struct HeavyBattle {
  Game game;
  SimSceneController* battle = nullptr;
  bool ok = false;

  HeavyBattle() {
    benchcontent::useHeadlessDrivers();
    const std::string stage = heavyStageFile();
    if (stage.empty() || !benchcontent::enterFolder({{std::string("UPDATE/") + kHeavyStage + ".bin", stage}}))
      return;
    dxtest::useVirtualClock(true);
    dxtest::clearKeys();
    game.startUp();
    battle = new SimSceneController(&game, kHeavyStage);
    game.changeScene(battle, 1, 0);
    while (dxGetAsyncLoadCount() != 0) dxWaitMilliseconds(1);
    battle->started = 1;  // no start script: the battle itself is measured
    session().overlayActive = false;
    ok = battle->sim()->units.size() == 60;
    if (ok)
      for (HeavyExtra extra : kHeavyExtras) extra(*battle);
    // A second of play first: the frame after the loading wait counts as
    // slow and is skipped, as in the game, and the first frames make each
    // picture's texture once.
    for (int i = 0; ok && i < 60; ++i) ok = game.iterate();
    // The play must not have ended what the extras started.
    ok = ok && battle->sim()->selectedUnit == 0 && battle->sim()->units[0]->attacking;
  }
  ~HeavyBattle() {
    game.shutDown();
    game.clearScenes();
  }
};

// The share of the 16.67 ms frame, in wall time and in the main thread's CPU
// time (the one to read on a busy machine).
struct FrameShare {
  double wall = usOf(CLOCK_MONOTONIC), cpu = usOf(CLOCK_THREAD_CPUTIME_ID);
  void report(benchmark::State& state) const {
    const auto n = static_cast<double>(state.iterations());
    state.counters["frameShare%"] = 100.0 * (usOf(CLOCK_MONOTONIC) - wall) / n / kFrameUs;
    state.counters["cpuFrameShare%"] = 100.0 * (usOf(CLOCK_THREAD_CPUTIME_ID) - cpu) / n / kFrameUs;
  }
};

// The battle's update alone (layers, tweens and the controller).
void BM_HeavyBattle_Update(benchmark::State& state) {
  HeavyBattle heavy;
  if (!heavy.ok) {
    state.SkipWithError("no generated content or the heavy stage did not load");
    return;
  }
  const FrameShare share;
  for (auto _ : state) {
    stepScene(heavy.battle);
    ++session().activeFrameCount;
  }
  share.report(state);
  state.SetLabel("80x80, 60 units, 50 crystals");
}
BENCHMARK(BM_HeavyBattle_Update)->Unit(benchmark::kMicrosecond);

// One iteration of the real loop: input, update, draw, present (software
// renderer, headless); every iteration is drawn and shown.
void BM_HeavyBattle_UpdateDrawPresent(benchmark::State& state) {
  HeavyBattle heavy;
  if (!heavy.ok) {
    state.SkipWithError("no generated content or the heavy stage did not load");
    return;
  }
  const unsigned drawn0 = heavy.game.drawnFrames, shown0 = dxtest::presentedFrames();
  const FrameShare share;
  for (auto _ : state) {
    if (!heavy.game.iterate()) state.SkipWithError("the loop ended");
  }
  share.report(state);
  const auto n = static_cast<unsigned>(state.iterations());
  if (heavy.game.drawnFrames - drawn0 != n || dxtest::presentedFrames() - shown0 != n)
    state.SkipWithError("a frame was not drawn and presented");
  state.SetLabel("80x80, 60 units, 50 crystals");
}
BENCHMARK(BM_HeavyBattle_UpdateDrawPresent)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
