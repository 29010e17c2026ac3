/*
 * Reads and writes the 80,000-byte stage image, which has three fixed parts: the map at byte 0,
 * the units at STAGE_UNITS_OFFSET and the settings at STAGE_SETTINGS_OFFSET. Reading walks the
 * parts in that order with bounds-checked cursors. It refuses the whole file at the first value it
 * cannot use, and it clamps the unit values and names it can, collecting notes on these in
 * StageFile::adjusted. Writing fills a zeroed image with writers bounded the same way, then parses
 * its own output, so nothing is written that reading would refuse. Failures come back as a fault
 * string, which readStageFile and writeStageFile print as one stderr line.
 */
#include "battle/stage/stage_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/dx.h"
#include "shell/system_data.h"

namespace {

constexpr int kGrid = 80;
// These are the highest terrain chip and object number a file may hold; object -1 marks an empty
// cell.
constexpr int kTerrainMax = 55;
constexpr int kObjectMax = 48;
constexpr int kUnitRecordFixed = 48;  // length word plus eleven values

bool inGrid(int x, int y) { return x >= 0 && x < kGrid && y >= 0 && y < kGrid; }

// Little-endian reads within a bounded window; every access is checked by the
// caller against the window's end before it is made.
int16_t getI16(const unsigned char* p) {
  // Two bytes are read low byte first and taken as signed: bytes FF 7F give 32767, and 00 80 give
  // -32768.
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
int32_t getI32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

std::string num(long long v) { return std::to_string(v); }

// A cursor over one part of the file that refuses to step past the part.
class PartReader {
 public:
  // pos and end are byte offsets from base. Every read first checks the room left, and a failed
  // read leaves pos where it was, so the caller sees false.
  PartReader(const unsigned char* base, int pos, int end) : base_(base), pos_(pos), end_(end) {}
  bool i16(int& v) {
    if (end_ - pos_ < 2) return false;
    v = getI16(base_ + pos_);
    pos_ += 2;
    return true;
  }
  bool i32(int& v) {
    if (end_ - pos_ < 4) return false;
    v = getI32(base_ + pos_);
    pos_ += 4;
    return true;
  }
  bool bytes(int n, std::string& s) {
    // A negative length is refused as well as one past the end, so a corrupt length word can never
    // move the cursor backwards.
    if (n < 0 || end_ - pos_ < n) return false;
    s.assign(reinterpret_cast<const char*>(base_ + pos_), static_cast<size_t>(n));
    pos_ += n;
    return true;
  }
  int pos() const { return pos_; }

 private:
  const unsigned char* base_;
  int pos_;
  int end_;
};

class PartWriter {
 public:
  // Writes into a buffer already sized to the whole image. Like PartReader, it refuses, and writes
  // nothing, when a value would cross end.
  PartWriter(std::vector<unsigned char>& buf, int pos, int end) : buf_(buf), pos_(pos), end_(end) {}
  bool i16(int v) {
    if (end_ - pos_ < 2) return false;
    // Any int is narrowed to its low 16 bits; the callers keep values in range so that they read
    // back unchanged.
    auto u = static_cast<uint16_t>(v);
    buf_[pos_] = static_cast<unsigned char>(u & 0xFF);
    buf_[pos_ + 1] = static_cast<unsigned char>(u >> 8);
    pos_ += 2;
    return true;
  }
  bool i32(int v) {
    if (end_ - pos_ < 4) return false;
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) buf_[pos_ + i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
    pos_ += 4;
    return true;
  }
  bool bytes(const std::string& s) {
    // The size is compared as long long so that a huge string is not narrowed before the check.
    if (static_cast<long long>(s.size()) > end_ - pos_) return false;
    if (!s.empty()) std::memcpy(buf_.data() + pos_, s.data(), s.size());
    pos_ += static_cast<int>(s.size());
    return true;
  }

 private:
  std::vector<unsigned char>& buf_;
  int pos_;
  int end_;
};

// Adds one thing the reader brought into range to the stage's single line:
// the first few, then "...".
void noteAdjusted(std::string& adjusted, const std::string& what) {
  // The 240-character cap keeps the stderr line short. Once the cap is passed, ", ..." is added
  // one time: the line then ends in '.', so later calls add nothing.
  if (adjusted.size() < 240) {
    adjusted += (adjusted.empty() ? "" : ", ") + what;
  } else if (adjusted.back() != '.') {
    adjusted += ", ...";
  }
}

// Cuts a name longer than kStageNameMaxBytes on a Shift-JIS character
// boundary; says so in adjusted.
void cutName(std::string& name, const std::string& whose, std::string& adjusted) {
  if (name.size() <= static_cast<size_t>(kStageNameMaxBytes)) return;
  size_t keep = 0;
  while (keep < name.size()) {
    const auto b = static_cast<unsigned char>(name[keep]);
    // Lead bytes 0x81–0x9F and 0xE0–0xFC start a two-byte character. A pair that would cross the
    // limit is dropped whole, so with the limit 64, a pair at bytes 63–64 leaves a name of 63
    // bytes.
    const size_t n = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
    if (keep + n > static_cast<size_t>(kStageNameMaxBytes)) break;
    keep += n;
  }
  noteAdjusted(adjusted, whose + " name of " + num(static_cast<long long>(name.size())) + " bytes cut to " +
                             num(static_cast<long long>(keep)));
  name.resize(keep);
}

// Reads the five length-prefixed names in turn; a negative or overrunning length refuses the file,
// and `what` names the list in the fault.
bool readNameEntries(PartReader& r, std::string (&names)[kStageNameSlots], const char* what,
                     std::string& fault) {
  for (int i = 0; i < kStageNameSlots; ++i) {
    int len = 0;
    if (!r.i16(len) || len < 0 || !r.bytes(len, names[i])) {
      fault = std::string(what) + " name " + num(i) + " runs past the settings part";
      return false;
    }
  }
  return true;
}

// Reads four 16-bit edges in file order: x1, x2, y1, y2.
bool readArea(PartReader& r, int (&area)[4]) {
  for (int& v : area)
    if (!r.i16(v)) return false;
  return true;
}

// Map part: the terrain grid, then the object grid, then the crystal count at byte 25,600 and the
// crystal cells from kStageCrystalsOffset. It reads without a cursor because parseStageFile has
// checked the size first, and the furthest offset, 29,998 for crystal 1098, lies inside the map
// part.
bool parseMapPart(const unsigned char* data, StageFile& out, std::string& fault) {
  for (int i = 0; i < kStageCells; ++i) {
    // File cell i is row-major (x = i % 80, y = i / 80), but StageFile stores cells at x * 80 + y;
    // so file cell 85 is x 5, y 1 and goes to index 401.
    const int x = i % kGrid, y = i / kGrid;
    const int t = getI16(data + 2 * i);
    // The object grid follows the terrain grid, 12,800 bytes further on.
    const int o = getI16(data + 2 * (kStageCells + i));
    if (t < 0 || t > kTerrainMax) {
      fault = "terrain " + num(t) + " at (" + num(x) + ", " + num(y) + ") is outside 0..55";
      return false;
    }
    if (o < -1 || o > kObjectMax) {
      fault = "object " + num(o) + " at (" + num(x) + ", " + num(y) + ") is outside -1..48";
      return false;
    }
    out.terrain[x * kGrid + y] = t;
    out.object[x * kGrid + y] = o;
  }
  const int count = getI16(data + 4 * kStageCells);
  // More than kStageMaxCrystals entries would reach into the unit part; a negative count reads as
  // no crystals.
  if (count > kStageMaxCrystals) {
    fault = "crystal count " + num(count) + " runs past the map part";
    return false;
  }
  // Cleared so that a reused StageFile does not keep an earlier stage's crystals.
  out.crystals.clear();
  for (int k = 0; k < count; ++k) {
    const int x = getI16(data + kStageCrystalsOffset + 4 * k);
    const int y = getI16(data + kStageCrystalsOffset + 4 * k + 2);
    if (!inGrid(x, y)) {
      fault = "crystal " + num(k) + " at (" + num(x) + ", " + num(y) + ") is outside the grid";
      return false;
    }
    out.crystals.emplace_back(x, y);
  }
  return true;
}

bool parseUnitPart(const unsigned char* data, StageFile& out, std::string& fault) {
  // Unit part: a 32-bit count, then records, each made of a 32-bit name length, the name and
  // eleven 32-bit values.
  PartReader r(data, STAGE_UNITS_OFFSET, STAGE_SETTINGS_OFFSET);
  int count = 0;
  // The part is 20,000 bytes long, so this first read cannot fail. A count of zero or less gives
  // no units, and a count larger than the records present is refused when a record runs out.
  r.i32(count);
  out.units.clear();
  // adjusted starts empty here, so notes from this part come before those from the settings part.
  out.adjusted.clear();
  for (int k = 0; k < count; ++k) {
    StageUnitRecord u;
    int len = 0;
    if (!r.i32(len)) {
      fault = "unit record " + num(k) + " runs past the unit part";
      return false;
    }
    if (len < 0 || !r.bytes(len, u.name)) {
      fault = "name of unit record " + num(k) + " (length " + num(len) + ") runs past the unit part";
      return false;
    }
    cutName(u.name, "unit " + num(k), out.adjusted);
    int* fields[] = {&u.side,        &u.x,          &u.y,    &u.facing, &u.maxHP, &u.hp,
                     &u.dimOnAttack, &u.breakPower, &u.move, &u.attack, &u.range};
    for (int* f : fields) {
      if (!r.i32(*f)) {
        fault = "unit record " + num(k) + " runs past the unit part";
        return false;
      }
    }
    // A cell off the grid or a facing outside 1..4 refuses the whole file instead of being
    // adjusted.
    if (!inGrid(u.x, u.y)) {
      fault = "unit " + num(k) + " at (" + num(u.x) + ", " + num(u.y) + ") is outside the grid";
      return false;
    }
    if (u.facing < 1 || u.facing > 4) {
      fault = "unit " + num(k) + " has facing " + num(u.facing) + ", outside 1..4";
      return false;
    }
    // Values the battle computes with are brought into ranges its arithmetic
    // cannot overflow (a range of -2^31 once lit the whole map).
    struct Bound {
      int* value;
      int max;
      const char* name;
    };
    const Bound bounds[] = {
        {&u.maxHP, kStageUnitMaxPoints, "maximum HP"},       {&u.hp, kStageUnitMaxPoints, "HP"},
        {&u.breakPower, kStageUnitMaxPoints, "break power"}, {&u.move, kStageUnitMaxReach, "move"},
        {&u.attack, kStageUnitMaxPoints, "attack"},          {&u.range, kStageUnitMaxReach, "range"}};
    for (const Bound& b : bounds) {
      if (*b.value >= 0 && *b.value <= b.max) continue;
      // A value below zero becomes 0 and one above the cap becomes the cap: an attack of 250000
      // becomes 99999, and a move of -3 becomes 0.
      const int to = *b.value < 0 ? 0 : b.max;
      // One line however many: the first few values, then "...".
      noteAdjusted(out.adjusted,
                   "unit " + num(k) + " " + b.name + " " + num(*b.value) + " taken as " + num(to));
      *b.value = to;
    }
    out.units.push_back(std::move(u));
  }
  return true;
}

bool parseSettingsPart(const unsigned char* data, StageFile& out, std::string& fault) {
  StageSettings& s = out.settings;
  PartReader r(data, STAGE_SETTINGS_OFFSET, STAGE_FILE_SIZE);
  // The fixed head cannot overrun: the part is 30,000 bytes long.
  for (int& t : s.targets) r.i16(t);
  r.i16(s.cursorStartX);
  r.i16(s.cursorStartY);
  r.i16(s.scrollStartX);
  r.i16(s.scrollStartY);
  r.i16(s.victoryType);
  // Target names sit between the victory type and its count, and the defended names sit likewise
  // before the defeat count; the order of these reads is the file's layout.
  if (!readNameEntries(r, s.targetNames, "target", fault)) return false;
  if (!r.i16(s.victoryCount) || !r.i16(s.victoryTurn) || !readArea(r, s.victoryArea) ||
      !r.i16(s.defeatType)) {
    fault = "victory settings run past the settings part";
    return false;
  }
  if (!readNameEntries(r, s.defendedNames, "defended", fault)) return false;
  if (!r.i16(s.defeatCount) || !r.i16(s.defeatTurn) || !readArea(r, s.defeatArea) ||
      !readArea(r, s.mapArea) || !r.i16(s.bgmIndex)) {
    fault = "defeat settings run past the settings part";
    return false;
  }
  // Names are cut only after the whole part is read, so the cursor has already stepped past each
  // name's full stored length.
  for (int i = 0; i < kStageNameSlots; ++i) {
    cutName(s.targetNames[i], "target " + num(i), out.adjusted);
    cutName(s.defendedNames[i], "defended " + num(i), out.adjusted);
  }
  // These bounds match VictoryType and DefeatType in stage_data.h.
  if (s.victoryType < 0 || s.victoryType > 3) {
    fault = "victory type " + num(s.victoryType) + " is outside 0..3";
    return false;
  }
  if (s.defeatType < 0 || s.defeatType > 2) {
    fault = "defeat type " + num(s.defeatType) + " is outside 0..2";
    return false;
  }
  if (s.bgmIndex < 0 || s.bgmIndex >= kStageBgmCount) {
    fault = "BGM index " + num(s.bgmIndex) + " is outside 0..8";
    return false;
  }
  for (int v : s.mapArea) {
    if (v < 0 || v >= kGrid) {
      fault = "map area edge " + num(v) + " is outside the grid";
      return false;
    }
  }
  // Only a start cell that is used has to lie on the grid.
  if (s.cursorStartX > 0 && s.cursorStartY > 0 && !inGrid(s.cursorStartX, s.cursorStartY)) {
    fault = "cursor start (" + num(s.cursorStartX) + ", " + num(s.cursorStartY) + ") is outside the grid";
    return false;
  }
  return true;
}

void report(const std::string& path, const std::string& fault) {
  // Path and fault go through dxSjisToUtf8 before printing, because folder and stage names are
  // Shift-JIS.
  std::fprintf(stderr, "stage file %s: %s\n", dxSjisToUtf8(path).c_str(), dxSjisToUtf8(fault).c_str());
}

}  // namespace

StageFile::StageFile() {
  // -1 marks a cell with no object, the same value the map part uses.
  for (int& o : object) o = -1;
}

std::string stageFileName(const std::string& stageName, int difficulty) {
  // Any difficulty other than hard or nightmare gets no suffix.
  const char* suffix = difficulty == DIFFICULTY_HARD        ? "_HARD"
                       : difficulty == DIFFICULTY_NIGHTMARE ? "_NIGHTMARE"
                                                            : "";
  return stageName + suffix + ".bin";
}

std::string findStageFile(const std::string& stageName, int difficulty) {
  // The order of the list is its precedence: a file in UPDATE/ wins over a file of the same name
  // in the other two folders.
  static const char* const folders[] = {"UPDATE/", "Resource/マップデータ/", "ExStageData/"};
  const std::string file = stageFileName(stageName, difficulty);
  for (const char* folder : folders) {
    const std::string path = folder + file;
    const int handle = dxOpenFile(path.c_str(), 0);
    // A non-zero handle counts as found. It is closed at once, since only the path is wanted.
    if (handle != 0) {
      dxDeleteHandle(handle);
      return path;
    }
  }
  return "";
}

bool parseStageFile(const unsigned char* data, size_t size, StageFile& out, std::string& fault) {
  // A longer image passes, with its bytes past 80,000 left unread; a shorter one is refused before
  // any part is touched.
  if (data == nullptr || size < static_cast<size_t>(STAGE_FILE_SIZE)) {
    fault = "is " + num(static_cast<long long>(size)) + " bytes, shorter than " + num(STAGE_FILE_SIZE);
    return false;
  }
  // The parts are checked in file order, and && stops at the first refusal, so fault holds that
  // part's message.
  return parseMapPart(data, out, fault) && parseUnitPart(data, out, fault) &&
         parseSettingsPart(data, out, fault);
}

bool readStageFile(const std::string& stageName, int difficulty, StageFile& out) {
  const std::string path = findStageFile(stageName, difficulty);
  if (path.empty()) {
    report(stageFileName(stageName, difficulty),
           "not found in UPDATE/, Resource/マップデータ/ or ExStageData/");
    return false;
  }
  std::vector<unsigned char> bytes;
  if (!dxReadWholeFile(path.c_str(), bytes)) {
    report(path, "cannot be read");
    return false;
  }
  std::string fault;
  if (!parseStageFile(bytes.data(), bytes.size(), out, fault)) {
    report(path, fault);
    return false;
  }
  // Clamped values are reported even though the read succeeded.
  if (!out.adjusted.empty()) report(path, out.adjusted);
  return true;
}

bool encodeStageFile(const StageFile& stage, std::vector<unsigned char>& out, std::string& fault) {
  // Both checks run before anything is written, so the map and unit writers below cannot run out
  // of room; that is why their results are not tested.
  if (stage.crystals.size() > static_cast<size_t>(kStageMaxCrystals)) {
    fault = num(static_cast<long long>(stage.crystals.size())) +
            " crystals do not fit the map part (at most 1099)";
    return false;
  }
  // Each record takes 48 fixed bytes plus its name: three units with 10-byte names take 174 of the
  // 19,996 bytes.
  long long unitBytes = 0;
  for (const StageUnitRecord& u : stage.units)
    unitBytes += kUnitRecordFixed + static_cast<long long>(u.name.size());
  if (unitBytes > kStageUnitRecordsMax) {
    fault = "unit records take " + num(unitBytes) + " bytes, more than the 19996 of the unit part";
    return false;
  }
  // Zero-filled, so any unused room in each part is zero.
  std::vector<unsigned char> buf(STAGE_FILE_SIZE, 0);

  PartWriter map(buf, 0, STAGE_UNITS_OFFSET);
  // Cells are written row by row, x fastest, the reverse of StageFile's x * 80 + y indexing, as
  // the reader expects.
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) map.i16(stage.terrain[x * kGrid + y]);
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) map.i16(stage.object[x * kGrid + y]);
  map.i16(static_cast<int>(stage.crystals.size()));
  for (const auto& [x, y] : stage.crystals) {
    map.i16(x);
    map.i16(y);
  }

  PartWriter units(buf, STAGE_UNITS_OFFSET, STAGE_SETTINGS_OFFSET);
  units.i32(static_cast<int>(stage.units.size()));
  for (const StageUnitRecord& u : stage.units) {
    units.i32(static_cast<int>(u.name.size()));
    units.bytes(u.name);
    for (int v :
         {u.side, u.x, u.y, u.facing, u.maxHP, u.hp, u.dimOnAttack, u.breakPower, u.move, u.attack, u.range})
      units.i32(v);
  }

  const StageSettings& s = stage.settings;
  PartWriter set(buf, STAGE_SETTINGS_OFFSET, STAGE_FILE_SIZE);
  bool fits = true;
  // A name longer than 0x7FFF would write a length word that reads back negative, so it is
  // refused. Once any write fails, fits stays false and && skips the later writes.
  auto names = [&](const std::string(&list)[kStageNameSlots]) {
    for (const std::string& n : list) {
      if (n.size() > 0x7FFF) fits = false;
      fits = fits && set.i16(static_cast<int>(n.size())) && set.bytes(n);
    }
  };
  // The fixed head always fits, so these results are not tested.
  for (int t : s.targets) set.i16(t);
  for (int v : {s.cursorStartX, s.cursorStartY, s.scrollStartX, s.scrollStartY, s.victoryType}) set.i16(v);
  names(s.targetNames);
  for (int v : {s.victoryCount, s.victoryTurn, s.victoryArea[0], s.victoryArea[1], s.victoryArea[2],
                s.victoryArea[3], s.defeatType})
    fits = fits && set.i16(v);
  names(s.defendedNames);
  for (int v : {s.defeatCount, s.defeatTurn, s.defeatArea[0], s.defeatArea[1], s.defeatArea[2],
                s.defeatArea[3], s.mapArea[0], s.mapArea[1], s.mapArea[2], s.mapArea[3], s.bgmIndex})
    fits = fits && set.i16(v);
  if (!fits) {
    fault = "the condition names do not fit the settings part";
    return false;
  }

  // Never write what the reader would refuse.
  StageFile check;
  // Parsing the encoded image also catches values the reader refuses, such as a unit off the grid
  // or a victory type of 7, and supplies the reader's fault text.
  if (!parseStageFile(buf.data(), buf.size(), check, fault)) return false;
  // out changes only on success.
  out = std::move(buf);
  return true;
}

// fault may be null; on either failure the message goes to stderr all the same.
bool writeStageFile(const StageFile& stage, const char* path, std::string* fault) {
  std::vector<unsigned char> bytes;
  std::string why;
  if (!encodeStageFile(stage, bytes, why)) {
    std::fprintf(stderr, "stage file %s not written: %s\n", dxSjisToUtf8(path).c_str(), why.c_str());
    if (fault) *fault = why;
    return false;
  }
  // dxWriteFileAtomic is handed the whole image at once; when it fails, fault is set to "cannot be
  // written".
  if (!dxWriteFileAtomic(path, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "stage file %s cannot be written\n", dxSjisToUtf8(path).c_str());
    if (fault) *fault = "cannot be written";
    return false;
  }
  return true;
}
