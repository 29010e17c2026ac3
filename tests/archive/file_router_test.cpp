// The router over real files: archives written by the writer into a temp
// folder, opened through the stream table as the game opens files.
#include "archive/file_router.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "archive/archive_writer.h"
#include "platform/dx.h"
#include "platform/stream.h"
#include "support/headless.h"

namespace archive {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string textOf(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

std::string scriptText(size_t n) {
  std::string s;
  while (s.size() < n) s += "@背景 Resource/画像/表.png\r\nペムリン「はい」\r\n";
  return s;
}

// Each test gets a fresh temporary folder as its working directory, with the router installed,
// archives looked for as ".dat" and the game's key set, so relative paths such as "Resource/a.txt"
// name files that the test itself wrote.
class RouterTest : public ::testing::Test {
 protected:
  // The directory change comes last, after the router and its settings are in place, so every path
  // the test opens resolves inside the temporary folder.
  void SetUp() override {
    installFileRouter();
    dxSetArchiveExtension("dat");
    dxSetArchiveKey(BRINDLEWICK_ARCHIVE_KEY);
    cd_ = std::make_unique<testsupport::ChangeDir>(dir_.path());
  }
  // The working directory is restored first, then idle archives are closed and the limit, the log
  // hook and the extension are put back, so no archive, handle limit or hook set by one test
  // reaches the next.
  void TearDown() override {
    cd_.reset();
    closeIdleArchives();
    testing::setMaxRoutedFiles(0);
    testing::setLogHook(nullptr);
    dxSetArchiveExtension("dat");
  }

  // The table the router installed, called the same way the game calls it; every open, read, seek
  // and close below goes through it.
  const StreamFunctionTable& t() { return *dxStreamFunctions(); }

  // The whole file read through the router in pieces; "<fail>" when it
  // cannot be opened.
  std::string read(const char* path, size_t piece = 1 << 20) {
    // Handle 0 means the open failed, and is reported as "<fail>" so that a refused file and an
    // empty file ("") compare differently.
    const int h = t().open(path, 0, 0, 0);
    if (h == 0) return "<fail>";
    std::string out;
    std::vector<char> buf(piece);
    // Reads until a read returns 0 or less; a small `piece` makes the router serve the file as
    // many partial reads rather than one.
    for (;;) {
      const long long got = t().read(buf.data(), 1, piece, h);
      if (got <= 0) break;
      out.append(buf.data(), static_cast<size_t>(got));
    }
    // The loop ended on a read that started at the end, so the end flag must now be -1, and
    // closing a good handle returns 0.
    EXPECT_EQ(t().eof(h), -1);
    EXPECT_EQ(t().close(h), 0);
    return out;
  }

  void writeArchive(const std::string& name, const ArchiveWriter& w) { dir_.write(name, w.build()); }

  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::ChangeDir> cd_;
};

// Every archive version from 0 to 5, stored and compressed, each in its own folder (for example
// "Pack3c"), so an archive opened in one round never serves another.
TEST_F(RouterTest, EveryVersionRoundTripsStoredAndCompressed) {
  const Bytes picture = randomBytes(70000, 1);
  const std::string script = scriptText(50000);
  for (int version = 0; version <= 5; ++version) {
    for (bool compress : {false, true}) {
      SCOPED_TRACE("version " + std::to_string(version) + (compress ? " compressed" : " stored"));
      const std::string folder = "Pack" + std::to_string(version) + (compress ? "c" : "s");
      ArchiveWriter w(version, BRINDLEWICK_ARCHIVE_KEY);
      w.addFile("画像/表.png", picture, compress);
      w.addFile("スクリプト/script.txt", bytesOf(script), compress);
      w.addFile("empty.bin", {}, compress);
      w.addFile("a/b/c/deep.bin", bytesOf("deep"), compress);
      w.addFolder("空");
      const Bytes image = w.build();
      dir_.write(folder + ".dat", image);
      // Random picture bytes barely shrink, so the compressed image only stays under picture plus
      // a quarter of the script when the script packs about four to one; stored files, and
      // compressed ones before version 2, must leave the image larger than the raw bytes.
      if (compress && version >= 2) {
        EXPECT_LT(image.size(), picture.size() + script.size() / 4);
      } else {
        EXPECT_GT(image.size(), picture.size() + script.size());
      }
      EXPECT_EQ(read((folder + "/画像/表.png").c_str()), textOf(picture));
      // A piece of 999 bytes does not divide 70000, so the last read is a short one.
      EXPECT_EQ(read((folder + "/画像/表.png").c_str(), 999), textOf(picture));
      // Backslashes are accepted as separators, the same as slashes.
      EXPECT_EQ(read((folder + "\\スクリプト\\script.txt").c_str(), 4096), script);
      EXPECT_EQ(read((folder + "/empty.bin").c_str()), "");
      EXPECT_EQ(read((folder + "/a/b/c/deep.bin").c_str()), "deep");
      // A folder inside the archive, and an inner path such as "a/b", cannot be opened as a file.
      EXPECT_EQ(read((folder + "/空").c_str()), "<fail>");  // a folder is no file
      EXPECT_EQ(read((folder + "/a/b").c_str()), "<fail>");
    }
  }
}

// With Resource.dat beside the folder Resource, the archive answers every path under Resource,
// even where a loose file of that name exists.
TEST_F(RouterTest, ArchiveBesideTheFolderWinsAndIsTheOnlySource) {
  dir_.write("Resource/画像/title.png", "loose");
  dir_.write("Resource/only-loose.txt", "loose");
  dir_.write("Other/x.txt", "other");
  ArchiveWriter w(5, BRINDLEWICK_ARCHIVE_KEY);
  w.addFile("画像/title.png", bytesOf("packed"));
  writeArchive("Resource.dat", w);

  EXPECT_EQ(read("Resource/画像/title.png"), "packed");
  // Relative steps and mixed separators are resolved first: "./Other/../Resource\画像/title.png"
  // comes down to "Resource/画像/title.png".
  EXPECT_EQ(read("./Other/../Resource\\画像/title.png"), "packed");
  EXPECT_EQ(read((dir_.path() + "/Resource/画像/title.png").c_str()), "packed");
  // Present only on disk: once the archive exists it is the only source for this folder, so the
  // loose file is never reached.
  EXPECT_EQ(read("Resource/only-loose.txt"), "<fail>");
  EXPECT_EQ(read("Other/x.txt"), "other");
  // ".." never climbs out of the archive: these name files beside it.
  EXPECT_EQ(read("Resource/../Other/x.txt"), "other");
  EXPECT_EQ(read("Resource/画像/../../Other/x.txt"), "other");
  // "Resource/.." names the temporary folder itself, which is no file.
  EXPECT_EQ(read("Resource/.."), "<fail>");
}

// Inside the archive, ASCII letters match in either case, but the full-width "ａ" and "Ａ" stay
// distinct.
TEST_F(RouterTest, LookUpIgnoresAsciiCaseButNotTwoByteCharacters) {
  ArchiveWriter w(4, BRINDLEWICK_ARCHIVE_KEY);
  w.addFile("Pics/Title.PNG", bytesOf("title"));
  w.addFile("ａ.txt", bytesOf("wide a"));  // full-width: never upper-cased
  w.addFile("表/ソ.txt", bytesOf("trail 5C"));
  writeArchive("Resource.dat", w);

  EXPECT_EQ(read("Resource/pics/title.png"), "title");
  EXPECT_EQ(read("Resource/PICS/TITLE.png"), "title");
  EXPECT_EQ(read("Resource/ａ.txt"), "wide a");
  EXPECT_EQ(read("Resource/ａ.TXT"), "wide a");
  // The full-width capital differs from the stored small full-width letter, because folding
  // touches only ASCII.
  EXPECT_EQ(read("Resource/Ａ.txt"), "<fail>");
  EXPECT_EQ(read("Resource/表/ソ.txt"), "trail 5C");
  EXPECT_EQ(read("resource/pics/title.png"), "<fail>");  // the disk is case-sensitive
}

// Upper-casing takes exactly a to z: the letters at both ends of the
// alphabet, and none of the signs beside them.
TEST_F(RouterTest, LookUpFoldsCaseFromAToZAndNothingBeside) {
  ArchiveWriter w(5, BRINDLEWICK_ARCHIVE_KEY);
  w.addFile("zz/Zebra.txt", bytesOf("zebra"));
  w.addFile("abz.txt", bytesOf("abz"));
  w.addFile("x{y}.txt", bytesOf("braces"));
  w.addFile("q`r.txt", bytesOf("grave"));
  writeArchive("Resource.dat", w);

  struct Case {
    const char* path;
    const char* expected;
  };
  // Each sign checked sits 0x20 above the sign tested beside it: '{' (0x7B) is 0x20 above '['
  // (0x5B) and '`' (0x60) is 0x20 above '@' (0x40). If folding reached '{' or '`', then "x[y]" and
  // "q@r" would fold to the stored names and be found; they must fail.
  const Case cases[] = {
      {"Resource/zz/Zebra.txt", "zebra"}, {"Resource/ZZ/ZEBRA.TXT", "zebra"},
      {"Resource/zZ/zebrA.txt", "zebra"}, {"Resource/ABZ.TXT", "abz"},
      {"Resource/abZ.txt", "abz"},        {"Resource/X{Y}.TXT", "braces"},
      {"Resource/x[y].txt", "<fail>"},    {"Resource/X[Y].txt", "<fail>"},
      {"Resource/Q`R.txt", "grave"},      {"Resource/q@r.txt", "<fail>"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.path), c.expected) << c.path;
}

// The same seek and read checks run on a stored entry and on a compressed one, which must behave
// alike.
TEST_F(RouterTest, SeekClampsAndTheEndFlagFollowsReads) {
  ArchiveWriter w(5, BRINDLEWICK_ARCHIVE_KEY);
  const std::string text = scriptText(3000);
  w.addFile("stored.txt", bytesOf(text), false);
  w.addFile("packed.txt", bytesOf(text), true);
  writeArchive("Resource.dat", w);
  for (const char* path : {"Resource/stored.txt", "Resource/packed.txt"}) {
    SCOPED_TRACE(path);
    const int h = t().open(path, 0, 0, 0);
    ASSERT_NE(h, 0);
    char buf[16];
    // A seek past the end returns 0 and clamps the position to the file size; the end flag stays
    // clear because nothing has been read yet.
    EXPECT_EQ(t().seek(h, 100000, 0), 0);
    EXPECT_EQ(t().tell(h), static_cast<long long>(text.size()));
    EXPECT_EQ(t().eof(h), 0);
    // A read that starts at the end returns 0 and is what sets the end flag.
    EXPECT_EQ(t().read(buf, 1, sizeof buf, h), 0);
    EXPECT_EQ(t().eof(h), -1);
    // Whence 2 counts from the end; a successful seek clears the end flag again.
    EXPECT_EQ(t().seek(h, -6, 2), 0);
    EXPECT_EQ(t().eof(h), 0);
    EXPECT_EQ(t().read(buf, 1, sizeof buf, h), 6);
    EXPECT_EQ(std::string(buf, 6), text.substr(text.size() - 6));
    EXPECT_EQ(t().eof(h), 0);  // only a read starting at the end sets it
    // Whence 1 counts from the current position; going below the start clamps to 0.
    EXPECT_EQ(t().seek(h, -100000, 1), 0);
    EXPECT_EQ(t().tell(h), 0);
    // The read counts elements, not bytes: 2 elements of 4 bytes return 2 and fill 8 bytes.
    EXPECT_EQ(t().read(buf, 4, 2, h), 2);  // elements, not bytes
    EXPECT_EQ(std::string(buf, 8), text.substr(0, 8));
    // An open handle answers 1 here; after it is closed, every call on that handle, including a
    // second close, returns -1.
    EXPECT_EQ(t().idleCheck(h), 1);
    EXPECT_EQ(t().close(h), 0);
    for (int r : {t().close(h), t().seek(h, 0, 0), t().eof(h), t().idleCheck(h)}) EXPECT_EQ(r, -1);
    EXPECT_EQ(t().tell(h), -1);
    EXPECT_EQ(t().read(buf, 1, 1, h), -1);
  }
}

// Under the "dat" extension, Resource.DXA is never looked at and the loose file answers; an empty
// extension makes the router look for ".DXA" instead.
TEST_F(RouterTest, EmptyExtensionLooksForDxa) {
  ArchiveWriter w(5, BRINDLEWICK_ARCHIVE_KEY);
  w.addFile("a.txt", bytesOf("from dxa"));
  writeArchive("Resource.DXA", w);
  dir_.write("Resource/a.txt", "loose");
  EXPECT_EQ(read("Resource/a.txt"), "loose");
  dxSetArchiveExtension("");
  EXPECT_EQ(read("Resource/a.txt"), "from dxa");
}

// An archive under another key is refused with a stderr line naming it, and the loose file then
// answers.
TEST_F(RouterTest, KeyMismatchFallsBackToLooseFiles) {
  ArchiveWriter w(5, "OtherKey");
  w.addFile("a.txt", bytesOf("hidden"));
  writeArchive("Resource.dat", w);
  dir_.write("Resource/a.txt", "loose");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read("Resource/a.txt"), "loose");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Resource.dat"), std::string::npos);
  // Archives under the fallback key open whatever key is set.
  ArchiveWriter fallback(5, fallbackKey());
  fallback.addFile("b.txt", bytesOf("fallback"));
  writeArchive("Fallback.dat", fallback);
  EXPECT_EQ(read("Fallback/b.txt"), "fallback");
  // No key set reads archives written without one.
  dxSetArchiveKey(nullptr);
  ArchiveWriter none(3, nullptr);
  none.addFile("c.txt", bytesOf("no key"));
  writeArchive("Keyless.dat", none);
  EXPECT_EQ(read("Keyless/c.txt"), "no key");
  EXPECT_EQ(read("Fallback/b.txt"), "fallback");
}

// Global so that a plain function pointer can serve as the log hook; each test that uses it clears
// it first.
std::vector<std::string> g_log;
void captureLog(const char* text) { g_log.emplace_back(text); }

// With the limit set to 3, archive-backed and loose handles count against the same table; the
// fourth open fails and logs exactly one line.
TEST_F(RouterTest, OpensBeyondTheLimitFailWithTheLogLine) {
  ArchiveWriter w(5, BRINDLEWICK_ARCHIVE_KEY);
  w.addFile("a.txt", bytesOf("a"));
  writeArchive("Resource.dat", w);
  dir_.write("loose.txt", "b");
  g_log.clear();
  testing::setLogHook(captureLog);
  testing::setMaxRoutedFiles(3);
  const int a = t().open("Resource/a.txt", 0, 0, 0);
  const int b = t().open("loose.txt", 0, 0, 0);
  const int c = t().open("Resource/a.txt", 0, 0, 0);
  for (int h : {a, b, c}) EXPECT_NE(h, 0);
  EXPECT_EQ(t().open("loose.txt", 0, 0, 0), 0);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0], "同時に開けるファイルの数が限界を超えました\n");
  EXPECT_EQ(t().close(b), 0);
  // Closing b frees its slot, and the next open gets the lowest free slot, which is b's.
  const int d = t().open("loose.txt", 0, 0, 0);
  EXPECT_NE(d, 0);
  EXPECT_EQ(d, b);  // the lowest free slot
  for (int h : {a, c, d}) EXPECT_EQ(t().close(h), 0);
  // Both opens of Resource/a.txt share one archive, which stays open after its handles are closed
  // until closeIdleArchives.
  EXPECT_EQ(testing::openArchiveCount(), 1);  // idle archives stay open
  closeIdleArchives();
  EXPECT_EQ(testing::openArchiveCount(), 0);
}

