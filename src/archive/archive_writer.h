// Writes packed resource archives (any version 0 to 5) and compresses data
// in the archive's match format. Used by the packer tool and by tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_format.h"

namespace archive {

// The compressed block (9-byte head and codes) of data. A hash-chain match
// finder; the escape byte is the least frequent byte of the data.
std::vector<uint8_t> encodeArchiveData(const uint8_t* data, size_t size);

class ArchiveWriter {
 public:
  // keyString null: no key (the key of fill bytes).
  ArchiveWriter(int version, const char* keyString);
  ArchiveWriter(int version, const ArchiveKey& key);

  // Adds a file; its inner path is Shift-JIS with '/' or '\', folders made as
  // needed. compress: store it compressed when that is smaller (versions 2
  // to 5; earlier versions always store). False, with clash() naming both,
  // when a name of the same kind differs only in ASCII case from one already
  // added (the reader could open only one of them); a file and a folder of
  // one name are both kept, since the reader tells them apart.
  bool addFile(const std::string& innerPath, std::vector<uint8_t> data, bool compress = true);
  bool addFolder(const std::string& innerPath);
  // The last refused name and the one it clashed with, as inner paths.
  const std::string& clash() const { return clash_; }

  // The whole archive file.
  std::vector<uint8_t> build() const;

  int version() const { return version_; }

 private:
  struct Node {
    std::string name;  // Shift-JIS as given
    bool folder = false;
    std::vector<uint8_t> data;
    bool compress = false;
    std::vector<int> children;  // folders only
    int parent = -1;
  };
  // The child of that name and kind, made when missing; -1 on a clash.
  int child(int parent, const std::string& name, bool folder);
  std::string pathOf(int node) const;

  int version_;
  ArchiveKey key_;
  std::vector<Node> nodes_;  // 0 is the root
  std::string clash_;
};

}  // namespace archive
