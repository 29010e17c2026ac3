// The system data: defaults, the save file to the byte, loading damaged
// files, the reset, extra stages and the folder listing.
#include "shell/system_data.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dx.h"
#include "shell/list_files.h"
#include "support/headless.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian 16-bit read, sign-extended through int16_t so that stored negatives such as -7
// read back.
int read16(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }
// The top byte is widened to uint32_t before its shift by 24, so that shift never reaches an int's
// sign bit.
int32_t read32(const Bytes& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                              (static_cast<uint32_t>(b[at + 3]) << 24));
}
// Writes the low 16 bits little-endian; -5 is written as 0xFB 0xFF, so negative values can be
// planted in a file.
void write16(Bytes& b, size_t at, int v) {
  b[at] = static_cast<unsigned char>(v & 0xFF);
  b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// Every test runs in its own empty folder with a fresh session (the initial
// option settings).
class SystemDataTest : public ::testing::Test {
 protected:
  // The session options are reset both before and after each test, so a test's window and volume
  // changes never reach the next one.
  void SetUp() override { testsupport::resetSession(); }
  void TearDown() override { testsupport::resetSession(); }
  // The fixture's dir is declared before here, so the folder exists before the working folder
  // changes, and here is destroyed first.
  Bytes saveBytes() const { return testsupport::readFile(dir.path() + "/SYSTEM_DATA.bin"); }
  void writeSave(const Bytes& bytes) const { dir.write("SYSTEM_DATA.bin", bytes); }
  // An extra-stage file needs only to exist; its content is a placeholder.
  void addExtra(const char* sjisName) const { dir.write(std::string("ExStageData/") + sjisName, "x"); }

  testsupport::TempDir dir;
  testsupport::ChangeDir here{dir.path()};
};

// A record with every saved field set, for the round trips.
void fillRecord(StageRecord& r, int seed) {
  // Each field is offset by the seed so that a misplaced field would show. The total score of 24
  // is what the damaged-file tests use to tell that a record came from the file.
  r.unlocked = 1;
  r.cleared = 1;
  r.clears = seed + 1;
  r.gameOvers = seed + 2;
  r.turn = seed + 3;
  r.alliesLost = seed + 4;
  r.defendedDamage = seed + 5;
  r.maxMagicDamage = 300;
  const int scores[5] = {12, 6, 4, 2, 24};
  for (int i = 0; i < 5; ++i) {
    r.scores[i] = scores[i];
    r.grades[i] = (seed + i) % 5;
  }
  for (int i = 0; i < 4; ++i) r.targets[i] = seed * 10 + i;
}

// On a first start the three records of chapter 1 are unlocked and every record has turn 1.
TEST_F(SystemDataTest, FirstStartWritesTheDefaults) {
  SystemData data = makeDefaultSystemData();
  ASSERT_EQ(data.stageRecords.size(), 36u);
  EXPECT_EQ(data.stageRecords[0].name, "STAGE1");
  EXPECT_EQ(data.stageRecords[4].name, "STAGE2_HARD");
  EXPECT_EQ(data.stageRecords[35].name, "STAGE12_NIGHTMARE");
  EXPECT_EQ(data.stageRecords[35].difficulty, 2);
  for (size_t i = 0; i < 36; ++i) {
    EXPECT_EQ(data.stageRecords[i].unlocked, i < 3 ? 1 : 0) << i;
    EXPECT_EQ(data.stageRecords[i].turn, 1);
  }
  for (int16_t f : data.flags) EXPECT_EQ(f, 0);

  const Bytes file = saveBytes();
  // Each entry takes 48 bytes plus its name: 36 × 48 + 405 name bytes = 2133 bytes, and 5002 +
  // 2133 = 7135.
  ASSERT_EQ(file.size(), 7135u);  // 5002 + 36 entries
  // Bytes 0, 2 and 4 hold the window mode and the two volumes. Byte 5000 holds the record count,
  // and the entries start at 5002.
  EXPECT_EQ(read16(file, 0), 1);
  EXPECT_EQ(read16(file, 2), 75);
  EXPECT_EQ(read16(file, 4), 75);
  EXPECT_EQ(read16(file, 5000), 36);
  // "STAGE1": length, name, difficulty 0, unlocked 1, cleared 0, clears 0,
  // game overs 0, turn 1, then zeros; 54 bytes in all.
  EXPECT_EQ(read16(file, 5002), 6);
  EXPECT_EQ(std::string(file.begin() + 5004, file.begin() + 5010), "STAGE1");
  const int expected[] = {0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(read16(file, 5010 + 2 * i), expected[i]) << i;
  EXPECT_EQ(read16(file, 5002 + 54), 11);  // "STAGE1_HARD" follows
  // The eight 16-bit flags occupy bytes 6 to 21. From byte 22 up to the count, every byte must be
  // zero except in the two ranges skipped here, 100 to 167 and 300 to 2299.
  for (size_t i = 22; i < 5000; ++i) {
    if (i == 100) i = 168;
    if (i == 300) i = 2300;
    ASSERT_EQ(file[i], 0) << i;
  }
}

// The session values are checked before the first start, which writes them into the file's first
// six bytes.
TEST_F(SystemDataTest, ANewSaveStartsWithTheInitialOptions) {
  // A new run starts windowed with both volumes at 75, and the first start
  // writes them as they are: window mode, music, effects.
  EXPECT_EQ(session().windowModeSetting, 1);
  EXPECT_EQ(session().bgmVolume, 75);
  EXPECT_EQ(session().seVolume, 75);
  const SystemData data = makeDefaultSystemData();
  EXPECT_EQ(data.stageRecords.size(), 36u);
  const Bytes file = saveBytes();
  ASSERT_GE(file.size(), 6u);
  EXPECT_EQ(read16(file, 0), 1);
  EXPECT_EQ(read16(file, 2), 75);
  EXPECT_EQ(read16(file, 4), 75);
}

// Every saved kind of field is set away from its default. The session options are changed too, so
// that the load below can show they came back from the file.
TEST_F(SystemDataTest, ScoresStatisticsAndFlagsRoundTrip) {
  SystemData data = makeDefaultSystemData();
  fillRecord(data.stageRecords[7], 3);  // STAGE3_HARD
  GameStatistics& s = data.statistics;
  s.playFrames = 123456789;
  s.heroineDamageTaken = 11;
  s.allyDamageTaken = 22;
  s.damageDealt = 33;
  s.magicDamage = 999;
  s.golemsMade = 44;
  s.golemsLost = 55;
  s.rabbitsRevived = 66;
  s.rabbitsLost = 77;
  s.golemKinds = 5;
  for (int k = 0; k < 8; ++k) s.golemsByKind[k] = k + 100;
  data.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED] = 1;
  data.flags[SAVE_FLAG_CHAPTER10_ANOTHER_UNLOCKED] = 1;
  data.titleFlags[0] = 1;
  data.titleFlags[11] = 1;
  data.reservedArrays[2][199] = -7;
  session().windowModeSetting = 0;
  session().bgmVolume = 40;
  session().seVolume = 100;
  data.save(0);

  const Bytes file = saveBytes();
  // Statistics in file order, which is not the field order.
  EXPECT_EQ(read32(file, 100), 123456789);
  EXPECT_EQ(read32(file, 108), 33);
  EXPECT_EQ(read32(file, 112), 22);
  EXPECT_EQ(read32(file, 132), 5);
  EXPECT_EQ(read32(file, 136 + 28), 107);
  EXPECT_EQ(read16(file, 300 + 110), 1);
  EXPECT_EQ(read16(file, 300 + 1990 + 6), -7);

  // The options go back to their initial values before loading, so the values checked afterwards
  // can only have come from the file.
  session().windowModeSetting = 1;
  session().bgmVolume = 75;
  session().seVolume = 75;
  SystemData back = makeDefaultSystemData();
  EXPECT_EQ(saveBytes(), file) << "loading must not rewrite a readable save";
  EXPECT_EQ(session().windowModeSetting, 0);
  EXPECT_EQ(session().bgmVolume, 40);
  EXPECT_EQ(session().seVolume, 100);
  const StageRecord& r = back.stageRecords[7];
  EXPECT_EQ(r.name, "STAGE3_HARD");
  EXPECT_EQ(r.maxMagicDamage, 300);
  EXPECT_EQ(std::vector<int>(r.scores, r.scores + 5), (std::vector<int>{12, 6, 4, 2, 24}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r.grades[i], data.stageRecords[7].grades[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.targets[i], 30 + i);
  EXPECT_EQ(r.clears, 4);
  EXPECT_EQ(r.gameOvers, 5);
  EXPECT_EQ(r.turn, 6);
  EXPECT_EQ(r.alliesLost, 7);
  EXPECT_EQ(r.defendedDamage, 8);
  EXPECT_EQ(back.statistics.playFrames, 123456789);
  EXPECT_EQ(back.statistics.heroineDamageTaken, 11);
  EXPECT_EQ(back.statistics.allyDamageTaken, 22);
  EXPECT_EQ(back.statistics.golemsByKind[7], 107);
  EXPECT_EQ(back.statistics.rabbitsLost, 77);
  EXPECT_EQ(back.statistics.magicDamage, 0) << "crystal-magic damage is never saved";
  EXPECT_EQ(back.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED], 1);
  EXPECT_EQ(back.flags[SAVE_FLAG_CHAPTER10_ANOTHER_UNLOCKED], 1);
  EXPECT_EQ(back.titleFlags[11], 1);
  EXPECT_EQ(back.reservedArrays[2][199], -7);
  // Encoding the loaded data gives the same bytes as the file, so a load followed by a save
  // changes nothing.
  EXPECT_EQ(savefile::encode(back), file);
}

// save(1) writes the backup file, and it holds the same bytes as the main save.
TEST_F(SystemDataTest, BackupHoldsTheSameBytes) {
  SystemData data = makeDefaultSystemData();
  fillRecord(data.stageRecords[0], 1);
  data.save(0);
  data.save(1);
  EXPECT_EQ(testsupport::readFile(dir.path() + "/SYSTEM_DATA_bk.bin"), saveBytes());
}

// This drives the global systemData. The two counted frames are saved and kept, and damageDealt
// survives, but magicDamage is back at 0 after the next init.
TEST_F(SystemDataTest, MagicDamageIsZeroAfterEveryStart) {
  initSystemData();
  systemData.statistics.magicDamage = 5000;
  systemData.statistics.damageDealt = 12;
  countPlayFrame();
  countPlayFrame();
  systemData.save(0);
  initSystemData();
  EXPECT_EQ(systemData.statistics.magicDamage, 0);
  EXPECT_EQ(systemData.statistics.damageDealt, 12);
  EXPECT_EQ(systemData.statistics.playFrames, 2);
}

TEST_F(SystemDataTest, ClearedStage10HardBeforeALaterEntryOpensSubScenarioMode) {
  SystemData data = makeDefaultSystemData();
  // Record 28 is chapter 10 at difficulty 1, since 9 × 3 + 1 = 28.
  data.stageRecords[28].cleared = 1;  // STAGE10_HARD
  data.save(0);
  EXPECT_EQ(makeDefaultSystemData().flags[SAVE_FLAG_SUB_SCENARIO_MODE], 1);
}

// Flag 1 comes from a cleared "STAGE10_HARD" that the search for a later
// entry passes over, and from nothing else.
TEST_F(SystemDataTest, Stage10HardSetsSubScenarioModeOnlyWhenPassedOverCleared) {
  // Builds one save entry: a 16-bit name length (low byte only, which is enough for these names),
  // the name, then 46 bytes of fields. Byte 4 of the fields is the low byte of cleared, the third
  // 16-bit field.
  auto entry = [](Bytes& b, const std::string& name, int cleared) {
    b.push_back(static_cast<unsigned char>(name.size()));
    b.push_back(0);
    b.insert(b.end(), name.begin(), name.end());
    Bytes fields(46, 0);
    fields[4] = static_cast<unsigned char>(cleared);  // after difficulty and unlocked
    b.insert(b.end(), fields.begin(), fields.end());
  };
  struct Case {
    std::vector<std::pair<std::string, int>> entries;  // name, cleared
    int flag;
  } cases[] = {
      {{{"STAGE10_HARD", 1}, {"STAGE11", 0}}, 1},
      {{{"STAGE10_HARD", 1}, {"Nothing", 0}}, 1},  // an unknown name passes over every record
      {{{"STAGE10_HARD", 1}}, 0},                  // never passed over after it was read
      {{{"STAGE10_HARD", 0}, {"STAGE11", 0}}, 0},
      {{{"STAGE11", 0}, {"STAGE10_HARD", 1}}, 0},  // passed over before it was cleared
      {{{"STAGE10", 1}, {"STAGE11", 0}}, 0},
      {{{"STAGE10_NIGHTMARE", 1}, {"STAGE11", 0}}, 0},
  };
  for (const Case& c : cases) {
    // A header of 5002 zero bytes with only the entry count set, followed by the entries under
    // test.
    Bytes file(5002, 0);
    write16(file, 5000, static_cast<int>(c.entries.size()));
    for (const auto& [name, cleared] : c.entries) entry(file, name, cleared);
    SystemData data = makeDefaultSystemData();
    savefile::decode(file.data(), file.size(), data);
    EXPECT_EQ(data.flags[SAVE_FLAG_SUB_SCENARIO_MODE], c.flag)
        << c.entries[0].first << " " << c.entries.size();
  }
}

// Only regular files ending in lowercase .bin, with no underscore and no leading dot, become extra
// stages. Directories are left out as well, even one named ExFolder.bin.
TEST_F(SystemDataTest, ExtraStagesFromTheFolder) {
  // Sorted by Shift-JIS bytes: "ExStage1", "Secret", "ダンジョン", "チュートリアル１".
  for (const char* name : {"チュートリアル１.bin", "Secret.bin", "ExStage1.bin", "ダンジョン.bin",
                           "Ex_old.bin", "ExNotes.txt", "ExStage2.bin.bak", "noext", ".ExHidden.bin"}) {
    addExtra(name);
  }
  std::filesystem::create_directories(dir.path() + "/ExStageData/ExFolder.bin");

  SystemData data = makeDefaultSystemData();
  std::vector<std::string> names;
  std::vector<int> unlocked;
  for (size_t i = 36; i < data.stageRecords.size(); ++i) {
    names.push_back(data.stageRecords[i].name);
    unlocked.push_back(data.stageRecords[i].unlocked);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ExStage1", "Secret", "ダンジョン", "チュートリアル１"}));
  // Of the four extras, only the one whose name holds チュートリアル starts unlocked.
  EXPECT_EQ(unlocked, (std::vector<int>{0, 0, 0, 1}));
  // Each extra entry adds 48 bytes plus its Shift-JIS name: 8, 6, 10 and 16 bytes.
  EXPECT_EQ(saveBytes().size(), 7135u + 4 * 48 + 8 + 6 + 10 + 16);
}

TEST_F(SystemDataTest, EndingSeenOpensTheExStagesAndTheResetOpensEveryExtra) {
  addExtra("ExStage1.bin");
  addExtra("Secret.bin");
  Bytes file = savefile::encode(makeDefaultSystemData());
  // Flag i is stored at byte 6 + 2i, so this sets only the ending-seen flag in an otherwise
  // default save.
  write16(file, 6 + 2 * SAVE_FLAG_ENDING_SEEN, 1);
  writeSave(file);

  // Loading with the ending seen sets the extra-unlocked flag and opens ExStage1 but not Secret;
  // the reset then opens every extra.
  SystemData data = makeDefaultSystemData();
  EXPECT_EQ(data.flags[SAVE_FLAG_EXTRA_UNLOCKED], 1);
  EXPECT_EQ(data.findRecord("ExStage1")->unlocked, 1);
  EXPECT_EQ(data.findRecord("Secret")->unlocked, 0);
  data.reset();
  EXPECT_EQ(data.findRecord("ExStage1")->unlocked, 1);
  EXPECT_EQ(data.findRecord("Secret")->unlocked, 1);
}

// Every flag, a record, the statistics, the title flags, a reserved array and a volume are all set
// before the reset.
TEST_F(SystemDataTest, ResetKeepsTheLastingFlagsAndOptions) {
  SystemData data = makeDefaultSystemData();
  for (int i = 0; i < 8; ++i) data.flags[i] = 1;
  fillRecord(data.stageRecords[10], 2);
  data.statistics.playFrames = 500;
  data.statistics.golemsByKind[3] = 2;
  data.titleFlags[4] = 1;
  data.reservedArrays[0][0] = 3;
  session().bgmVolume = 20;

  data.reset();
  // The reset keeps flags 0, 2, 3, 4 and 7 and clears 1, 5 and 6. It empties records, statistics
  // and arrays, keeps the first stage unlocked and leaves the session volume alone.
  const int kept[8] = {1, 0, 1, 1, 1, 0, 0, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(data.flags[i], kept[i]) << i;
  EXPECT_EQ(data.statistics.playFrames, 0);
  EXPECT_EQ(data.statistics.golemsByKind[3], 0);
  EXPECT_EQ(data.titleFlags[4], 0);
  EXPECT_EQ(data.reservedArrays[0][0], 0);
  EXPECT_EQ(data.stageRecords[10].cleared, 0);
  EXPECT_EQ(data.stageRecords[10].scores[4], 0);
  EXPECT_EQ(data.stageRecords[0].unlocked, 1);
  EXPECT_EQ(session().bgmVolume, 20);
  EXPECT_EQ(saveBytes(), savefile::encode(data)) << "the reset saves";
}

// Each known name adds one to its kind's count. golemKinds counts the kinds seen so far, so a
// repeated name leaves it as it was, and a name that counts nowhere leaves both unchanged.
TEST(GameStatistics, AddGolemCountsKnownNamesAndKinds) {
  struct Case {
    const char* name;
    int kind;  // -1: counts nowhere
    int kinds;
  };
  const Case cases[] = {
      {"キノゴーレム", 0, 1},     {"キノゴーレム", 0, 1},     {"結晶ゴーレム", -1, 1},
      {"しまぱんゴーレム", 7, 2}, {"ロックゴーレムX", -1, 2}, {"ロックゴーレム", 4, 3},
  };
  GameStatistics s;
  int counts[8] = {};
  for (const Case& c : cases) {
    s.addGolem(c.name);
    if (c.kind >= 0) ++counts[c.kind];
    for (int k = 0; k < 8; ++k) EXPECT_EQ(s.golemsByKind[k], counts[k]) << c.name;
    EXPECT_EQ(s.golemKinds, c.kinds) << c.name;
  }
}

// A save with distinctive values everywhere, to cut and damage.
class DamagedSaveTest : public SystemDataTest {
 protected:
  // Every record is filled with seed 5 and the options are set to values other than their initial
  // ones, then everything is encoded. The second SetUp puts the session back to the initial
  // options, so any value a test finds from `good` must have come from decoding.
  void SetUp() override {
    SystemDataTest::SetUp();
    SystemData data = makeDefaultSystemData();
    for (StageRecord& r : data.stageRecords) fillRecord(r, 5);
    data.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED] = 1;
    data.statistics.playFrames = 4242;
    data.statistics.golemKinds = 3;
    data.titleFlags[199] = 1;
    session().bgmVolume = 10;
    session().seVolume = 20;
    session().windowModeSetting = 0;
    good = savefile::encode(data);
    SystemDataTest::SetUp();  // options back to their initial values
  }
  Bytes good;
};

// Every field is either what the file held or its default: never garbage.
TEST_F(DamagedSaveTest, EveryCutLoadsWhatItHolds) {
  const SystemData defaults = makeDefaultSystemData();
  // The cut moves one byte at a time through the header and the first entry and through the last
  // 200 bytes, and by 37 bytes in between to keep the run short.
  for (size_t cut = 0; cut <= good.size(); cut += (cut < 5100 || cut > good.size() - 200) ? 1 : 37) {
    SCOPED_TRACE(cut);
    SystemData data = defaults;
    session().windowModeSetting = 1;
    session().bgmVolume = 75;
    savefile::decode(good.data(), cut, data);
    // A field takes the file's value only when the whole field lies inside the cut: the volume at
    // bytes 2 and 3 needs a cut of at least 4.
    EXPECT_EQ(session().windowModeSetting, cut >= 2 ? 0 : 1);
    EXPECT_EQ(session().bgmVolume, cut >= 4 ? 10 : 75);
    EXPECT_EQ(data.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED], cut >= 14 ? 1 : 0);
    EXPECT_EQ(data.statistics.playFrames, cut >= 104 ? 4242 : 0);
    EXPECT_EQ(data.statistics.golemKinds, cut >= 136 ? 3 : 0);
    EXPECT_EQ(data.titleFlags[199], cut >= 2292 ? 1 : 0);
    // STAGE1: cleared at 5014, the total score at 5010 + 2 * 17.
    EXPECT_EQ(data.stageRecords[0].cleared, cut >= 5016 ? 1 : 0);
    EXPECT_EQ(data.stageRecords[0].scores[4], cut >= 5046 ? 24 : 0);
    // The last record's total score is its last field but the grades.
    EXPECT_EQ(data.stageRecords[35].scores[4], cut >= good.size() - 10 ? 24 : 0);
  }
}

// recordsRead counts the records whose total score is 24, the marker set by fillRecord; -1 means
// only that the load must still give 36 records.
TEST_F(DamagedSaveTest, HostileFilesLoadWithoutHarm) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    int recordsRead;  // records of the 36 that take the file's values
  };
  const size_t entry2 = 5002 + 54;  // "STAGE1_HARD"
  // A huge count still reads all 36 real entries. A bad name length in the second entry leaves
  // only the first record read, and a changed name matches no record, which leaves 35.
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, 0},
      {"huge count", [](Bytes& b) { write16(b, 5000, 32767); }, 36},
      {"negative count", [](Bytes& b) { write16(b, 5000, -5); }, 0},
      {"name length past the end", [&](Bytes& b) { write16(b, entry2, 30000); }, 1},
      {"negative name length", [&](Bytes& b) { write16(b, entry2, -2); }, 1},
      {"unknown name", [&](Bytes& b) { b[entry2 + 2] = 'X'; }, 35},
      {"count but no entries", [](Bytes& b) { b.resize(5002); }, 0},
      {"garbage after the header",
       [](Bytes& b) {
         // A fixed seed makes the garbage the same on every run.
         uint32_t x = 12345;
         for (size_t i = 5000; i < b.size(); ++i) {
           x = x * 1103515245u + 12345u;
           b[i] = static_cast<unsigned char>(x >> 16);
         }
       },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = good;
    c.damage(file);
    writeSave(file);
    SystemData data = makeDefaultSystemData();
    ASSERT_EQ(data.stageRecords.size(), 36u);
    // Loading never writes over the damaged file.
    EXPECT_EQ(saveBytes(), file) << "a damaged save is not rewritten by loading";
    if (c.recordsRead < 0) continue;
    int read = 0;
    for (const StageRecord& r : data.stageRecords) read += r.scores[4] == 24 ? 1 : 0;
    EXPECT_EQ(read, c.recordsRead);
  }
  // Pure garbage of many sizes.
  uint32_t x = 99;
  // Sizes on both sides of the 5002-byte header, with one byte more or less than the header among
  // them.
  for (size_t size : {1u, 7u, 101u, 5001u, 5003u, 9000u}) {
    Bytes junk(size);
    for (unsigned char& b : junk) {
      x = x * 1103515245u + 12345u;
      b = static_cast<unsigned char>(x >> 16);
    }
    writeSave(junk);
    SystemData data = makeDefaultSystemData();
    EXPECT_EQ(data.stageRecords.size(), 36u);
  }
}

