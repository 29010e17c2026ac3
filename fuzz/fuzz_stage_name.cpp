// The stage editor's typed file name: whatever the keyboard gives, a name the
// check accepts is written inside "ExStageData/" and nowhere else.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "battle/editor/stage_file_name.h"
#include "fuzz_support.h"
#include "platform/dx.h"

int fuzz::stageName(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  std::string path, why;
  if (!editorStagePath(name, path, why)) {
    check(path.empty(), "stage name: a refused name still gave a path");
    check(!why.empty(), "stage name: a name was refused without a reason");
    return 0;
  }
  const std::string folder = EDITOR_STAGE_FOLDER;
  check(path == folder + name + ".bin", "stage name: the path is not the folder, the name and \".bin\"");
  // The file system's view: one file directly inside the folder.
  const std::filesystem::path native(dxNativePath(path.c_str()));
  const std::filesystem::path nativeFolder =
      std::filesystem::path(dxNativePath(folder.c_str())).parent_path();
  check(native.parent_path() == nativeFolder && native.lexically_normal().parent_path() == nativeFolder,
        "stage name: the file is not directly inside the stage folder");
  const std::string file = native.filename().string();
  check(file != "." && file != ".." && file.size() <= 255, "stage name: not a usable file name");
  check(native.string().find('\0') == std::string::npos, "stage name: a NUL in the path");
  return 0;
}
