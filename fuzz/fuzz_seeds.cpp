// fuzz_seeds <dir>: writes the seeds that no generated file gives as is:
// small archives of every version (stored and compressed, with and without
// the key, a folder and a file of the same name), save files and a stage
// with units, crystals and names.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "battle/stage/stage_file.h"
#include "shell/system_data.h"

namespace fs = std::filesystem;

namespace {

void put(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <dir>\n");
    return 2;
  }
  const fs::path dir = argv[1];

  std::string repetitive;
  for (int i = 0; i < 300; ++i) repetitive += "line " + std::to_string(i % 7) + " of the demo\n";
  for (int version = 0; version <= archive::kMaxVersion; ++version) {
    for (bool keyed : {true, false}) {
      archive::ArchiveWriter w(version, keyed ? BRINDLEWICK_ARCHIVE_KEY : nullptr);
      w.addFile("a.txt", text("hello"), false);
      w.addFile("B.BIN", text(repetitive), true);
      w.addFile("sub/c.txt", text(repetitive.substr(0, 200)), true);
      w.addFile("SUB/DEEP/d.bin", text(std::string(64, '\x7f')), true);
      w.addFile("Dup", text("file beside a folder"), false);
      w.addFile("dup/e.txt", text("in the folder"), false);
      put(dir / "archive" / ("v" + std::to_string(version) + (keyed ? "k" : "n") + ".dat"), w.build());
      if (version == archive::kMaxVersion && keyed) {
        const std::vector<uint8_t> block =
            archive::encodeArchiveData(reinterpret_cast<const uint8_t*>(repetitive.data()), repetitive.size());
        put(dir / "archive_block" / "text.bin", block);
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 4000; ++i) bytes.push_back(static_cast<uint8_t>((i * i) >> 3));
        put(dir / "archive_block" / "bytes.bin", archive::encodeArchiveData(bytes.data(), bytes.size()));
      }
    }
  }

  SystemData save;
  static const char* const kSuffixes[3] = {"", "_HARD", "_NIGHTMARE"};
  for (int c = 1; c <= 12; ++c) {
    for (int k = 0; k < 3; ++k) save.stageRecords.emplace_back("STAGE" + std::to_string(c) + kSuffixes[k]);
  }
  put(dir / "save" / "default.bin", savefile::encode(save));
  save.stageRecords[29].cleared = 1;
  save.stageRecords[0].scores[4] = 24;
  save.flags[SAVE_FLAG_ENDING_SEEN] = 1;
  save.stageRecords.emplace_back("Ex1");
  put(dir / "save" / "played.bin", savefile::encode(save));

  StageFile stage;
  stage.crystals = {{3, 3}, {3, 9}, {10, 3}};
  stage.units.push_back({"ペムリン", 10, 5, 5, 3, 5, 5, 1, 1, 5, 2, 4});
  stage.units.push_back({"骨兎", 20, 20, 20, 1, 3, 2, 0, 1, 4, 1, 1});
  stage.settings.targetNames[0] = "骨兎";
  stage.settings.defendedNames[0] = "ペムリン";
  stage.settings.cursorStartX = 5;
  stage.settings.cursorStartY = 5;
  std::vector<unsigned char> bytes;
  std::string fault;
  if (encodeStageFile(stage, bytes, fault)) put(dir / "stage" / "units.bin", bytes);
  return 0;
}
