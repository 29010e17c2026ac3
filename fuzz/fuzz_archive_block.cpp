// The compressed-block decoder on any bytes, with an output of the size the
// block claims when the archive reader would allocate it: within the decoded
// cap and what a block of this length can expand to. A block shorter than
// its head is refused before any allocation, as the reader does.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/archive_format.h"
#include "fuzz_support.h"

int fuzz::archiveBlock(const uint8_t* data, size_t size) {
  const int64_t dest = archive::decodeArchiveData(data, size, nullptr, 0);
  if (dest < 0 || static_cast<uint64_t>(dest) > archive::kMaxDecodedSize) return 0;
  if (size < archive::kBlockHeadSize ||
      static_cast<uint64_t>(dest) > (size - archive::kBlockHeadSize) * archive::kMaxExpansion)
    return 0;
  std::unique_ptr<uint8_t[]> out(new uint8_t[dest ? dest : 1]);
  archive::decodeArchiveData(data, size, out.get(), static_cast<size_t>(dest));
  return 0;
}