// The real limit needs more descriptors than a process usually gets (every
// open file holds one); where the limit can be raised, all 32,768 are opened.
TEST_F(RouterTest, The32769thOpenFails) {
  // Raises the descriptor limit to at least kMaxRoutedFiles + 256, so that the router's own limit
  // is reached before the process runs out of descriptors; the test is skipped where that raise is
  // not allowed.
  rlimit old{};
  getrlimit(RLIMIT_NOFILE, &old);
  rlimit wide = old;
  wide.rlim_cur = std::max<rlim_t>(old.rlim_cur, kMaxRoutedFiles + 256);
  wide.rlim_max = std::max(wide.rlim_max, wide.rlim_cur);
  if (setrlimit(RLIMIT_NOFILE, &wide) != 0) GTEST_SKIP() << "cannot open enough files here";
  ArchiveWriter w(5, BRINDLEWICK_ARCHIVE_KEY);
  w.addFile("a.txt", bytesOf("a"));
  writeArchive("Resource.dat", w);
  g_log.clear();
  testing::setLogHook(captureLog);
  std::vector<int> handles;
  // Opens stop at the first failure, so a short count shows where the table ran out; none of the
  // opens up to the limit may log.
  for (int i = 0; i < kMaxRoutedFiles; ++i) {
    const int h = t().open("Resource/a.txt", 0, 0, 0);
    if (h == 0) break;
    handles.push_back(h);
  }
  EXPECT_EQ(handles.size(), static_cast<size_t>(kMaxRoutedFiles));
  EXPECT_TRUE(g_log.empty());
  // The open one past the limit fails with exactly one log line.
  EXPECT_EQ(t().open("Resource/a.txt", 0, 0, 0), 0);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0], "同時に開けるファイルの数が限界を超えました\n");
  for (int h : handles) t().close(h);
  // The original descriptor limit is put back.
  setrlimit(RLIMIT_NOFILE, &old);
}

