#include "shell/system_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/dx.h"
#include "shell/list_files.h"
#include "shell/scene.h"

SystemData systemData;

const char* const kGolemKindNames[8] = {
    "キノゴーレム",   "フラワーゴーレム", "シルクゴーレム",     "フェザーゴーレム",
    "ロックゴーレム", "ボンバーゴーレム", "ファイアーゴーレム", "しまぱんゴーレム",
};

void GameStatistics::addGolem(const std::string& name) {
  for (int i = 0; i < 8; ++i) {
    if (name == kGolemKindNames[i]) {
      ++golemsByKind[i];
      break;
    }
  }
  golemKinds = 0;
  for (int32_t count : golemsByKind) {
    if (count > 0) ++golemKinds;
  }
}

StageRecord::StageRecord(const std::string& stageName) : name(stageName) {}

StageRecord* SystemData::findRecord(const std::string& recordName) {
  for (StageRecord& record : stageRecords) {
    if (record.name == recordName) return &record;
  }
  return nullptr;
}

StageRecord* SystemData::recordAt(int index) {
  if (index < 0 || static_cast<size_t>(index) >= stageRecords.size()) return nullptr;
  return &stageRecords[static_cast<size_t>(index)];
}

const StageRecord* SystemData::recordAt(int index) const {
  return const_cast<SystemData*>(this)->recordAt(index);
}

const StageRecord* SystemData::chapterRecord(int chapter, int difficulty) const {
  if (chapter < 1 || chapter > kChapterCount || difficulty < 0 || difficulty >= kDifficultyCount)
    return nullptr;
  return recordAt(chapterRecordIndex(chapter, difficulty));
}

namespace {

// Whether any difficulty's record of the chapter passes the test.
template <class Test>
bool anyDifficulty(const SystemData& data, int chapter, Test test) {
  for (int d = 0; d < kDifficultyCount; ++d) {
    const StageRecord* record = data.chapterRecord(chapter, d);
    if (record && test(*record)) return true;
  }
  return false;
}

}  // namespace

bool SystemData::chapterCleared(int chapter) const {
  return anyDifficulty(*this, chapter, [](const StageRecord& r) { return r.cleared == 1; });
}

bool SystemData::chapterGameOver(int chapter) const {
  return anyDifficulty(*this, chapter, [](const StageRecord& r) { return r.gameOvers > 0; });
}

bool SystemData::chapterOpened(int chapter) const {
  return anyDifficulty(*this, chapter, [](const StageRecord& r) { return r.unlocked != 0; });
}