// Options outside their ranges come back inside them.
TEST_F(DamagedSaveTest, OptionsOutOfRangeAreBroughtBack) {
  // The window mode comes back as 1 for any value but 0 or 1, and each volume is clamped into 0 to
  // 100.
  const struct {
    int window, bgm, se;
    int wantWindow, wantBgm, wantSe;
  } cases[] = {
      {0, 100, 0, 0, 100, 0},
      {7, 30000, -5, 1, 100, 0},
      {-1, -32768, 101, 1, 0, 100},
  };
  for (const auto& c : cases) {
    Bytes file = good;
    write16(file, 0, c.window);
    write16(file, 2, c.bgm);
    write16(file, 4, c.se);
    SystemData data = makeDefaultSystemData();
    savefile::decode(file.data(), file.size(), data);
    EXPECT_EQ(session().windowModeSetting, c.wantWindow);
    EXPECT_EQ(session().bgmVolume, c.wantBgm);
    EXPECT_EQ(session().seVolume, c.wantSe);
  }
}

// A save found damaged is copied aside, with a line on stderr, before
// anything can overwrite it; a clean one is not.
TEST_F(DamagedSaveTest, DamagedSaveIsCopiedAsideCleanOneIsNot) {
  // Options out of range count as damage as well as a broken layout.
  const std::string copy = dir.path() + "/SYSTEM_DATA.bin.damaged";
  const size_t entry2 = 5002 + 54;
  const struct {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"clean", nullptr},
      {"short", [](Bytes& b) { b.resize(3000); }},
      {"cut inside a record", [](Bytes& b) { b.resize(b.size() - 5); }},
      {"negative count", [](Bytes& b) { write16(b, 5000, -1); }},
      {"count too large", [](Bytes& b) { write16(b, 5000, 37); }},
      {"count too small", [](Bytes& b) { write16(b, 5000, 35); }},
      {"name length out of range", [&](Bytes& b) { write16(b, entry2, 20000); }},
      {"volume out of range", [](Bytes& b) { write16(b, 2, 400); }},
      {"window mode out of range", [](Bytes& b) { write16(b, 0, 9); }},
      {"random bytes",
       [](Bytes& b) {
         uint32_t x = 7;
         for (unsigned char& c : b) c = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 16);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed first so that each case checks only its own copy.
    std::filesystem::remove(copy);
    Bytes file = good;
    if (c.damage) c.damage(file);
    writeSave(file);
    testing::internal::CaptureStderr();
    SystemData data = makeDefaultSystemData();
    const std::string err = testing::internal::GetCapturedStderr();
    if (!c.damage) {
      EXPECT_FALSE(testsupport::fileExists(copy));
      EXPECT_EQ(err, "");
      continue;
    }
    // The copy holds the damaged bytes exactly, and the warning is one stderr line that names the
    // copy.
    ASSERT_TRUE(testsupport::fileExists(copy));
    EXPECT_EQ(testsupport::readFile(copy), file);
    EXPECT_NE(err.find("SYSTEM_DATA.bin.damaged"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The next save replaces the file; the copy stays.
    data.save(0);
    EXPECT_EQ(testsupport::readFile(copy), file);
  }
}

// A leftover temp file stops neither the load nor the save, and no temp file is left after the
// save.
TEST_F(DamagedSaveTest, LeftoverTempFileIsHarmless) {
  writeSave(good);
  dir.write("SYSTEM_DATA.bin.tmp", "half a save");
  SystemData data = makeDefaultSystemData();
  EXPECT_EQ(data.stageRecords[35].scores[4], 24);
  data.save(0);
  EXPECT_EQ(saveBytes(), savefile::encode(data));
  EXPECT_FALSE(testsupport::fileExists(dir.path() + "/SYSTEM_DATA.bin.tmp"));
}

// The old save is already on disk, and this load does not rewrite it.
TEST_F(DamagedSaveTest, FailedWriteExitsAndKeepsTheOldSave) {
  writeSave(good);
  SystemData data = makeDefaultSystemData();
  data.stageRecords[0].cleared = 0;
  // The file system refuses anything beyond 100 bytes.
  auto saveWithFullDisk = [&data] {
    // With SIGXFSZ ignored, a write past the size limit fails instead of killing the process. The
    // limit is set inside the EXPECT_EXIT child, so the test process keeps its normal limit.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    data.save(0);
  };
  // The fast style forks without re-running the test, so the child still holds this test's folder
  // and data.
  GTEST_FLAG_SET(death_test_style, "fast");
  // The save must end the process with code 1 and print the message, while the old save stays byte
  // for byte.
  EXPECT_EXIT(saveWithFullDisk(), ::testing::ExitedWithCode(1), "!!!cannot open");
  EXPECT_EQ(saveBytes(), good);
}

TEST_F(SystemDataTest, UnreadableSaveIsSetAsideNotOverwritten) {
  // Removing the permissions would not stop root from reading the file, so the test has no meaning
  // there.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  writeSave(Bytes(7135, 1));
  std::filesystem::permissions(dir.path() + "/SYSTEM_DATA.bin", std::filesystem::perms::none);
  SystemData data = makeDefaultSystemData();
  // The unreadable file keeps its full size, and a file with the .unreadable suffix appears beside
  // it.
  EXPECT_EQ(saveBytes().size(), 7135u);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/SYSTEM_DATA.bin.unreadable"));
}

TEST_F(SystemDataTest, ListFilesSortsAndHides) {
  for (const char* name : {"b.bin", "a.bin", ".hidden", "B.bin"}) addExtra(name);
  std::filesystem::create_directories(dir.path() + "/ExStageData/sub");
  // Names sort by their bytes, so "B.bin" comes before "a.bin". Dot files and subfolders are left
  // out, and the trailing slash is optional.
  EXPECT_EQ(listFiles("ExStageData/"), (std::vector<std::string>{"B.bin", "a.bin", "b.bin"}));
  EXPECT_EQ(listFiles("ExStageData"), listFiles("ExStageData/"));

  ::testing::internal::CaptureStdout();
  // A missing folder gives an empty list and one Shift-JIS message on stdout, shown here converted
  // to UTF-8.
  EXPECT_TRUE(listFiles("NoSuchFolder/").empty());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            dxSjisToUtf8("ファイル一覧を取得できませんでした") + "\n");
}

TEST(ShiftJisNames, ContainsOnlyOnCharacterBoundaries) {
  struct Case {
    const char* text;
    const char* needle;
    bool found;
  };
  // "ダ" is 0x83 0x5F: its trail byte is '_' but it holds no underscore.
  const Case cases[] = {
      {"ダンジョン", "_", false},
      {"A_B", "_", true},
      {"ダ_", "_", true},
      {"チュートリアル１", "チュートリアル", true},
      {"xチュートリアル", "チュートリアル", true},
      {"ExStage", "Ex", true},
      {"ウx", "Ex", false},
      {"", "Ex", false},
  };
  // A match counts only where it starts on a character boundary; empty text contains nothing.
  for (const Case& c : cases) EXPECT_EQ(sjisContains(c.text, c.needle), c.found) << c.text;

  struct NameCase {
    const char* file;
    const char* stage;  // null: not an extra stage
  };
  const NameCase names[] = {
      {"Ex1.bin", "Ex1"},   {"ダンジョン.bin", "ダンジョン"}, {"Ex_1.bin", nullptr},
      {"Ex1.BIN", nullptr}, {"Ex1.bin.png", nullptr},         {"Ex1", nullptr},
      {".bin", ""},
  };
  for (const NameCase& n : names) {
    std::string stage;
    // Only names ending in lowercase ".bin" with no underscore are accepted, and the stage is the
    // name without ".bin". A bare ".bin" is accepted with an empty stage name.
    EXPECT_EQ(extraStageName(n.file, stage), n.stage != nullptr) << n.file;
    if (n.stage) {
      EXPECT_EQ(stage, n.stage);
    }
  }
}

}  // namespace
