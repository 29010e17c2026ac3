/*
 * Pins down the 80000-byte stage file format, checking it byte by byte at fixed offsets. The tests
 * round-trip a sample stage through encodeStageFile and parseStageFile and show that corrupt or
 * truncated input is refused whole. Out-of-range unit values are clamped, and the clamps are
 * reported in adjusted. Further tests cover how readStageFile picks a file by folder priority and
 * difficulty suffix, and how a battle built from a file is written back with writeBattleStageFile.
 * Layout as tested: terrain at 0 and objects at 12800, 6400 16-bit cells each; crystals at 25600;
 * units at 30000; settings from 50000.
 */
#include "battle/stage/stage_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "battle/map/map.h"
#include "battle/scene/stage_setup.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_map.h"
#include "battle/stage/stage_writer.h"
#include "shell/system_data.h"
#include "support/headless.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian 16-bit store; only the low 16 bits of v are kept, so -1 becomes 0xFFFF.
void put16(Bytes& b, size_t at, int v) {
  b[at] = static_cast<unsigned char>(v & 0xFF);
  b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
// Little-endian 32-bit store. The cast to uint32_t writes negative values as two's complement, so
// -4 becomes FC FF FF FF.
void put32(Bytes& b, size_t at, int v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<unsigned char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
// Little-endian read; the int16_t cast sign-extends, so FF FF reads back as -1, as empty object
// cells need.
int get16(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

// In the sample: the target entries take 4 + 4 x 2 bytes from 50018, the
// defended ones 2 + 10 + 3 x 2 from p + 14.
constexpr size_t kP = 50030;
// Target names: the bee's entry (2-byte length + 2 bytes) plus four empty 2-byte entries gives
// 50018 + 12 = 50030. Defended names start at kP + 14: one empty entry, "ペムリン" (2 + 8), three
// empty entries, so 14 + 18 puts kQ at 50062. Renaming any sample unit moves both.
constexpr size_t kQ = 50062;

// A small stage with something in every part.
StageFile sampleStage() {
  StageFile s;
  for (int x = 18; x < 26; ++x)
    for (int y = 9; y < 17; ++y) s.terrain[x * 80 + y] = 1;
  // 36 is one of the blocked chips (32 to 36) in the content test's blockedChip.
  s.terrain[20 * 80 + 10] = 36;
  s.object[19 * 80 + 11] = 11;
  // Object 0 is a real object, unlike the -1 written for empty cells.
  s.object[24 * 80 + 15] = 0;
  s.crystals = {{20, 12}, {22, 12}};
  s.units.push_back({"ペムリン", 10, 21, 12, 3, 5, 3, 1, 1, 5, 2, 4});
  s.units.push_back({"蜂", 20, 23, 13, 4, 10, 10, 0, 1, 5, 2, 2});
  StageSettings& st = s.settings;
  st.targets[0] = 3;
  st.targets[3] = 10;
  st.cursorStartX = 21;
  st.cursorStartY = 12;
  st.scrollStartX = -96;
  st.scrollStartY = -696;
  st.victoryType = 1;
  st.targetNames[0] = "蜂";
  st.victoryCount = 1;
  st.defeatType = 0;
  // Leaves defendedNames[0] empty, so the file carries a zero-length entry before this one.
  st.defendedNames[1] = "ペムリン";
  st.defeatCount = 1;
  st.mapArea[0] = 18;
  st.mapArea[1] = 25;
  st.mapArea[2] = 9;
  st.mapArea[3] = 16;
  st.bgmIndex = 4;
  return s;
}

// EXPECT rather than ASSERT, so a failed encode still returns whatever bytes were produced and the
// caller keeps running.
Bytes encoded(const StageFile& s) {
  Bytes b;
  std::string fault;
  EXPECT_TRUE(encodeStageFile(s, b, fault)) << fault;
  return b;
}

TEST(StageFile, LayoutMatchesTheFixedOffsets) {
  const Bytes b = encoded(sampleStage());
  // The size is fixed whatever the content; the tests below treat any other length as corrupt.
  ASSERT_EQ(b.size(), 80000u);
  EXPECT_EQ(get16(b, 2 * (10 * 80 + 20)), 36);  // row-major: y * 80 + x
  EXPECT_EQ(get16(b, 12800 + 2 * (11 * 80 + 19)), 11);
  EXPECT_EQ(get16(b, 12800), -1);  // an empty object cell is -1
  // Crystal count, then x and y pairs: 25602 holds the first x (20), 25608 the second y (12), and
  // 25610 is the zero padding after them.
  EXPECT_EQ(get16(b, 25600), 2);
  EXPECT_EQ(get16(b, 25602), 20);
  EXPECT_EQ(get16(b, 25608), 12);
  EXPECT_EQ(get16(b, 25610), 0);
  // Low byte of the 32-bit unit count. The first record's 32-bit name length follows at 30004.
  EXPECT_EQ(b[30000], 2);
  EXPECT_EQ(b[30004], 8);  // "ペムリン" is 8 Shift-JIS bytes
  EXPECT_EQ(get16(b, 50016), 1);
  EXPECT_EQ(get16(b, 50018), 2);  // the bee's name
}

TEST(StageFile, ReadsBackWhatWasWritten) {
  const StageFile in = sampleStage();
  StageFile out;
  std::string fault;
  const Bytes b = encoded(in);
  ASSERT_TRUE(parseStageFile(b.data(), b.size(), out, fault)) << fault;
  // 80 x 80 = 6400 cells in each layer.
  for (int i = 0; i < 6400; ++i) {
    ASSERT_EQ(out.terrain[i], in.terrain[i]) << i;
    ASSERT_EQ(out.object[i], in.object[i]) << i;
  }
  EXPECT_EQ(out.crystals, in.crystals);
  ASSERT_EQ(out.units.size(), 2u);
  const StageUnitRecord& u = out.units[0];
  EXPECT_EQ(u.name, "ペムリン");
  EXPECT_EQ(u.maxHP, 5);
  EXPECT_EQ(u.hp, 3);  // a hurt unit keeps its HP
  EXPECT_EQ(out.units[1].name, "蜂");
  EXPECT_EQ(out.units[1].facing, 4);
  const StageSettings& s = out.settings;
  EXPECT_EQ(s.targets[3], 10);
  EXPECT_EQ(s.victoryType, 1);
  EXPECT_EQ(s.targetNames[0], "蜂");
  EXPECT_EQ(s.targetNames[1], "");
  EXPECT_EQ(s.defendedNames[0], "");  // a zero-length entry; the next follows at once
  EXPECT_EQ(s.defendedNames[1], "ペムリン");
  EXPECT_EQ(s.victoryCount, 1);
  EXPECT_EQ(s.defeatCount, 1);
  EXPECT_EQ(s.mapArea[1], 25);
  EXPECT_EQ(s.bgmIndex, 4);
}

TEST(StageFile, NoCrystalsGiveCountZeroAndZerosAfter) {
  StageFile s = sampleStage();
  s.crystals.clear();
  const Bytes b = encoded(s);
  EXPECT_EQ(get16(b, 25600), 0);
  // Everything from the count to the start of the unit part is zero.
  for (size_t i = 25602; i < 30000; ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(StageFile, WriterRefusesWhatDoesNotFit) {
  StageFile tooManyCrystals = sampleStage();
  // Pairs take 4 bytes and the part has 30000 - 25602 = 4398 bytes after the count. 1099 pairs
  // fit, and 1100 do not.
  tooManyCrystals.crystals.assign(1100, {1, 1});
  StageFile bigUnits = sampleStage();
  // Each bee record is 4 (length) + 2 (name) + 11 x 4 (values) = 50 bytes.
  bigUnits.units.assign(417, {"蜂", 20, 1, 1, 3, 1, 1, 0, 1, 1, 1, 1});  // 417 x 50 bytes > 19,996
  StageFile maxCrystals = sampleStage();
  maxCrystals.crystals.assign(1099, {1, 1});

  Bytes b;
  std::string fault;
  EXPECT_FALSE(encodeStageFile(tooManyCrystals, b, fault));
  // The refusal names the offending count.
  EXPECT_NE(fault.find("1100"), std::string::npos) << fault;
  EXPECT_FALSE(encodeStageFile(bigUnits, b, fault));
  EXPECT_TRUE(encodeStageFile(maxCrystals, b, fault)) << fault;

  testsupport::TempDir dir;
  testsupport::ChangeDir cd(dir.path());
  // A refused encode must not leave a partial file on disk.
  EXPECT_FALSE(writeStageFile(tooManyCrystals, "refused.bin"));
  EXPECT_FALSE(testsupport::fileExists("refused.bin"));
  EXPECT_TRUE(writeStageFile(sampleStage(), "written.bin"));
  EXPECT_EQ(testsupport::readFile("written.bin").size(), 80000u);
}

// Every corruption is refused as a whole, without reading outside the bytes.
TEST(StageFile, CorruptFilesAreRefused) {
  // Each case spoils a fresh copy of the good bytes; unit offsets follow the first record's 8-byte
  // name, so x is at 30020, y at 30024 and facing at 30028.
  const Bytes good = encoded(sampleStage());
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
  };
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"one byte short", [](Bytes& b) { b.resize(79999); }},
      {"map part only", [](Bytes& b) { b.resize(30000); }},
      {"terrain 56", [](Bytes& b) { put16(b, 0, 56); }},
      {"terrain -1", [](Bytes& b) { put16(b, 2 * 6399, -1); }},
      {"object 49", [](Bytes& b) { put16(b, 12800, 49); }},
      {"object -2", [](Bytes& b) { put16(b, 12800 + 2 * 6399, -2); }},
      {"crystal count 1100", [](Bytes& b) { put16(b, 25600, 1100); }},
      {"crystal count 32767", [](Bytes& b) { put16(b, 25600, 32767); }},
      {"crystal x 80", [](Bytes& b) { put16(b, 25602, 80); }},
      {"crystal y -1", [](Bytes& b) { put16(b, 25604, -1); }},
      {"unit count past the part", [](Bytes& b) { put32(b, 30000, 3); }},
      {"unit count huge", [](Bytes& b) { put32(b, 30000, 0x7FFFFFFF); }},
      {"unit name past the part", [](Bytes& b) { put32(b, 30004, 20000); }},
      {"unit name length negative", [](Bytes& b) { put32(b, 30004, -4); }},
      {"unit x 80", [](Bytes& b) { put32(b, 30004 + 4 + 8 + 4, 80); }},
      {"unit y -1", [](Bytes& b) { put32(b, 30004 + 4 + 8 + 8, -1); }},
      {"unit facing 0", [](Bytes& b) { put32(b, 30004 + 4 + 8 + 12, 0); }},
      {"record at the end of the part",
       [](Bytes& b) {
         // One record with a name of 19952 bytes: 4 + 19952 + 44 = 20000, four bytes more than the
         // 19996 after the count.
         put32(b, 30000, 1);
         put32(b, 30004, 19996 - 44);  // name fits, values do not
       }},
      {"victory type 4", [](Bytes& b) { put16(b, 50016, 4); }},
      {"target name past the file", [](Bytes& b) { put16(b, 50018, 32767); }},
      {"target name length negative", [](Bytes& b) { put16(b, 50018, -1); }},
      {"defeat type 3", [](Bytes& b) { put16(b, kP + 12, 3); }},
      {"defended name past the file", [](Bytes& b) { put16(b, kP + 16, 32000); }},
      {"BGM index 9", [](Bytes& b) { put16(b, kQ + 20, 9); }},
      {"BGM index -1", [](Bytes& b) { put16(b, kQ + 20, -1); }},
      {"map area 80", [](Bytes& b) { put16(b, kQ + 14, 80); }},
      {"cursor start 90", [](Bytes& b) { put16(b, 50008, 90); }},
      {"garbage settings",
       [](Bytes& b) {
         // Overwrites every settings byte with a pattern that puts at least one checked field out
         // of range.
         for (size_t i = 50000; i < b.size(); ++i) b[i] = static_cast<unsigned char>(i * 7 + 3);
       }},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    c.spoil(b);
    StageFile out;
    std::string fault;
    // A refusal must come with a fault text and not only a false return.
    EXPECT_FALSE(parseStageFile(b.data(), b.size(), out, fault)) << c.what;
    EXPECT_FALSE(fault.empty()) << c.what;
  }
}

// Values the format allows that look odd: taken as they are.
TEST(StageFile, OddButValidFilesAreRead) {
  const Bytes good = encoded(sampleStage());
  Bytes b = good;
  put16(b, 25600, -5);    // a count of 0 or below means no crystals
  put32(b, 30000, -1);    // likewise no units
  b.resize(90000, 0xAB);  // bytes past the last part are not read
  StageFile out;
  std::string fault;
  ASSERT_TRUE(parseStageFile(b.data(), b.size(), out, fault)) << fault;
  EXPECT_TRUE(out.crystals.empty());
  EXPECT_TRUE(out.units.empty());
  EXPECT_EQ(out.settings.bgmIndex, 4);
  // Even after the negative count, filling a map leaves barrier all zero.
  Map map;
  fillMapFromStage(map, out);
  for (int v : map.barrier) ASSERT_EQ(v, 0);
}

// Damage anywhere in a good file, or a file of noise, never reads outside it.
// Unit values the battle computes with come back into ranges its arithmetic
// cannot overflow; the file is still read, and the reader says what it did.
TEST(StageFile, UnitValuesAreBroughtIntoTheirRanges) {
  StageFile s = sampleStage();
  s.units[0].range = INT_MIN;  // the attack flood once lit the whole map with it
  s.units[0].move = -5;
  s.units[0].attack = INT_MAX;
  s.units[0].hp = -1;
  s.units[0].maxHP = 1 << 30;
  s.units[0].breakPower = INT_MIN;
  const StageUnitRecord fine = s.units[1];
  StageFile back;
  std::string fault;
  // STAGE_FILE_SIZE instead of b.size(): the temporary vector lives until the end of the full
  // expression, so its data() stays valid during the call.
  ASSERT_TRUE(parseStageFile(encoded(s).data(), STAGE_FILE_SIZE, back, fault)) << fault;
  const StageUnitRecord& u = back.units[0];
  // Values below their range become 0 and values above become kStageUnitMaxPoints. INT_MIN range,
  // -5 move, -1 HP and INT_MIN break power all land on 0.
  EXPECT_EQ(u.range, 0);
  EXPECT_EQ(u.move, 0);
  EXPECT_EQ(u.attack, kStageUnitMaxPoints);
  EXPECT_EQ(u.hp, 0);
  EXPECT_EQ(u.maxHP, kStageUnitMaxPoints);
  EXPECT_EQ(u.breakPower, 0);
  EXPECT_EQ(back.units[1].range, fine.range);
  EXPECT_EQ(back.units[1].attack, fine.attack);
  // adjusted names the fields that were clamped.
  EXPECT_NE(back.adjusted.find("range"), std::string::npos) << back.adjusted;
  // A clean file adjusts nothing.
  ASSERT_TRUE(parseStageFile(encoded(sampleStage()).data(), STAGE_FILE_SIZE, back, fault));
  // The same out object is reused, so adjusted must be reset by the parser, not merely left empty.
  EXPECT_EQ(back.adjusted, "");
}

TEST(StageFile, RandomDamageNeverCrashes) {
  const Bytes good = encoded(sampleStage());
  // A fixed seed keeps the damage the same on every run.
  uint32_t seed = 12345;
  auto next = [&seed] {
    // 32-bit linear congruential step. Wrapping at 2^32 is the modulus; the shift drops the low
    // bits, which cycle fastest.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    Bytes b = good;
    // Rounds 0, 50 and so on replace the whole file with noise.
    if (round % 50 == 0) {
      for (unsigned char& c : b) c = static_cast<unsigned char>(next());
    } else {
      // Other rounds damage four bytes among the first 64 of one part. Odd rounds hit the unit
      // count and first record, even rounds the settings header.
      const size_t base = round % 2 ? 30000 : 50000;  // unit or settings part
      for (int k = 0; k < 4; ++k) b[base + next() % 64] = static_cast<unsigned char>(next());
    }
    // Every third round may also cut up to 99 bytes, and any cut length below 80000 is refused.
    b.resize(b.size() - (round % 3 == 0 ? next() % 100 : 0));
    StageFile out;
    std::string fault;
    if (!parseStageFile(b.data(), b.size(), out, fault)) ++refused;
  }
  // The run must refuse at least once, showing the damage reaches checked fields; every round must
  // also return without crashing.
  EXPECT_GT(refused, 0);
}

// The name-dependent settings offsets the corrupt cases rely on.
TEST(StageFile, SettingsOffsetsFollowTheNames) {
  const Bytes b = encoded(sampleStage());
  EXPECT_EQ(get16(b, kP), 1);        // victoryCount
  EXPECT_EQ(get16(b, kP + 12), 0);   // defeatType
  EXPECT_EQ(get16(b, kP + 16), 8);   // second defended entry, after an empty one
  EXPECT_EQ(get16(b, kQ), 1);        // defeatCount
  EXPECT_EQ(get16(b, kQ + 14), 25);  // mapArea x2
  EXPECT_EQ(get16(b, kQ + 20), 4);   // bgmIndex
}

// ------------------------------------------------------------- look-up

class StageLookup : public ::testing::Test {
 protected:
  // Marks terrain[0] so markerOf can tell which file the lookup chose.
  void write(const std::string& path, int marker) {
    StageFile s = sampleStage();
    s.terrain[0] = marker;
    dir.write(path, encoded(s));
  }
  // Returns -1 when no file is found or it is refused, a value no marker uses.
  int markerOf(const std::string& name, int difficulty) {
    StageFile s;
    if (!readStageFile(name, difficulty, s)) return -1;
    return s.terrain[0];
  }
  testsupport::TempDir dir;
};

TEST_F(StageLookup, UpdateWinsOverResourceAndExtrasAreFound) {
  write("Resource/マップデータ/STAGE1.bin", 1);
  write("UPDATE/STAGE1.bin", 2);
  write("Resource/マップデータ/STAGE2.bin", 3);
  write("ExStageData/Exおまけ.bin", 4);
  testsupport::ChangeDir cd(dir.path());
  // The UPDATE copy wins over the Resource copy; STAGE2, which has no update, comes from Resource.
  EXPECT_EQ(markerOf("STAGE1", 0), 2);
  EXPECT_EQ(markerOf("STAGE2", 0), 3);
  EXPECT_EQ(markerOf("Exおまけ", 0), 4);
  // findStageFile returns the relative path that won.
  EXPECT_EQ(findStageFile("STAGE1", 0), "UPDATE/STAGE1.bin");
}

TEST_F(StageLookup, DifficultySuffixHasNoFallback) {
  write("Resource/マップデータ/STAGE3.bin", 1);
  write("Resource/マップデータ/STAGE3_HARD.bin", 2);
  testsupport::ChangeDir cd(dir.path());
  EXPECT_EQ(stageFileName("STAGE3", 2), "STAGE3_NIGHTMARE.bin");
  EXPECT_EQ(markerOf("STAGE3", 1), 2);
  EXPECT_EQ(markerOf("STAGE3", 2), -1);  // no STAGE3_NIGHTMARE.bin: refused, not STAGE3.bin
  write("Resource/マップデータ/STAGE3_NIGHTMARE.bin", 5);
  EXPECT_EQ(markerOf("STAGE3", 2), 5);

  // The battle's map takes the difficulty the stage select chose.
  const int saved = session().difficulty;
  // readStageMap without a difficulty uses the session's. The old value is restored right after,
  // so later tests see it unchanged.
  session().difficulty = DIFFICULTY_HARD;
  Map map;
  readStageMap(map, "STAGE3");
  session().difficulty = saved;
  EXPECT_EQ(map.terrain[0], 2);
}

TEST_F(StageLookup, MissingAndShortFilesLeaveAnEmptyMap) {
  // 100 zero bytes: present but shorter than the format, so refused like a missing file.
  dir.write("Resource/マップデータ/SHORT.bin", Bytes(100, 0));
  testsupport::ChangeDir cd(dir.path());
  for (const char* name : {"NOWHERE", "SHORT"}) {
    Map map;
    readStageMap(map, name, 0);
    EXPECT_FALSE(map.fileLoaded) << name;
    EXPECT_TRUE(map.crystals.empty());
    // A refused file leaves the object layer empty, at -1.
    EXPECT_EQ(map.object[0], -1);
  }
}

// ------------------------------------------------------ battle round trip

TEST(StageWriter, BattleReadsBackTheSame) {
  testsupport::TempDir dir;
  dir.write("Resource/マップデータ/RT.bin", encoded(sampleStage()));
  testsupport::ChangeDir cd(dir.path());

  // Built in the scene's order: record, map, then setUpStage.
  SimSceneData battle;
  battle.stageRecord = std::make_unique<StageRecord>("RT");
  battle.map = std::make_unique<Map>();
  // Reading with difficulty 0 finds RT.bin with no suffix.
  readStageMap(*battle.map, "RT", 0);
  setUpStage(battle, "RT");
  ASSERT_TRUE(battle.map->fileLoaded);
  ASSERT_TRUE(battle.stageData->fileLoaded);
  EXPECT_EQ(battle.units[0]->hp, 3);
  EXPECT_EQ(battle.units[0]->maxHP, 5);
  EXPECT_EQ(battle.stageRecord->targets[0], 3);
  EXPECT_EQ(battle.stageData->bgmPath, "Resource/音響/BGM/進撃の刻.mp3");

  // Changes made in play are saved as part of the stage.
  battle.units[1]->hp = 4;
  // Object 19 at x 20, y 15 replaces an empty cell, so the write-back must carry it.
  battle.map->object[(20 * 80) + 15] = 19;
  // Writes to ExStageData.bin in the temp dir, not into the ExStageData folder.
  ASSERT_TRUE(writeBattleStageFile(battle.map.get(), battle.units, battle.stageRecord.get(),
                                   battle.stageData.get(), "ExStageData.bin"));
  StageFile back;
  std::string fault;
  const Bytes b = testsupport::readFile("ExStageData.bin");
  ASSERT_TRUE(parseStageFile(b.data(), b.size(), back, fault)) << fault;
  // stageFileFromBattle gives the expected crystal list, since the written crystals come from the
  // battle's map and not from sampleStage.
  const StageFile expect =
      stageFileFromBattle(battle.map.get(), battle.units, battle.stageRecord.get(), battle.stageData.get());
  EXPECT_EQ(back.units[1].hp, 4);
  EXPECT_EQ(back.object[20 * 80 + 15], 19);
  // Names, targets and the BGM index come back from the record and stage data as they were read.
  EXPECT_EQ(back.crystals, expect.crystals);
  EXPECT_EQ(back.settings.defendedNames[1], "ペムリン");
  EXPECT_EQ(back.settings.targets[3], 10);
  EXPECT_EQ(back.settings.bgmIndex, 4);
}

}  // namespace
