// Game paths, plain and routed files, folder listings and atomic writes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "fixtures.h"
#include "platform/file_limits.h"
#include "platform/internal.h"
#include "platform/stream.h"

using namespace fixtures;

namespace {

// The Shift-JIS literals below are built into Shift-JIS game paths, and each must reach the same
// UTF-8 file whichever separator it uses.
TEST(Files, ShiftJisPathsWithA5CTrailByteOpenUtf8Files) {
  const std::string dir = makeTempDir();
  ::mkdir((dir + utf8(u8"画像")).c_str(), 0755);
  writeBytes(dir + utf8(u8"画像/属性関係表示.png"), "hello");
  // "表" and "ソ" end in 0x5C in Shift-JIS; '\' separators must still split.
  const std::string sjisName = "属性関係表示.png";
  // The name must hold a 0x5C byte. Without one, the '\\' spelling in the loop would only test
  // ordinary separators.
  ASSERT_NE(sjisName.find('\\'), std::string::npos);
  for (const std::string& path :
       {game(dir) + "画像/属性関係表示.png", game(dir) + "画像\\属性関係表示.png"}) {
    EXPECT_EQ(dxNativePath(path.c_str()), dir + utf8(u8"画像/属性関係表示.png"));
    EXPECT_EQ(dxGetFileSize(path.c_str()), 5) << dxSjisToUtf8(path);
    const int p = dxOpenPlainFile(path.c_str(), 0, 1, 0);
    ASSERT_GT(p, 0);
    char buf[8] = {};
    // The read asks for 8 bytes from a 5-byte file and returns the 5 it got. The zeroed buffer
    // keeps the text terminated for the compare.
    EXPECT_EQ(dxReadPlainFile(buf, 8, p), 5u);
    EXPECT_STREQ(buf, "hello");
    // End of file reads -1 after the short read, and the seek back to offset 1 turns it to 0, so
    // the flag follows the position.
    EXPECT_EQ(dxPlainFileEof(p), -1);
    EXPECT_EQ(dxSeekPlainFile(p, 1, 0), 0);
    EXPECT_EQ(dxTellPlainFile(p), 1);
    EXPECT_EQ(dxPlainFileEof(p), 0);
    EXPECT_EQ(dxPlainFileIdle(p), 1);
    EXPECT_EQ(dxClosePlainFile(p), 0);
    // Closing a handle that is already closed gives -1.
    EXPECT_EQ(dxClosePlainFile(p), -1);
  }
  // Converting in each direction must give back the other string unchanged.
  EXPECT_EQ(dxSjisToUtf8("ソ―～"), utf8(u8"ソ―～"));
  EXPECT_EQ(dxUtf8ToSjis(utf8(u8"ソ―～")), "ソ―～");
}

TEST(Files, ReadWholeFileGoesThroughTheStreamTable) {
  const std::string dir = makeTempDir();
  // Only one byte differs, at 12345, so a lost or shifted block shows up as a wrong size or a
  // misplaced 'y'.
  std::string big(200000, 'x');
  big[12345] = 'y';
  writeBytes(dir + "big.bin", big);
  std::vector<unsigned char> out;
  ASSERT_TRUE(dxReadWholeFile(game(dir + "big.bin").c_str(), out));
  ASSERT_EQ(out.size(), big.size());
  EXPECT_EQ(out[12345], 'y');
  EXPECT_FALSE(dxReadWholeFile(game(dir + "nothing.bin").c_str(), out));

  // A replaced table sees every open; null restores the plain one.
  static int opens = 0;
  StreamFunctionTable counting = *dxPlainStreamFunctions();
  counting.open = [](const char* p, int c, int u, int a) {
    ++opens;
    // The call is forwarded to the plain table, so files still open while they are counted.
    return dxPlainStreamFunctions()->open(p, c, u, a);
  };
  dxSetStreamFunctions(&counting);
  EXPECT_TRUE(dxReadWholeFile(game(dir + "big.bin").c_str(), out));
  EXPECT_EQ(dxGetFileSize(game(dir + "big.bin").c_str()), 200000);
  const int f = dxOpenFile(game(dir + "big.bin").c_str());
  EXPECT_GT(f, 0);
  dxDeleteHandle(f);
  // The whole-file read, the size query and dxOpenFile each open once through the replaced table,
  // which makes 3.
  EXPECT_EQ(opens, 3);
  // This must run before the test ends, because the installed table is a local that goes out of
  // scope.
  dxSetStreamFunctions(nullptr);
  EXPECT_EQ(dxStreamFunctions()->open, dxPlainStreamFunctions()->open);
}

TEST(Files, ListFolderSortsPlainFilesAndSkipsHidden) {
  const std::string dir = makeTempDir();
  for (const char8_t* name : {u8"b.bin", u8"A.bin", u8"a.bin", u8".hidden.bin", u8"第十章.bin", u8"あ.bin"}) {
    writeBytes(dir + utf8(name), "x");
  }
  ::mkdir((dir + "sub").c_str(), 0755);
  std::vector<std::string> names;
  ASSERT_TRUE(dxListFolder(game(dir).c_str(), names));
  // Byte order of the Shift-JIS names: ASCII, then "あ" (0x82A0), then "第" (0x91E6).
  const std::vector<std::string> expected = {"A.bin", "a.bin", "b.bin", "あ.bin", "第十章.bin"};
  // 'A' (0x41) comes before 'a' (0x61), so the names are sorted by their bytes, not compared
  // without case.
  EXPECT_EQ(names, expected);
  EXPECT_FALSE(dxListFolder(game(dir + "missing").c_str(), names));
  // A failed listing clears the vector rather than keeping the last result.
  EXPECT_TRUE(names.empty());
}

TEST(Files, AtomicWriteReplacesOrKeepsTheOldFile) {
  const std::string dir = makeTempDir();
  const std::string path = game(dir) + "表.bin";
  ASSERT_TRUE(dxWriteFileAtomic(path.c_str(), "first", 5));
  EXPECT_EQ(readBytes(dir + utf8(u8"表.bin")), "first");
  ASSERT_TRUE(dxWriteFileAtomic(path.c_str(), "second!", 7));
  EXPECT_EQ(readBytes(dir + utf8(u8"表.bin")), "second!");
  // A successful replace must leave no '.tmp' sibling behind.
  EXPECT_NE(::access((dir + utf8(u8"表.bin.tmp")).c_str(), F_OK), 0);

  // The temporary cannot be made: a folder stands in its place.
  ::mkdir(platform::testing::nextAtomicTempPath(path.c_str()).c_str(), 0755);
  // With the temporary path taken by a folder, the write returns false before it touches the
  // target.
  EXPECT_FALSE(dxWriteFileAtomic(path.c_str(), "third", 5));
  EXPECT_EQ(readBytes(dir + utf8(u8"表.bin")), "second!");
  // Nor into a missing folder.
  EXPECT_FALSE(dxWriteFileAtomic(game(dir + "no/such.bin").c_str(), "x", 1));
}

TEST(Files, FindFirstListsThroughTheTable) {
  const std::string dir = makeTempDir();
  writeBytes(dir + "b.bin", "12");
  writeBytes(dir + "a.txt", "1");
  const StreamFunctionTable* t = dxPlainStreamFunctions();
  StreamFindInfo info{};
  const int h = t->findFirst((game(dir) + "*.bin").c_str(), &info);
  ASSERT_GT(h, 0);
  EXPECT_STREQ(info.name, "b.bin");
  EXPECT_EQ(info.size, 2);
  // Only b.bin matches '*.bin', so findNext gives -1 at once.
  EXPECT_EQ(t->findNext(h, &info), -1);
  EXPECT_EQ(t->findClose(h), 0);
  // '*.*' matches both files, which come back in name order, a.txt and then b.bin.
  const int all = t->findFirst((game(dir) + "*.*").c_str(), &info);
  ASSERT_GT(all, 0);
  EXPECT_STREQ(info.name, "a.txt");
  EXPECT_EQ(t->findNext(all, &info), 0);
  EXPECT_STREQ(info.name, "b.bin");
  t->findClose(all);
}

TEST(Files, ArchiveSettingsAreKeptAsGiven) {
  dxSetArchiveExtension("dat");
  EXPECT_STREQ(dxArchiveExtensionSetting(), "dat");
  dxSetArchiveExtension(nullptr);
  // A null extension reads back as an empty string, while a null key reads back as null.
  EXPECT_STREQ(dxArchiveExtensionSetting(), "");
  dxSetArchiveKey("BrndWick");
  ASSERT_NE(dxArchiveKeySetting(), nullptr);
  EXPECT_STREQ(dxArchiveKeySetting(), "BrndWick");
  dxSetArchiveKey(nullptr);
  EXPECT_EQ(dxArchiveKeySetting(), nullptr);
}

}  // namespace

// A warning is said once; a flood of distinct ones (a hostile file's decode
// errors) does not keep every line for ever, so an old one is said again.
TEST(Files, WarnOnceSaysALineOnceAndForgetsAfterAFlood) {
  // Stderr is captured so the 5000 warnings stay out of the test log, and the text is thrown away
  // at the end.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(platform::warnOnce("warn-once: first"));
  EXPECT_FALSE(platform::warnOnce("warn-once: first"));
  for (int i = 0; i < 5000; ++i) platform::warnOnce("warn-once: flood " + std::to_string(i));
  // The flood has pushed the first line out of memory, so it counts as new and returns true again.
  EXPECT_TRUE(platform::warnOnce("warn-once: first"));
  testing::internal::GetCapturedStderr();
}
