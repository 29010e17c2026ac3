// One open resource archive and the streams that read files inside it.
// Every offset, size and count taken from the file is checked before use: a
// damaged or hostile archive is refused (with a line on stderr), never read
// outside its buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "archive/archive_format.h"

namespace archive {

// A file entry as read from the file table.
struct FileEntry {
  uint32_t nameOffset = 0;
  uint32_t attributes = 0;
  uint32_t dataOffset = 0;  // from dataStart (file) or the directory table (directory)
  uint32_t dataSize = 0;
  uint32_t compressedSize = kStored;
  bool isDirectory() const { return (attributes & kDirectoryAttribute) != 0; }
};

// One path component prepared for comparison with a name entry.
struct SearchKey {
  uint8_t upper[260] = {};  // upper-cased, zero-padded to a multiple of 4
  uint16_t units = 0;       // length in 4-byte units
  uint16_t checksum = 0;
  size_t length = 0;  // bytes of the component
};

class ResourceArchive {
 public:
  ResourceArchive() = default;
  ~ResourceArchive();
  ResourceArchive(const ResourceArchive&) = delete;
  ResourceArchive& operator=(const ResourceArchive&) = delete;

  // Opens the archive file at a Shift-JIS game path with a key string (null:
  // none). False (and nothing kept open) when it is missing or unreadable.
  bool open(const char* path, const char* keyString);
  void close();
  bool isOpen() const { return handle_ != 0; }

  const ArchiveHeader& header() const { return header_; }
  int version() const { return header_.version; }
  int codePageClass() const { return class_; }
  const std::string& path() const { return path_; }
  uint64_t fileSize() const { return fileSize_; }
  const KeyStream& keyStream() const { return keys_; }

  // Prepares one component (up to the end, '\' or '/'), by this archive's
  // code-page class. Returns false for a component too long to be a name.
  bool makeSearchKey(const char* component, SearchKey& key) const;

  // The file entry of an inner path, looked up from the current directory
  // (which is the same afterwards). False for a missing file or a directory.
  bool findFileEntry(const char* innerPath, FileEntry& entry) const;

  // Current directory: "." stays, "\" or "/" goes to the root, ".." to the
  // parent, anything else walks subdirectories (a leading separator from the
  // root). -1 when a component is not a subdirectory (the directory is then
  // unchanged).
  int changeDirectory(const char* path);

  // Stored bytes of an entry lie inside the file.
  bool dataInFile(const FileEntry& entry) const;
  // Key offset of a file's stored byte at the given offset within them.
  uint64_t dataKeyOffset(const FileEntry& entry, uint64_t offsetInStored) const;
  uint64_t dataPosition(const FileEntry& entry) const {
    return static_cast<uint64_t>(header_.dataStart) + entry.dataOffset;
  }

  // Reads n bytes at the handle's position and descrambles them with the
  // key offset (-1: the file position before the read). Returns bytes read.
  size_t readWithKey(int plainHandle, int64_t keyOffset, void* buffer, size_t n) const;

  // The last few decoded compressed files, shared by their streams.
  std::shared_ptr<const uint8_t[]> cachedDecoded(const FileEntry& entry) const;
  void keepDecoded(const FileEntry& entry, std::shared_ptr<const uint8_t[]> data) const;

 private:
  bool readHeader();
  bool readEntry(uint32_t offsetInTable, FileEntry& entry) const;
  // Offset in the directory table of a directory record, if it is inside.
  bool directoryValid(uint32_t dirOffset) const;
  // The entry offset of the first subdirectory/file in dir matching key.
  bool findInDirectory(uint32_t dir, const SearchKey& key, bool wantDirectory, FileEntry& found) const;
  bool nameMatches(uint32_t nameOffset, const SearchKey& key) const;
  void fail(const char* why) const;

  ArchiveHeader header_;
  int class_ = 0;
  int handle_ = 0;
  uint64_t fileSize_ = 0;
  std::unique_ptr<uint8_t[]> block_;
  size_t blockSize_ = 0;
  uint32_t currentDir_ = 0;
  std::string path_;
  KeyStream keys_;

  static constexpr int kDecodedCacheSize = 4;
  static constexpr uint32_t kMaxCachedDecode = 64u << 20;
  // Keyed by the whole entry: a hostile table may point two entries of
  // different sizes at the same bytes.
  struct DecodedFile {
    uint64_t position = 0;
    uint32_t dataSize = 0;
    uint32_t compressedSize = 0;
    std::shared_ptr<const uint8_t[]> data;
  };
  mutable std::mutex cacheMutex_;
  mutable DecodedFile decodedCache_[kDecodedCacheSize];
  mutable unsigned cacheNext_ = 0;
};

// An open file inside an archive, with its own plain handle on the archive
// so streams never fight over one file position.
class ArchiveStream {
 public:
  ArchiveStream() = default;
  ~ArchiveStream();
  ArchiveStream(const ArchiveStream&) = delete;
  ArchiveStream& operator=(const ArchiveStream&) = delete;

  // False when the file is missing, unreadable or its data is corrupt. A
  // compressed file's codes are checked here but decoded only when its
  // bytes are read: opening it to learn its size costs no decoding, and a
  // read of its head alone decodes only the head.
  bool open(const ResourceArchive& archive, const char* innerPath);
  void close();
  // Bytes read; 0 once at the end (a read starting at the end sets the flag).
  size_t read(void* buffer, size_t n);
  int seek(int64_t offset, int origin);
  int64_t tell() const { return static_cast<int64_t>(pos_); }
  int eof() const { return eof_ ? -1 : 0; }
  int idle() const;
  uint32_t size() const { return entry_.dataSize; }

  // Reads of up to this many bytes from a compressed file's start are served
  // by decoding that much only.
  static constexpr size_t kHeadBytes = size_t{64} << 10;

 private:
  // Decodes the whole file (once); false when that fails.
  bool decodeWhole();

  const ResourceArchive* archive_ = nullptr;
  FileEntry entry_;
  std::string where_;  // archive path and inner path, for messages
  bool compressed_ = false;
  std::unique_ptr<uint8_t[]> block_;  // the compressed block until decoded
  size_t blockSize_ = 0;
  std::vector<uint8_t> head_;  // the decoded head, before the whole is
  bool failed_ = false;
  std::shared_ptr<const uint8_t[]> decoded_;
  int handle_ = 0;
  int64_t handlePos_ = -1;  // where the own handle stands, -1 unknown
  uint64_t pos_ = 0;
  bool eof_ = false;
};

namespace testing {
// Compressed files decoded whole since the process started.
unsigned wholeDecodes();
}  // namespace testing

}  // namespace archive
