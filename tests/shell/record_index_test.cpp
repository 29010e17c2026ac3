// Where chapters lie in the record list, and the per-chapter questions the
// stage select, the battle and the gallery ask of it.
#include <string>

#include "gtest/gtest.h"
#include "shell/system_data.h"
#include "support/headless.h"

namespace {

// Each test runs in a fresh temp folder, so the save file that makeDefaultSystemData writes lands
// there.
class RecordIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::startHeadlessRun();
    dir_ = std::make_unique<testsupport::TempDir>();
    cd_ = std::make_unique<testsupport::ChangeDir>(dir_->path());
    data = makeDefaultSystemData();
  }
  void TearDown() override {
    // The working folder is restored before the temp folder is deleted; the explicit resets fix
    // that order.
    cd_.reset();
    dir_.reset();
  }

  SystemData data;

 private:
  std::unique_ptr<testsupport::TempDir> dir_;
  std::unique_ptr<testsupport::ChangeDir> cd_;
};

// For every chapter and difficulty, the index maps back to its chapter, and the record found holds
// the name STAGE<chapter> plus that difficulty's suffix. The first extra record and -1 are not
// chapter records.
TEST_F(RecordIndex, ChapterRecordsSitWhereTheirNamesSay) {
  static const char* const kSuffixes[3] = {"", "_HARD", "_NIGHTMARE"};
  for (int chapter = 1; chapter <= kChapterCount; ++chapter) {
    for (int d = 0; d < kDifficultyCount; ++d) {
      const int index = chapterRecordIndex(chapter, d);
      ASSERT_TRUE(isChapterRecord(index));
      EXPECT_EQ(recordChapter(index), chapter);
      const StageRecord* record = data.chapterRecord(chapter, d);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->name, "STAGE" + std::to_string(chapter) + kSuffixes[d]);
    }
  }
  EXPECT_FALSE(isChapterRecord(kFirstExtraRecord));
  EXPECT_FALSE(isChapterRecord(-1));
}

TEST_F(RecordIndex, OutOfRangeAsksGiveNothing) {
  // Chapters run from 1 to 12 and difficulties from 0 to 2; each case lies just outside one of
  // those ranges.
  const struct { int chapter, difficulty; } cases[] = {{0, 0}, {13, 0}, {1, -1}, {1, 3}, {-5, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chapter << "/" << c.difficulty);
    EXPECT_EQ(data.chapterRecord(c.chapter, c.difficulty), nullptr);
  }
  EXPECT_EQ(data.recordAt(-1), nullptr);
  EXPECT_EQ(data.recordAt(static_cast<int>(data.stageRecords.size())), nullptr);
  EXPECT_FALSE(data.chapterCleared(0));
  EXPECT_FALSE(data.chapterOpened(13));

  // A list cut short (a damaged build of the records) is never read past.
  data.stageRecords.erase(data.stageRecords.begin() + 5, data.stageRecords.end());
  // Only records 0 to 4 are left. Chapter 2 at difficulty 1 is record 4 and is still there, while
  // difficulty 2 would be record 5 and gives null. None of chapter 3's records are left, so it
  // reads as not opened.
  EXPECT_EQ(data.chapterRecord(2, 2), nullptr);
  EXPECT_NE(data.chapterRecord(2, 1), nullptr);
  EXPECT_FALSE(data.chapterOpened(3));
}

// The marks written on one record, then what the three chapter questions should answer.
struct MarkCase {
  const char* name;
  int difficulty;
  int unlocked, cleared, gameOvers;
  bool opened, wasCleared, lost;
};

// Each case starts from fresh defaults and marks chapter 7 at a single difficulty. A mark at any
// difficulty answers for the whole chapter, but only a cleared value of 1 counts and only a
// positive game-over count counts. Chapters 6 and 8 must stay unchanged.
TEST_F(RecordIndex, AnyDifficultyAnswersForTheChapter) {
  const MarkCase cases[] = {
      {"nothing", 0, 0, 0, 0, false, false, false},
      {"opened in hard", 1, 1, 0, 0, true, false, false},
      {"cleared in nightmare", 2, 1, 1, 0, true, true, false},
      {"a cleared mark of 2 is no clear", 0, 0, 2, 0, false, false, false},
      {"one game over", 1, 0, 0, 1, false, false, true},
      {"a negative count is no game over", 2, 0, 0, -1, false, false, false},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    data = makeDefaultSystemData();
    StageRecord& r = *data.recordAt(chapterRecordIndex(7, c.difficulty));
    r.unlocked = c.unlocked;
    r.cleared = c.cleared;
    r.gameOvers = c.gameOvers;
    EXPECT_EQ(data.chapterOpened(7), c.opened);
    EXPECT_EQ(data.chapterCleared(7), c.wasCleared);
    EXPECT_EQ(data.chapterGameOver(7), c.lost);
    // The neighbours stay as they were.
    EXPECT_FALSE(data.chapterCleared(6));
    EXPECT_FALSE(data.chapterOpened(8));
  }
}

}  // namespace