namespace {

const char* const kExtraFolder = "ExStageData/";
const char* const kTutorialMark = "チュートリアル";
// Far beyond any real save (about 7 KB); a bigger file is read only this far.
constexpr long long kMaxSaveBytes = 16 * 1024 * 1024;

// The 36 chapter records, then one per extra stage file.
void buildStageRecords(std::vector<StageRecord>& records, bool unlockEveryExtra) {
  static const char* const kSuffixes[3] = {"", "_HARD", "_NIGHTMARE"};
  records.clear();
  for (int chapter = 1; chapter <= kChapterCount; ++chapter) {
    for (int d = 0; d < kDifficultyCount; ++d) {
      records.emplace_back("STAGE" + intToString(chapter) + kSuffixes[d]);
      records.back().difficulty = d;
    }
  }
  for (int i = 0; i < 3; ++i) records[i].unlocked = 1;
  for (const std::string& file : listFiles(kExtraFolder)) {
    std::string stage;
    if (!extraStageName(file, stage)) continue;
    records.emplace_back(stage);
    records.back().unlocked = (unlockEveryExtra || sjisContains(file, kTutorialMark)) ? 1 : 0;
  }
}

void put16(std::vector<unsigned char>& out, size_t offset, int value) {
  out[offset] = static_cast<unsigned char>(value & 0xFF);
  out[offset + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void put32(std::vector<unsigned char>& out, size_t offset, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

void append16(std::vector<unsigned char>& out, int value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// Bounds-checked little-endian reads: a field past the end is not read.
struct Reader {
  const unsigned char* bytes;
  size_t size;

  bool i16(size_t offset, int& out) const {
    if (offset > size || size - offset < 2) return false;
    out = static_cast<int16_t>(static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8)));
    return true;
  }
  bool i16(size_t offset, int16_t& out) const {
    int v = 0;
    if (!i16(offset, v)) return false;
    out = static_cast<int16_t>(v);
    return true;
  }
  bool i32(size_t offset, int32_t& out) const {
    if (offset > size || size - offset < 4) return false;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[offset + i];
    out = static_cast<int32_t>(v);
    return true;
  }
};

// The statistics in file order (which is not the field order).
struct StatField {
  int offset;
  int32_t GameStatistics::*field;
};
constexpr StatField kStatFields[] = {
    {100, &GameStatistics::playFrames},     {104, &GameStatistics::heroineDamageTaken},
    {108, &GameStatistics::damageDealt},    {112, &GameStatistics::allyDamageTaken},
    {116, &GameStatistics::golemsMade},     {120, &GameStatistics::golemsLost},
    {124, &GameStatistics::rabbitsRevived}, {128, &GameStatistics::rabbitsLost},
    {132, &GameStatistics::golemKinds},
};
constexpr int kGolemsByKindOffset = 136;

int saveWriteCount = 0;

// Where the previous save goes when it exists but cannot be opened, so that
// writing the defaults never destroys it.
void setAsideUnreadableSave() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path save = dxNativePath(savefile::kFileName);
  if (!fs::exists(fs::symlink_status(save, ec))) return;
  fs::path aside = save.string() + ".unreadable";
  for (int n = 1; fs::exists(fs::symlink_status(aside, ec)) && n < 1000; ++n) {
    aside = save.string() + ".unreadable" + std::to_string(n);
  }
  fs::rename(save, aside, ec);
  std::fprintf(stderr, "%s cannot be read; kept as %s\n", save.c_str(), aside.c_str());
}

// A damaged save is read as far as it goes, and the next save would replace
// it: its bytes are copied aside first, so nothing the player had is lost.
void keepDamagedSave(const char* damage) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path save = dxNativePath(savefile::kFileName);
  const fs::path copy = dxNativePath(savefile::kDamagedName);
  fs::copy_file(save, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    std::fprintf(stderr, "%s is damaged (%s) and cannot be copied aside: %s\n", save.c_str(), damage,
                 ec.message().c_str());
  } else {
    std::fprintf(stderr, "%s is damaged (%s); read as far as it goes, a copy is kept as %s\n", save.c_str(),
                 damage, copy.c_str());
  }
}

// More records than the file's count can hold: the ones that do not fit are
// not written, so the file as it is now is copied aside first.
void keepSaveBeforeDropping(size_t dropped) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path save = dxNativePath(savefile::kFileName);
  const fs::path copy = dxNativePath(savefile::kDroppedName);
  fs::copy_file(save, copy, fs::copy_options::overwrite_existing, ec);
  std::fprintf(stderr, "%s: %zu stage records do not fit the file and are not written; %s\n", save.c_str(),
               dropped,
               ec ? ("the old file could not be copied aside: " + ec.message()).c_str()
                  : ("the old file is kept as " + copy.string()).c_str());
}

}  // namespace

