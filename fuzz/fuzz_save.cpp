// The save file decoder over the default records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/system_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SystemData d;
  static const char* const kSuffixes[3] = {"", "_HARD", "_NIGHTMARE"};
  for (int c = 1; c <= 12; ++c) {
    for (int k = 0; k < 3; ++k) d.stageRecords.emplace_back("STAGE" + std::to_string(c) + kSuffixes[k]);
  }
  d.stageRecords.emplace_back("Ex1");
  savefile::decode(data, size, d);
  // What was decoded writes back.
  savefile::encode(d);
  return 0;
}
