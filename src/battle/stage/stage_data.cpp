// What a battle is built from a decoded stage file: the stage data (settings,
// units, table row and rules) and the map.
#include "battle/stage/stage_data.h"

#include <cstring>

#include "battle/map/map.h"
#include "battle/stage/stage_file.h"
#include "battle/stage/stage_map.h"
#include "battle/units/unit.h"
#include "platform/dx.h"
#include "shell/session.h"

namespace {

const char* const kForest = "Resource/画像/マップチップ/森背景.jpg";
const char* const kDarkness = "Resource/画像/背景/黒い闇の中.png";
const char* const kFog = "Resource/画像/効果/pipo-fog014.png";

// One row of the stage table; brightness 0 keeps the map at 255.
struct StageRow {
  const char* name;
  const char* start;
  const char* clear;
  const char* gameOver;
  const char* afterClear;
  const char* background;  // nullptr: none loaded
  bool fog;
  int brightness;
};

// Rows with fog true get the fog picture in rowOf. Brightness is 150 in chapters 1, 4, 7 and 8 and
// 180 in chapter 12. Chapter 12 has no background, and only chapters 10, 12 and 13 have an
// after-clear script.
const StageRow kChapterRows[] = {
    {"STAGE1", "第1章スタート.txt", "第1章クリア.txt", "第1章ゲームオーバー.txt", "", kForest, true, 150},
    {"STAGE2", "第2章スタート.txt", "第2章クリア.txt", "第2章ゲームオーバー.txt", "", kForest, false, 0},
    {"STAGE3", "第3章スタート.txt", "第3章クリア.txt", "第3章ゲームオーバー.txt", "", kForest, false, 0},
    {"STAGE4", "第4章スタート.txt", "第4章クリア.txt", "第4章ゲームオーバー.txt", "", kForest, true, 150},
    {"STAGE5", "第5章スタート.txt", "第5章クリア.txt", "第5章ゲームオーバー.txt", "", kForest, false, 0},
    {"STAGE6", "第6章スタート.txt", "第6章クリア.txt", "第6章ゲームオーバー.txt", "", kForest, false, 0},
    {"STAGE7", "第7章スタート.txt", "第7章クリア.txt", "第7章ゲームオーバー.txt", "", kForest, true, 150},
    {"STAGE8", "第8章スタート.txt", "第8章クリア.txt", "第8章ゲームオーバー.txt", "", kDarkness, false, 150},
    {"STAGE9", "第9章スタート.txt", "第9章クリア.txt", "第9章ゲームオーバー.txt", "", kDarkness, false, 0},
    {"STAGE10", "第10章スタート.txt", "第10章クリア.txt", "第10章ゲームオーバー.txt", "第10章クリア後.txt",
     kForest, false, 0},
    {"STAGE11", "第11章スタート.txt", "第11章クリア.txt", "第11章ゲームオーバー.txt", "", kForest, false, 0},
    {"STAGE12", "第12章スタート.txt", "第12章クリア.txt", "第12章ゲームオーバー.txt", "エンディング.txt",
     nullptr, false, 180},
    {"STAGE13", "サブシナリオ1スタート.txt", "サブシナリオ1クリア.txt", "エクストラゲームオーバー.txt",
     "サブシナリオ1クリア後.txt", kForest, false, 0},
};
// Used for every stage name not in the chapter table, the tutorials included; its empty name
// matches nothing.
const StageRow kOtherRow{
    "", "エクストラスタート.txt", "エクストラクリア.txt", "エクストラゲームオーバー.txt", "", kForest, false,
    0};

struct TutorialRow {
  const char* name;
  const char* start;
  const char* clear;  // nullptr: keeps the extra stages' clear script
};
// A null clear script means that tutorial keeps the extra stages' clear script from kOtherRow.
const TutorialRow kTutorialRows[] = {
    {"チュートリアル１", "チュートリアル１スタート.txt", nullptr},
    {"チュートリアル２", "チュートリアル２スタート.txt", "チュートリアル２クリア.txt"},
    {"チュートリアル３", "チュートリアル３スタート.txt", "チュートリアル３クリア.txt"},
    {"チュートリアル４", "チュートリアル４スタート.txt", "チュートリアル４クリア.txt"},
};

// The second tutorial points at this cell from the start.
constexpr int kTutorialPinX = 33;
constexpr int kTutorialPinY = 21;

// The fog flag becomes the fog picture's path. When the flag is false, out.fog keeps
// StageTableRow's default.
StageTableRow rowOf(const StageRow& row) {
  StageTableRow out;
  out.startScript = row.start;
  out.clearScript = row.clear;
  out.gameOverScript = row.gameOver;
  out.afterClearScript = row.afterClear;
  out.background = row.background;
  if (row.fog) out.fog = kFog;
  out.brightness = row.brightness;
  return out;
}

}  // namespace

void StageData::setDefaults() {
  targetNames.assign(5, "");
  defendedNames.assign(5, "");
  victoryTexts = {"敵を全滅させる", "ターゲットを撃破する", "指定ターン数耐える",
                  "味方が指定エリアに到達する"};
  defeatTexts = {"防衛対象が撃破される", "味方が全滅する", "指定ターンに到達する"};
  bgmNames = {"戦いは突然に",         "決死戦",   "黒き月の護り人",
              "黒月の溜息",           "進撃の刻", "麗しき寵愛の女王",
              "月とトランプ達の演舞", "臨戦態勢", "最終決戦"};
}