namespace savefile {

std::vector<unsigned char> encode(const SystemData& data) {
  std::vector<unsigned char> out(kEntriesOffset, 0);
  put16(out, 0, session().windowModeSetting);
  put16(out, 2, session().bgmVolume);
  put16(out, 4, session().seVolume);
  for (int i = 0; i < 8; ++i) put16(out, 6 + 2 * i, data.flags[i]);
  for (const StatField& s : kStatFields) put32(out, s.offset, data.statistics.*s.field);
  for (int k = 0; k < 8; ++k) put32(out, kGolemsByKindOffset + 4 * k, data.statistics.golemsByKind[k]);
  for (int k = 0; k < 200; ++k) {
    put16(out, kTitleOffset + 10 * k, data.titleFlags[k]);
    for (int a = 0; a < 4; ++a) put16(out, kTitleOffset + 10 * k + 2 + 2 * a, data.reservedArrays[a][k]);
  }
  // The counts are int16 in the file; what does not fit is not written
  // (save() keeps a copy of the file first).
  const size_t count = std::min<size_t>(data.stageRecords.size(), kMaxRecords);
  const size_t kept = std::min(data.keptRecords.size(), kMaxRecords - count);
  put16(out, kCountOffset, static_cast<int>(count + kept));
  for (size_t i = 0; i < count; ++i) {
    const StageRecord& r = data.stageRecords[i];
    const size_t length = std::min<size_t>(r.name.size(), 32767);
    append16(out, static_cast<int>(length));
    out.insert(out.end(), r.name.begin(), r.name.begin() + static_cast<std::ptrdiff_t>(length));
    for (int v : {r.difficulty, r.unlocked, r.cleared, r.clears, r.gameOvers, r.turn, r.alliesLost,
                  r.defendedDamage, r.maxMagicDamage}) {
      append16(out, v);
    }
    for (int v : r.targets) append16(out, v);
    for (int v : r.scores) append16(out, v);
    for (int v : r.grades) append16(out, v);
  }
  for (size_t i = 0; i < kept; ++i)
    out.insert(out.end(), data.keptRecords[i].begin(), data.keptRecords[i].end());
  return out;
}

const char* decode(const unsigned char* bytes, size_t size, SystemData& data) {
  const Reader in{bytes, bytes ? size : 0};
  const char* damage = nullptr;
  if (in.size < static_cast<size_t>(kEntriesOffset)) damage = "shorter than its fixed part";
  in.i16(0, session().windowModeSetting);
  in.i16(2, session().bgmVolume);
  in.i16(4, session().seVolume);
  // Options outside their ranges (a damaged file) fall back into them, so the
  // option screen never shows or applies an impossible value.
  const int oldValues[3] = {session().windowModeSetting, session().bgmVolume, session().seVolume};
  session().bgmVolume = std::clamp(session().bgmVolume, 0, 100);
  session().seVolume = std::clamp(session().seVolume, 0, 100);
  if (session().windowModeSetting != 0) session().windowModeSetting = 1;
  if (!damage && (oldValues[0] != session().windowModeSetting || oldValues[1] != session().bgmVolume ||
                  oldValues[2] != session().seVolume))
    damage = "an option setting out of range";
  for (int i = 0; i < 8; ++i) in.i16(6 + 2 * i, data.flags[i]);
  if (data.flags[SAVE_FLAG_ENDING_SEEN] == 1) data.flags[SAVE_FLAG_EXTRA_UNLOCKED] = 1;

  for (const StatField& s : kStatFields) in.i32(s.offset, data.statistics.*s.field);
  for (int k = 0; k < 8; ++k) in.i32(kGolemsByKindOffset + 4 * k, data.statistics.golemsByKind[k]);
  for (int k = 0; k < 200; ++k) {
    in.i16(kTitleOffset + 10 * k, data.titleFlags[k]);
    for (int a = 0; a < 4; ++a) in.i16(kTitleOffset + 10 * k + 2 + 2 * a, data.reservedArrays[a][k]);
  }

  int count = 0;
  in.i16(kCountOffset, count);
  if (!damage && count < 0) damage = "a negative record count";
  size_t p = kEntriesOffset;
  data.keptRecords.clear();
  std::map<std::string, size_t> keptAt;  // name -> index in keptRecords
  std::vector<char> seen(data.stageRecords.size(), 0);
  for (int e = 0; e < count; ++e) {
    const size_t entryStart = p;
    int length = 0;
    // A name running past the end stops the reading: nothing after it can
    // be trusted to line up.
    if (!in.i16(p, length) || length < 0 || static_cast<size_t>(length) > in.size - p - 2) {
      if (!damage) damage = "a record runs past the end or has a negative name length";
      break;
    }
    if (!damage && in.size - p - 2 - static_cast<size_t>(length) < static_cast<size_t>(kEntryFixedSize))
      damage = "the last record is cut short";
    const std::string name(reinterpret_cast<const char*>(in.bytes + p + 2), static_cast<size_t>(length));
    p += 2 + static_cast<size_t>(length);

    StageRecord* found = nullptr;
    for (StageRecord& r : data.stageRecords) {
      if (r.name == name) {
        found = &r;
        break;
      }
      if (r.cleared && r.name == "STAGE10_HARD") data.flags[SAVE_FLAG_SUB_SCENARIO_MODE] = 1;
    }
    if (found) {
      // A repeated record is read over the first; the file written next holds
      // it once, so the file as it was is kept.
      char& was = seen[static_cast<size_t>(found - data.stageRecords.data())];
      if (was && !damage) damage = "a stage's record repeated";
      was = 1;
    } else if (in.size - p >= static_cast<size_t>(kEntryFixedSize)) {
      // A stage this run does not know (its file is missing): its record is
      // written back as it is.
      std::vector<unsigned char> raw(in.bytes + entryStart, in.bytes + p + kEntryFixedSize);
      const auto [it, fresh] = keptAt.emplace(name, data.keptRecords.size());
      if (fresh) {
        data.keptRecords.push_back(std::move(raw));
      } else {
        if (!damage) damage = "a stage's record repeated";
        data.keptRecords[it->second] = std::move(raw);
      }
    }
    if (found) {
      // The stored difficulty (p) is not read: the name carries it.
      int* const fields[] = {&found->unlocked,       &found->cleared,       &found->clears,
                             &found->gameOvers,      &found->turn,          &found->alliesLost,
                             &found->defendedDamage, &found->maxMagicDamage};
      size_t at = p + 2;
      for (int* f : fields) {
        in.i16(at, *f);
        at += 2;
      }
      for (int& v : found->targets) {
        in.i16(at, v);
        at += 2;
      }
      for (int& v : found->scores) {
        in.i16(at, v);
        at += 2;
      }
      for (int& v : found->grades) {
        in.i16(at, v);
        at += 2;
      }
    }
    p += kEntryFixedSize;
  }
  // Bytes after the last entry: the count is smaller than what was written.
  if (!damage && in.size >= static_cast<size_t>(kEntriesOffset) && p < in.size)
    damage = "bytes after the last record";
  return damage;
}

int writesSoFar() { return saveWriteCount; }

}  // namespace savefile

