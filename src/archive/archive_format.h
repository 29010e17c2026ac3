// The packed resource archive format: layout constants, the 12-byte key and
// the scrambling it drives, code-page classes and the match decoder. Shared by
// the reader (archive.h) and the writer (archive_writer.h), so the constants
// the two must agree on live only here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace archive {

// ------------------------------------------------------------------ layout

constexpr uint8_t kMagic0 = 'D';
constexpr uint8_t kMagic1 = 'X';
constexpr int kMaxVersion = 5;

constexpr size_t kHeaderSizeV0 = 24;  // versions 0 to 3
constexpr size_t kHeaderSizeV4 = 28;  // versions 4 and 5 add the code page

constexpr size_t kFileEntrySizeV0 = 40;  // versions 0 and 1
constexpr size_t kFileEntrySizeV2 = 44;  // versions 2 to 5 add the compressed size
constexpr size_t kDirectorySize = 16;
constexpr uint32_t kDirectoryAttribute = 0x10;
constexpr uint32_t kStored = 0xFFFFFFFFu;  // compressed size of an uncompressed file
constexpr uint32_t kNoParent = 0xFFFFFFFFu;

constexpr size_t kBlockHeadSize = 9;  // destSize, srcSize, escape byte
constexpr size_t kMinMatch = 4;
constexpr size_t kMaxMatch = 8195;
constexpr uint32_t kMaxDistance = 16777216;
// Most output a code byte can stand for (a 3-byte match of 8,195 bytes):
// a block claiming more is corrupt, which caps what a hostile one can allocate.
constexpr uint64_t kMaxExpansion = 2732;
// Largest decoded size of one compressed entry (compressed files are decoded
// whole into memory). The largest file the game reads whole is a picture of
// 4096 x 4096 RGBA stored without compression (64 MiB and its framing); a
// bigger claim is refused before anything is read or allocated. Movies are
// streamed and stored uncompressed by the packer.
constexpr uint64_t kMaxDecodedSize = uint64_t{65} << 20;

inline size_t headerSize(int version) { return version >= 4 ? kHeaderSizeV4 : kHeaderSizeV0; }
inline size_t fileEntrySize(int version) { return version >= 2 ? kFileEntrySizeV2 : kFileEntrySizeV0; }

inline uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The header as stored (little-endian on disk).
struct ArchiveHeader {
  uint16_t magic = 0;
  uint16_t version = 0;
  uint32_t headerBlockSize = 0;
  uint32_t dataStart = 0;
  uint32_t headerBlockOffset = 0;
  uint32_t fileTableOffset = 0;
  uint32_t directoryTableOffset = 0;
  uint32_t codePage = 0;  // versions 4 and 5 only
};

// ------------------------------------------------------------ code pages

// 0 for an unknown code page (or versions 0 to 3), 1 for 932, 2 for 949,
// 3 for 950, 4 for 936.
int codePageClass(int version, uint32_t codePage);
// Whether c begins a two-byte character in names of that class.
inline bool isLeadByte(int cls, uint8_t c) {
  if (cls >= 2) return c >= 0x80;
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// ------------------------------------------------------------------- key

constexpr int kKeyLength = 12;
using ArchiveKey = std::array<uint8_t, kKeyLength>;
constexpr size_t kMaxKeyString = 12;

// The key of a key string (null or "" for none: every byte the fill value).
ArchiveKey createKey(const char* keyString);
// The key tried when the first 8 bytes do not read as a header.
const ArchiveKey& fallbackKey();

// XOR-scrambles n bytes whose first byte has key offset keyOffset; the same
// call descrambles.
void applyKey(void* data, size_t n, uint64_t keyOffset, const ArchiveKey& key);

// The key laid out from each of the 12 start phases over 96 bytes (a whole
// number of key periods and of 16- and 32-byte vectors), so long runs
// descramble a vector at a time.
class KeyStream {
 public:
  static constexpr size_t kSpan = 96;
  KeyStream() = default;
  explicit KeyStream(const ArchiveKey& key);
  void apply(void* data, size_t n, uint64_t keyOffset) const;
  const ArchiveKey& key() const { return key_; }

 private:
  ArchiveKey key_{};
  alignas(32) uint8_t stream_[kKeyLength][kSpan] = {};
};

// ---------------------------------------------------------------- decoder

// Decodes a compressed block of blockSize bytes. With out null, returns the
// block's destSize (or -1 when even that cannot be read). Otherwise decodes
// into out (outCapacity bytes) and returns destSize, or -1 when the block is
// corrupt: short head, srcSize beyond the block, a code running past the
// end, a match reaching before the output or past destSize, or codes that do
// not fill destSize exactly.
int64_t decodeArchiveData(const uint8_t* block, size_t blockSize, uint8_t* out, size_t outCapacity);

// Walks a block's codes without writing anything and returns its destSize,
// or -1 where decodeArchiveData would find it corrupt (or destSize is above
// outCapacity). Costs no memory, so a block is judged before its output
// exists.
int64_t checkArchiveData(const uint8_t* block, size_t blockSize, size_t outCapacity);

// Decodes only the first `want` bytes of a block checked by
// checkArchiveData into out (at least `want` bytes); returns how many were
// written (fewer when destSize is smaller). A file's head is read without
// decoding the rest.
size_t decodeArchivePrefix(const uint8_t* block, size_t blockSize, uint8_t* out, size_t want);

}  // namespace archive
