// What a hostile archive may cost: a compressed entry is decoded only when
// its bytes are read, once, and not at all when its size or its head
// already refuses it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_writer.h"
#include "archive/file_router.h"
#include "platform/dx.h"
#include "platform/file_limits.h"
#include "support/headless.h"

namespace archive {
namespace {

using Bytes = std::vector<uint8_t>;

uint32_t get32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
void set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A compressed block that decodes to `head` and then repeats its last byte
// up to `total` bytes: a few KB standing for tens of MB.
Bytes bombBlock(const std::string& head, uint64_t total) {
  Bytes block(9, 0);
  block[8] = 0xFF;  // the escape byte
  for (char c : head) {
    block.push_back(static_cast<uint8_t>(c));
    if (static_cast<uint8_t>(c) == 0xFF) block.push_back(0xFF);
  }
  uint64_t made = head.size();
  while (made < total) {
    const uint64_t length = std::min<uint64_t>(kMaxMatch, total - made);
    if (length < kMinMatch) {
      block.push_back(0);
      ++made;
      continue;
    }
    const uint64_t l = length - kMinMatch;  // one-byte distance field 0: distance 1
    block.push_back(0xFF);
    block.push_back(static_cast<uint8_t>(((l & 31) << 3) | 4));
    block.push_back(static_cast<uint8_t>(l >> 5));
    block.push_back(0);
    made += length;
  }
  set32(block, 0, static_cast<uint32_t>(total));
  set32(block, 4, static_cast<uint32_t>(block.size()));
  return block;
}

class ArchiveLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    installFileRouter();
    dxSetArchiveExtension("dat");
    dxSetArchiveKey(BRINDLEWICK_ARCHIVE_KEY);
    cd_ = std::make_unique<testsupport::ChangeDir>(dir_.path());
  }
  void TearDown() override {
    cd_.reset();
    closeIdleArchives();
  }

  // An archive `folder`.dat holding one file whose entry claims the block
  // compressed (version 4 scrambles by file offset, so it is patched in the
  // plain).
  void writeArchiveWith(const std::string& folder, const std::string& name, const Bytes& block) {
    ArchiveWriter w(4, BRINDLEWICK_ARCHIVE_KEY);
    w.addFile(name, block, false);
    Bytes plain = w.build();
    const ArchiveKey key = createKey(BRINDLEWICK_ARCHIVE_KEY);
    applyKey(plain.data(), plain.size(), 0, key);
    const size_t entry = get32(plain, 12) + get32(plain, 16) + 44;  // after the root
    set32(plain, entry + 36, get32(block, 0));
    set32(plain, entry + 40, static_cast<uint32_t>(block.size()));
    applyKey(plain.data(), plain.size(), 0, key);
    dir_.write(folder + ".dat", plain);
  }

  // Reads a routed file whole; its stderr goes to err.
  bool readWhole(const std::string& path, std::vector<unsigned char>& out) {
    ::testing::internal::CaptureStderr();
    const bool ok = dxReadWholeFile(path.c_str(), out);
    err = ::testing::internal::GetCapturedStderr();
    return ok;
  }

  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::ChangeDir> cd_;
  std::string err;
};

// The game asks a file's size, then opens it for its bytes: one decode.
TEST_F(ArchiveLimits, SizeProbesDecodeNothingAndTheBytesAreDecodedOnce) {
  std::string text;
  while (text.size() < 300000) text += "@背景 Resource/画像/表.png\r\nペムリン「はい」\r\n";
  ArchiveWriter w(5, BRINDLEWICK_ARCHIVE_KEY);
  w.addFile("script.txt", Bytes(text.begin(), text.end()));
  dir_.write("Resource.dat", w.build());

  const unsigned before = testing::wholeDecodes();
  EXPECT_EQ(dxGetFileSize("Resource/script.txt"), static_cast<long long>(text.size()));
  EXPECT_EQ(dxGetFileSize("Resource/script.txt"), static_cast<long long>(text.size()));
  EXPECT_EQ(testing::wholeDecodes(), before) << "asking the size decoded the file";
  std::vector<unsigned char> out;
  ASSERT_TRUE(readWhole("Resource/script.txt", out)) << err;
  EXPECT_EQ(std::string(out.begin(), out.end()), text);
  // Read again, the way the story reads a script: the bytes decoded are kept.
  const int h = dxOpenFile("Resource/script.txt", 0);
  ASSERT_NE(h, 0);
  std::string again(text.size(), '\0');
  EXPECT_EQ(dxReadFile(again.data(), static_cast<long long>(again.size()), h),
            static_cast<long long>(text.size()));
  dxDeleteHandle(h);
  EXPECT_EQ(again, text);
  EXPECT_EQ(testing::wholeDecodes(), before + 1);
}

// Entries pointing at a block that decodes to more than a file of their kind
// may hold are refused before it is decoded; pictures also by their header.
TEST_F(ArchiveLimits, OversizedEntriesAndPictureHeadersRefuseBeforeDecoding) {
  std::string png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16);
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  const struct {
    const char* folder;
    const char* name;
    Bytes block;
    const char* says;
  } cases[] = {
      {"Music", "track.wav", bombBlock("RIFF", platform::kMaxWholeFileBytes + 4096), "MiB read"},
      {"Wide", "wide.png", bombBlock(png + be32(20000) + be32(300), 3u << 20), "20000 x 300"},
      {"Huge", "huge.png", bombBlock(png + be32(64) + be32(64), 200u << 20), "MiB limit"},
  };
  const unsigned before = testing::wholeDecodes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeArchiveWith(c.folder, c.name, c.block);
    std::vector<unsigned char> out;
    EXPECT_FALSE(readWhole(std::string(c.folder) + "/" + c.name, out));
    EXPECT_TRUE(out.empty());
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  EXPECT_EQ(testing::wholeDecodes(), before) << "a refused entry was decoded";

  // The same kind of block of a size a picture may have is read and decoded.
  writeArchiveWith("Fine", "fine.png", bombBlock(png + be32(64) + be32(64), 1u << 20));
  std::vector<unsigned char> out;
  ASSERT_TRUE(readWhole("Fine/fine.png", out)) << err;
  EXPECT_EQ(out.size(), 1u << 20);
  EXPECT_EQ(testing::wholeDecodes(), before + 1);
}

}  // namespace
}  // namespace archive
