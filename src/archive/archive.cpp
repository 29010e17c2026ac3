/*
 * Reads packed resource archives. ResourceArchive::open finds the file size, reads the scrambled
 * header (retrying with a fallback key) and loads the whole header block, and path lookups walk
 * directory records and file entries inside that block, checking each offset against blockSize_.
 * ArchiveStream opens its own plain handle and finds its entry through the archive. Stored files
 * are read from disk and descrambled by key offset. Compressed files are read and checked as one
 * block at open, then decoded on demand: the head alone, or the whole file, which is shared
 * through the archive's four-slot cache under cacheMutex_. Each stream keeps a pointer to its
 * archive, so the archive must outlive its streams.
 */
#include "archive/archive.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <thread>

#include "platform/dx.h"

namespace archive {

namespace {

// Both slash kinds split paths everywhere in this file.
bool isSeparator(char c) { return c == '/' || c == '\\'; }

// A refused archive is tried again on every open below it: say so once.
void report(const std::string& path, const char* why) {
  static std::mutex m;
  static std::set<std::string> said;
  std::string line = "archive: " + dxSjisToUtf8(path) + ": " + why + "\n";
  {
    std::lock_guard<std::mutex> lock(m);
    // A duplicate line fails the insert and is not printed again. The lock covers only the set,
    // not the write to stderr.
    if (!said.insert(line).second) return;
  }
  std::fputs(line.c_str(), stderr);
}

std::unique_ptr<uint8_t[]> allocate(size_t n) {
  // Returns null instead of throwing when memory runs out. A request for zero bytes gets one byte,
  // so a non-null result always means success.
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n ? n : 1]);
}

}  // namespace

// ------------------------------------------------------------ the archive

ResourceArchive::~ResourceArchive() { close(); }

void ResourceArchive::close() {
  if (handle_) dxClosePlainFile(handle_);
  handle_ = 0;
  block_.reset();
  blockSize_ = 0;
  currentDir_ = 0;
  fileSize_ = 0;
  std::lock_guard<std::mutex> lock(cacheMutex_);
  // Streams reach the cache through const methods, so it is cleared under the same mutex they
  // take.
  for (DecodedFile& d : decodedCache_) d = DecodedFile{};
}

void ResourceArchive::fail(const char* why) const { report(path_, why); }

// A keyOffset of -1 takes the handle's position before the read, and a failed tell reads nothing.
// Each slice is descrambled at keyOffset plus the bytes already done, so slicing gives the same
// bytes as one pass. For example, 600 KiB is read in slices of 256, 256 and 88 KiB, keyed at
// offset, offset+256Ki and offset+512Ki.
size_t ResourceArchive::readWithKey(int plainHandle, int64_t keyOffset, void* buffer, size_t n) const {
  if (keyOffset < 0) keyOffset = dxTellPlainFile(plainHandle);
  if (keyOffset < 0) return 0;
  // In slices that stay in cache, so the descrambling does not cost a second
  // trip through memory.
  constexpr size_t kSlice = size_t{256} << 10;
  auto* p = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
    const size_t want = std::min(kSlice, n - done);
    size_t got = dxReadPlainFile(p + done, want, plainHandle);
    // Reads are synchronous here, but the platform may still report one pending.
    while (dxPlainFileIdle(plainHandle) == 0) std::this_thread::yield();
    // A count above the request is taken as nothing read, which ends the loop as a short read.
    if (got > want) got = 0;
    keys_.apply(p + done, got, static_cast<uint64_t>(keyOffset) + done);
    done += got;
    // A short slice stops the loop; callers compare the returned total with what they asked for.
    if (got < want) break;
  }
  return done;
}

std::shared_ptr<const uint8_t[]> ResourceArchive::cachedDecoded(const FileEntry& entry) const {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  for (const DecodedFile& d : decodedCache_) {
    // All three fields must match, as the DecodedFile note explains.
    if (d.data && d.position == dataPosition(entry) && d.dataSize == entry.dataSize &&
        d.compressedSize == entry.compressedSize) {
      return d.data;
    }
  }
  return nullptr;
}

