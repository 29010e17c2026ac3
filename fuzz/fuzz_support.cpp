/*
 * Helpers shared by the fuzz entries. fault() sends a message to the installed handler, or prints
 * it and aborts when none is set. workFolder() creates a per-process folder once, changes into it
 * and removes it at exit, so the relative paths given to writeFile() land inside it. headless()
 * sets SDL drivers that need no window or sound card.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/dx.h"

namespace fs = std::filesystem;

namespace fuzz {
namespace {

FaultHandler handler = nullptr;
std::string folder;

void removeFolder() {
  std::error_code ec;
  if (!folder.empty()) fs::remove_all(folder, ec);
}

}  // namespace

void setFaultHandler(FaultHandler h) { handler = h; }

void fault(const std::string& what) {
  if (handler) {
    handler(what);
    return;
  }
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

const std::string& workFolder() {
  if (folder.empty()) {
    const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    // The process id in the name keeps fuzzing processes that run side by side out of each other's
    // files.
    folder = base + "/brindlewick-fuzz-" + std::to_string(getpid());
    fs::create_directories(folder);
    if (chdir(folder.c_str()) != 0) {
      std::perror(folder.c_str());
      std::abort();
    }
    std::atexit(removeFolder);
  }
  return folder;
}

bool writeFile(const std::string& nativePath, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(nativePath.c_str(), "wb");
  if (!f) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

void headless() {
  // The last argument 0 keeps any value already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

std::string inLiteralCharset(const std::string& utf8) { return kSjisLiterals ? dxUtf8ToSjis(utf8) : utf8; }

}  // namespace fuzz