// The name's length is chosen so that the working folder, one slash and the name together come to
// 301 characters.
TEST_F(RouterTest, PathsBeyondTheFixedBuffersAreRefused) {
  const std::string longName(300 - dir_.path().size(), 'x');
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t().open(longName.c_str(), 0, 0, 0), 0);
  // One line for the path, not one per try.
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The path is refused three times but reported only once.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("path too long"), std::string::npos);
  std::string full;
  EXPECT_FALSE(makeFullPath(longName.c_str(), full));
  // "." and ".." are resolved in every component but the last: "/a/./b/../c/表/.." becomes
  // "/a/c/表/..".
  EXPECT_TRUE(makeFullPath("/a/./b/../c/表/..", full));
  EXPECT_EQ(full, "/a/c/表/..");  // the last component stays as given
  // ".." at the root stays at the root, and the doubled backslash becomes a single "/", giving
  // "/x/y".
  EXPECT_TRUE(makeFullPath("/../../x\\\\y", full));
  EXPECT_EQ(full, "/x/y");
  // A relative path is joined to the working folder.
  EXPECT_TRUE(makeFullPath("表/ソ", full));
  EXPECT_EQ(full, dir_.path() + "/表/ソ");
}

// Six threads open and read at once, 60 times each, with the thread index shifting the path so
// that stored, compressed and loose files are in use together.
TEST_F(RouterTest, LoadingThreadsOpenAndReadTogether) {
  const std::string text = scriptText(20000);
  ArchiveWriter w(5, BRINDLEWICK_ARCHIVE_KEY);
  w.addFile("s.txt", bytesOf(text), false);
  w.addFile("c.txt", bytesOf(text), true);
  writeArchive("Resource.dat", w);
  dir_.write("loose.txt", text);
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&, i] {
      const char* paths[] = {"Resource/s.txt", "Resource/c.txt", "loose.txt"};
      for (int k = 0; k < 60; ++k) {
        const int h = t().open(paths[(i + k) % 3], 0, 0, 0);
        // One byte more than the text, so a read returning exactly the text size shows that the
        // file ended, not the buffer.
        std::string got(text.size() + 1, '\0');
        const long long n = h ? t().read(got.data(), 1, got.size(), h) : -1;
        if (h == 0 || n != static_cast<long long>(text.size()) || got.compare(0, text.size(), text) != 0)
          ++bad;
        // Also reached when the open failed; closing handle 0 returns -1, which is ignored.
        t().close(h);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

// ------------------------------------------------------- hostile archives

uint32_t get32(const Bytes& b, size_t at) {
  // Little-endian; the top byte is widened to uint32_t before its shift so it never shifts into
  // the sign bit of an int.
  return static_cast<uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) | (uint32_t{b[at + 3]} << 24);
}
void set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST_F(RouterTest, CorruptArchivesAreRefusedWithoutACrash) {
  // Version 4 scrambles every byte by its file offset, so one pass over the
  // whole file gives the plain layout to damage.
  ArchiveWriter w(4, BRINDLEWICK_ARCHIVE_KEY);
  w.addFile("a.txt", bytesOf(scriptText(2000)));  // compressed
  w.addFile("sub/b.txt", bytesOf("bee"), false);
  Bytes plain = w.build();
  const ArchiveKey key = createKey(BRINDLEWICK_ARCHIVE_KEY);
  applyKey(plain.data(), plain.size(), 0, key);
  // Header fields as read here: block size at 4, data start at 8, block offset at 12; the file and
  // directory tables sit at offsets 16 and 20 within the block.
  const uint32_t blockAt = get32(plain, 12), blockSize = get32(plain, 4), dataStart = get32(plain, 8);
  const size_t files = blockAt + get32(plain, 16), dirs = blockAt + get32(plain, 20);
  // Entries: root, A.TXT, SUB, then SUB's B.TXT (44 bytes each).
  const size_t entryA = files + 44, entrySub = files + 88, entryB = files + 132;
  const size_t blockA = dataStart + get32(plain, entryA + 32);
  // Entry A must really be compressed, so that the cases damaging its block head reach the
  // decoder.
  ASSERT_NE(get32(plain, entryA + 40), kStored);

  struct Case {
    const char* what;
    // Each damage is a lambda without captures, so it converts to this plain function pointer.
    void (*damage)(Bytes& b, size_t at, uint32_t value);
    size_t at;
    uint32_t value;
    const char* a;  // what "Resource/a.txt" reads then
    const char* b;
  };
  auto put = [](Bytes& b, size_t at, uint32_t v) { set32(b, at, v); };
  auto cut = [](Bytes& b, size_t at, uint32_t) { b.resize(at); };
  auto put8 = [](Bytes& b, size_t at, uint32_t v) { b[at] = static_cast<uint8_t>(v); };
  // The block's escape byte, taken from byte 8 of its head.
  const uint8_t esc = plain[blockA + 8];
  const char* loose = "loose";
  const char* fail = "<fail>";
  // Damage to the header or the block makes the whole archive refused, so both files come from the
  // loose copies ("loose"); damage to one entry or its data refuses only that file ("<fail>")
  // while the archive still answers for the other; "<any>" accepts either result.
  const Case cases[] = {
      {"magic", put8, 1, 'Y', loose, loose},
      {"version 6", put8, 2, 6, loose, loose},
      {"block size past the end", put, 4, static_cast<uint32_t>(plain.size()), loose, loose},
      {"block size huge", put, 4, 0xFFFFFFF0u, loose, loose},
      {"data start past the end", put, 8, static_cast<uint32_t>(plain.size() + 1), loose, loose},
      {"block offset huge", put, 12, 0xFFFFFFF0u, loose, loose},
      {"file table past the block", put, 16, blockSize + 1, loose, loose},
      {"directory table at the block end", put, 20, blockSize - 8, loose, loose},
      {"cut inside the header", cut, 10, 0, loose, loose},
      {"cut inside the block", cut, blockAt + blockSize - 1, 0, loose, loose},
      {"cut inside the data", cut, plain.size() - 1, 0, "<any>", fail},
      {"root entries past the table", put, dirs + 12, 0xFFFFFF00u, fail, fail},
      {"root count huge", put, dirs + 8, 0xFFFFFFFFu, "<any>", "<any>"},
      {"name offset past the block", put, entryA, 0xFFFFFFF0u, fail, "bee"},
      {"data offset past the end", put, entryA + 32, 0xFFFFFFF0u, fail, "bee"},
      {"stored size past the end", put, entryB + 36, 0x7FFFFFFFu, "<any>", fail},
      {"compressed size past the end", put, entryA + 40, 0x7FFFFFFFu, fail, "bee"},
      {"compressed size below the head", put, entryA + 40, 5, fail, "bee"},
      {"sub-directory record past the table", put, entrySub + 32, 0xFFFFFFF0u, "<any>", fail},
      {"destSize differs", put, blockA, 1, fail, "bee"},
      {"srcSize past the block", put, blockA + 4, 0x00FFFFFFu, fail, "bee"},
      {"match before the output", put, blockA + 9,
       static_cast<uint32_t>(esc) | (esc == 0 ? 1u : 0u) << 8 | 0x00FF0000u, fail, "bee"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = plain;
    c.damage(bad, c.at, c.value);
    // Scrambling again at offset 0 with the same key undoes the first pass, giving back a version
    // 4 image that carries the damage.
    applyKey(bad.data(), bad.size(), 0, key);
    // A new folder each time: archives stay open once read.
    const std::string folder = "Resource" + std::to_string(n++);
    dir_.write(folder + ".dat", bad);
    dir_.write(folder + "/a.txt", "loose");
    dir_.write(folder + "/sub/b.txt", "loose");
    ::testing::internal::CaptureStderr();
    const std::string a = read((folder + "/a.txt").c_str());
    const std::string b = read((folder + "/sub/b.txt").c_str());
    // Every refusal says so: a file is never just missing.
    const std::string err = ::testing::internal::GetCapturedStderr();
    // A refusal or a fallback to the loose copy must leave a stderr line naming the folder's
    // archive.
    for (const std::string& got : {a, b}) {
      if (got == "<fail>" || got == "loose") {
        EXPECT_NE(err.find(folder), std::string::npos) << "no line for " << got << ": " << err;
      }
    }
    if (std::strcmp(c.a, "<any>") != 0) {
      EXPECT_EQ(a, c.a);
    }
    if (std::strcmp(c.b, "<any>") != 0) {
      EXPECT_EQ(b, c.b);
    }
  }
}

// After C is pointed at A's data, C still claims the larger size of its own script while the block
// head records A's size.
TEST_F(RouterTest, EntriesSharingDataDoNotShareDecodedBytesOfAnotherSize) {
  // Two compressed entries pointed at the same stored bytes, the second
  // claiming more: the bytes decoded for the first must not serve it.
  ArchiveWriter w(4, BRINDLEWICK_ARCHIVE_KEY);
  w.addFile("a.txt", bytesOf(scriptText(2000)));
  w.addFile("c.txt", bytesOf(scriptText(6000)));
  Bytes plain = w.build();
  const ArchiveKey key = createKey(BRINDLEWICK_ARCHIVE_KEY);
  applyKey(plain.data(), plain.size(), 0, key);
  const size_t files = get32(plain, 12) + get32(plain, 16);
  const size_t entryA = files + 44, entryC = files + 88;  // root, A.TXT, C.TXT
  ASSERT_NE(get32(plain, entryA + 40), kStored);
  ASSERT_NE(get32(plain, entryC + 40), kStored);
  // C takes A's data offset and A's compressed size; C's claimed size is left as it was.
  set32(plain, entryC + 32, get32(plain, entryA + 32));
  set32(plain, entryC + 40, get32(plain, entryA + 40));
  applyKey(plain.data(), plain.size(), 0, key);
  dir_.write("Resource.dat", plain);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read("Resource/a.txt"), scriptText(2000));
  // C is refused even though A's bytes from the same data were decoded just before, and A still
  // reads whole after that refusal.
  EXPECT_EQ(read("Resource/c.txt"), "<fail>");
  EXPECT_EQ(read("Resource/a.txt"), scriptText(2000));
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace archive

namespace archive {
namespace {

// A damaged archive gives each file either exactly its bytes or a refusal,
// unless the damage hit what decides that file's bytes (the header, its
// entry, its stored data), where any bytes of the claimed size may come.
TEST_F(RouterTest, RandomDamageNeverEscapesTheBuffers) {
  std::mt19937 rng(11);
  const std::string textA = scriptText(3000);
  const Bytes bytesB = randomBytes(500, 3);
  int exact = 0, refused = 0;
  for (int version : {2, 5}) {
    ArchiveWriter w(version, BRINDLEWICK_ARCHIVE_KEY);
    w.addFile("a.txt", bytesOf(textA));
    w.addFile("sub/b.bin", bytesB, false);
    const Bytes image = w.build();
    const ArchiveKey key = createKey(BRINDLEWICK_ARCHIVE_KEY);
    // The 28-byte header, unscrambled at offset 0, gives the block and data positions.
    Bytes head(image.begin(), image.begin() + 28);
    applyKey(head.data(), head.size(), 0, key);
    const uint32_t blockAt = get32(head, 12), blockSize = get32(head, 4), dataStart = get32(head, 8);
    // Everything below `tables` is header or block; the stored file data follows.
    const size_t tables = blockAt + blockSize;  // header and block come first
    Bytes block(image.begin() + blockAt, image.begin() + blockAt + blockSize);
    // The test unscrambles the block from its own start in version 5 and at its file offset in
    // version 2.
    applyKey(block.data(), block.size(), version == 5 ? 0 : blockAt, key);
    // Entries: root, A.TXT, SUB, then SUB's B.BIN (44 bytes each).
    struct Span {
      size_t from, to;
    };
    // For an entry, the bytes that decide its content: the header, its 44-byte record (placed at
    // the block offset plus its place in the block), and its stored data, which is the compressed
    // size when compressed and the plain size otherwise.
    auto spansOf = [&](size_t entry) {
      const size_t at = get32(head, 16) + entry * 44;
      const uint32_t stored =
          get32(block, at + 40) == kStored ? get32(block, at + 36) : get32(block, at + 40);
      const size_t data = dataStart + get32(block, at + 32);
      return std::vector<Span>{{0, 28}, {blockAt + at, blockAt + at + 44}, {data, data + stored}};
    };
    const std::vector<Span> spansA = spansOf(1), spansB = spansOf(3);
    for (int i = 0; i < 150; ++i) {
      Bytes bad = image;
      std::vector<size_t> hits;
      for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) {
        // Three tries in four hit the header or the block; the rest may land anywhere, the data
        // included.
        const size_t at = rng() % 4 ? rng() % tables : rng() % bad.size();
        const auto was = bad[at];
        bad[at] = static_cast<uint8_t>(rng());
        // A random byte equal to the old one changes nothing, so only bytes that really changed
        // count as hits.
        if (bad[at] != was) hits.push_back(at);
      }
      auto touched = [&](const std::vector<Span>& spans) {
        for (size_t at : hits)
          for (const Span& sp : spans)
            if (at >= sp.from && at < sp.to) return true;
        return false;
      };
      // Appended piece by piece: GCC 12 at -O3 misreads "F" + string (-Wrestrict).
      std::string folder = std::to_string(version);
      folder.insert(folder.begin(), 'F');
      folder += '_';
      folder += std::to_string(i);
      dir_.write(folder + ".dat", bad);
      ::testing::internal::CaptureStderr();
      const std::string a = read((folder + "/a.txt").c_str());
      const std::string b = read((folder + "/sub/b.bin").c_str());
      ::testing::internal::GetCapturedStderr();
      for (const auto& [got, want, spans] :
           {std::tuple{a, textA, spansA}, std::tuple{b, textOf(bytesB), spansB}}) {
        // Exact bytes and refusals are always fine; any other content is allowed only if a hit
        // fell inside that file's spans.
        if (got == want)
          ++exact;
        else if (got == "<fail>")
          ++refused;
        else
          EXPECT_TRUE(touched(spans)) << folder << ": other bytes though nothing of the file was hit";
      }
    }
  }
  // The damage is neither always fatal nor always harmless.
  EXPECT_GT(exact, 30);
  // Of the 600 reads (two versions, 150 images, two files), more than 30 must come out exact and
  // more than 30 refused.
  EXPECT_GT(refused, 30);
}

// A compressed entry that really decodes past the cap (a few hundred KB of
// longest matches) is refused before its output is allocated.
TEST_F(RouterTest, DecodedSizeAboveTheCapIsRefused) {
  // One byte past the cap, built from 'x' and then matches of distance 1.
  const uint64_t total = kMaxDecodedSize + 1;
  Bytes block(9, 0);
  block[8] = 0xFF;  // the escape byte
  block.push_back('x');
  uint64_t made = 1;
  while (made < total) {
    const uint64_t length = std::min<uint64_t>(kMaxMatch, total - made);
    // A tail shorter than kMinMatch is written as literal bytes.
    if (length < kMinMatch) {
      block.push_back('x');
      ++made;
      continue;
    }
    // Escape, m = length bits | extended | one-byte distance field 0 (distance 1).
    const uint64_t l = length - kMinMatch;
    block.push_back(0xFF);
    // For a length of 100, l = 96: the byte is (96 & 31) << 3 | 4 = 4 and the next is 96 >> 5 = 3,
    // and the decoder's (m >> 3 | x << 5) + 4 gives back 100. The byte is at most 0xFC, so it
    // stays below the escape and needs no adjusting.
    block.push_back(static_cast<uint8_t>(((l & 31) << 3) | 4));
    block.push_back(static_cast<uint8_t>(l >> 5));
    block.push_back(0);
    made += length;
  }
  // The head gives the decoded size and then the block's own length.
  set32(block, 0, static_cast<uint32_t>(total));
  set32(block, 4, static_cast<uint32_t>(block.size()));
  // Stored as is, then the entry made to claim the block compressed.
  ArchiveWriter w(4, BRINDLEWICK_ARCHIVE_KEY);
  // Stored so the writer keeps the block untouched, then the entry is patched to claim that size
  // and this compressed length.
  w.addFile("big.bin", block, false);
  w.addFile("small.txt", bytesOf("small"), false);
  Bytes plain = w.build();
  const ArchiveKey key = createKey(BRINDLEWICK_ARCHIVE_KEY);
  applyKey(plain.data(), plain.size(), 0, key);
  const size_t entry = get32(plain, 12) + get32(plain, 16) + 44;  // after the root
  set32(plain, entry + 36, static_cast<uint32_t>(total));
  set32(plain, entry + 40, static_cast<uint32_t>(block.size()));
  applyKey(plain.data(), plain.size(), 0, key);
  dir_.write("Resource.dat", plain);
  ::testing::internal::CaptureStderr();
  const int h = t().open("Resource/big.bin", 0, 0, 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The open fails, and the message names the cap in MiB (kMaxDecodedSize >> 20).
  EXPECT_EQ(h, 0);
  if (h) t().close(h);
  EXPECT_NE(err.find(std::to_string(kMaxDecodedSize >> 20) + " MiB"), std::string::npos) << err;
  // Only the one entry is refused; the archive still serves its other file.
  EXPECT_EQ(read("Resource/small.txt"), "small");
}

// Names the reader cannot tell apart are refused with both named; a file
// and a folder of one name are both kept.
TEST_F(RouterTest, WriterRefusesNamesDifferingOnlyInCase) {
  // A file "DUP" and a folder "Dup" may coexist, since a lookup for a file and one for a folder
  // are told apart.
  ArchiveWriter w(5, BRINDLEWICK_ARCHIVE_KEY);
  EXPECT_TRUE(w.addFile("DUP", bytesOf("the file")));
  EXPECT_TRUE(w.addFile("Dup/inner.txt", bytesOf("in the folder")));
  EXPECT_TRUE(w.addFolder("Dup"));
  EXPECT_TRUE(w.addFile("sub/Same.txt", bytesOf("one")));
  // "SUB" clashes with the folder "sub" already made by "sub/Same.txt"; clash() names the new name
  // first.
  EXPECT_FALSE(w.addFile("SUB/x.txt", bytesOf("x")));
  EXPECT_EQ(w.clash(), "SUB and sub");
  EXPECT_FALSE(w.addFile("sub/SAME.TXT", bytesOf("two")));
  EXPECT_EQ(w.clash(), "sub/SAME.TXT and sub/Same.txt");
  // The folder "dup" clashes with the folder "Dup" made earlier.
  EXPECT_FALSE(w.addFolder("dup"));
  writeArchive("Resource.dat", w);
  // The refused names left no entries: "dup" finds the file, "DUP/inner.txt" the folder's file,
  // and "sub/same.txt" the first file added.
  EXPECT_EQ(read("Resource/dup"), "the file");
  EXPECT_EQ(read("Resource/DUP/inner.txt"), "in the folder");
  EXPECT_EQ(read("Resource/sub/same.txt"), "one");
}

#ifdef PACK_TOOL
// Runs the packer given by PACK_TOOL through the shell on folders in the working directory, with
// its stderr saved to err.txt.
TEST_F(RouterTest, PackerRefusesClashingNamesAndKeepsFileBesideFolder) {
  dir_.write("In/DUP", "the file");
  dir_.write("In/Dup/inner.txt", "in the folder");
  const std::string cmd = std::string(PACK_TOOL) + " In Resource.dat 2> err.txt > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(read("Resource/dup"), "the file");
  EXPECT_EQ(read("Resource/dup/inner.txt"), "in the folder");

  dir_.write("Clash/Pic.png", "one");
  dir_.write("Clash/PIC.PNG", "two");
  const std::string clash = std::string(PACK_TOOL) + " Clash Clash.dat 2> err.txt > /dev/null";
  // Two names differing only in case make the packer exit nonzero, name both in its message and
  // leave no Clash.dat behind.
  EXPECT_NE(std::system(clash.c_str()), 0);
  const Bytes err = testsupport::readFile(dir_.path() + "/err.txt");
  const std::string message(err.begin(), err.end());
  EXPECT_NE(message.find("Pic.png"), std::string::npos) << message;
  EXPECT_NE(message.find("PIC.PNG"), std::string::npos) << message;
  EXPECT_FALSE(testsupport::fileExists(dir_.path() + "/Clash.dat"));
}
#endif

}  // namespace
}  // namespace archive
