// The story-script interpreter on any script, run to its end on a headless
// platform: waits are released and fast-forward is on half the time. The
// scripts folder holds the game's own scripts (and this one as "fuzz.txt"),
// so jumps land.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "story/novel_scene.h"
#include "story/script_reader.h"

namespace fs = std::filesystem;

namespace {

// The game's scripts folder, in this build's literal charset like the game's.
const char* const kScriptFolder = "Resource/スクリプト/";

std::string nativeScriptPath(const std::string& name) { return dxNativePath((kScriptFolder + name).c_str()); }

void startOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  fuzz::headless();
  fuzz::workFolder();
  fs::create_directories("UPDATE");
  fs::create_directories(fs::path(nativeScriptPath("x")).parent_path());
  // Each of the game's scripts under its own name and under an ASCII one
  // ("j0.txt" ...): the fuzz build reads the script's bytes as Shift-JIS, so
  // a jump to a UTF-8 name does not find its file there.
  std::vector<fs::path> scripts;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(BRINDLEWICK_SCRIPTS_DIR, ec)) scripts.push_back(e.path());
  std::sort(scripts.begin(), scripts.end());
  for (size_t i = 0; i < scripts.size(); ++i) {
    std::ifstream in(scripts[i], std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string converted = fuzz::inLiteralCharset(text);
    const auto* bytes = reinterpret_cast<const uint8_t*>(converted.data());
    fuzz::writeFile(nativeScriptPath(fuzz::inLiteralCharset(scripts[i].filename().string())), bytes,
                    converted.size());
    fuzz::writeFile(nativeScriptPath("j" + std::to_string(i) + ".txt"), bytes, converted.size());
  }
  dxtest::useVirtualClock(true);
  static Game* game = new Game();  // lives as long as the process
  game->startUp();
}

}  // namespace

int fuzz::script(const uint8_t* data, size_t size) {
  if (size > 1 << 17) return 0;
  startOnce();
  if (!writeFile("UPDATE/fuzz.txt", data, size) || !writeFile(nativeScriptPath("fuzz.txt"), data, size))
    return 0;
  {
    NovelSceneData scene("fuzz.txt");
    ScriptReader reader(&scene);
    const bool fast = size > 0 && (data[0] & 1);
    // A script that jumps back into itself never ends: after a dozen or so
    // jumps (each step may nest up to eight) it has shown what it does. Each
    // jump reads its script again, so more would only repeat that reading.
    int jumps = 0;
    for (int i = 0; i < 4096 && reader.pos < reader.size && jumps < 16; ++i) {
      reader.lineWait = reader.pageWait = 0;
      if (fast) reader.skipLevel = SKIP_FAST;
      const int before = reader.pos;
      reader.step();
      if (reader.pos <= before) ++jumps;  // no step ends where it began but by a jump
      if ((i & 15) == 0) {
        for (BaseLayer* layer : scene.layers) layer->stepTracks();
      }
    }
  }
  dxDeleteAllImages();
  dxDeleteAllSounds(0);
  return 0;
}
