/*
 * Builds a temporary game folder for a benchmark and changes the process into it. linkTree
 * symlinks each entry of the generated content into the folder, except the paths the caller
 * supplies: the folders leading to those are made real, and the files are then written with the
 * caller's bytes. A static remover deletes every folder made this way when the process exits.
 */
#include "bench_content.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/dx.h"

namespace benchcontent {

namespace fs = std::filesystem;

namespace {

// Links every entry of `from` into `to`, except those in `own`, which are
// made as folders and filled the same way one level down.
void linkTree(const fs::path& from, const fs::path& to, const std::set<fs::path>& own) {
  std::error_code ec;
  fs::create_directories(to, ec);
  for (const auto& e : fs::directory_iterator(from, ec)) {
    const fs::path target = to / e.path().filename();
    bool mine = false;
    for (const fs::path& o : own)
      mine = mine || o == target || o.string().rfind(target.string() + "/", 0) == 0;
    if (mine && e.is_directory())
      linkTree(e.path(), target, own);
    else if (!mine)
      fs::create_directory_symlink(e.path(), target, ec);
  }
}

}  // namespace

bool enterFolder(const std::vector<std::pair<std::string, std::string>>& files) {
  const fs::path content = CONTENT_DIR;
  std::error_code ec;
  if (!fs::is_directory(content / "Resource", ec)) return false;
  char tmpl[] = "/tmp/brindlewick-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return false;
  const fs::path root = tmpl;
  std::set<fs::path> own;
  for (const auto& [path, bytes] : files) own.insert(root / dxNativePath(path.c_str()));
  linkTree(content, root, own);
  for (const auto& [path, bytes] : files) {
    const fs::path p = root / dxNativePath(path.c_str());
    fs::create_directories(p.parent_path(), ec);
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // Only this call's error is left in ec, so the result reports whether entering the folder
  // worked.
  fs::current_path(root, ec);
  // The folders go when the benchmarks end.
  static struct Remover {
    std::vector<fs::path> paths;
    ~Remover() {
      std::error_code e;
      for (const fs::path& p : paths) fs::remove_all(p, e);
    }
  } remover;
  remover.paths.push_back(root);
  return !ec;
}

void useHeadlessDrivers() {
  // An overwrite flag of 0 keeps a driver already set in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

}  // namespace benchcontent
