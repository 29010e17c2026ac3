// Whole-file reads are bounded before their bytes are read: by the size the
// stream gives, and for pictures by the size their header claims.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/file_limits.h"
#include "platform/picture_codec.h"
#include "platform/stream.h"

using namespace fixtures;

namespace {

long long g_bytesRead = 0;

// The plain table, counting the bytes read through it.
class CountingReads : public ::testing::Test {
 protected:
  void SetUp() override {
    table_ = *dxPlainStreamFunctions();
    table_.read = [](void* buffer, size_t size, size_t count, int h) {
      const long long got = dxPlainStreamFunctions()->read(buffer, size, count, h);
      if (got > 0) g_bytesRead += got * static_cast<long long>(size);
      return got;
    };
    dxSetStreamFunctions(&table_);
    g_bytesRead = 0;
    dir = makeTempDir();
  }
  void TearDown() override { dxSetStreamFunctions(nullptr); }

  // Reads the file whole; the stderr it printed goes to err.
  bool readWhole(const std::string& name, std::vector<unsigned char>& out) {
    ::testing::internal::CaptureStderr();
    const bool ok = dxReadWholeFile(game(dir + name).c_str(), out);
    err = ::testing::internal::GetCapturedStderr();
    return ok;
  }

  StreamFunctionTable table_{};
  std::string dir;
  std::string err;
};

std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A PNG signature and IHDR claiming w x h, then a megabyte that is never
// needed.
std::string pngClaiming(uint32_t w, uint32_t h) {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  s += be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
  s += std::string(1 << 20, '\0');
  return s;
}

// A JPEG with an APP0 segment before its frame header claiming w x h.
std::string jpegClaiming(uint16_t w, uint16_t h) {
  std::string s("\xFF\xD8", 2);
  s += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  s += std::string("\xFF\xC0\x00\x11\x08", 5);
  s += {static_cast<char>(h >> 8), static_cast<char>(h), static_cast<char>(w >> 8), static_cast<char>(w)};
  s += std::string(1 << 20, '\x11');
  return s;
}

TEST_F(CountingReads, PictureClaimingTooManyPixelsIsRefusedFromItsHead) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"wide.png", pngClaiming(20000, 20000), "20000 x 20000"},
      {"area.png", pngClaiming(8192, 4097), "8192 x 4097"},
      {"zero.png", pngClaiming(0, 100), "0 x 100"},
      {"tall.jpg", jpegClaiming(5000, 4000), "5000 x 4000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(dir + c.name, c.bytes);
    g_bytesRead = 0;
    std::vector<unsigned char> out;
    EXPECT_FALSE(readWhole(c.name, out));
    EXPECT_TRUE(out.empty());
    EXPECT_LE(g_bytesRead, static_cast<long long>(platform::kPictureHeaderProbe));
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  // Pictures of a size the game shows are read whole.
  ASSERT_TRUE(writePng(dir + "fine.png", 300, 200, std::vector<uint32_t>(300 * 200, 0xFF102030)));
  writeBytes(dir + "fine.jpg", jpegClaiming(4096, 4096));
  for (const char* name : {"fine.png", "fine.jpg"}) {
    std::vector<unsigned char> out;
    EXPECT_TRUE(readWhole(name, out)) << name << ": " << err;
    EXPECT_EQ(out.size(), readBytes(dir + name).size()) << name;
  }
}

// A file beyond the limit of its kind is refused with at most its head read.
// Sparse files: their size costs no disk.
TEST_F(CountingReads, FileBeyondItsLimitIsRefusedFromItsSizeAndHead) {
  auto sized = [&](const std::string& name, const std::string& head, uint64_t size) {
    writeBytes(dir + name, head);
    ASSERT_EQ(::truncate((dir + name).c_str(), static_cast<off_t>(size)), 0);
  };
  const std::string png = pngClaiming(4096, 4096).substr(0, 33);
  sized("big.png", png, platform::kMaxPictureFileBytes + 1);
  sized("big.wav", "RIFF", platform::kMaxWholeFileBytes + 1);
  sized("fits.png", png, platform::kMaxPictureFileBytes);
  for (const char* name : {"big.png", "big.wav"}) {
    SCOPED_TRACE(name);
    g_bytesRead = 0;
    std::vector<unsigned char> out;
    EXPECT_FALSE(readWhole(name, out));
    EXPECT_LE(g_bytesRead, static_cast<long long>(platform::kPictureHeaderProbe));
    EXPECT_NE(err.find("not read"), std::string::npos) << err;
  }
  // A small picture in a file far larger than its pixels could need.
  sized("padded.png", pngClaiming(100, 100).substr(0, 33), platform::pictureFileBytesFor(100, 100) + 1);
  g_bytesRead = 0;
  {
    std::vector<unsigned char> out;
    EXPECT_FALSE(readWhole("padded.png", out));
    EXPECT_LE(g_bytesRead, static_cast<long long>(platform::kPictureHeaderProbe));
    EXPECT_NE(err.find("for 100 x 100 pixels"), std::string::npos) << err;
  }
  // A picture file at its limit is read: a 4096 x 4096 picture stored
  // without compression needs nearly that much.
  std::vector<unsigned char> out;
  EXPECT_TRUE(readWhole("fits.png", out)) << err;
  EXPECT_EQ(out.size(), platform::kMaxPictureFileBytes);
}

}  // namespace
