// The save file decoder over the default records, and the encoder on what it
// decoded: a save the game writes must read back clean, and from the second
// reading on write the same bytes. (The first reading may still set flags
// derived from the records, which depends on the order the file lists them.)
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

namespace {

// What the game writes after reading these bytes, and whether they read clean.
std::vector<unsigned char> rewrite(const std::vector<unsigned char>& bytes, bool& clean) {
  SystemData d = defaults();
  clean = savefile::decode(bytes.data(), bytes.size(), d) == nullptr;
  return savefile::encode(d);
}

}  // namespace

int fuzz::save(const uint8_t* data, size_t size) {
  bool clean = false;
  const std::vector<unsigned char> first = rewrite({data, data + size}, clean);
  const std::vector<unsigned char> second = rewrite(first, clean);
  check(clean, "save: a save the game wrote reads back as damaged");
  const std::vector<unsigned char> third = rewrite(second, clean);
  check(clean && third == second, "save: a save read back twice writes different bytes");
  return 0;
}
