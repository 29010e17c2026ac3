// Scripts written to hurt, run in one fast-forward step (one frame): 32,000
// portrait changes, against the same number of text lines as a peer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dx.h"
#include "platform/encode.h"
#include "shell/game.h"
#include "story/novel_scene.h"
#include "story/script_reader.h"

namespace {

namespace fs = std::filesystem;

// Each script file repeats its one line this many times, so one fast step runs this many commands;
// the count is also reported as the "commands" counter.
constexpr int kCommands = 32000;

// A folder with the scripts and one 64 x 64 portrait, made once.
struct HostileScripts {
  // The 0 in setenv keeps any driver the environment already names. The folder name carries the
  // process id. missing.txt names a portrait that is never written, while real.txt names p.png,
  // the only picture made.
  HostileScripts() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    folder = fs::temp_directory_path() / ("hostile-bench-" + std::to_string(getpid()));
    write("Resource/スクリプト/missing.txt", "@立ち絵 0 missing.png\r\n");
    write("Resource/スクリプト/real.txt", "@立ち絵 0 p.png\r\n");
    write("Resource/スクリプト/text.txt", "ABCDEFGH@r\r\n");
    const fs::path picture = folder / dxNativePath("Resource/画像/立ち絵/p.png");
    fs::create_directories(picture.parent_path());
    encode::writePng(picture.string(), 64, 64, std::vector<uint32_t>(64 * 64, 0xFF8040C0u));
    if (dxProcessMessages() != 0) setupPlatform();
  }
  // Truncates the file and writes the line kCommands times in binary, so the CRLF endings reach
  // the reader as written.
  void write(const std::string& gamePath, const std::string& line) {
    const fs::path path = folder / dxNativePath(gamePath.c_str());
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kCommands; ++i) out << line;
  }
  fs::path folder;
};

void runOneFastStep(benchmark::State& state, const char* script) {
  // Made on the first call and shared by all three benchmarks; the working folder moves into it so
  // the Resource paths resolve, and is restored after the loop.
  static HostileScripts scripts;
  const fs::path before = fs::current_path();
  fs::current_path(scripts.folder);
  for (auto _ : state) {
    // Only reader.step() is timed: building the scene and reader, the end-of-script check and
    // freeing the pictures are paused out.
    state.PauseTiming();
    auto data = std::make_unique<NovelSceneData>(script);
    ScriptReader reader(data.get());
    reader.skipLevel = SKIP_FAST;
    state.ResumeTiming();
    reader.step();  // the whole script: one frame's work
    state.PauseTiming();
    if (reader.pos != reader.size) state.SkipWithError("the step stopped early");
    data.reset();
    // Drops the pictures the step loaded, so every iteration starts with none.
    dxDeleteAllImages();
    state.ResumeTiming();
  }
  state.counters["commands"] = kCommands;
  fs::current_path(before);
}

void BM_PortraitChangesMissingPicture(benchmark::State& state) { runOneFastStep(state, "missing.txt"); }
void BM_PortraitChangesRealPicture(benchmark::State& state) { runOneFastStep(state, "real.txt"); }
void BM_TextLinesPeer(benchmark::State& state) { runOneFastStep(state, "text.txt"); }
BENCHMARK(BM_PortraitChangesMissingPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortraitChangesRealPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLinesPeer)->Unit(benchmark::kMillisecond);

}  // namespace
