// The story-script interpreter on any script, run to its end on a headless
// platform: waits are released and fast-forward is on half the time.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "story/novel_scene.h"
#include "story/script_reader.h"

namespace {

Game* game = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string dir = "/tmp/brindlewick-fuzz-script-" + std::to_string(getpid());
  std::filesystem::create_directories(dir + "/UPDATE");
  if (chdir(dir.c_str()) != 0) std::abort();
  dxtest::useVirtualClock(true);
  game = new Game();
  game->startUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  FILE* f = std::fopen("UPDATE/f.txt", "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  {
    NovelSceneData scene("f.txt");
    ScriptReader reader(&scene);
    const bool fast = size > 0 && (data[0] & 1);
    for (int i = 0; i < 4096 && reader.pos < reader.size; ++i) {
      reader.lineWait = reader.pageWait = 0;
      if (fast) reader.skipLevel = SKIP_FAST;
      reader.step();
      if ((i & 15) == 0) {
        for (BaseLayer* layer : scene.layers) layer->stepTracks();
      }
    }
  }
  dxDeleteAllImages();
  dxDeleteAllSounds(0);
  return 0;
}
