// Runs the real frame loop under the platform (whatever video driver SDL
// picks: a window, a virtual X display, or headless with
// SDL_VIDEODRIVER=offscreen) for a fixed number of iterations and reports the
// iterations, the frames drawn and presented, the spread of the iteration
// times, the share of one core the process used, how the frames were settled
// (presented again as they were, drawn over a snapshot of their unchanged
// first draws, or drawn whole) and the peak memory.
//
//   pacing [--dir CONTENT] [--iterations N] [--warmup N] [--battle STAGE] [--unpaced] [--quit]
//   pacing --first-frame [--bare]
//   pacing [--battle STAGE | --story SCRIPT] [--keys K,K,...] --shot FILE.png
//   pacing --battle STAGE --restarts N [--iterations N] [--warmup N]
//   pacing --played N
//
// Run it in the generated content folder (build/run) or name it with --dir.
// --unpaced runs the loop on the platform's virtual clock, so the pacing wait
// costs nothing and the iteration times are the frames' own cost.
// --quit measures instead how long the shut-down after Escape takes.
// --first-frame measures how long the start takes, from entering main to the
// first title frame presented; with --bare, to the first frame of a bare
// window (the platform started, one cleared frame shown) for comparison.
// --shot writes the screen as a PNG instead of measuring: the title, the
// battle (its start script left open), or a story script, after the keys
// named (z, x, space, up, down, left, right), each pressed and released.
// --restarts N (with --battle) restarts the battle N times as the system menu
// does, before the measured run, and reports the memory after each and the
// growth per battle.
// --played N plays N battles in a row (STAGE1 to STAGE10, then again; with
// --battle, that one stage every time) through
// the game's own hand-overs: each is entered as the stage select enters it,
// played for a few seconds, won, its result screen and clear script read
// through, and handed over by the battle itself (to the story after it or the
// stage select), which the next battle then replaces. It reports the memory
// after each battle (its own peak and the session's) and the growth per
// battle; past ten, each battle's peak against the round before. The run
// saves, so it plays in a folder of its own that links the content, never
// the content's own save.
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/app.h"
#include "battle/battle_state.h"
#include "battle/scene/sim_scene_controller.h"
#include "platform/dx.h"
#include "platform/encode.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/scene_factory.h"
#include "shell/session.h"

namespace {

struct Options {
  std::string dir;
  std::string stage;
  int iterations = 600;
  int warmup = 60;
  int restarts = 0;
  int played = 0;
  bool quit = false;
  bool unpaced = false;
  bool firstFrame = false;
  bool bare = false;
  std::string shot, story, keys;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--dir" && more)
      o.dir = argv[++i];
    else if (a == "--battle" && more)
      o.stage = argv[++i];
    else if (a == "--iterations" && more)
      o.iterations = std::max(1, std::atoi(argv[++i]));
    else if (a == "--warmup" && more)
      o.warmup = std::max(0, std::atoi(argv[++i]));
    else if (a == "--quit")
      o.quit = true;
    else if (a == "--unpaced")
      o.unpaced = true;
    else if (a == "--restarts" && more)
      o.restarts = std::max(0, std::atoi(argv[++i]));
    else if (a == "--played" && more)
      o.played = std::max(0, std::atoi(argv[++i]));
    else if (a == "--first-frame")
      o.firstFrame = true;
    else if (a == "--bare")
      o.bare = true;
    else if (a == "--shot" && more)
      o.shot = argv[++i];
    else if (a == "--story" && more)
      o.story = argv[++i];
    else if (a == "--keys" && more)
      o.keys = argv[++i];
    else
      return false;
  }
  return true;
}

long peakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// User plus system time of the whole process, in microseconds.
long long cpuUs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto us = [](const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec; };
  return us(u.ru_utime) + us(u.ru_stime);
}