void ResourceArchive::keepDecoded(const FileEntry& entry, std::shared_ptr<const uint8_t[]> data) const {
  // Files over 64 MiB are never cached; the stream that decoded them still holds its own copy.
  if (entry.dataSize > kMaxCachedDecode) return;
  std::lock_guard<std::mutex> lock(cacheMutex_);
  // Slots are reused in turn, so the fifth kept file replaces the first.
  DecodedFile& d = decodedCache_[cacheNext_++ % kDecodedCacheSize];
  d.position = dataPosition(entry);
  d.dataSize = entry.dataSize;
  d.compressedSize = entry.compressedSize;
  d.data = std::move(data);
}

bool ResourceArchive::open(const char* path, const char* keyString) {
  close();
  path_ = path ? path : "";
  handle_ = dxOpenPlainFile(path_.c_str(), 0, 1, 0);
  if (handle_ <= 0) {
    handle_ = 0;
    return false;
  }
  // Origin 2 seeks to the end, so tell gives the file size. A negative result counts as an empty
  // file.
  if (dxSeekPlainFile(handle_, 0, 2) != 0) {
    fail("cannot seek");
    close();
    return false;
  }
  const long long size = dxTellPlainFile(handle_);
  fileSize_ = size > 0 ? static_cast<uint64_t>(size) : 0;
  // The key must be set before the header is read, because the header itself is scrambled.
  keys_ = KeyStream(createKey(keyString));
  if (!readHeader()) {
    close();
    return false;
  }
  return true;
}

bool ResourceArchive::readHeader() {
  uint8_t raw[kHeaderSizeV4] = {};
  auto readMagic = [&] {
    dxSeekPlainFile(handle_, 0, 0);
    return readWithKey(handle_, 0, raw, 8) == 8 && raw[0] == kMagic0 && raw[1] == kMagic1;
  };
  // If the given key does not produce the magic, the fallback key is tried, and it then stays in
  // keys_ for every later read.
  if (!readMagic()) {
    keys_ = KeyStream(fallbackKey());
    if (!readMagic()) {
      fail("not an archive (bad magic)");
      return false;
    }
  }
  header_ = ArchiveHeader{};
  header_.magic = readU16(raw);
  header_.version = readU16(raw + 2);
  if (header_.version > kMaxVersion) {
    fail("unknown version");
    return false;
  }
  const size_t rest = headerSize(header_.version) - 8;
  if (readWithKey(handle_, 8, raw + 8, rest) != rest) {
    fail("truncated header");
    return false;
  }
  header_.headerBlockSize = readU32(raw + 4);
  header_.dataStart = readU32(raw + 8);
  header_.headerBlockOffset = readU32(raw + 12);
  header_.fileTableOffset = readU32(raw + 16);
  header_.directoryTableOffset = readU32(raw + 20);
  // Only version 4 and later carry a code page; it sets how names are split into bytes in
  // makeSearchKey.
  header_.codePage = header_.version >= 4 ? readU32(raw + 24) : 0;
  class_ = archive::codePageClass(header_.version, header_.codePage);

  // The sum is done in 64 bits so it cannot wrap. For example, offset 0xFFFFFF00 plus size 0x200
  // gives 0x100000100, which is refused, rather than wrapping to 0x100.
  const uint64_t blockEnd = static_cast<uint64_t>(header_.headerBlockOffset) + header_.headerBlockSize;
  if (blockEnd > fileSize_ || header_.dataStart > fileSize_) {
    fail("header block or data outside the file");
    return false;
  }
  // Only the start of the file table is checked here; readEntry bounds each entry.
  if (header_.fileTableOffset > header_.headerBlockSize ||
      static_cast<uint64_t>(header_.directoryTableOffset) + kDirectorySize > header_.headerBlockSize) {
    fail("tables outside the header block");
    return false;
  }
  blockSize_ = header_.headerBlockSize;
  block_ = allocate(blockSize_);
  if (!block_) {
    fail("out of memory for the header block");
    return false;
  }
  if (dxSeekPlainFile(handle_, header_.headerBlockOffset, 0) != 0 ||
      readWithKey(handle_, header_.version == 5 ? 0 : -1, block_.get(), blockSize_) != blockSize_) {
    fail("truncated header block");
    return false;
  }
  currentDir_ = 0;
  return true;
}

