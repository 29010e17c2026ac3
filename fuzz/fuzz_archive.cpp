// A whole archive file: open it, walk the folders the seeds hold, open and
// read every file the seeds name, seek about.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/archive.h"
#include "fuzz_support.h"

namespace {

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

int fuzz::archive(const uint8_t* data, size_t size) {
  // The work folder is in memory when it can be: the file is rewritten per run.
  static const std::string path = workFolder() + "/fuzz.dat";
  if (!writeFile(path, data, size)) return 0;

  for (const char* key : {BRINDLEWICK_ARCHIVE_KEY, static_cast<const char*>(nullptr)}) {
    archive::ResourceArchive a;
    if (!a.open(path.c_str(), key)) continue;
    static const char* const kNames[] = {"a.txt", "B.BIN",     "sub/c.txt", "SUB\\DEEP\\d.bin",
                                         "Dup",   "dup/e.txt", "missing",   "sub/../a.txt"};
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