// Memory in use now (the peak only ever grows).
long currentRssKb() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages = 0, resident = 0;
  const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// What the heap holds: in use, and free but still held (pages the heap
// keeps for later count in the RSS until they are given back).
void printHeap() {
  const struct mallinfo2 m = mallinfo2();
  std::printf("  heap: in use %.1f MB, held free %.1f MB, mapped blocks %.1f MB\n",
              static_cast<double>(m.uordblks) / 1048576.0, static_cast<double>(m.fordblks) / 1048576.0,
              static_cast<double>(m.hblkhd) / 1048576.0);
}

double ms(long long us) { return static_cast<double>(us) / 1000.0; }

// The tool's own clock: the platform's may be the virtual one.
long long realUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The battle of the stage, entered as the stage select enters it; its start
// script is closed at once so that the battle itself is measured.
bool enterBattle(Game& game, const std::string& stage) {
  auto* battle = new SimSceneController(&game, stage);
  game.changeScene(battle, 1, 0);
  for (int i = 0; i < 6000 && !battle->started; ++i) {
    if (!game.iterate()) return false;
  }
  if (!battle->started) return false;
  while (game.sceneStack->slots[1]) game.popOverlay();
  session().overlayActive = false;
  return true;
}

// The start measured: main entered to the first frame presented, either the
// title's or a bare window's.
int firstFrame(const Options& o, long long mainUs) {
  long long shownUs = 0;
  if (o.bare) {
    dxSetWindowMode(1);
    dxSetScreenMode(800, 600, 32, 60);
    dxStart();
    const long long startedUs = realUs();
    dxSetDrawTarget(SCREEN_BACK);
    if (dxProcessMessages() != 0) {
      std::fprintf(stderr, "pacing: the platform did not start\n");
      return 1;
    }
    dxClearScreen();
    dxFlipScreen();
    shownUs = realUs();
    std::printf("start-up %.2f ms, frame %.2f ms\n", ms(startedUs - mainUs), ms(shownUs - startedUs));
    dxEnd();
  } else {
    startGameServices();
    const long long servicesUs = realUs();
    dxtest::clearKeys();
    Game game;
    game.startUp();
    const long long startedUs = realUs();
    if (dxProcessMessages() != 0) {
      std::fprintf(stderr, "pacing: the platform did not start\n");
      return 1;
    }
    int iterations = 0;
    for (; iterations < 600 && dxtest::presentedFrames() == 0; ++iterations) {
      if (!game.iterate()) break;
    }
    shownUs = realUs();
    // Where the start went: the game's services (save data, file router),
    // the platform and the title scene, then the loop up to the first frame.
    std::printf("services %.2f ms, start-up %.2f ms, %d iteration(s) %.2f ms\n", ms(servicesUs - mainUs),
                ms(startedUs - servicesUs), iterations, ms(shownUs - startedUs));
    game.shutDown();
    game.clearScenes();
  }
  std::printf("first frame (%s): %.2f ms after main\n", o.bare ? "bare window" : "title",
              ms(shownUs - mainUs));
  return 0;
}

// Presses each named key for a few frames, lets go, and runs the screen on.
bool pressKeys(Game& game, const std::string& keys) {
  static const std::pair<const char*, int> kKeys[] = {
      {"z", DIK_Z},       {"x", DIK_X},       {"space", DIK_SPACE}, {"up", DIK_UP},
      {"down", DIK_DOWN}, {"left", DIK_LEFT}, {"right", DIK_RIGHT}};
  size_t from = 0;
  while (from < keys.size()) {
    size_t comma = keys.find(',', from);
    if (comma == std::string::npos) comma = keys.size();
    const std::string name = keys.substr(from, comma - from);
    from = comma + 1;
    int key = -1;
    for (const auto& [n, k] : kKeys)
      if (name == n) key = k;
    if (key < 0) {
      std::fprintf(stderr, "pacing: unknown key %s\n", name.c_str());
      return false;
    }
    dxtest::setKey(key, true);
    for (int i = 0; i < 3; ++i) game.iterate();
    dxtest::setKey(key, false);
    for (int i = 0; i < 30; ++i) game.iterate();
  }
  for (int i = 0; i < 60; ++i) game.iterate();
  return true;
}

