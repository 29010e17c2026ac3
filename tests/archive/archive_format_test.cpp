// The key, the scrambling and the match decoder, on hand-made blocks.
#include "archive/archive_format.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "gtest/gtest.h"

namespace archive {
namespace {

using Bytes = std::vector<uint8_t>;

// A block head (destSize, srcSize, escape byte) followed by codes.
Bytes block(uint32_t destSize, uint8_t esc, const Bytes& codes) {
  // Sized once and filled in place: GCC 12 at -O3 misreads an insert after
  // the head as out of bounds (-Warray-bounds).
  Bytes b(9 + codes.size());
  const auto src = static_cast<uint32_t>(b.size());
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<uint8_t>(destSize >> (8 * i));
    b[4 + i] = static_cast<uint8_t>(src >> (8 * i));
  }
  b[8] = esc;
  for (size_t i = 0; i < codes.size(); ++i) b[9 + i] = codes[i];
  return b;
}

Bytes decode(const Bytes& b) {
  const int64_t size = decodeArchiveData(b.data(), b.size(), nullptr, 0);
  if (size < 0) return {0xDE, 0xAD};
  Bytes out(static_cast<size_t>(size));
  if (decodeArchiveData(b.data(), b.size(), out.data(), out.size()) != size) return {0xDE, 0xAD};
  return out;
}

TEST(ArchiveDecode, EscapedEscapeIsOneLiteral) {
  // "a", E E, "b": the escape byte costs two code bytes, others one.
  EXPECT_EQ(decode(block(3, 0xF0, {'a', 0xF0, 0xF0, 'b'})), (Bytes{'a', 0xF0, 'b'}));
}

TEST(ArchiveDecode, DistanceOneLengthTenRepeatsTheLastByte) {
  // m = (10 - 4) << 3 | 0 (one distance byte); b = m because m < E.
  const Bytes out = decode(block(11, 0xFF, {'z', 0xFF, 6 << 3, 0x00}));
  EXPECT_EQ(out, Bytes(11, 'z'));
}

TEST(ArchiveDecode, EmptyBlockDecodesToNothing) {
  const Bytes b = block(0, 0x00, {});
  ASSERT_EQ(b.size(), 9u);
  EXPECT_EQ(decodeArchiveData(b.data(), b.size(), nullptr, 0), 0);
  uint8_t sink = 0;
  EXPECT_EQ(decodeArchiveData(b.data(), b.size(), &sink, 0), 0);
}

TEST(ArchiveDecode, CodeBytesAboveEscapeCountOneLess) {
  // E = 0x10; b = 0x31 > E gives m = 0x30: length 6 + 4, one distance byte.
  const Bytes out = decode(block(12, 0x10, {'x', 'y', 0x10, 0x31, 0x01}));
  EXPECT_EQ(out, Bytes({'x', 'y', 'x', 'y', 'x', 'y', 'x', 'y', 'x', 'y', 'x', 'y'}));
}

TEST(ArchiveDecode, LongLengthsAndDistanceFields) {
  // Length (m >> 3 | x << 5) + 4 = 1 | 2 << 5 + 4 = 69, two distance bytes
  // (field 2, distance 3); then low bits 3: the previous distance plus one.
  Bytes codes = {'a', 'b', 'c', 0xFF, (1 << 3) | 4 | 1, 2, 0x02, 0x00};
  codes.insert(codes.end(), {0xFF, (0 << 3) | 3});  // length 4, distance 4
  const Bytes out = decode(block(3 + 69 + 4, 0xFF, codes));
  ASSERT_EQ(out.size(), 76u);
  for (size_t i = 0; i < 72; ++i) EXPECT_EQ(out[i], "abc"[i % 3]) << i;
  EXPECT_EQ(Bytes(out.begin() + 72, out.end()), Bytes(out.begin() + 68, out.begin() + 72));
}

TEST(ArchiveDecode, CorruptBlocksAreRefused) {
  struct Case {
    const char* what;
    Bytes data;
  };
  Bytes lyingSrc = block(1, 0xFF, {'a'});
  lyingSrc[4] = 200;  // srcSize beyond the data
  Bytes shortSrc = block(1, 0xFF, {'a'});
  shortSrc[4] = 5;  // srcSize below the head
  const Case cases[] = {
      {"head cut short", {1, 0, 0, 0, 9, 0, 0}},
      {"srcSize beyond the block", lyingSrc},
      {"srcSize below the head", shortSrc},
      {"match before the output", block(8, 0xFF, {'a', 0xFF, 0, 0x01})},
      {"match at the very start", block(4, 0xFF, {0xFF, 0, 0x00})},
      {"match past destSize", block(5, 0xFF, {'a', 0xFF, 1 << 3, 0x00})},
      {"literal past destSize", block(1, 0xFF, {'a', 'b'})},
      {"escape at the end", block(2, 0xFF, {'a', 0xFF})},
      {"distance field cut", block(9, 0xFF, {'a', 0xFF, 2, 0x00})},
      {"length byte cut", block(9, 0xFF, {'a', 0xFF, 4})},
      {"codes fall short of destSize", block(5, 0xFF, {'a'})},
      {"destSize beyond any expansion", block(0x7FFFFFFF, 0xFF, {'a', 0xFF, 0xFE, 0xFF})},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(64);
    EXPECT_EQ(decodeArchiveData(c.data.data(), c.data.size(), out.data(), out.size()), -1) << c.what;
  }
}

TEST(ArchiveDecode, OutputSmallerThanDestSizeIsRefused) {
  const Bytes b = block(3, 0xFF, {'a', 'b', 'c'});
  uint8_t out[2];
  EXPECT_EQ(decodeArchiveData(b.data(), b.size(), out, sizeof out), -1);
}

TEST(ArchiveEncode, RoundTripsVariedData) {
  std::mt19937 rng(7);
  Bytes text;
  const char* words[] = {"STAGE", "unit ", "crystal\r\n", "ゴーレム", "0x5C\\", " "};
  while (text.size() < 200000) {
    const std::string w = words[rng() % 6];
    text.insert(text.end(), w.begin(), w.end());
  }
  Bytes noise(100000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  Bytes runs(70000, 7);  // matches far longer than the longest code
  Bytes allBytes;
  for (int r = 0; r < 40; ++r)
    for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<uint8_t>(i));
  struct Case {
    Bytes in;
    size_t atMost;  // packed size
  };
  const Case cases[] = {
      {{}, 9},     {{1}, 10},      {{1, 2, 3}, 12}, {text, 200000 / 4}, {noise, 100000 + 1000},
      {runs, 100}, {allBytes, 400}};
  for (const Case& c : cases) {
    const Bytes packed = encodeArchiveData(c.in.data(), c.in.size());
    EXPECT_EQ(decode(packed), c.in) << c.in.size();
    EXPECT_LE(packed.size(), c.atMost) << c.in.size();
  }
  // Every short period, far from and near the end of the output.
  for (size_t period = 1; period <= 17; ++period) {
    for (size_t length : {period + 5, period + 40, size_t{3000}}) {
      Bytes in(length);
      for (size_t i = 0; i < length; ++i) in[i] = static_cast<uint8_t>(i % period * 37 + 1);
      EXPECT_EQ(decode(encodeArchiveData(in.data(), in.size())), in) << period << " " << length;
    }
  }
}

TEST(ArchiveDecode, RandomDamageNeverEscapesTheBuffers) {
  std::mt19937 rng(3);
  std::string text;
  while (text.size() < 20000) text += "ペムリン「はい」 unit crystal " + std::to_string(rng() % 100);
  const Bytes good = encodeArchiveData(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  Bytes out(text.size() + 64);
  for (int i = 0; i < 2000; ++i) {
    Bytes bad = good;
    if (i % 2) bad.resize(rng() % bad.size());
    for (int k = 1 + static_cast<int>(rng() % 3); k > 0 && !bad.empty(); --k)
      bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
    const int64_t r = decodeArchiveData(bad.data(), bad.size(), out.data(), out.size());
    EXPECT_TRUE(r == -1 || (r >= 0 && static_cast<size_t>(r) <= out.size()));
  }
}

TEST(ArchiveKey, DescramblingTwiceRestores) {
  const ArchiveKey key = createKey("BrndWick");
  Bytes data(100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  Bytes copy = data;
  applyKey(copy.data(), copy.size(), 5, key);
  EXPECT_NE(copy, data);
  applyKey(copy.data(), copy.size(), 5, key);
  EXPECT_EQ(copy, data);
}

TEST(ArchiveKey, OffsetElevenWrapsToTheStart) {
  const ArchiveKey key = createKey("abc");
  Bytes zeros(3, 0);
  applyKey(zeros.data(), zeros.size(), 11, key);
  EXPECT_EQ(zeros, (Bytes{key[11], key[0], key[1]}));
  // The word-wide stream gives the same bytes at every phase and length.
  const KeyStream stream(key);
  for (uint64_t offset : {0u, 11u, 12u, 95u, 1000u}) {
    Bytes a(300, 0x5A), b(300, 0x5A);
    applyKey(a.data(), a.size(), offset, key);
    stream.apply(b.data(), b.size(), offset);
    EXPECT_EQ(a, b) << offset;
  }
}

TEST(ArchiveKey, StringRepeatsThenTakesItsFirstCharacters) {
  // "BrndWick" fills 8 bytes and then its first 4: the same as the string
  // written out to 12 characters.
  EXPECT_EQ(createKey("BrndWick"), createKey("BrndWickBrnd"));
  EXPECT_EQ(createKey("ab"), createKey("abababababab"));
  EXPECT_EQ(createKey("abcdefghijklXYZ"), createKey("abcdefghijkl"));
  EXPECT_NE(createKey("BrndWick"), createKey(nullptr));
  EXPECT_EQ(createKey(""), createKey(nullptr));
  EXPECT_NE(createKey(nullptr), fallbackKey());
}

TEST(ArchiveFormat, CodePageClasses) {
  EXPECT_EQ(codePageClass(4, 932), 1);
  EXPECT_EQ(codePageClass(5, 949), 2);
  EXPECT_EQ(codePageClass(5, 950), 3);
  EXPECT_EQ(codePageClass(4, 936), 4);
  EXPECT_EQ(codePageClass(5, 1252), 0);
  EXPECT_EQ(codePageClass(3, 932), 0);
  EXPECT_TRUE(isLeadByte(1, 0x81));
  EXPECT_FALSE(isLeadByte(1, 0xA0));
  EXPECT_TRUE(isLeadByte(2, 0xA0));
}

}  // namespace
}  // namespace archive
