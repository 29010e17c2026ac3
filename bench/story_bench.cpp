// The story interpreter under fast-forward: a long script run to its end
// with every wait and page released at once, as held CONTROL does.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_content.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/session.h"
#include "story/novel_scene.h"
#include "story/script_reader.h"

namespace {

// The generated content (message window, name window, page-feed pictures)
// with one long script added, made once for the whole run.
struct LongScript {
  LongScript() {
    benchcontent::useHeadlessDrivers();
    const std::string block =
        "[ペムリン]これは長い台本の試験です。早送りで一気に読みます。@l\r\n"
        "続きの文です。行の途中で待ちました。@r\r\n"
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@p\r\n"
        "@キャラ位置 0 120 0\r\n@コモンスイッチオン 3\r\n@名前 1 ミリア\r\n"
        "@移動 1 10 0 300\r\n@ウェイト 500\r\n"
        "[ミリア]わたしの台詞です。名前の窓と立ち絵の明るさが変わります。@p\r\n"
        "@コモンスイッチオフ 3\r\n@反転 1\r\n@ウェイト -1 0\r\n";
    for (int i = 0; i < 1000; ++i) text += block;
    const std::string head = "@コモンスイッチオン 1\r\n@フレームロード\r\n@メッセージフレーム表示\r\n";
    ok = benchcontent::enterFolder(
        {{"Resource/スクリプト/bench.txt", text}, {"Resource/スクリプト/benchframe.txt", head + text}});
  }
  std::string text;
  bool ok = false;
};

LongScript& longScript() {
  static LongScript script;
  return script;
}

void BM_FastForwardLongScript(benchmark::State& state) {
  LongScript& script = longScript();
  if (!script.ok) {
    state.SkipWithError("no generated content");
    return;
  }
  setupPlatform();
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

// One iteration of the real loop on a story scene with its message window
// up and CONTROL held: input, the interpreter, the tweens, the drawing of the
// scene and the present (software renderer, headless).
void BM_StoryFrameUnderControl(benchmark::State& state) {
  if (!longScript().ok) {
    state.SkipWithError("no generated content");
    return;
  }
  dxtest::useVirtualClock(true);
  dxtest::clearKeys();
  Game game;
  game.startUp();
  auto* story = new NovelSceneController(&game, "benchframe.txt");
  game.changeScene(story, 1, 0);
  dxtest::setKey(DIK_LCONTROL, true);
  ScriptReader& reader = *story->scriptReader;
  const unsigned shown0 = dxtest::presentedFrames();
  for (auto _ : state) {
    if (reader.pos >= reader.size) reader.pos = 0;  // keep reading
    if (!game.iterate()) state.SkipWithError("the loop ended");
  }
  if (dxtest::presentedFrames() - shown0 != state.iterations())
    state.SkipWithError("a frame was not presented");
  dxtest::setKey(DIK_LCONTROL, false);
  game.shutDown();
  game.clearScenes();
}
BENCHMARK(BM_StoryFrameUnderControl)->Unit(benchmark::kMicrosecond);

}  // namespace