bool writeShot(const std::string& path) {
  std::vector<uint32_t> pixels;
  if (!dxtest::readFrame(pixels) || !encode::writePng(path, 800, 600, pixels)) {
    std::fprintf(stderr, "pacing: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("screen written to %s\n", path.c_str());
  return true;
}

// RESTART_STAGE, as the system menu asks it: the new battle replaces the
// running one and is entered like it.
bool restartBattle(Game& game) {
  auto* battle = dynamic_cast<SimSceneController*>(game.sceneStack->slots[0]);
  if (!battle) return false;
  battle->mode = RESTART_STAGE;
  if (!game.iterate()) return false;
  battle = dynamic_cast<SimSceneController*>(game.sceneStack->slots[0]);
  if (!battle) return false;
  for (int i = 0; i < 6000 && !battle->started; ++i) {
    if (!game.iterate()) return false;
  }
  if (!battle->started) return false;
  while (game.sceneStack->slots[1]) game.popOverlay();
  session().overlayActive = false;
  for (int i = 0; i < 30; ++i) game.iterate();
  return true;
}

// Restarts the running battle and reports the memory after each restart.
bool measureRestarts(Game& game, const std::string& stage, int restarts) {
  for (int i = 0; i < 30; ++i) game.iterate();
  const long first = currentRssKb();
  long firstPeak = 0;
  for (int r = 1; r <= restarts; ++r) {
    if (!restartBattle(game)) {
      std::fprintf(stderr, "pacing: restart %d of %s failed\n", r, stage.c_str());
      return false;
    }
    if (r == 1) firstPeak = peakRssKb();
    std::printf("restart %d: RSS %.1f MB, peak %.1f MB\n", r, static_cast<double>(currentRssKb()) / 1024.0,
                static_cast<double>(peakRssKb()) / 1024.0);
    printHeap();
  }
  std::printf("growth per battle %.2f MB (RSS); peak after 1 restart %.1f MB, after %d %.1f MB\n",
              static_cast<double>(currentRssKb() - first) / 1024.0 / restarts,
              static_cast<double>(firstPeak) / 1024.0, restarts, static_cast<double>(peakRssKb()) / 1024.0);
  return true;
}

// A folder of the run's own whose entries link those of the content folder
// (the save file left out), so the battles won are saved there.
std::string playFolder() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path content = fs::current_path(ec);
  char name[] = "/tmp/pacing-played.XXXXXX";
  if (ec || !mkdtemp(name)) return "";
  for (const fs::directory_entry& e : fs::directory_iterator(content, ec)) {
    const std::string file = e.path().filename().string();
    if (file.rfind("SYSTEM_DATA", 0) == 0) continue;
    fs::create_symlink(e.path(), fs::path(name) / file, ec);
    if (ec) break;
  }
  if (ec || chdir(name) != 0) {
    fs::remove_all(name, ec);
    return "";
  }
  return name;
}

// The stage's battle, entered as the stage select enters it (replacing the
// screen below), its start script closed, then played for a while.
bool startPlayedBattle(Game& game, const std::string& stage) {
  while (game.sceneStack->slots[1]) game.popOverlay();
  if (!sceneFactory().battle) return false;
  auto* battle = dynamic_cast<SimSceneController*>(sceneFactory().battle(&game, stage));
  if (!battle) return false;
  game.changeScene(battle, 1, 0);
  for (int i = 0; i < 6000 && !battle->started; ++i) {
    if (!game.iterate()) return false;
  }
  if (!battle->started) return false;
  while (game.sceneStack->slots[1]) game.popOverlay();
  session().overlayActive = false;
  for (int i = 0; i < 120; ++i) {
    if (!game.iterate()) return false;
  }
  return game.sceneStack->slots[0] == battle;
}

// Wins the running battle (as its victory check does) and reads the result
// screen and the clear script through, until the battle has handed over.
bool winPlayedBattle(Game& game) {
  auto* battle = dynamic_cast<SimSceneController*>(game.sceneStack->slots[0]);
  if (!battle) return false;
  battle->mode = VICTORY;
  bool down = false;
  for (int i = 0; i < 6000 && game.sceneStack->slots[0] == battle; ++i) {
    // Z closes the result screen, Space reads the script on; pressed every
    // other frame, as a player would.
    down = !down;
    const bool reading = battle->battleOver != 0;
    dxtest::setKey(reading ? DIK_SPACE : DIK_Z, down);
    dxtest::setKey(reading ? DIK_Z : DIK_SPACE, false);
    if (!game.iterate()) break;
  }
  dxtest::setKey(DIK_Z, false);
  dxtest::setKey(DIK_SPACE, false);
  if (game.sceneStack->slots[0] == battle) return false;
  for (int i = 0; i < 30; ++i) {
    if (!game.iterate()) return false;
  }
  return true;
}

// The peak memory since the last resetBattlePeak (the kernel's high-water
// mark; 0 when it cannot be read).
long battlePeakKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "VmHWM: %ld", &kb) == 1) break;
  }
  std::fclose(f);
  return kb;
}

