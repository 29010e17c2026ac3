// Cost of one frame-loop iteration with an empty scene, and of stepping
// many tweened layers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/layer.h"
#include "shell/session.h"

namespace {

// One Game is started outside the loop, on the virtual clock and headless drivers; each timed
// iteration is a single iterate() on the empty scene. shutDown runs before clearScenes.
void BM_LoopIterationEmptyScene(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  dxtest::useVirtualClock(true);
  Game game;
  game.startUp();
  dxProcessMessages();
  for (auto _ : state) {
    benchmark::DoNotOptimize(game.iterate());
  }
  game.shutDown();
  game.clearScenes();
}
BENCHMARK(BM_LoopIterationEmptyScene);

void BM_StepThousandTweenedLayers(benchmark::State& state) {
  std::vector<BaseLayer> layers(1000);
  session().activeFrameCount = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Untimed: a layer with no tracks left gets a new x tween and fade toward the far end. For
    // example, x above 100 heads to 0 and otherwise to 200, and alpha above 100 fades to 0 and
    // otherwise to 255.
    for (BaseLayer& l : layers) {
      if (l.tracks.empty()) {
        l.addTween(l.x > 100 ? 0 : 200, 500, TWEEN_X);
        l.fadeTo(l.alpha > 100 ? 0 : 255, 300);
      }
    }
    state.ResumeTiming();
    ++session().activeFrameCount;
    for (BaseLayer& l : layers) l.stepTracks();
  }
}
BENCHMARK(BM_StepThousandTweenedLayers);

}  // namespace
