/*
 * Builds packed archives: an encoder turns a file's bytes into a block of literals and escape-led
 * match codes that decodeArchiveData reads back, and ArchiveWriter gathers folders and files into
 * a node tree and lays it out as header, header block and data. addFolder and addFile split paths
 * and go through child, which reuses a folder of the same exact name and refuses any other
 * case-insensitive clash among same-kind siblings, recording it in clash_. build numbers folders
 * breadth first and gives every node its file-table offset before any entry is written. It then
 * encodes and places file data, and scrambles each part with the key last.
 */
#include "archive/archive_writer.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace archive {

namespace {

// ---------------------------------------------------------------- encoder

constexpr int kHashBits = 16;
// prev_ is a ring of at most this many positions, so find gives up on any candidate further back
// than the ring holds.
constexpr size_t kWindow = size_t{1} << 20;  // match distances searched
constexpr int kChainDepth = 24;
constexpr size_t kGoodEnough = 256;  // stop searching at a match this long

uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Multiplies 4 input bytes and keeps the top kHashBits bits, giving a head_ index in 0..65535;
// callers keep pos + kMinMatch <= n_ so the 4-byte read stays inside the input.
uint32_t hash4(const uint8_t* p) { return (load32(p) * 2654435761u) >> (32 - kHashBits); }

// Compares 8 bytes at a time; the lowest set bit of x ^ y marks the first differing byte on a
// little-endian host, e.g. x ^ y = 0xFF0000 gives ctz 16, so 2 more bytes match.
size_t matchLength(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + static_cast<size_t>(__builtin_ctzll(x ^ y) >> 3);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// head_ holds the newest position for each hash and prev_ links each position to the previous one
// with the same hash, forming the chains find walks.
class Encoder {
 public:
  Encoder(const uint8_t* data, size_t size) : in_(data), n_(size) {
    head_.assign(size_t{1} << kHashBits, -1);
    prev_.assign(std::min(size, kWindow), -1);
  }

  // Output starts with destSize, a srcSize placeholder and the escape byte, the kBlockHeadSize
  // bytes the decoder reads first.
  std::vector<uint8_t> run() {
    size_t counts[256] = {};
    for (size_t i = 0; i < n_; ++i) ++counts[in_[i]];
    // The rarest byte becomes the escape, because each literal copy of it costs two bytes;
    // min_element picks the lowest such value on a tie.
    esc_ = static_cast<uint8_t>(std::min_element(counts, counts + 256) - counts);

    out_.reserve(n_ + n_ / 64 + 16);
    put32(static_cast<uint32_t>(n_));
    put32(0);  // srcSize, patched below
    out_.push_back(esc_);

    size_t pos = 0;
    size_t litStart = 0;
    // Loop invariant: cur is the best match at pos, and all positions before pos are in the
    // chains.
    Match cur = n_ >= kMinMatch ? find(pos) : Match{};
    while (pos + kMinMatch <= n_) {
      // pos is inserted before find(pos + 1) so the next position can match against it.
      insert(pos);
      if (!worth(cur)) {
        ++pos;
        cur = pos + kMinMatch <= n_ ? find(pos) : Match{};
        continue;
      }
      // One step of lazy matching: a better match one byte on wins.
      Match next = pos + 1 + kMinMatch <= n_ ? find(pos + 1) : Match{};
      // Taking next costs the byte at pos as a literal, so it must be at least 2 longer: cur 5 and
      // next 6 keeps cur, next 7 takes next.
      if (next.length > cur.length + 1) {
        ++pos;
        cur = next;
        continue;
      }
      literals(litStart, pos);
      emitMatch(cur);
      // Positions inside the match are chained too so later matches can reach into it; the last
      // three are skipped because hash4 needs 4 bytes.
      for (size_t i = pos + 1; i < pos + cur.length && i + kMinMatch <= n_; ++i) insert(i);
      pos += cur.length;
      litStart = pos;
      cur = pos + kMinMatch <= n_ ? find(pos) : Match{};
    }
    // Whatever is left, including a tail shorter than kMinMatch, goes out as literals.
    literals(litStart, n_);
    const auto srcSize = static_cast<uint32_t>(out_.size());
    // srcSize is only known now, so it overwrites the placeholder written at bytes 4..7.
    std::memcpy(out_.data() + 4, &srcSize, 4);  // the format is little-endian, as is the host
    return std::move(out_);
  }

 private:
  struct Match {
    size_t length = 0;
    uint32_t distance = 0;
  };

  void put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  void insert(size_t pos) {
    const uint32_t h = hash4(in_ + pos);
    // The ring slot may still hold an older position's link; find stops when a link does not point
    // strictly further back.
    prev_[pos % prev_.size()] = head_[h];
    head_[h] = static_cast<int64_t>(pos);
  }

  Match find(size_t pos) const {
    Match best;
    const size_t limit = std::min(n_ - pos, kMaxMatch);
    int64_t cand = head_[hash4(in_ + pos)];
    for (int depth = 0; cand >= 0 && depth < kChainDepth; ++depth) {
      const size_t c = static_cast<size_t>(cand);
      const size_t distance = pos - c;
      if (c >= pos || distance > prev_.size() || distance > kMaxDistance) break;
      // A candidate can only beat best if it also matches at offset best.length, so a mismatch
      // there skips the full compare.
      if (in_[c + best.length] == in_[pos + best.length] || best.length == 0) {
        const size_t len = matchLength(in_ + c, in_ + pos, limit);
        if (len > best.length) {
          best.length = len;
          best.distance = static_cast<uint32_t>(distance);
          if (len >= kGoodEnough || len == limit) break;
        }
      }
      const int64_t next = prev_[c % prev_.size()];
      if (next >= cand) break;
      cand = next;
    }
    // Matches shorter than kMinMatch cannot be coded, so they count as none.
    if (best.length < kMinMatch) best = Match{};
    return best;
  }

  // Code bytes of a match.
  size_t cost(const Match& m) const {
    // Escape plus code byte, one extension byte when length - 4 exceeds 31, and 1 to 3 distance
    // bytes unless the distance is one past the previous one: length 40 at distance 300 costs 2 +
    // 1 + 2 = 5.
    size_t c = 2 + (m.length - kMinMatch > 31 ? 1 : 0);
    if (m.distance == prevDistance_ + 1) return c;
    const uint32_t field = m.distance - 1;
    return c + (field < 0x100 ? 1 : field < 0x10000 ? 2 : 3);
  }
  // A match is used only when it takes fewer bytes than its literals would.
  bool worth(const Match& m) const { return m.length >= kMinMatch && m.length > cost(m); }

  void literals(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      out_.push_back(in_[i]);
      // A literal escape is doubled; the decoder reads esc, esc as one escape byte.
      if (in_[i] == esc_) out_.push_back(esc_);
    }
  }

  void emitMatch(const Match& m) {
    // length - 4 is split into 5 low bits in the code byte and the rest in the extension byte: 255
    // * 32 + 31 + 4 = 8195 = kMaxMatch.
    const size_t l = m.length - kMinMatch;
    const unsigned low = static_cast<unsigned>(l & 31);
    const unsigned high = static_cast<unsigned>(l >> 5);
    const unsigned ext = high ? 4u : 0u;
    unsigned kind;
    const uint32_t field = m.distance - 1;
    // m = 255 cannot be written (it would need the code byte 256).
    if (m.distance == prevDistance_ + 1 && !(low == 31 && ext)) {
      kind = 3;
    } else {
      kind = field < 0x100 ? 0 : field < 0x10000 ? 1 : 2;
    }
    // Bits 3..7 carry low, bit 2 the extension flag, bits 0..1 the kind; length 40 at distance 300
    // gives l = 36, low 4, high 1, kind 1, code (4 << 3) | 4 | 1 = 37.
    const unsigned code = (low << 3) | ext | kind;
    out_.push_back(esc_);
    // Codes at or above the escape move up by one so the code byte never equals it, which would
    // mean a literal escape; the decoder subtracts one for bytes above esc.
    out_.push_back(static_cast<uint8_t>(code < esc_ ? code : code + 1));
    if (ext) out_.push_back(static_cast<uint8_t>(high));
    if (kind != 3) {
      // The distance field is written little-endian in kind + 1 bytes.
      for (unsigned i = 0; i <= kind; ++i) out_.push_back(static_cast<uint8_t>(field >> (8 * i)));
    }
    prevDistance_ = m.distance;
  }

  const uint8_t* in_;
  size_t n_;
  uint8_t esc_ = 0;
  uint32_t prevDistance_ = 0;
  std::vector<int64_t> head_;
  std::vector<int64_t> prev_;
  std::vector<uint8_t> out_;
};

// ------------------------------------------------------------------ names

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// A code page 932 lead byte and the byte after it stay together, so a trail byte equal to a
// backslash is not taken as a separator; empty parts are dropped, so "a//b/" gives a and b.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<uint8_t>(path[i]);
    if (isLeadByte(1, c) && i + 1 < path.size()) {
      cur += path[i];
      cur += path[++i];
    } else if (isSeparator(path[i])) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += path[i];
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// Upper-cases ASCII only and skips the trail byte of each two-byte character.
std::string upperName(const std::string& name) {
  std::string up = name;
  for (size_t i = 0; i < up.size(); ++i) {
    const auto c = static_cast<uint8_t>(up[i]);
    if (isLeadByte(1, c) && i + 1 < up.size()) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      up[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return up;
}

void put16At(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void put32At(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// Appends a name entry; returns its offset.
uint32_t appendName(std::vector<uint8_t>& names, const std::string& name) {
  const auto at = static_cast<uint32_t>(names.size());
  // One more 4-byte unit than the name fills, so the zero fill from resize ends it: 3 chars give 1
  // unit, 4 chars give 2.
  const size_t units = (name.size() + 4) / 4;
  const std::string up = upperName(name);
  uint32_t sum = 0;
  for (unsigned char c : up) sum += c;
  // Record: unit count, 16-bit sum of the upper-case bytes, the upper-case name, then the name as
  // given, each padded to 4 * units bytes.
  names.resize(at + 4 + 8 * units, 0);
  put16At(names, at, static_cast<uint32_t>(units));
  put16At(names, at + 2, sum & 0xFFFF);
  std::memcpy(names.data() + at + 4, up.data(), up.size());
  std::memcpy(names.data() + at + 4 + 4 * units, name.data(), name.size());
  return at;
}

}  // namespace

std::vector<uint8_t> encodeArchiveData(const uint8_t* data, size_t size) { return Encoder(data, size).run(); }

ArchiveWriter::ArchiveWriter(int version, const char* keyString)
    : ArchiveWriter(version, createKey(keyString)) {}

ArchiveWriter::ArchiveWriter(int version, const ArchiveKey& key)
    : version_(std::clamp(version, 0, kMaxVersion)), key_(key) {
  nodes_.push_back(Node{"", true, {}, false, {}, -1});
}

int ArchiveWriter::child(int parent, const std::string& name, bool folder) {
  const std::string upper = upperName(name);
  for (int c : nodes_[parent].children) {
    // The reader looks files and folders up apart, each ignoring ASCII case.
    if (nodes_[c].folder != folder || upperName(nodes_[c].name) != upper) continue;
    // Re-adding a folder by its exact name reuses it; a file name already present, or a name
    // differing only in case, is a clash.
    if (folder && nodes_[c].name == name) return c;
    std::string mine = pathOf(parent);
    mine += mine.empty() ? name : "/" + name;
    clash_ = mine + " and " + pathOf(c);
    return -1;
  }
  nodes_.push_back(Node{name, folder, {}, false, {}, parent});
  const int id = static_cast<int>(nodes_.size()) - 1;
  nodes_[parent].children.push_back(id);
  return id;
}

std::string ArchiveWriter::pathOf(int node) const {
  std::string path;
  for (int n = node; n > 0; n = nodes_[n].parent)
    path = path.empty() ? nodes_[n].name : nodes_[n].name + "/" + path;
  return path;
}

bool ArchiveWriter::addFolder(const std::string& innerPath) {
  int at = 0;
  for (const std::string& part : splitPath(innerPath)) {
    at = child(at, part, true);
    if (at < 0) return false;
  }
  return true;
}

// Folders made before a failing part stay in the tree.
bool ArchiveWriter::addFile(const std::string& innerPath, std::vector<uint8_t> data, bool compress) {
  std::vector<std::string> parts = splitPath(innerPath);
  if (parts.empty()) return false;
  int at = 0;
  for (size_t i = 0; i + 1 < parts.size() && at >= 0; ++i) at = child(at, parts[i], true);
  const int f = at < 0 ? -1 : child(at, parts.back(), false);
  if (f < 0) return false;
  nodes_[f].data = std::move(data);
  nodes_[f].compress = compress;
  return true;
}

// Layout goes in two passes: offsets are all known before writeEntry fills any field.
std::vector<uint8_t> ArchiveWriter::build() const {
  const size_t entrySize = fileEntrySize(version_);
  const size_t hs = headerSize(version_);

  // Folders breadth first; each folder's entries are consecutive records,
  // sorted by their upper-case names.
  std::vector<int> folders = {0};
  std::map<int, uint32_t> dirOffset;    // folder node -> directory record offset
  std::map<int, uint32_t> entryOffset;  // node -> file table offset
  std::map<int, std::vector<int>> sortedChildren;
  entryOffset[0] = 0;
  // The root's entry is at offset 0, so the first child entry begins one entry later.
  uint32_t nextEntry = static_cast<uint32_t>(entrySize);
  for (size_t i = 0; i < folders.size(); ++i) {
    const int f = folders[i];
    // A folder's directory record offset is its breadth-first index times 16.
    dirOffset[f] = static_cast<uint32_t>(i * kDirectorySize);
    std::vector<int> kids = nodes_[f].children;
    std::sort(kids.begin(), kids.end(),
              [&](int a, int b) { return upperName(nodes_[a].name) < upperName(nodes_[b].name); });
    for (int k : kids) {
      entryOffset[k] = nextEntry;
      nextEntry += static_cast<uint32_t>(entrySize);
      if (nodes_[k].folder) folders.push_back(k);
    }
    sortedChildren[f] = std::move(kids);
  }

  // Stored bytes of every file, in file-table order.
  std::vector<uint8_t> names;
  std::vector<uint8_t> fileTable(nextEntry, 0);
  std::vector<uint8_t> dirTable(folders.size() * kDirectorySize, 0);
  std::vector<uint8_t> data;
  struct Placed {
    int node;
    uint32_t offset;
    uint32_t storedSize;
  };
  std::vector<Placed> placed;

  auto writeEntry = [&](int node) {
    const Node& n = nodes_[node];
    const size_t at = entryOffset[node];
    put32At(fileTable, at, appendName(names, n.name));
    put32At(fileTable, at + 4, n.folder ? kDirectoryAttribute : 0x20);
    if (n.folder) {
      put32At(fileTable, at + 32, dirOffset[node]);
      put32At(fileTable, at + 36, 0);
      if (entrySize > 40) put32At(fileTable, at + 40, kStored);
      return;
    }
    const auto offset = static_cast<uint32_t>(data.size());
    uint32_t compressed = kStored;
    // Only versions 2 and up store a compressed size, and a block is kept only when smaller than
    // the raw bytes.
    if (version_ >= 2 && n.compress && !n.data.empty()) {
      std::vector<uint8_t> block = encodeArchiveData(n.data.data(), n.data.size());
      if (block.size() < n.data.size()) {
        compressed = static_cast<uint32_t>(block.size());
        data.insert(data.end(), block.begin(), block.end());
      }
    }
    if (compressed == kStored) data.insert(data.end(), n.data.begin(), n.data.end());
    put32At(fileTable, at + 32, offset);
    put32At(fileTable, at + 36, static_cast<uint32_t>(n.data.size()));
    if (entrySize > 40) put32At(fileTable, at + 40, compressed);
    // storedSize is the byte count scrambled for this file below.
    placed.push_back({node, offset, static_cast<uint32_t>(data.size()) - offset});
  };

  writeEntry(0);
  std::map<int, uint32_t> parentOf;
  parentOf[0] = kNoParent;
  for (int f : folders) {
    const std::vector<int>& kids = sortedChildren[f];
    const size_t at = dirOffset[f];
    put32At(dirTable, at, entryOffset[f]);
    put32At(dirTable, at + 4, parentOf[f]);
    put32At(dirTable, at + 8, static_cast<uint32_t>(kids.size()));
    put32At(dirTable, at + 12, kids.empty() ? 0 : entryOffset[kids.front()]);
    for (int k : kids) {
      // Breadth-first order sets each child folder's parent here before the outer loop reaches it;
      // the root alone has kNoParent.
      if (nodes_[k].folder) parentOf[k] = dirOffset[f];
      writeEntry(k);
    }
  }

  // Header | header block (names, files, folders) | data.
  std::vector<uint8_t> block = names;
  const auto fileTableOffset = static_cast<uint32_t>(block.size());
  block.insert(block.end(), fileTable.begin(), fileTable.end());
  const auto dirTableOffset = static_cast<uint32_t>(block.size());
  block.insert(block.end(), dirTable.begin(), dirTable.end());
  const auto blockOffset = static_cast<uint32_t>(hs);
  const auto dataStart = static_cast<uint32_t>(hs + block.size());

  std::vector<uint8_t> out(hs, 0);
  out[0] = kMagic0;
  out[1] = kMagic1;
  put16At(out, 2, static_cast<uint32_t>(version_));
  put32At(out, 4, static_cast<uint32_t>(block.size()));
  put32At(out, 8, dataStart);
  put32At(out, 12, blockOffset);
  put32At(out, 16, fileTableOffset);
  put32At(out, 20, dirTableOffset);
  if (version_ >= 4) put32At(out, 24, 932);
  applyKey(out.data(), out.size(), 0, key_);
  // Version 5 scrambles the header block from key offset 0 and each file from its decoded size;
  // older versions use absolute positions in the archive.
  applyKey(block.data(), block.size(), version_ == 5 ? 0 : blockOffset, key_);
  for (const Placed& p : placed) {
    const uint64_t keyOffset = version_ == 5 ? nodes_[p.node].data.size() : uint64_t{dataStart} + p.offset;
    applyKey(data.data() + p.offset, p.storedSize, keyOffset, key_);
  }
  out.insert(out.end(), block.begin(), block.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace archive