// Starts the high-water mark again from the memory in use now. It also
// moves getrusage's peak, so --played keeps the session's peak itself.
bool resetBattlePeak() {
  FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

// The ten chapters' battles in turn, round after round.
constexpr int kPlayedStages = 10;

// Plays n battles and reports the memory after each: its own peak, the
// session's, and the growth per battle, between battles that handed over to
// the same screen (the last chapter's goes on to the title, which lets go of
// everything, so it is no measure of what the others left). Past the first
// round each battle's peak is also set against its peak in the round before:
// the first round unlocks the chapters one by one (the stage select left
// behind shows one more card each time), so only later rounds play the same
// battles from the same screens.
bool measurePlayed(Game& game, int n, const std::string& only) {
  long firstRss = 0, firstPeak = 0, sessionPeak = battlePeakKb();
  long sameRss = 0;
  int same = 1;  // the last battle that handed over to the first one's screen
  const std::type_info* firstScreen = nullptr;
  std::vector<long> lastRound;
  double worstAgain = 0.0;
  for (int b = 1; b <= n; ++b) {
    const int chapter = (b - 1) % kPlayedStages + 1;
    const std::string stage = only.empty() ? "STAGE" + std::to_string(chapter) : only;
    sessionPeak = std::max(sessionPeak, battlePeakKb());
    const bool ownPeak = resetBattlePeak();
    if (!startPlayedBattle(game, stage) || !winPlayedBattle(game)) {
      std::fprintf(stderr, "pacing: battle %d (%s) could not be played through\n", b, stage.c_str());
      return false;
    }
    const long peak = battlePeakKb();
    sessionPeak = std::max(sessionPeak, peak);
    const SceneController* screen = game.sceneStack->slots[0];
    const std::type_info* landed = screen ? &typeid(*screen) : nullptr;
    if (b == 1) {
      firstRss = sameRss = currentRssKb();
      firstPeak = sessionPeak;
      firstScreen = landed;
    } else if (landed && firstScreen && *landed == *firstScreen) {
      sameRss = currentRssKb();
      same = b;
    }
    std::printf("battle %d (%s) played: RSS %.1f MB, its peak %s%.1f MB, session peak %.1f MB", b,
                stage.c_str(), static_cast<double>(currentRssKb()) / 1024.0,
                ownPeak ? "" : "(the session's) ", static_cast<double>(peak) / 1024.0,
                static_cast<double>(sessionPeak) / 1024.0);
    if (b <= kPlayedStages) {
      lastRound.push_back(peak);
    } else {
      long& before = lastRound[static_cast<size_t>(chapter - 1)];
      const double again = static_cast<double>(peak - before) / 1024.0;
      if (b > 2 * kPlayedStages) worstAgain = std::max(worstAgain, again);
      std::printf(" (%+.1f MB against the round before)", again);
      before = peak;
    }
    std::printf("\n");
    printHeap();
  }
  std::printf(
      "played %d battles: growth per battle %.2f MB (RSS); peak after the first %.1f MB, after %d %.1f MB\n",
      n, same > 1 ? static_cast<double>(sameRss - firstRss) / 1024.0 / (same - 1) : 0.0,
      static_cast<double>(firstPeak) / 1024.0, n, static_cast<double>(sessionPeak) / 1024.0);
  if (n > 2 * kPlayedStages)
    std::printf("a battle's peak played again from round 3 on: at most %+.1f MB against the round before\n",
                worstAgain);
  double load[1] = {0.0};
  if (getloadavg(load, 1) == 1) std::printf("load average %.2f\n", load[0]);
  return true;
}

// --played: on the virtual clock, so the frames' waits cost nothing.
int played(int n, const std::string& only) {
  const std::string folder = playFolder();
  if (folder.empty()) {
    std::fprintf(stderr, "pacing: cannot make a folder to play in\n");
    return 1;
  }
  startGameServices();
  dxtest::clearKeys();
  dxtest::useVirtualClock(true);
  int result = 1;
  {
    Game game;
    game.startUp();
    if (dxProcessMessages() == 0 && measurePlayed(game, n, only)) result = 0;
    game.shutDown();
    game.clearScenes();
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const long long mainUs = realUs();
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(
        stderr,
        "usage: pacing [--dir CONTENT] [--iterations N] [--warmup N] [--battle STAGE] [--unpaced] [--quit]\n"
        "       pacing [--dir CONTENT] --first-frame [--bare]\n"
        "       pacing [--dir CONTENT] --battle STAGE --restarts N\n"
        "       pacing [--dir CONTENT] --played N [--battle STAGE]\n");
    return 2;
  }
  if (!o.dir.empty() && chdir(o.dir.c_str()) != 0) {
    std::fprintf(stderr, "pacing: cannot enter %s\n", o.dir.c_str());
    return 2;
  }
  if (o.firstFrame) return firstFrame(o, mainUs);
  if (o.played > 0) return played(o.played, o.stage);
  startGameServices();
  dxtest::clearKeys();  // scripted input only: nobody's keyboard steers the run
  if (o.unpaced) dxtest::useVirtualClock(true);
  Game game;
  game.startUp();
  if (dxProcessMessages() != 0) {
    std::fprintf(stderr, "pacing: the platform did not start\n");
    return 1;
  }
  if (!o.shot.empty()) {
    bool ok = true;
    if (!o.stage.empty()) {
      auto* battle = new SimSceneController(&game, o.stage);
      game.changeScene(battle, 1, 0);
      for (int i = 0; i < 6000 && !battle->started; ++i) game.iterate();
    } else if (!o.story.empty() && sceneFactory().story) {
      game.changeScene(sceneFactory().story(&game, dxUtf8ToSjis(o.story)), 1, 0);
    }
    for (int i = 0; i < 120; ++i) game.iterate();
    ok = pressKeys(game, o.keys) && writeShot(o.shot);
    game.shutDown();
    game.clearScenes();
    return ok ? 0 : 1;
  }
  const long long entering = realUs();
  if (!o.stage.empty() && !enterBattle(game, o.stage)) {
    std::fprintf(stderr, "pacing: cannot enter the battle %s\n", o.stage.c_str());
    game.shutDown();
    return 1;
  }
  if (!o.stage.empty()) std::printf("battle entered in %.1f ms\n", ms(realUs() - entering));
  if (!o.stage.empty() && o.restarts > 0 && !measureRestarts(game, o.stage, o.restarts)) {
    game.shutDown();
    return 1;
  }
  for (int i = 0; i < o.warmup; ++i) game.iterate();

  if (o.quit) {
    // Escape, as a player quits: the loop ends, then the shut-down runs.
    dxtest::setKey(DIK_ESCAPE, true);
    const long long t0 = realUs();
    while (game.iterate()) {
    }
    const long long t1 = realUs();
    game.shutDown();
    const long long t2 = realUs();
    game.clearScenes();
    std::printf("quit: loop left after %.2f ms, shut-down %.2f ms\n", ms(t1 - t0), ms(t2 - t1));
    return 0;
  }

  const std::string renderer = dxtest::rendererName();
  const unsigned drawn0 = game.drawnFrames;
  const unsigned shown0 = dxtest::presentedFrames();
  const dxtest::FrameReuseCounts reuse0 = dxtest::frameReuseCounts();
  std::vector<long long> times;
  times.reserve(static_cast<size_t>(o.iterations));
  const long long start = realUs();
  const long long cpuStart = cpuUs();
  long long last = start;
  int run = 0;
  for (; run < o.iterations; ++run) {
    if (!game.iterate()) break;
    const long long now = realUs();
    times.push_back(now - last);
    last = now;
  }
  const long long total = last - start;
  const long long cpu = cpuUs() - cpuStart;
  const unsigned drawn = game.drawnFrames - drawn0;
  const unsigned shown = dxtest::presentedFrames() - shown0;
  dxtest::FrameReuseCounts reuse = dxtest::frameReuseCounts();
  game.shutDown();
  game.clearScenes();

  std::vector<long long> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  auto pct = [&](double p) {
    if (sorted.empty()) return 0.0;
    const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())));
    return ms(sorted[i]);
  };
  const int over =
      static_cast<int>(std::count_if(times.begin(), times.end(), [](long long t) { return t > 16667; }));
  const double seconds = static_cast<double>(total) / 1e6;
  std::printf("%s%s, video %s, renderer %s\n", o.stage.empty() ? "title" : ("battle " + o.stage).c_str(),
              o.unpaced ? " (unpaced)" : "",
              std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "(default)",
              renderer.c_str());
  std::printf("iterations %d in %.2f s (%.1f/s); drawn %u, presented %u (%.1f/s, %.1f of 60 iterations)\n",
              run, seconds, run / seconds, drawn, shown, shown / seconds, run ? 60.0 * shown / run : 0.0);
  std::printf("iteration ms: min %.2f  median %.2f  p90 %.2f  p99 %.2f  max %.2f; over 16.67 ms: %d\n",
              pct(0.0), pct(0.5), pct(0.9), pct(0.99), sorted.empty() ? 0.0 : ms(sorted.back()), over);
  std::printf("CPU %.1f%% of one core (process CPU time %.2f s / wall %.2f s)\n",
              total > 0 ? 100.0 * static_cast<double>(cpu) / static_cast<double>(total) : 0.0,
              static_cast<double>(cpu) / 1e6, seconds);
  reuse.same -= reuse0.same;
  reuse.fromSnapshot -= reuse0.fromSnapshot;
  reuse.whole -= reuse0.whole;
  reuse.snapshots -= reuse0.snapshots;
  reuse.onlyChanged -= reuse0.onlyChanged;
  std::printf(
      "frames settled: %u the same as shown, %u over a snapshot (%u of them only where changed), %u whole; "
      "%u "
      "snapshots\n",
      reuse.same, reuse.fromSnapshot, reuse.onlyChanged, reuse.whole, reuse.snapshots);
  std::printf("peak RSS %.1f MB\n", static_cast<double>(peakRssKb()) / 1024.0);
  return 0;
}
