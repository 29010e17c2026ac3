// The compressed-block decoder on any bytes, with an output of the size the
// block claims (when that is within the decoder's own caps).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/archive_format.h"
#include "fuzz_support.h"

int fuzz::archiveBlock(const uint8_t* data, size_t size) {
  const int64_t dest = archive::decodeArchiveData(data, size, nullptr, 0);
  if (dest < 0 || static_cast<uint64_t>(dest) > archive::kMaxDecodedSize) return 0;
  if (size >= 9 && static_cast<uint64_t>(dest) > (size - 9) * archive::kMaxExpansion) return 0;
  std::unique_ptr<uint8_t[]> out(new uint8_t[dest ? dest : 1]);
  archive::decodeArchiveData(data, size, out.get(), static_cast<size_t>(dest));
  return 0;
}
