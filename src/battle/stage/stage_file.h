// The stage file: one binary file per stage and difficulty holding the map,
// the units and the settings of a battle, at fixed offsets.
//
// The reader validates the whole file before anything reaches the battle: a
// file that is short, overruns a part or holds values the battle cannot index
// with is refused as a whole, with one line on stderr. The writer encodes a
// battle in the same layout and refuses one that does not fit the parts.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

constexpr int STAGE_FILE_SIZE = 80000;
constexpr int STAGE_UNITS_OFFSET = 30000;
constexpr int STAGE_SETTINGS_OFFSET = 50000;
constexpr int kStageCrystalsOffset = 25602;
constexpr int kStageMaxCrystals = 1099;  // 25,602 + 4 x 1,099 = 29,998
constexpr int kStageUnitRecordsMax = STAGE_SETTINGS_OFFSET - STAGE_UNITS_OFFSET - 4;  // 19,996
constexpr int kStageNameSlots = 5;
constexpr int kStageBgmCount = 9;
constexpr int kStageCells = 80 * 80;

// Unit values are brought into these ranges on reading, so no sum or
// product of the battle's arithmetic can overflow an int (HP, attack and
// break power stay below 2^17; move and range within a few map widths).
constexpr int kStageUnitMaxPoints = 99999;  // maximum HP, HP, attack, break power
constexpr int kStageUnitMaxReach = 999;     // move and range
// Names (of units, targets and defended units) are cut to this many bytes on
// reading, on a character boundary: the longest unit-table name is 14 bytes,
// and a name of kilobytes would cost whole frames to draw.
constexpr int kStageNameMaxBytes = 64;

// One unit record: the name picks the unit-table row, the values override it.
struct StageUnitRecord {
  std::string name;  // Shift-JIS
  int side = 10;
  int x = 0, y = 0;
  int facing = 3;
  int maxHP = 0, hp = 0;
  int dimOnAttack = 0;
  int breakPower = 0;
  int move = 0;
  int attack = 0;
  int range = 0;
};

// The settings part, field by field.
struct StageSettings {
  int targets[4] = {0, 0, 0, 0};  // turns, allies lost, defended damage, magic damage
  int cursorStartX = 0, cursorStartY = 0;
  int scrollStartX = 0, scrollStartY = 0;
  int victoryType = 0;
  std::string targetNames[kStageNameSlots];
  int victoryCount = 0;
  int victoryTurn = 0;
  int victoryArea[4] = {0, 0, 0, 0};  // x1, x2, y1, y2
  int defeatType = 0;
  std::string defendedNames[kStageNameSlots];
  int defeatCount = 0;
  int defeatTurn = 0;
  int defeatArea[4] = {0, 0, 0, 0};
  int mapArea[4] = {0, 79, 0, 79};
  int bgmIndex = 0;
};

// A whole stage. Layers are indexed x * 80 + y like the map's.
struct StageFile {
  int terrain[kStageCells] = {};
  int object[kStageCells];
  std::vector<std::pair<int, int>> crystals;  // (x, y) in list order
  std::vector<StageUnitRecord> units;
  StageSettings settings;
  // What the reader brought back into range (empty when nothing was); the
  // reader reports it with the file's name.
  std::string adjusted;

  StageFile();  // terrain 0 everywhere, no objects (-1), no crystals or units
};

// "STAGE1" + "" / "_HARD" / "_NIGHTMARE" + ".bin" (difficulty 0, 1, 2).
std::string stageFileName(const std::string& stageName, int difficulty);

// The first of "UPDATE/", "Resource/マップデータ/", "ExStageData/" whose file
// opens; "" when none does.
std::string findStageFile(const std::string& stageName, int difficulty);

// Parses and validates a whole stage file image. On failure `fault` says what
// is wrong (ASCII) and `out` is left in an unspecified state.
bool parseStageFile(const unsigned char* data, size_t size, StageFile& out, std::string& fault);

// Looks the stage up, reads it whole and parses it. A missing or bad file is
// reported with one line on stderr naming the file and the fault.
bool readStageFile(const std::string& stageName, int difficulty, StageFile& out);

// Encodes a stage into the 80,000-byte layout. Refuses (with `fault`) a stage
// that does not fit its parts or would not read back.
bool encodeStageFile(const StageFile& stage, std::vector<unsigned char>& out, std::string& fault);

// Encodes and writes a stage to a game path (atomically). A refusal or a
// failed write is reported on stderr (and in `fault` when given) and nothing
// is written: an older file of that name stays whole.
bool writeStageFile(const StageFile& stage, const char* path, std::string* fault = nullptr);
