// The atomic write under odd moments: two copies of the game saving into one
// folder, a link or a leftover where the temporary goes, a power cut.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/file_limits.h"

using namespace fixtures;

namespace {

// Two processes writing one file over and over: every write of each must
// succeed (a failed save ends the game), and the file is always one of
// theirs, whole.
TEST(AtomicWrite, TwoCopiesSavingIntoOneFolderNeverFail) {
  const std::string dir = makeTempDir();
  const std::string path = game(dir) + "SYSTEM_DATA.bin";
  const std::string mine(7000, 'p'), theirs(7000, 'c');
  constexpr int kWrites = 300;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failed = 0;
    for (int i = 0; i < kWrites; ++i)
      failed += dxWriteFileAtomic(path.c_str(), theirs.data(), theirs.size()) ? 0 : 1;
    ::_exit(failed > 0 ? 1 : 0);
  }
  int failed = 0;
  for (int i = 0; i < kWrites; ++i)
    failed += dxWriteFileAtomic(path.c_str(), mine.data(), mine.size()) ? 0 : 1;
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(failed, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other copy's writes failed";
  const std::string now = readBytes(dir + "SYSTEM_DATA.bin");
  EXPECT_TRUE(now == mine || now == theirs);
}

// The temporary is made anew, never written through what stands at its name.
TEST(AtomicWrite, LinkOrLeftoverAtTheTemporaryIsReplacedNotFollowed) {
  const std::string dir = makeTempDir();
  const std::string path = game(dir) + "save.bin";
  writeBytes(dir + "victim.txt", "keep me");

  const std::string link = platform::testing::nextAtomicTempPath(path.c_str());
  ASSERT_EQ(::symlink((dir + "victim.txt").c_str(), link.c_str()), 0);
  ASSERT_TRUE(dxWriteFileAtomic(path.c_str(), "saved", 5));
  EXPECT_EQ(readBytes(dir + "victim.txt"), "keep me");
  EXPECT_EQ(readBytes(dir + "save.bin"), "saved");
  struct stat st;
  EXPECT_EQ(::lstat((dir + "save.bin").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the save must be a file, not the planted link";

  // A leftover file of that name (a save that died half way) is replaced.
  const std::string leftover = platform::testing::nextAtomicTempPath(path.c_str());
  writeBytes(leftover, "half a save, and longer than the new one");
  ASSERT_TRUE(dxWriteFileAtomic(path.c_str(), "again", 5));
  EXPECT_EQ(readBytes(dir + "save.bin"), "again");
  EXPECT_NE(::access(leftover.c_str(), F_OK), 0);
}

// A live copy's temporary is its own; dead ones and the old fixed name go.
TEST(AtomicWrite, OnlyTemporariesOfGoneProcessesAreCleared) {
  const std::string dir = makeTempDir();
  const std::string path = game(dir) + "save.bin";
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string live = dir + "save.bin.tmp." + std::to_string(::getppid()) + ".4";
  const std::string dead = dir + "save.bin.tmp." + std::to_string(gone) + ".2";
  writeBytes(live, "another copy, mid-save");
  writeBytes(dead, "a crashed copy's");
  writeBytes(dir + "save.bin.tmp", "an older version's");
  ASSERT_TRUE(dxWriteFileAtomic(path.c_str(), "x", 1));
  EXPECT_EQ(readBytes(live), "another copy, mid-save");
  EXPECT_NE(::access(dead.c_str(), F_OK), 0);
  EXPECT_NE(::access((dir + "save.bin.tmp").c_str(), F_OK), 0);
}

std::vector<std::string>* g_steps = nullptr;
void record(const char* step, const std::string& path) {
  if (g_steps) g_steps->push_back(std::string(step) + " " + path.substr(path.rfind('/') + 1));
}

// A power cut after the rename must find the new bytes and the new name on
// the disk: the file is synced before it is renamed, its folder after.
TEST(AtomicWrite, FileSyncedBeforeTheRenameAndFolderAfter) {
  const std::string dir = makeTempDir();
  const std::string path = game(dir) + "save.bin";
  const std::string tmp = platform::testing::nextAtomicTempPath(path.c_str());
  std::vector<std::string> steps;
  g_steps = &steps;
  platform::testing::setAtomicWriteObserver(record);
  const bool ok = dxWriteFileAtomic(path.c_str(), "bytes", 5);
  platform::testing::setAtomicWriteObserver(nullptr);
  g_steps = nullptr;
  ASSERT_TRUE(ok);
  const std::string folder = dir.substr(0, dir.size() - 1);
  const std::vector<std::string> want = {"synced file " + tmp.substr(tmp.rfind('/') + 1), "renamed save.bin",
                                         "synced folder " + folder.substr(folder.rfind('/') + 1)};
  EXPECT_EQ(steps, want);
}

}  // namespace