void SystemData::load() {
  const int handle = dxOpenFile(savefile::kFileName, 0);
  if (handle == 0) {
    setAsideUnreadableSave();
    save(0);
    return;
  }
  std::vector<unsigned char> bytes;
  long long size = dxGetFileSize(savefile::kFileName);
  const bool oversized = size > kMaxSaveBytes;
  if (oversized) size = kMaxSaveBytes;
  if (size > 0) {
    bytes.assign(static_cast<size_t>(size), 0);
    // Only what was really read counts: a short read is a short file.
    const long long got = dxReadFile(bytes.data(), size, handle);
    if (got < size) bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  }
  dxDeleteHandle(handle);

  const char* damage = savefile::decode(bytes.data(), bytes.size(), *this);
  if (oversized) damage = "longer than any save";
  if (damage) keepDamagedSave(damage);

  for (size_t i = 36; i < stageRecords.size(); ++i) {
    StageRecord& r = stageRecords[i];
    if (sjisContains(r.name, kTutorialMark)) r.unlocked = 1;
    if (sjisContains(r.name, "Ex") && flags[SAVE_FLAG_EXTRA_UNLOCKED] == 1) r.unlocked = 1;
  }
}

void SystemData::save(int backup) {
  const char* path = backup == 1 ? savefile::kBackupName : savefile::kFileName;
  if (backup != 1 && stageRecords.size() + keptRecords.size() > savefile::kMaxRecords) {
    keepSaveBeforeDropping(stageRecords.size() + keptRecords.size() - savefile::kMaxRecords);
  }
  dxLogText("セーブ開始\n");
  const std::vector<unsigned char> bytes = savefile::encode(*this);
  dxLogText("コレクションまで保存完了\n");
  // Written beside the old file and renamed over it, so a failed or
  // interrupted save leaves the previous one whole.
  if (!dxWriteFileAtomic(path, bytes.data(), bytes.size())) {
    dxDebugString("!!!cannot open\n");
    std::exit(1);
  }
  ++saveWriteCount;
  dxLogText("ステージデータ保存完了\n");
}

void SystemData::reset() {
  statistics = GameStatistics{};
  keptRecords.clear();
  flags[SAVE_FLAG_SUB_SCENARIO_MODE] = 0;
  flags[SAVE_FLAG_RESERVED5] = 0;
  flags[SAVE_FLAG_SUB_SCENARIO2_UNLOCKED] = 0;
  buildStageRecords(stageRecords, flags[SAVE_FLAG_EXTRA_UNLOCKED] == 1);
  for (int16_t& f : titleFlags) f = 0;
  for (auto& array : reservedArrays) {
    for (int16_t& v : array) v = 0;
  }
  save(0);
}

SystemData makeDefaultSystemData() {
  SystemData data;
  buildStageRecords(data.stageRecords, false);
  data.load();
  return data;
}

void initSystemData() { systemData = makeDefaultSystemData(); }

void countPlayFrame() {
  // Wraps instead of overflowing after about a year of play.
  int32_t& frames = systemData.statistics.playFrames;
  frames = static_cast<int32_t>(static_cast<uint32_t>(frames) + 1u);
}
