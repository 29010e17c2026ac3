// The save file decoder over the default records, and the encoder on what it
// decoded: a save the game writes must read back clean and write the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "shell/system_data.h"

namespace {

SystemData defaults() {
  SystemData d;
  static const char* const kSuffixes[3] = {"", "_HARD", "_NIGHTMARE"};
  for (int c = 1; c <= 12; ++c) {
    for (int k = 0; k < 3; ++k) d.stageRecords.emplace_back("STAGE" + std::to_string(c) + kSuffixes[k]);
  }
  d.stageRecords.emplace_back("Ex1");
  return d;
}

}  // namespace

int fuzz::save(const uint8_t* data, size_t size) {
  SystemData d = defaults();
  savefile::decode(data, size, d);
  const std::vector<unsigned char> written = savefile::encode(d);
  SystemData again = defaults();
  const char* damage = savefile::decode(written.data(), written.size(), again);
  check(damage == nullptr, "save: a save the game wrote reads back as damaged");
  check(savefile::encode(again) == written, "save: a save read back writes different bytes");
  return 0;
}