// Only ASCII letters are upper-cased, and the checksum sums the folded bytes. For example, "ab"
// gives "AB", length 2, units (2+4)/4 = 1 and checksum 65+66 = 131. A name of exactly 4 bytes
// takes 2 units, so the zeroed padding always ends the name.
bool ResourceArchive::makeSearchKey(const char* component, SearchKey& key) const {
  key = SearchKey{};
  size_t n = 0;
  uint32_t sum = 0;
  const auto* s = reinterpret_cast<const uint8_t*>(component);
  while (s[n] != 0 && !isSeparator(static_cast<char>(s[n]))) {
    // n never exceeds 256 (a pair started at 254), so there are at most 65 units and the 260
    // compared bytes fit in upper.
    if (n >= 255) return false;  // longer than any path we accept
    uint8_t c = s[n];
    // A lead byte takes the next byte with it even when that byte is '\\' or '/', so a double-byte
    // character's second byte never splits the path.
    if (isLeadByte(class_, c) && s[n + 1] != 0) {
      key.upper[n] = c;
      key.upper[n + 1] = s[n + 1];
      sum += c + s[n + 1];
      n += 2;
      continue;
    }
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    key.upper[n++] = c;
    sum += c;
  }
  key.length = n;
  key.units = static_cast<uint16_t>((n + 4) / 4);
  key.checksum = static_cast<uint16_t>(sum);
  return true;
}

bool ResourceArchive::readEntry(uint32_t offsetInTable, FileEntry& entry) const {
  const size_t size = fileEntrySize(header_.version);
  const uint64_t at = static_cast<uint64_t>(header_.fileTableOffset) + offsetInTable;
  // Entry fields lie at offsets 0, 4, 32, 36 and 40. The compressed size exists only from version
  // 2; older entries are all stored.
  if (at + size > blockSize_) return false;
  const uint8_t* p = block_.get() + at;
  entry.nameOffset = readU32(p);
  entry.attributes = readU32(p + 4);
  entry.dataOffset = readU32(p + 32);
  entry.dataSize = readU32(p + 36);
  entry.compressedSize = header_.version >= 2 ? readU32(p + 40) : kStored;
  return true;
}

bool ResourceArchive::directoryValid(uint32_t dirOffset) const {
  return static_cast<uint64_t>(header_.directoryTableOffset) + dirOffset + kDirectorySize <= blockSize_;
}

bool ResourceArchive::nameMatches(uint32_t nameOffset, const SearchKey& key) const {
  const uint64_t at = nameOffset;
  if (at + 4 > blockSize_) {
    fail("a file entry's name lies outside the header block");
    return false;
  }
  const uint8_t* p = block_.get() + at;
  const uint16_t units = readU16(p);
  // The unit count and checksum are compared before any name bytes are touched, and the name's
  // extent is bounded only once they match.
  if (units != key.units || readU16(p + 2) != key.checksum) return false;
  if (at + 4 + 8ull * units > blockSize_) {
    fail("a file entry's name runs past the header block");
    return false;
  }
  return std::memcmp(p + 4, key.upper, 4ull * units) == 0;
}

