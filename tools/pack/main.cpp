// pack: writes a folder into one resource archive.
//
//   pack [--version N] [--store] [--no-key | --key STRING] <folder> <archive>
//
// Version 5 and compression by default, with the build's archive key. Names
// inside the archive are Shift-JIS, as the game asks for them.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "pack_policy.h"
#include "platform/dx.h"

namespace fs = std::filesystem;

namespace {

// Status 2 marks a command-line mistake; runtime failures in main return 1.
int usage() {
  std::fprintf(stderr,
               "usage: pack [--version 0-5] [--store] [--no-key | --key STRING] <folder> <archive>\n");
  return 2;
}

// Reads the whole file as raw bytes into out, replacing what it held; an empty file yields an
// empty vector and true.
bool readFile(const fs::path& p, std::vector<uint8_t>& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  int version = 5;
  bool compress = true;
  std::string key = BRINDLEWICK_ARCHIVE_KEY;
  bool haveKey = true;
  std::vector<std::string> args;
  // Options and the two positional names may come in any order; between --key and --no-key the
  // last one given wins.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // A --version or --key with nothing after it falls through to the '-' case below and ends in
    // usage.
    if (a == "--version" && i + 1 < argc) {
      version = std::atoi(argv[++i]);
      if (version < 0 || version > archive::kMaxVersion) return usage();
    } else if (a == "--store") {
      compress = false;
    } else if (a == "--no-key") {
      haveKey = false;
    } else if (a == "--key" && i + 1 < argc) {
      key = argv[++i];
      haveKey = true;
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      args.push_back(a);
    }
  }
  if (args.size() != 2) return usage();
  const fs::path root = args[0];
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    std::fprintf(stderr, "pack: not a folder: %s\n", root.c_str());
    return 1;
  }

  std::vector<fs::path> files;
  std::vector<fs::path> folders;
  // Errors from listing land in ec instead of throwing; a set ec ends the loop and is reported
  // below.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Names beginning with '.' are packed too: the game opens some (".png").
    if (it->is_directory())
      folders.push_back(it->path());
    else if (it->is_regular_file())
      files.push_back(it->path());
  }
  if (ec) {
    std::fprintf(stderr, "pack: cannot list %s: %s\n", root.c_str(), ec.message().c_str());
    return 1;
  }
  // Sorting makes the archive's file order the same on every run, whatever order the listing
  // returned.
  std::sort(files.begin(), files.end());

  // key lives until main returns, so its pointer stays valid while writer is used; --no-key passes
  // null instead.
  archive::ArchiveWriter writer(version, haveKey ? key.c_str() : nullptr);
  // Names the reader could not tell apart are refused rather than merged.
  auto refuse = [&] {
    std::fprintf(stderr,
                 "pack: %s differ only in letter case; the game could open only one: nothing packed\n",
                 dxSjisToUtf8(writer.clash()).c_str());
    return 1;
  };
  // Folders go in before files, and sorting by path puts each folder ahead of the ones inside it.
  std::sort(folders.begin(), folders.end());
  for (const fs::path& f : folders) {
    // generic_string gives '/' separators on every platform before the name is converted to
    // Shift-JIS.
    if (!writer.addFolder(dxUtf8ToSjis(fs::relative(f, root).generic_string()))) return refuse();
  }
  uint64_t total = 0;
  for (const fs::path& f : files) {
    std::vector<uint8_t> data;
    if (!readFile(f, data)) {
      std::fprintf(stderr, "pack: cannot read %s\n", f.c_str());
      return 1;
    }
    total += data.size();
    if (!writer.addFile(dxUtf8ToSjis(fs::relative(f, root).generic_string()), std::move(data),
                        compress && pack::worthCompressing(f)))
      return refuse();
  }
  // total counts bytes before compression; checking it after every file was added but before build
  // means an oversized folder writes nothing.
  if (total > 0xF0000000ull) {
    std::fprintf(stderr, "pack: %s holds more than an archive can address\n", root.c_str());
    return 1;
  }
  const std::vector<uint8_t> image = writer.build();
  const fs::path out = args[1];
  // Writing a side file and renaming it over out means out is replaced only by a complete archive;
  // a failed write leaves any earlier archive untouched.
  const fs::path tmp = out.string() + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!o) {
      std::fprintf(stderr, "pack: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  fs::rename(tmp, out, ec);
  if (ec) {
    std::fprintf(stderr, "pack: cannot write %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  std::printf("pack: %zu files, %llu bytes -> %s (%zu bytes, version %d)\n", files.size(),
              static_cast<unsigned long long>(total), out.c_str(), image.size(), version);
  return 0;
}