// The first chapter row whose name matches wins. Any other name gets kOtherRow, with a matching
// tutorial replacing its start script and, when it has one, its clear script. For example,
// "チュートリアル１" starts with its own script but clears with "エクストラクリア.txt".
StageTableRow stageTableRow(const std::string& stageName) {
  for (const StageRow& r : kChapterRows)
    if (stageName == r.name) return rowOf(r);
  StageTableRow row = rowOf(kOtherRow);
  for (const TutorialRow& t : kTutorialRows) {
    if (stageName != t.name) continue;
    row.startScript = t.start;
    if (t.clear != nullptr) row.clearScript = t.clear;
  }
  return row;
}

void applyStageRules(const std::string& stageName, Map* map, std::vector<Unit*>& units) {
  // kTutorialRows[1] is the second tutorial. Each call appends one more pinned cell, so it should
  // run once for each map.
  if (stageName == kTutorialRows[1].name && map != nullptr) {
    map->pinnedCells.x.push_back(kTutorialPinX);
    map->pinnedCells.y.push_back(kTutorialPinY);
  }
  // In chapter 5 the queen may not set crystals.
  if (stageName == "STAGE5")
    for (Unit* u : units)
      if (u->name == "ハートの女王") u->removeCommand("クリスタル");
}

// Each record becomes a new Unit appended after any units already in the list. The stats are
// copied field by field from the record.
void addStageUnits(const StageFile& stage, UnitSheets& sheets, std::vector<Unit*>& units) {
  for (const StageUnitRecord& r : stage.units) {
    auto* u = new Unit(r.name, sheets);
    u->side = r.side;
    u->cellX = r.x;
    u->cellY = r.y;
    u->facing = r.facing;
    u->maxHP = r.maxHP;
    u->hp = r.hp;
    u->dimOnAttack = r.dimOnAttack;
    u->breakPower = r.breakPower;
    u->move = r.move;
    u->attack = r.attack;
    u->range = r.range;
    units.push_back(u);
  }
}

void StageData::takeSettings(const StageFile& stage) {
  const StageSettings& s = stage.settings;
  // The start cursor and scroll values are narrowed to short.
  cursorStartX = static_cast<short>(s.cursorStartX);
  cursorStartY = static_cast<short>(s.cursorStartY);
  scrollStartX = static_cast<short>(s.scrollStartX);
  scrollStartY = static_cast<short>(s.scrollStartY);
  victoryType = s.victoryType;
  // These indexed writes rely on setDefaults having sized both name lists to 5.
  for (int i = 0; i < 5; ++i) targetNames[i] = s.targetNames[i];
  victoryCount = s.victoryCount;
  victoryTurn = s.victoryTurn;
  for (int i = 0; i < 4; ++i) victoryArea[i] = s.victoryArea[i];
  defeatType = s.defeatType;
  for (int i = 0; i < 5; ++i) defendedNames[i] = s.defendedNames[i];
  defeatCount = s.defeatCount;
  defeatTurn = s.defeatTurn;
  for (int i = 0; i < 4; ++i) defeatArea[i] = s.defeatArea[i];
  for (int i = 0; i < 4; ++i) mapArea[i] = s.mapArea[i];
  bgmIndex = s.bgmIndex;  // 0..8: the reader refuses anything else

  // The index picks a name from the nine bgmNames. For example, bgmIndex 1 gives
  // "Resource/音響/BGM/決死戦.mp3".
  bgmPath = "Resource/音響/BGM/" + bgmNames[static_cast<size_t>(bgmIndex)] + ".mp3";
}

// The map part of the file (stage_map.h).
void fillMapFromStage(Map& map, const StageFile& stage) {
  std::memcpy(map.terrain, stage.terrain, sizeof map.terrain);
  std::memcpy(map.object, stage.object, sizeof map.object);
  // Each crystal starts at full durability, and its cell records the crystal's position in
  // map.crystals. Because crystals are appended, that position is size minus 1, counted after any
  // crystals the map already held.
  for (const auto& [x, y] : stage.crystals) {
    map.crystals.push_back(new Crystal(x, y, CRYSTAL_MAX_DURABILITY));
    map.occupancy[cellIndex(x, y)] = OCC_CRYSTAL;
    map.crystalIndex[cellIndex(x, y)] = static_cast<int>(map.crystals.size()) - 1;
  }
  // Runs after every crystal is placed, so the rebuilt barriers see them all.
  map.rebuildBarriers();
  map.fileLoaded = true;
}

std::unique_ptr<Map> mapFromStage(const StageFile& stage) {
  auto map = std::make_unique<Map>();
  fillMapFromStage(*map, stage);
  return map;
}

// A null stage leaves the map as it was, fileLoaded included.
void fillMapFromStage(Map& map, const StageFile* stage) {
  dxLogText("Map.cppスタート\n");
  if (stage != nullptr) fillMapFromStage(map, *stage);
}

void readStageMap(Map& map, const std::string& stageName, int difficulty) {
  dxLogText("Map.cppスタート\n");
  StageFile stage;
  // When the read fails, the map is left untouched and fileLoaded is not set.
  if (readStageFile(stageName, difficulty, stage)) fillMapFromStage(map, stage);
}

void readStageMap(Map& map, const std::string& stageName) {
  // Uses the session's current difficulty, not the difficulty in a battle's record.
  readStageMap(map, stageName, session().difficulty);
}
