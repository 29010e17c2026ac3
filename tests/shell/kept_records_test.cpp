// Progress in the save is never dropped silently: records of stages this run
// does not know are written back, and what cannot be written back is copied
// aside first with a line on stderr.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dx.h"
#include "shell/system_data.h"
#include "support/headless.h"

namespace {

using Bytes = std::vector<unsigned char>;

void write16(Bytes& b, size_t at, int v) {
  b[at] = static_cast<unsigned char>(v & 0xFF);
  b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
int read16(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

// One record as the file holds it: name, then 23 int16 (cleared the third).
Bytes entry(const std::string& name, int cleared, int total) {
  Bytes b(2 + name.size() + 46, 0);
  write16(b, 0, static_cast<int>(name.size()));
  for (size_t i = 0; i < name.size(); ++i) b[2 + i] = static_cast<unsigned char>(name[i]);
  const size_t fields = 2 + name.size();
  write16(b, fields + 4, cleared);
  write16(b, fields + 2 * (9 + 4 + 4), total);  // scores[4]
  return b;
}

class KeptRecords : public ::testing::Test {
 protected:
  Bytes saveBytes() const { return testsupport::readFile(dir.path() + "/SYSTEM_DATA.bin"); }
  std::string extra(const char* name) const { return dir.path() + "/ExStageData/" + name; }

  testsupport::TempDir dir;
  testsupport::ChangeDir here{dir.path()};
};

TEST_F(KeptRecords, ExtraStageMissingAtASaveKeepsItsProgressForItsReturn) {
  dir.write("ExStageData/ExStage1.bin", "x");
  dir.write("ExStageData/ExStage2.bin", "x");
  {
    SystemData data = makeDefaultSystemData();
    ASSERT_EQ(data.stageRecords.size(), 38u);
    data.stageRecords[36].cleared = 1;
    data.stageRecords[36].scores[4] = 77;
    data.save(0);
  }
  // The file goes away for a while; the game is played and saves.
  std::filesystem::rename(extra("ExStage1.bin"), dir.path() + "/ExStage1.bin.away");
  {
    SystemData data = makeDefaultSystemData();
    ASSERT_EQ(data.stageRecords.size(), 37u);
    data.stageRecords[0].cleared = 1;
    data.save(0);
  }
  std::filesystem::rename(dir.path() + "/ExStage1.bin.away", extra("ExStage1.bin"));
  SystemData back = makeDefaultSystemData();
  ASSERT_EQ(back.stageRecords.size(), 38u);
  EXPECT_EQ(back.stageRecords[36].name, "ExStage1");
  EXPECT_EQ(back.stageRecords[36].cleared, 1);
  EXPECT_EQ(back.stageRecords[36].scores[4], 77);
  EXPECT_EQ(back.stageRecords[0].cleared, 1);
  EXPECT_TRUE(back.keptRecords.empty());
}

// Records naming no stage are written back as they were, after the others,
// so the file keeps its size and older copies still read it.
TEST_F(KeptRecords, UnknownRecordsAreWrittenBackUnchanged) {
  Bytes file = savefile::encode(makeDefaultSystemData());
  Bytes unknown;
  for (int i = 0; i < 500; ++i) {
    const Bytes e = entry("ExGone" + std::to_string(i), 1, 100 + i);
    unknown.insert(unknown.end(), e.begin(), e.end());
  }
  file.insert(file.end(), unknown.begin(), unknown.end());
  write16(file, savefile::kCountOffset, 36 + 500);
  dir.write("SYSTEM_DATA.bin", file);

  SystemData data = makeDefaultSystemData();
  EXPECT_EQ(data.keptRecords.size(), 500u);
  data.stageRecords[3].cleared = 1;
  data.save(0);
  const Bytes saved = saveBytes();
  ASSERT_EQ(saved.size(), file.size());
  EXPECT_EQ(read16(saved, savefile::kCountOffset), 536);
  EXPECT_TRUE(std::equal(unknown.begin(), unknown.end(), saved.end() - static_cast<long>(unknown.size())));

  // The reset wipes progress on the player's word, kept records with it.
  data.reset();
  EXPECT_EQ(read16(saveBytes(), savefile::kCountOffset), 36);
}

// A record repeated in the file is written back once: the file as it was is
// copied aside first, with one line.
TEST_F(KeptRecords, RepeatedRecordsLeaveACopyOfTheFile) {
  const struct {
    const char* what;
    std::vector<const char*> added;  // after the 36 chapter records
    size_t kept;
  } cases[] = {
      {"a chapter's record twice", {"STAGE2"}, 0},
      {"an unknown record twice", {"ExGone", "ExGone"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir.path() + "/" + savefile::kDamagedName);
    Bytes file = savefile::encode(makeDefaultSystemData());
    for (const char* name : c.added) {
      const Bytes e = entry(name, 1, 5);
      file.insert(file.end(), e.begin(), e.end());
    }
    write16(file, savefile::kCountOffset, 36 + static_cast<int>(c.added.size()));
    dir.write("SYSTEM_DATA.bin", file);
    ::testing::internal::CaptureStderr();
    SystemData data = makeDefaultSystemData();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(testsupport::readFile(dir.path() + "/" + savefile::kDamagedName), file);
    EXPECT_NE(err.find("repeated"), std::string::npos) << err;
    EXPECT_EQ(data.keptRecords.size(), c.kept);
  }
}

// More records than the file's count can hold: the old file is copied aside
// before the save leaves some out.
TEST_F(KeptRecords, RecordsBeyondTheCountLeaveACopyOfTheFile) {
  SystemData data = makeDefaultSystemData();
  data.save(0);
  const Bytes before = saveBytes();
  for (size_t i = 0; i < savefile::kMaxRecords; ++i) data.keptRecords.push_back(entry("ExGone", 0, 0));
  ::testing::internal::CaptureStderr();
  data.save(0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(testsupport::readFile(dir.path() + "/" + savefile::kDroppedName), before);
  EXPECT_NE(err.find(savefile::kDroppedName), std::string::npos) << err;
  EXPECT_EQ(read16(saveBytes(), savefile::kCountOffset), static_cast<int>(savefile::kMaxRecords));
}

}  // namespace
