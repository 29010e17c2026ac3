// The stage file parser (map, units, settings), and the writer on what it
// accepted: whatever the reader takes, the writer writes, and that reads back
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/stage/stage_file.h"
#include "fuzz_support.h"

int fuzz::stage(const uint8_t* data, size_t size) {
  StageFile stage;
  std::string why;
  if (!parseStageFile(data, size, stage, why)) return 0;
  std::vector<unsigned char> written;
  if (!encodeStageFile(stage, written, why)) {
    fault("stage: the writer refuses what the reader accepted: " + why);
    return 0;
  }
  StageFile again;
  if (!parseStageFile(written.data(), written.size(), again, why)) {
    fault("stage: a written stage does not read back: " + why);
    return 0;
  }
  std::vector<unsigned char> rewritten;
  check(encodeStageFile(again, rewritten, why) && rewritten == written,
        "stage: a written stage reads back different");
  return 0;
}