bool ResourceArchive::findInDirectory(uint32_t dir, const SearchKey& key, bool wantDirectory,
                                      FileEntry& found) const {
  if (!directoryValid(dir)) {
    fail("a directory record lies outside the header block");
    return false;
  }
  // A directory record holds its parent at +4, its entry count at +8 and its first entry's offset
  // in the file table at +12.
  const uint8_t* d = block_.get() + header_.directoryTableOffset + dir;
  const uint32_t count = readU32(d + 8);
  const uint32_t first = readU32(d + 12);
  const uint64_t size = fileEntrySize(header_.version);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t off = first + i * size;
    FileEntry e;
    // off is built in 64 bits and refused above 32 bits, so a huge count or first offset cannot
    // wrap into the table.
    if (off > UINT32_MAX || !readEntry(static_cast<uint32_t>(off), e)) {
      fail("a directory's entries run outside the file table");
      return false;
    }
    // Entries of the other kind are skipped. The first matching name wins, and any later
    // duplicates are never seen.
    if (e.isDirectory() != wantDirectory) continue;
    if (nameMatches(e.nameOffset, key)) {
      found = e;
      return true;
    }
  }
  return false;
}

// Starts from currentDir_ and only reads it. Leading separators are skipped here, so they do not
// go back to the root the way they do in changeDirectory. In "a\\b.txt", "a" must be a directory
// whose dataOffset becomes the next dir, then "b.txt" must be a file.
bool ResourceArchive::findFileEntry(const char* innerPath, FileEntry& entry) const {
  if (!block_ || !innerPath) return false;
  uint32_t dir = currentDir_;
  const char* p = innerPath;
  SearchKey key;
  for (;;) {
    while (isSeparator(*p)) ++p;
    if (!*p) return false;  // empty, or the path names a directory
    if (!makeSearchKey(p, key)) return false;
    const char* next = p + key.length;
    const char* rest = next;
    while (isSeparator(*rest)) ++rest;
    if (!*rest) {
      // "a/" names a directory and fails, while "a//b" is still found.
      if (next != rest) return false;  // trailing separator: a directory
      return findInDirectory(dir, key, false, entry);
    }
    FileEntry sub;
    if (!findInDirectory(dir, key, true, sub)) return false;
    if (!directoryValid(sub.dataOffset)) {
      fail("a folder entry points outside the directory table");
      return false;
    }
    dir = sub.dataOffset;
    p = rest;
  }
}

int ResourceArchive::changeDirectory(const char* path) {
  if (!block_ || !path) return -1;
  if (std::strcmp(path, ".") == 0) return 0;
  if (std::strcmp(path, "/") == 0 || std::strcmp(path, "\\") == 0) {
    currentDir_ = 0;
    return 0;
  }
  if (std::strcmp(path, "..") == 0) {
    if (!directoryValid(currentDir_)) return -1;
    // A parent equal to kNoParent, or lying outside the table, leaves the root where it is.
    const uint32_t parent = readU32(block_.get() + header_.directoryTableOffset + currentDir_ + 4);
    if (parent == kNoParent || !directoryValid(parent)) return -1;
    currentDir_ = parent;
    return 0;
  }
  // The walk works on a local offset and stores it only after every component is found, which
  // keeps the current directory unchanged on failure.
  uint32_t dir = isSeparator(*path) ? 0 : currentDir_;
  const char* p = path;
  SearchKey key;
  for (;;) {
    while (isSeparator(*p)) ++p;
    if (!*p) break;
    FileEntry sub;
    if (!makeSearchKey(p, key) || !findInDirectory(dir, key, true, sub) || !directoryValid(sub.dataOffset))
      return -1;
    dir = sub.dataOffset;
    p += key.length;
  }
  currentDir_ = dir;
  return 0;
}

bool ResourceArchive::dataInFile(const FileEntry& entry) const {
  // A compressed entry occupies its compressed size in the file, a stored one its data size; the
  // sum below is done in 64 bits.
  const uint64_t stored =
      (header_.version >= 2 && entry.compressedSize != kStored) ? entry.compressedSize : entry.dataSize;
  return dataPosition(entry) + stored <= fileSize_;
}

