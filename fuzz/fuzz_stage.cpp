// The stage file parser (map, units, settings), and the writer on what it
// accepted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/stage/stage_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StageFile stage;
  std::string fault;
  if (!parseStageFile(data, size, stage, fault)) return 0;
  std::vector<unsigned char> again;
  encodeStageFile(stage, again, fault);
  return 0;
}
