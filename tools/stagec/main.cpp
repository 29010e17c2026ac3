// stagec <output root> <stage.txt>...: compiles stage sources into stage
// files under the root, at the game paths they name ("Resource/マップデータ/...",
// "ExStageData/..."), with the game's own stage-file writer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/stage/stage_file.h"
#include "battle/stage/stage_source.h"
#include "platform/dx.h"

int main(int argc, char** argv) {
  // Status 2 means too few arguments; after that, a source that fails is counted and skipped so
  // the rest still compile, and any failure ends in 1.
  if (argc < 3) {
    std::fprintf(stderr, "usage: stagec <output root> <stage.txt>...\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  int failures = 0;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
      ++failures;
      continue;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<CompiledStage> compiled;
    std::string error;
    if (!compileStageSource(text.str(), compiled, error)) {
      std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
      ++failures;
      continue;
    }
    // One source may yield several stages, each written at its own path; one that fails to encode
    // is skipped and the others are still written.
    for (const CompiledStage& c : compiled) {
      std::vector<unsigned char> bytes;
      if (!encodeStageFile(c.stage, bytes, error)) {
        // Errors from the stage-file writer come in Shift-JIS and are converted for the terminal;
        // compile errors above are printed as they are.
        std::fprintf(stderr, "%s: %s\n", argv[i], dxSjisToUtf8(error).c_str());
        ++failures;
        continue;
      }
      const std::filesystem::path out = root / dxNativePath(c.path.c_str());
      std::error_code ec;
      // A failure to make the folders is not reported here; it shows up as the write check below
      // failing.
      std::filesystem::create_directories(out.parent_path(), ec);
      std::ofstream file(out, std::ios::binary | std::ios::trunc);
      file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[i], out.string().c_str());
        ++failures;
      }
    }
  }
  return failures == 0 ? 0 : 1;
}