uint64_t ResourceArchive::dataKeyOffset(const FileEntry& entry, uint64_t offsetInStored) const {
  // In version 5 the key runs from dataSize rather than the file position. For example, with
  // dataSize 1000, stored byte 10 is keyed at 1010.
  if (header_.version == 5) return static_cast<uint64_t>(entry.dataSize) + offsetInStored;
  return dataPosition(entry) + offsetInStored;
}

// ------------------------------------------------------------- the stream

ArchiveStream::~ArchiveStream() { close(); }

void ArchiveStream::close() {
  if (handle_) dxClosePlainFile(handle_);
  handle_ = 0;
  decoded_.reset();
  block_.reset();
  blockSize_ = 0;
  head_.clear();
  // Releases the head buffer of up to 64 KiB, not just its contents.
  head_.shrink_to_fit();
  compressed_ = false;
  failed_ = false;
  archive_ = nullptr;
  pos_ = 0;
  eof_ = false;
  handlePos_ = -1;
}

bool ArchiveStream::open(const ResourceArchive& archive, const char* innerPath) {
  close();
  FileEntry entry;
  if (!archive.isOpen() || !archive.findFileEntry(innerPath, entry)) return false;
  const std::string where = archive.path() + "/" + innerPath;
  if (!archive.dataInFile(entry)) {
    report(where, "file data outside the archive");
    return false;
  }
  // Before version 2 there is no compressed size, so every file there is read as stored.
  const bool compressed = archive.version() >= 2 && entry.compressedSize != kStored;
  // Decoded whole into memory when read: a claim beyond the cap is refused
  // before anything is read or allocated.
  if (compressed && entry.dataSize > kMaxDecodedSize) {
    report(where, ("compressed file decodes to more than the " + std::to_string(kMaxDecodedSize >> 20) +
                   " MiB limit")
                      .c_str());
    return false;
  }
  // Every stream opens its own handle, so its position is never moved by another reader.
  handle_ = dxOpenPlainFile(archive.path().c_str(), 0, 1, 0);
  if (handle_ <= 0) {
    handle_ = 0;
    return false;
  }
  archive_ = &archive;
  entry_ = entry;
  where_ = where;
  if (!compressed) return true;
  compressed_ = true;
  // Another stream may have decoded these bytes already.
  decoded_ = archive.cachedDecoded(entry);
  if (decoded_) return true;
  const size_t blockSize = entry.compressedSize;
  block_ = allocate(blockSize);
  if (!block_) {
    report(where, "out of memory");
    close();
    return false;
  }
  if (dxSeekPlainFile(handle_, static_cast<long long>(archive.dataPosition(entry)), 0) != 0 ||
      archive.readWithKey(handle_, static_cast<int64_t>(archive.dataKeyOffset(entry, 0)), block_.get(),
                          blockSize) != blockSize) {
    report(where, "truncated compressed data");
    close();
    return false;
  }
  // The codes are walked without writing anything, so a corrupt block is
  // refused here and a tiny block claiming a huge file costs no memory.
  if (blockSize < kBlockHeadSize || readU32(block_.get()) != entry.dataSize ||
      checkArchiveData(block_.get(), blockSize, entry.dataSize) != static_cast<int64_t>(entry.dataSize)) {
    report(where, "corrupt compressed data");
    close();
    return false;
  }
  blockSize_ = blockSize;
  // A compressed stream never reads its handle again, so the handle's position stays unknown.
  handlePos_ = -1;
  return true;
}

namespace {
// Counts whole decodes that got their memory, including ones whose decoding then fails.
std::atomic<unsigned> g_wholeDecodes{0};
}  // namespace

namespace testing {
unsigned wholeDecodes() { return g_wholeDecodes.load(); }
}  // namespace testing

