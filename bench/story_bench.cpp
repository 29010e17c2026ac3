// The story interpreter under fast-forward: a long script run to its end
// with every wait and page released at once, as held CONTROL does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/globals.h"
#include "story/novel_scene.h"
#include "story/script_reader.h"

namespace {

namespace fs = std::filesystem;

// A folder holding one long script, made once for the whole run.
struct LongScript {
  LongScript() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    folder = fs::temp_directory_path() / ("story-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::current_path(folder);
    const std::string block =
        "[ペムリン]これは長い台本の試験です。早送りで一気に読みます。@l\r\n"
        "続きの文です。行の途中で待ちました。@r\r\n"
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@p\r\n"
        "@キャラ位置 0 120 0\r\n@コモンスイッチオン 3\r\n@名前 1 ミリア\r\n"
        "@移動 1 10 0 300\r\n@ウェイト 500\r\n"
        "[ミリア]わたしの台詞です。名前の窓と立ち絵の明るさが変わります。@p\r\n"
        "@コモンスイッチオフ 3\r\n@反転 1\r\n@ウェイト -1 0\r\n";
    for (int i = 0; i < 1000; ++i) text += block;
    fs::path path = folder / dxNativePath("Resource/スクリプト/bench.txt");
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    setupPlatform();
  }
  fs::path folder;
  std::string text;
};

LongScript& longScript() {
  static LongScript script;
  return script;
}

void BM_FastForwardLongScript(benchmark::State& state) {
  LongScript& script = longScript();
  NovelSceneData data("bench.txt");
  long long bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ScriptReader reader(&data);
    state.ResumeTiming();
    while (reader.pos < reader.size) {
      reader.skipLevel = SKIP_FAST;
      reader.lineWait = 0;
      if (reader.pageWait) {
        data.line = data.column = 0;
        data.text[0][0] = 0;
        reader.pageWait = 0;
      }
      reader.waitFrames = 0;
      reader.step();
    }
    bytes += reader.size;
    // The tweens queued by the commands would be stepped by the scene.
    state.PauseTiming();
    for (CharactorLayer* c : data.characters) {
      for (TweenTrack* t : c->tracks) delete t;
      c->tracks.clear();
    }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(bytes);
  state.counters["scriptBytes"] = static_cast<double>(script.text.size());
}
BENCHMARK(BM_FastForwardLongScript)->Unit(benchmark::kMillisecond);

// One frame of the real loop on a story scene with CONTROL held: the
// interpreter, the tweens and the drawing of the scene.
void BM_StoryFrameUnderControl(benchmark::State& state) {
  longScript();
  dxtest::useVirtualClock(true);
  Game game;
  game.sceneStack->slots[0] = new NovelSceneController(&game, "bench.txt");
  game.sceneStack->slots[0]->updateFlag = 1;
  theGame = &game;
  dxtest::setKey(DIK_LCONTROL, true);
  ScriptReader& reader = *static_cast<NovelSceneController*>(game.sceneStack->slots[0])->scriptReader;
  for (auto _ : state) {
    if (reader.pos >= reader.size) reader.pos = 0;  // keep reading
    // A frame's logic; the loop's own pacing wait is on the virtual clock.
    stepScene(game.sceneStack->slots[0]);
    game.sceneStack->slots[0]->draw->draw(0);
    game.keyCount[DIK_LCONTROL] += 1;
  }
  dxtest::setKey(DIK_LCONTROL, false);
  game.clearScenes();
}
BENCHMARK(BM_StoryFrameUnderControl)->Unit(benchmark::kMicrosecond);

}  // namespace
