// The persistent system data: play statistics, one record per stage and
// difficulty, the progress and title flags, and the save file
// "SYSTEM_DATA.bin" that carries them with the three option settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/session.h"

// The eight progress flags of SystemData::flags.
enum SaveFlag {
  SAVE_FLAG_EXTRA_UNLOCKED = 0,
  SAVE_FLAG_SUB_SCENARIO_MODE = 1,
  SAVE_FLAG_RESERVED2 = 2,
  SAVE_FLAG_NIGHTMARE_UNLOCKED = 3,
  SAVE_FLAG_ENDING_SEEN = 4,
  SAVE_FLAG_RESERVED5 = 5,
  SAVE_FLAG_SUB_SCENARIO2_UNLOCKED = 6,
  SAVE_FLAG_CHAPTER10_ANOTHER_UNLOCKED = 7,
};

// Cumulative play statistics.
struct GameStatistics {
  int32_t playFrames = 0;
  int32_t heroineDamageTaken = 0;
  int32_t allyDamageTaken = 0;
  int32_t damageDealt = 0;
  int32_t magicDamage = 0;  // not saved: restarts at 0 with every run
  int32_t golemsByKind[8] = {};
  int32_t golemsMade = 0;
  int32_t golemsLost = 0;
  int32_t rabbitsRevived = 0;
  int32_t rabbitsLost = 0;
  int32_t golemKinds = 0;

  // Counts one created golem by its exact name (unknown names count
  // nowhere), then recounts the kinds made.
  void addGolem(const std::string& name);
};

// The golem names in the order of GameStatistics::golemsByKind.
extern const char* const kGolemKindNames[8];

// Grades of the result evaluation, shown as "D" to "S".
enum Grade { GRADE_D = 0, GRADE_C = 1, GRADE_B = 2, GRADE_A = 3, GRADE_S = 4 };
// The letter of a grade ("?" for a value outside 0..4, as a damaged save may hold).
const char* gradeLetter(int grade);

// Where each stage lies in SystemData::stageRecords: chapter c (1..12) in
// difficulty d at (c - 1) * 3 + d, then the extra stages. Every screen that
// walks the records goes through these, so the layout lives in one place.
constexpr int kChapterCount = 12;
constexpr int kDifficultyCount = 3;
constexpr int kFirstExtraRecord = kChapterCount * kDifficultyCount;

constexpr int chapterRecordIndex(int chapter, int difficulty) {
  return (chapter - 1) * kDifficultyCount + difficulty;
}
constexpr bool isChapterRecord(int index) { return index >= 0 && index < kFirstExtraRecord; }
// The chapter (1..12) of a chapter record's index.
constexpr int recordChapter(int index) { return index / kDifficultyCount + 1; }

// One stage in one difficulty: the saved record, and the running battle's
// counters and evaluation. (The battle's result screen lives with the battle.)
struct StageRecord {
  explicit StageRecord(const std::string& stageName);

  std::string name;  // with its difficulty suffix
  int difficulty = 0;
  int playMode = 0;
  int unlocked = 0;
  int cleared = 0;
  int defendedDamage = 0;
  int allyDamage = 0;
  int heroineDamageDealt = 0;
  int damageDealt = 0;
  int alliesLost = 0;
  int golemsLost = 0;
  int turn = 1;
  int golemsMade = 0;
  int magicCasts = 0;
  int maxMagicDamage = 0;
  int gameOvers = 0;
  int clears = 0;
  int grades[5] = {};  // turns, allies lost, defended damage, magic damage, total
  int scores[5] = {};
  int targets[4] = {};  // turns, allies lost, defended damage, magic damage

  // Grades and scores of the four criteria and the total, from the counters
  // and the targets. May run any number of times.
  void evaluate();
};

struct SystemData {
  GameStatistics statistics;
  // 36 chapter records ((chapter - 1) * 3 + difficulty), then the extra
  // stages in the order of the folder listing.
  std::vector<StageRecord> stageRecords;
  int16_t flags[8] = {};
  int16_t titleFlags[200] = {};
  // Saved and cleared with the rest; nothing else uses them.
  int16_t reservedArrays[4][200] = {};
  // Records of the save file that name no stage of this run (an extra stage
  // whose file is missing now), each as its bytes in the file: written back
  // after the others, so their progress returns with the file. Readers that
  // do not know a name skip its record, so older saves and older copies of
  // the game read these files as before.
  std::vector<std::vector<unsigned char>> keptRecords;

  // Reads "SYSTEM_DATA.bin" over the current contents; writes a fresh file
  // when there is none.
  void load();
  // Writes "SYSTEM_DATA.bin" (0) or "SYSTEM_DATA_bk.bin" (1). A save that
  // cannot be written ends the process with exit code 1.
  void save(int backup);
  // The option screen's save reset: statistics, records and titles anew,
  // the lasting progress flags kept, the kept records dropped; then saved.
  void reset();

  // The record of that exact name, or null.
  StageRecord* findRecord(const std::string& recordName);
  // The record at that index, or null past either end of the list.
  StageRecord* recordAt(int index);
  const StageRecord* recordAt(int index) const;
  // Chapter 1..12 in a difficulty 0..2, or null (no such chapter or record).
  const StageRecord* chapterRecord(int chapter, int difficulty) const;
  // In some difficulty: cleared (mark 1), a game over counted, unlocked.
  bool chapterCleared(int chapter) const;
  bool chapterGameOver(int chapter) const;
  bool chapterOpened(int chapter) const;
};

extern SystemData systemData;

// The defaults (36 chapter records, the extra stages, "STAGE1" open), then
// loaded from the save file.
SystemData makeDefaultSystemData();
// Start-up: builds and loads the system data into systemData. Runs once,
// before the platform is set up.
void initSystemData();

// Counts one iteration of the frame loop in the statistics.
void countPlayFrame();

// The save file format.
namespace savefile {
constexpr const char* kFileName = "SYSTEM_DATA.bin";
constexpr const char* kBackupName = "SYSTEM_DATA_bk.bin";
constexpr int kStatisticsOffset = 100;
constexpr int kTitleOffset = 300;
constexpr int kCountOffset = 5000;
constexpr int kEntriesOffset = 5002;
constexpr int kEntryFixedSize = 46;  // after the length and the name
// The record count is an int16.
constexpr size_t kMaxRecords = 32767;
// Where save() keeps a copy of the file before it writes fewer records than
// the file holds (the last one kept).
constexpr const char* kDroppedName = "SYSTEM_DATA.bin.dropped";

// The bytes save() writes for this data and the current option settings.
std::vector<unsigned char> encode(const SystemData& data);
// Where load() keeps a copy of a save it found damaged, before anything
// overwrites it (the last damaged one).
constexpr const char* kDamagedName = "SYSTEM_DATA.bin.damaged";
// Reads the bytes over data (and the option settings); what the bytes do
// not hold keeps its value. Returns null for a clean save, else what is
// damaged (short, a count or length out of range, bytes after the last
// entry, a value brought back into range, a stage's record repeated).
// Records naming no stage of data go to data.keptRecords (replacing what it
// held).
const char* decode(const unsigned char* bytes, size_t size, SystemData& data);
// Save files written so far in this run (tests count them).
int writesSoFar();
}  // namespace savefile
