// The demo stages: every content/stages/*.txt compiled through the game's own
// stage-file writer into "Resource/マップデータ/" or "ExStageData/".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/stage/stage_file.h"
#include "battle/stage/stage_source.h"
#include "content.h"

namespace {

// Turns each stage source into game stage files: each source compiles to a list of stages, each is
// encoded, and its bytes are written to the path it carries; the first compile or encode error
// stops the whole run with exit status 1.
void stages(content::ContentWriter& out) {
  const std::filesystem::path dir = std::filesystem::path(content::sourceDir()) / "stages";
  std::vector<std::string> files;
  std::error_code ec;
  // With the error_code form, a missing or unreadable folder ends the loop with no files instead
  // of throwing, so nothing is written.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".txt") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());  // the same order on every machine
  for (const std::string& file : files) {
    // One source file can yield several stages, each with its own output path.
    std::vector<CompiledStage> compiled;
    std::string error;
    if (!compileStageSource(content::readSourceFile("stages/" + file), compiled, error)) {
      std::fprintf(stderr, "content/stages/%s: %s\n", file.c_str(), error.c_str());
      std::exit(1);
    }
    for (const CompiledStage& c : compiled) {
      std::vector<unsigned char> bytes;
      if (!encodeStageFile(c.stage, bytes, error)) {
        std::fprintf(stderr, "content/stages/%s: %s\n", file.c_str(), error.c_str());
        std::exit(1);
      }
      out.bytes(c.path.c_str(), bytes);
    }
  }
}

const content::ContentPart part("stages", stages);

}  // namespace