// failed_ makes a failure permanent, so a corrupt block is not decoded again on each read. After
// success only decoded_ remains: the block and the head are released.
bool ArchiveStream::decodeWhole() {
  if (decoded_) return true;
  if (failed_ || !block_) return false;
  std::shared_ptr<uint8_t[]> decoded(allocate(entry_.dataSize).release());
  if (!decoded) {
    report(where_, "out of memory");
    failed_ = true;
    return false;
  }
  ++g_wholeDecodes;
  if (decodeArchiveData(block_.get(), blockSize_, decoded.get(), entry_.dataSize) != entry_.dataSize) {
    report(where_, "corrupt compressed data");
    failed_ = true;
    return false;
  }
  decoded_ = std::move(decoded);
  archive_->keepDecoded(entry_, decoded_);
  block_.reset();
  blockSize_ = 0;
  head_.clear();
  head_.shrink_to_fit();
  return true;
}

size_t ArchiveStream::read(void* buffer, size_t n) {
  if (!archive_ || eof_) return 0;
  if (pos_ >= entry_.dataSize) {
    eof_ = true;
    return 0;
  }
  // The request is clipped to what is left. For example, with dataSize 100, pos 90 and n 50, ten
  // bytes are read.
  n = static_cast<size_t>(std::min<uint64_t>(n, entry_.dataSize - pos_));
  if (n == 0) return 0;
  if (compressed_) {
    const uint8_t* from = nullptr;
    // The head is used only before a whole decode, only for a read ending within 64 KiB, and only
    // for files larger than that. Smaller files are decoded whole at once.
    if (!decoded_ && pos_ + n <= kHeadBytes && entry_.dataSize > kHeadBytes) {
      // The head alone: a reader that judges a file by its first bytes
      // (a picture's size) never pays for the rest.
      if (head_.empty() && block_) {
        head_.resize(kHeadBytes);
        head_.resize(decodeArchivePrefix(block_.get(), blockSize_, head_.data(), kHeadBytes));
      }
      // The prefix decode may yield fewer bytes than asked; a read past them falls through to the
      // whole decode.
      if (pos_ + n <= head_.size()) from = head_.data();
    }
    if (!from) {
      if (!decodeWhole()) return 0;
      from = decoded_.get();
    }
    std::memcpy(buffer, from + pos_, n);
    pos_ += n;
    return n;
  }
  const auto at = static_cast<int64_t>(archive_->dataPosition(entry_) + pos_);
  // Sequential reads skip the seek, because handlePos_ follows the handle after every full read.
  if (handlePos_ != at) {
    if (dxSeekPlainFile(handle_, at, 0) != 0) {
      handlePos_ = -1;
      return 0;
    }
  }
  const size_t got =
      archive_->readWithKey(handle_, static_cast<int64_t>(archive_->dataKeyOffset(entry_, pos_)), buffer, n);
  // After a short read the position is unknown, so -1 forces a seek on the next read.
  handlePos_ = got == n ? at + static_cast<int64_t>(got) : -1;
  pos_ += got;
  return got;
}

int ArchiveStream::seek(int64_t offset, int origin) {
  if (!archive_) return -1;
  int64_t base;
  switch (origin) {
    case 0:
      base = 0;
      break;
    case 1:
      base = static_cast<int64_t>(pos_);
      break;
    case 2:
      base = entry_.dataSize;
      break;
    default:
      return -1;
  }
  // Origins 0, 1 and 2 count from the start, the current position and the end. The sum saturates
  // instead of overflowing, and the clamp keeps pos_ within [0, dataSize]. With size 100,
  // seek(-20, 2) gives 80 and seek(50, 2) gives 100. Seeking always clears the end flag.
  int64_t to = (offset > 0 && base > INT64_MAX - offset) ? INT64_MAX : base + offset;
  to = std::clamp<int64_t>(to, 0, entry_.dataSize);
  pos_ = static_cast<uint64_t>(to);
  eof_ = false;
  return 0;
}

int ArchiveStream::idle() const {
  if (!archive_) return -1;
  // A compressed stream reads from memory only, so it is always idle.
  if (compressed_) return 1;
  return dxPlainFileIdle(handle_);
}

}  // namespace archive
