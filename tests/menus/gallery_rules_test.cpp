// The gallery's unlock rules over saved records, without a scene.
#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "menus/gallery/gallery_tables.h"
#include "shell/system_data.h"

namespace {

using namespace gallery;
using Indices = std::set<int>;

// The 36 chapter records of a fresh save, as the game builds them.
SystemData freshSave() {
  // Records are built chapter by chapter with the three difficulties of each chapter next to each
  // other, so index 3 is chapter 2 in normal, and a test that truncates the list relies on this
  // order.
  SystemData data;
  // The suffix is picked by the difficulty d, so kDifficultyCount must not exceed these 3 entries.
  static const char* const kSuffixes[3] = {"", "_HARD", "_NIGHTMARE"};
  for (int c = 1; c <= kChapterCount; ++c) {
    for (int d = 0; d < kDifficultyCount; ++d) {
      data.stageRecords.emplace_back("STAGE" + std::to_string(c) + kSuffixes[d]);
      // The constructor takes only the name, so the difficulty is set on the record just added.
      data.stageRecords.back().difficulty = d;
    }
  }
  return data;
}

// Turns any indexable flag array into the set of positions holding a true or non-zero value, so
// whole unlock results compare as sets; for example, flags {1, 0, 1} give {0, 2}.
template <class Array>
Indices setOf(const Array& flags) {
  Indices out;
  for (size_t i = 0; i < flags.size(); ++i) {
    if (flags[i]) out.insert(static_cast<int>(i));
  }
  return out;
}

// A saved record change: gallery chapter (0..11), difficulty, and the marks.
struct RecordMark {
  // Gallery chapters are 0-based, while chapterRecordIndex takes the saved 1-based chapter, so the
  // test adds 1 before the lookup.
  int chapter;
  int difficulty;
  // Only the value 1 counts as a clear: a case with 2 opens nothing.
  int cleared;
  int gameOvers;
};

// Expected sets are complete, not added on top of a base: character 0 and tracks 0..2 appear even
// in the fresh-save case.
struct UnlockCase {
  const char* name;
  std::vector<RecordMark> marks;
  bool debug;
  Indices tracks;
  Indices pictures;
  Indices characters;
};

TEST(GalleryRules, UnlocksFollowTheSavedRecords) {
  const Indices firstTracks = {0, 1, 2};
  Indices allTracks;
  // Debug cases expect every track index from 0 to kTrackCount - 1.
  for (int k = 0; k < kTrackCount; ++k) allTracks.insert(k);
  // A clear in any difficulty opens the same entries; a game over in chapter k opens one picture
  // and no track; debug changes the tracks only, and pictures and characters still follow the
  // records.
  const UnlockCase cases[] = {
      {"fresh save", {}, false, firstTracks, {}, {0}},
      {"chapter 1 cleared in normal", {{0, 0, 1, 0}}, false, {0, 1, 2, 3, 4}, {0}, {0, 2}},
      {"chapter 1 cleared only in hard", {{0, 1, 1, 0}}, false, {0, 1, 2, 3, 4}, {0}, {0, 2}},
      {"chapter 1 cleared only in nightmare", {{0, 2, 1, 0}}, false, {0, 1, 2, 3, 4}, {0}, {0, 2}},
      {"a cleared mark other than 1 is no clear", {{0, 0, 2, 0}}, false, firstTracks, {}, {0}},
      {"chapter 2 cleared", {{1, 0, 1, 0}}, false, {0, 1, 2, 5, 10}, {}, {0, 3, 4}},
      {"chapter 7 cleared opens Miria and Jack", {{6, 1, 1, 0}}, false, {0, 1, 2, 16}, {7}, {0}},
      {"one game over in chapter 1", {{0, 0, 0, 1}}, false, firstTracks, {1}, {0}},
      {"a game over in nightmare counts", {{9, 2, 0, 3}}, false, firstTracks, {11}, {0}},
      {"another's game over", {{10, 0, 0, 1}}, false, firstTracks, {12}, {0}},
      {"final chapter cleared and lost", {{11, 1, 1, 1}}, false, {0, 1, 2, 20, 21}, {13, 14}, {0, 14, 15}},
      {"debug opens every track and nothing else", {}, true, allTracks, {}, {0}},
      {"debug with a clear", {{3, 0, 1, 0}}, true, allTracks, {}, {0, 1}},
  };
  for (const UnlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    SystemData data = freshSave();
    for (const RecordMark& m : c.marks) {
      StageRecord& r =
          data.stageRecords[static_cast<size_t>(chapterRecordIndex(m.chapter + 1, m.difficulty))];
      r.cleared = m.cleared;
      r.gameOvers = m.gameOvers;
    }
    // Progress is derived once from the records; the debug flag reaches trackUnlocks only, which
    // is why the debug cases still expect the record-driven pictures and characters.
    const ChapterProgress progress = chapterProgress(data);
    EXPECT_EQ(setOf(trackUnlocks(progress, c.debug)), c.tracks);
    EXPECT_EQ(setOf(pictureUnlocks(progress)), c.pictures);
    EXPECT_EQ(setOf(characterUnlocks(progress)), c.characters);
  }
}

// Every record is both cleared and lost, so every table entry must open; comparing counts is
// enough because setOf holds no duplicates.
TEST(GalleryRules, EverythingClearedAndLostOpensEveryPictureAndCharacter) {
  SystemData data = freshSave();
  for (StageRecord& r : data.stageRecords) {
    r.cleared = 1;
    r.gameOvers = 1;
  }
  const ChapterProgress progress = chapterProgress(data);
  EXPECT_EQ(setOf(trackUnlocks(progress, false)).size(), static_cast<size_t>(kTrackCount));
  EXPECT_EQ(setOf(pictureUnlocks(progress)).size(), static_cast<size_t>(kPictureCount));
  EXPECT_EQ(setOf(characterUnlocks(progress)).size(), static_cast<size_t>(kCharacterCount));
}

TEST(GalleryRules, ARecordListCutShortOpensNothingPastIt) {
  SystemData data = freshSave();
  // Only indices 0..3 remain: chapter 1 in all three difficulties and chapter 2 in normal.
  data.stageRecords.erase(data.stageRecords.begin() + 4, data.stageRecords.end());  // most chapters missing
  // Index 3 is chapter 2 normal, so the expected characters {0, 3, 4} match the "chapter 2
  // cleared" case; chapterProgress must treat the missing chapters as not cleared rather than read
  // past the list.
  data.stageRecords[3].cleared = 1;
  const ChapterProgress progress = chapterProgress(data);
  EXPECT_EQ(setOf(characterUnlocks(progress)), (Indices{0, 3, 4}));
  EXPECT_FALSE(progress.cleared[11]);
}

struct TitleCase {
  const char* name;
  // Only the value 1 marks a title as won; a flag of 2 counts for nothing.
  std::vector<std::pair<int, int16_t>> flags;  // title, flag value
  int won;
  int completion;
  Indices conditionsShown;
};

TEST(GalleryRules, TitlesCompletionAndConditions) {
  // Completion matches won * 100 / 12 truncated: 1 title gives 8, 5 give 41, 12 give 100. Titles
  // 0..2 always show their conditions, and a won title shows its own and its neighbours'; for
  // example, wins 0, 3, 6, 8, 9 cover 0..10.
  const TitleCase cases[] = {
      {"none", {}, 0, 0, {0, 1, 2}},
      {"a flag of 2 is not a win", {{5, 2}}, 0, 0, {0, 1, 2}},
      {"one in the middle opens its neighbours", {{5, 1}}, 1, 8, {0, 1, 2, 4, 5, 6}},
      {"the last title has no next", {{11, 1}}, 1, 8, {0, 1, 2, 10, 11}},
      {"five", {{0, 1}, {3, 1}, {6, 1}, {8, 1}, {9, 1}}, 5, 41, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"all twelve",
       {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}},
       12,
       100,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    SystemData data = freshSave();
    for (const auto& [title, value] : c.flags) data.titleFlags[title] = value;
    EXPECT_EQ(titlesWonCount(data), c.won);
    EXPECT_EQ(titleCompletion(data), c.completion);
    Indices shown;
    // The probe runs from -1 to kTitleCount so that out-of-range indices must also report false.
    for (int k = -1; k <= kTitleCount; ++k) {
      if (titleConditionsShown(data, k)) shown.insert(k);
    }
    EXPECT_EQ(shown, c.conditionsShown);
  }
}

struct GolemCase {
  const char* name;
  std::vector<std::string> made;
  // Indices follow the gallery order, not the order in which golems were made; making a kind twice
  // shows it once.
  Indices shown;  // gallery order
};

TEST(GalleryRules, GolemProfilesFollowTheKindsMade) {
  const GolemCase cases[] = {
      {"none", {}, {}},
      {"only feather golems", {"フェザーゴーレム", "フェザーゴーレム"}, {4}},
      {"only rock golems", {"ロックゴーレム"}, {3}},
      {"fire and bomber", {"ファイアーゴーレム", "ボンバーゴーレム"}, {5, 6}},
      {"an unknown name counts nowhere", {"結晶ゴーレム"}, {}},
      {"every kind",
       {"キノゴーレム", "フラワーゴーレム", "シルクゴーレム", "ロックゴーレム", "フェザーゴーレム",
        "ファイアーゴーレム", "ボンバーゴーレム", "しまぱんゴーレム"},
       {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const GolemCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameStatistics statistics;
    for (const std::string& name : c.made) statistics.addGolem(name);
    Indices shown;
    // The out-of-range indices -1 and kGolemCount are probed too and must stay hidden.
    for (int g = -1; g <= kGolemCount; ++g) {
      if (golemShown(statistics, g)) shown.insert(g);
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST(GalleryRules, EvaluationRowsAndPages) {
  SystemData data = freshSave();
  std::vector<ChapterEntry> rows = evaluationRows(data);
  // 12 chapters times 3 difficulties; row index = 3 * (chapter - 1) + difficulty, so 3 * 4 + 2 is
  // chapter 5 in nightmare.
  ASSERT_EQ(rows.size(), 36u);
  EXPECT_EQ(evaluationPageCount(36), 3);
  EXPECT_EQ(rows[3 * 4 + 2].label, "第五章");
  // The trailing spaces are part of the expected subtitle.
  EXPECT_EQ(rows[3 * 5 + 1].subtitle, "Enemy  ");

  // Records past the 36 chapter records become extra rows, one per record, labelled as the extra
  // stage with the record name as subtitle.
  for (const char* name : {"Ex1", "Ex2", "Ex3", "Ex4", "Ex5"}) data.stageRecords.emplace_back(name);
  rows = evaluationRows(data);
  ASSERT_EQ(rows.size(), 41u);
  EXPECT_EQ(rows[40].label, "エクストラステージ");
  EXPECT_EQ(rows[40].subtitle, "Ex5");
  // A chapter page holds 12 rows and an extra page 4 (one per card): 36 rows give 3 pages, 40 rows
  // give 4, 41 rows give 5.
  EXPECT_EQ(evaluationPageCount(40), 4);
  EXPECT_EQ(evaluationPageCount(41), 5);

  struct RowCase {
    int page, card, difficulty, rows, row;
  };
  // On chapter pages, row = 12 * page + 3 * card + difficulty; for example, page 2, card 3, hard
  // gives 24 + 9 + 1 = 34. On extra pages, row = 36 + 4 * (page - 3) + card and the difficulty is
  // ignored. Any row at or past the row count gives -1.
  const RowCase cases[] = {
      {0, 0, 0, 36, 0},  {0, 1, 2, 36, 5},  {2, 3, 1, 36, 34}, {2, 3, 2, 36, 35}, {3, 0, 0, 41, 36},
      {3, 3, 2, 41, 39}, {4, 0, 1, 41, 40}, {4, 1, 0, 41, -1}, {3, 0, 0, 36, -1},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " card " << c.card);
    EXPECT_EQ(evaluationRow(c.page, c.card, c.difficulty, c.rows), c.row);
  }
}

TEST(GalleryRules, TablesHaveTheirSizesAndTrackFiles) {
  EXPECT_EQ(titleTable().size(), static_cast<size_t>(kTitleCount));
  EXPECT_EQ(trackTable().size(), static_cast<size_t>(kTrackCount));
  EXPECT_EQ(pictureTable().size(), static_cast<size_t>(kPictureCount));
  EXPECT_EQ(characterTable().size(), static_cast<size_t>(kCharacterCount));
  EXPECT_EQ(golemTable().size(), static_cast<size_t>(kGolemCount));
  EXPECT_EQ(trackPath(trackTable()[0]), "Resource/音響/BGM/Brindlewick.mp3");
  // Track 12's comment list holds 5 lines.
  EXPECT_EQ(trackTable()[12].comments.size(), 5u);
  // Every golem of the gallery is a kind the statistics count.
  for (int g = 0; g < kGolemCount; ++g) {
    GameStatistics statistics;
    // The gallery's golem names must be the same strings that the statistics count, or that golem
    // could never be shown.
    statistics.addGolem(golemTable()[static_cast<size_t>(g)].name);
    EXPECT_TRUE(golemShown(statistics, g)) << g;
  }
}

}  // namespace

// Every chapter alone, cleared and lost apart: the tracks, pictures and
// characters each opens, as the gallery's tables name them. The difficulty
// of the record turns with the chapter, as any of the three counts.
struct ChapterCase {
  // Lost pictures run 1..6 for chapters 0..5 and 8..13 for chapters 6..11, skipping 7, which the
  // chapter 6 clear opens.
  int chapter;  // 0..11
  Indices clearedTracks, clearedPictures, clearedCharacters;
  int lostPicture;
};

TEST(GalleryRules, EachChapterClearedAndLostOpensItsOwnEntries) {
  const ChapterCase cases[] = {
      {0, {3, 4}, {0}, {2}, 1}, {1, {5, 10}, {}, {3, 4}, 2},   {2, {6, 7}, {}, {5, 6, 7}, 3},
      {3, {8, 9}, {}, {1}, 4},  {4, {11, 12, 13}, {}, {8}, 5}, {5, {}, {}, {9, 10, 11, 12}, 6},
      {6, {16}, {7}, {}, 8},    {7, {14}, {}, {}, 9},          {8, {15, 17, 18}, {}, {13}, 10},
      {9, {19}, {}, {}, 11},    {10, {}, {}, {}, 12},          {11, {20, 21}, {14}, {14, 15}, 13},
  };
  const Indices alwaysTracks = {0, 1, 2};
  for (const ChapterCase& c : cases) {
    // The difficulty rotates normal, hard, nightmare with the chapter, so each difficulty is
    // exercised by four chapters.
    const int difficulty = c.chapter % kDifficultyCount;
    const size_t record = static_cast<size_t>(chapterRecordIndex(c.chapter + 1, difficulty));
    {
      SCOPED_TRACE(testing::Message() << "chapter " << c.chapter << " cleared");
      SystemData data = freshSave();
      data.stageRecords[record].cleared = 1;
      const ChapterProgress progress = chapterProgress(data);
      // The expected sets are the always-open entries plus this chapter's own.
      Indices tracks = alwaysTracks;
      tracks.insert(c.clearedTracks.begin(), c.clearedTracks.end());
      Indices characters = {0};
      characters.insert(c.clearedCharacters.begin(), c.clearedCharacters.end());
      EXPECT_EQ(setOf(trackUnlocks(progress, false)), tracks);
      EXPECT_EQ(setOf(pictureUnlocks(progress)), c.clearedPictures);
      EXPECT_EQ(setOf(characterUnlocks(progress)), characters);
    }
    {
      SCOPED_TRACE(testing::Message() << "chapter " << c.chapter << " lost");
      SystemData data = freshSave();
      data.stageRecords[record].gameOvers = 1;
      const ChapterProgress progress = chapterProgress(data);
      // A game over opens only its picture: no track and no character beyond character 0.
      EXPECT_EQ(setOf(trackUnlocks(progress, false)), alwaysTracks);
      EXPECT_EQ(setOf(pictureUnlocks(progress)), (Indices{c.lostPicture}));
      EXPECT_EQ(setOf(characterUnlocks(progress)), (Indices{0}));
    }
  }
}
