// A whole archive file: open it, walk the folders the seeds hold, open and
// read every file the seeds name, seek about.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/archive.h"

namespace {

// In memory-backed /dev/shm when there is one: the file is rewritten per run.
std::string tempPath() {
  const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return dir + "/brindlewick-fuzz-archive-" + std::to_string(getpid()) + ".dat";
}

void readAll(archive::ArchiveStream& s) {
  uint8_t buf[4096];
  while (s.read(buf, sizeof buf) > 0) {
  }
  s.seek(-5, 2);
  s.read(buf, 16);
  s.seek(3, 0);
  s.read(buf, 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = tempPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  for (const char* key : {BRINDLEWICK_ARCHIVE_KEY, static_cast<const char*>(nullptr)}) {
    archive::ResourceArchive a;
    if (!a.open(path.c_str(), key)) continue;
    static const char* const kNames[] = {"a.txt", "B.BIN", "sub/c.txt", "SUB\\DEEP\\d.bin",
                                         "Dup", "dup/e.txt", "missing", "sub/../a.txt"};
    for (const char* name : kNames) {
      archive::ArchiveStream s;
      if (s.open(a, name)) readAll(s);
    }
    if (a.changeDirectory("sub") == 0) {
      archive::ArchiveStream s;
      if (s.open(a, "c.txt")) readAll(s);
      a.changeDirectory("..");
      a.changeDirectory("..");
    }
    a.changeDirectory("/");
  }
  return 0;
}
