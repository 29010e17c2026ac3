/*
 * Defines each unit kind's stats, commands, sprite sheets and attack look, and moves a unit along
 * a found path. Lookups go by name in a fixed order. A kUnitTable row comes first. Next, any name
 * holding GOLEM_NAME_MARK uses the golem sheets and shift, and kGolemKinds adds an effect and a
 * guide for three exact names. Any other name gets the defaults. initFromName works in this order:
 * set defaults, add commands and golem rules by name, let a table row overwrite the stats, then
 * set frame timing and load sheets. walkStep runs once per frame and keeps its progress on the
 * Map.
 */
#include "battle/units/unit.h"

#include <algorithm>
#include <cstring>

#include "battle/units/unit_sheets.h"
#include "battle/units/unit_walk.h"
#include "platform/dx.h"
#include "shell/session.h"

const char* const GOLEM_NAME_MARK = "ゴーレム";
const char* const BONE_RABBIT_NAME_MARK = "骨兎";

// Every name here has a kUnitTable row or contains the golem mark, so each one gets either table
// stats or golem rules.
const char* const UNIT_PALETTE_NAMES[kUnitPaletteSize] = {
    "ペムリン",
    "キノゴーレム",
    "フラワーゴーレム",
    "シルクゴーレム",
    "フェザーゴーレム",
    "ロックゴーレム",
    "ファイアーゴーレム",
    "ボンバーゴーレム",
    "ジャック",
    "ミリア",
    "骨兎クラブ",
    "骨兎スペード",
    "蜂",
    "ハリネズミ",
    "マッドハッター",
    "骨兎ハート",
    "骨兎ダイヤ",
    "ハートの女王",
    "ハートの精兵",
    "黒のポーン",
    "黒のキング",
    "骨兎ジョーカー",
    "黒のナイト",
    "シャドウ",
    "キラービー",
    "デッドビー",
    "テトラ",
};

namespace {

// This is a substring test. A name counts as a golem or a bone rabbit wherever the mark appears in
// it.
bool contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// A sheet cut: pieces, per row, rows, piece size; the suffix names the file.
struct Cut {
  const char* suffix;  // nullptr: not loaded
  int count, perRow, rows, w, h;
};
// unitSheetCuts skips a kNone sheet, so that animation kind's frames stay at -1.
constexpr Cut kNone{nullptr, 0, 0, 0, 0, 0};

constexpr const char* kIdle = "待機.png";
constexpr const char* kIdleBack = "背面待機.png";
constexpr const char* kAttack = "攻撃.png";
constexpr const char* kAttackBack = "背面攻撃.png";
constexpr const char* kWalk = "歩行.png";
constexpr const char* kWalkBack = "背面歩行.png";

// Cuts a single-row strip of n pieces, 64 x 80 by default. For example, row1(kAttack, 4) gives 4
// pieces of 64 x 80 in one row, and row1(kAttack, 5, 96, 96) gives 5 pieces of 96 x 96.
constexpr Cut row1(const char* suffix, int n, int w = 64, int h = 80) { return Cut{suffix, n, n, 1, w, h}; }

// Sheets and animation timing, in AnimKind order.
struct SheetRow {
  // initFromName copies speeds and frames into Unit::animSpeed and Unit::animFrameCount, one entry
  // per animation kind, whether or not images are loaded.
  Cut cuts[ANIM_KIND_COUNT];
  int speeds[ANIM_KIND_COUNT];
  int frames[ANIM_KIND_COUNT];
};

// Values the table sets after the name rules, and what the battle shows of
// the kind: its sheets, its attack effect (and its skill's), how its attack
// sheet plays and where it draws, its skill's sheet and guide line.
struct UnitRow {
  const char* name;
  // Table rows give these ints by position, in this order, so each row must keep it.
  int side, hp, attack, range, move, breakPower, attribute, duration, dim, offX, offY;
  SheetRow sheets;
  AttackEffect effect = EFFECT_RABBIT;
  AttackEffect skillEffect = EFFECT_RABBIT;  // only where the kind's skill goes through ATTACK
  AttackSheetPlay play = {};
  AttackDrawShift shift = {};
  const SkillSheet* skillSheet = nullptr;
  const char* skillGuide = "";
  bool backAttackRepeatsLast = false;  // its back attack plays its last piece twice
};

// Jack's dragon: 56 pictures, paused on the dragon, the middle ones over the
// struck cell; the dragon's effect at double size.
constexpr SkillSheet kDragonSheet{.suffix = "特殊.png",
                                  .count = 56,
                                  .perRow = 3,
                                  .rows = 19,
                                  .pieceW = 200,
                                  .pieceH = 150,
                                  .stepEvery = 5,
                                  .holdPicture = 28,
                                  .holdSteps = 20,
                                  .lastPicture = 55,
                                  .jumpFirst = 12,
                                  .jumpLast = 43,
                                  .drawX = -58,
                                  .drawY = -96,
                                  .jumpX = 130,
                                  .jumpY = -192,
                                  .marksCross = true,
                                  .effectScale = 2.0,
                                  .effectX = 120,
                                  .effectY = 40};

// These are the two shared play settings, with zero counts. Rows that need counts build their own,
// as ハートの精兵 does with ONCE, 5, 4.
constexpr AttackSheetPlay kPlayCycle{AttackSheetPlay::CYCLE, 0, 0};
constexpr AttackSheetPlay kPlayOnceOwn{AttackSheetPlay::ONCE_AT_OWN_PACE, 0, 0};

// Rows that use these sheets load no walk sheets, so their walk frames stay at -1.
const SheetRow kRabbitSheets{
    {row1(kIdle, 4), row1(kIdleBack, 4), row1(kAttack, 4), row1(kAttackBack, 4), kNone, kNone},
    {10, 10, 6, 6, 10, 10},
    {4, 4, 4, 4, 4, 4}};
// Bee pieces are 80 x 69, in two rows of 8. Bees load idle sheets only.
const SheetRow kBeeSheets{
    {Cut{kIdle, 16, 8, 2, 80, 69}, Cut{kIdleBack, 16, 8, 2, 80, 69}, kNone, kNone, kNone, kNone},
    {3, 3, 10, 10, 2, 2},
    {16, 16, 4, 4, 8, 8}};

// initFromName applies a row after the name rules, so a row's values beat any default for the same
// name. Lookup needs an exact name match.
const UnitRow kUnitTable[] = {
    {"ペムリン",
     SIDE_ALLY,
     5,
     2,
     4,
     5,
     1,
     ATTR_NONE,
     100,
     1,
     8,
     -42,
     {{row1(kIdle, 5), row1(kIdleBack, 5), row1(kAttack, 4), row1(kAttackBack, 4), row1(kWalk, 6),
       row1(kWalkBack, 6)},
      {10, 10, 6, 6, 10, 10},
      {5, 5, 4, 4, 6, 6}},
     EFFECT_FIRE_BALL,
     EFFECT_FIRE_BALL,
     kPlayCycle},
    {"ジャック",
     SIDE_ALLY,
     50,
     5,
     4,
     5,
     3,
     ATTR_NONE,
     100,
     1,
     8,
     -42,
     {{Cut{kIdle, 14, 10, 2, 64, 80}, row1(kIdleBack, 4), row1(kAttack, 4), row1(kAttackBack, 4),
       row1(kWalk, 6), row1(kWalkBack, 6)},
      {5, 5, 5, 5, 5, 5},
      {14, 4, 4, 4, 6, 6}},
     EFFECT_ICE_MAGIC,
     EFFECT_JACK_SKILL,
     kPlayCycle,
     {},
     &kDragonSheet,
     "範囲内の敵に{damage}ダメージ与えます。残りHPを20％({cost})消費します。"},
    {"ミリア",
     SIDE_ALLY,
     5,
     2,
     2,
     5,
     1,
     ATTR_NONE,
     50,
     0,
     8,
     -42,
     {{row1(kIdle, 5), row1(kIdleBack, 5), row1(kAttack, 3), row1(kAttackBack, 3), row1(kWalk, 6),
       row1(kWalkBack, 6)},
      {10, 10, 6, 6, 10, 10},
      {5, 5, 3, 3, 6, 6}},
     EFFECT_MIRIA,
     EFFECT_MIRIA,
     kPlayCycle,
     {},
     nullptr,
     "ゴーレム生成用素材を設置します。"},
    {"ハートの女王",
     SIDE_ALLY,
     15,
     2,
     2,
     5,
     1,
     ATTR_NONE,
     70,
     1,
     8,
     -42,
     {{row1(kIdle, 9), row1(kIdleBack, 9), Cut{kAttack, 11, 10, 2, 64, 80},
       Cut{kAttackBack, 11, 10, 2, 64, 80}, row1(kWalk, 8), row1(kWalkBack, 8)},
      {8, 8, 4, 4, 5, 5},
      {9, 9, 11, 11, 8, 8}},
     EFFECT_QUEEN,
     EFFECT_QUEEN,
     kPlayCycle},
    {"ハートの精兵",
     SIDE_ALLY,
     15,
     2,
     2,
     5,
     1,
     ATTR_NONE,
     50,
     0,
     8,
     -42,
     {{row1(kIdle, 5), row1(kIdleBack, 5), row1(kAttack, 5, 96, 96), row1(kAttackBack, 5, 96, 96),
       row1(kWalk, 6), row1(kWalkBack, 6)},
      {8, 8, 4, 4, 5, 5},
      {5, 5, 5, 5, 6, 6}},
     EFFECT_SOLDIER,
     EFFECT_SOLDIER,
     AttackSheetPlay{AttackSheetPlay::ONCE, 5, 4},
     {{4, 0, -30, -30}, {-16, -16, -16, -16}}},
    {"骨兎クラブ", SIDE_ALLY, 10, 2, 2, 6, 1, ATTR_CLUB, 30, 0, 8, -42, kRabbitSheets, EFFECT_RABBIT,
     EFFECT_RABBIT, kPlayCycle},
    {"骨兎スペード", SIDE_ALLY, 10, 2, 2, 6, 1, ATTR_SPADE, 30, 0, 8, -42, kRabbitSheets, EFFECT_RABBIT,
     EFFECT_RABBIT, kPlayCycle},
    {"骨兎ハート", SIDE_ALLY, 10, 2, 2, 6, 1, ATTR_HEART, 30, 0, 8, -42, kRabbitSheets, EFFECT_RABBIT,
     EFFECT_RABBIT, kPlayCycle},
    {"骨兎ダイヤ", SIDE_ALLY, 10, 2, 2, 6, 1, ATTR_DIAMOND, 30, 0, 8, -42, kRabbitSheets, EFFECT_RABBIT,
     EFFECT_RABBIT, kPlayCycle},
    {"骨兎ジョーカー", SIDE_ALLY, 30, 5, 3, 5, 1, ATTR_JOKER, 30, 0, 8, -42, kRabbitSheets, EFFECT_RABBIT,
     EFFECT_RABBIT, kPlayCycle},
    {"蜂", SIDE_ENEMY, 10, 2, 2, 5, 1, ATTR_NONE, 50, 0, 8, -42, kBeeSheets, EFFECT_BEE, EFFECT_BEE,
     kPlayCycle},
    {"キラービー", SIDE_ENEMY, 10, 2, 2, 5, 1, ATTR_NONE, 50, 0, 8, -42, kBeeSheets, EFFECT_BEE, EFFECT_BEE,
     kPlayCycle},
    {"デッドビー", SIDE_ENEMY, 10, 2, 2, 5, 1, ATTR_NONE, 50, 0, 8, -42, kBeeSheets, EFFECT_BEE, EFFECT_BEE,
     kPlayCycle},
    {"ハリネズミ",
     SIDE_ENEMY,
     20,
     2,
     2,
     5,
     2,
     ATTR_NONE,
     80,
     0,
     8,
     -42,
     {{row1(kIdle, 4), row1(kIdleBack, 4), Cut{kAttack, 14, 9, 2, 66, 80},
       Cut{kAttackBack, 13, 10, 2, 64, 80}, row1(kWalk, 6), row1(kWalkBack, 6)},
      {8, 8, 6, 6, 10, 10},
      {4, 4, 14, 14, 6, 6}},
     EFFECT_HEDGEHOG,
     EFFECT_HEDGEHOG,
     kPlayOnceOwn,
     {},
     nullptr,
     "",
     true},
    {"マッドハッター",
     SIDE_ENEMY,
     20,
     2,
     2,
     5,
     3,
     ATTR_NONE,
     50,
     1,
     8,
     -42,
     {{Cut{kIdle, 19, 10, 2, 64, 80}, Cut{kIdleBack, 19, 10, 2, 64, 80}, row1(kAttack, 10),
       row1(kAttackBack, 10), row1(kWalk, 6), row1(kWalkBack, 6)},
      {8, 8, 10, 10, 10, 10},
      {19, 19, 10, 10, 6, 6}},
     EFFECT_DARK_MAGIC,
     EFFECT_DARK_MAGIC,
     AttackSheetPlay{AttackSheetPlay::ONCE, 10, 9}},
    // The pawn, the knight and the shadow walk with the first idle pieces.
    {"黒のポーン",
     SIDE_ENEMY,
     5,
     2,
     2,
     5,
     1,
     ATTR_NONE,
     50,
     0,
     12,
     -39,
     {{row1(kIdle, 6), row1(kIdleBack, 6), row1(kAttack, 8), row1(kAttackBack, 8), row1(kIdle, 2),
       row1(kIdleBack, 2)},
      {8, 8, 2, 2, 8, 8},
      {6, 6, 8, 8, 6, 6}},
     EFFECT_PAWN,
     EFFECT_PAWN,
     kPlayOnceOwn},
    {"黒のナイト",
     SIDE_ENEMY,
     5,
     2,
     2,
     5,
     1,
     ATTR_NONE,
     50,
     0,
     12,
     -39,
     {{row1(kIdle, 8), row1(kIdleBack, 8), row1(kAttack, 9), row1(kAttackBack, 9), row1(kIdle, 8),
       row1(kIdleBack, 8)},
      {8, 8, 4, 4, 8, 8},
      {8, 8, 9, 9, 8, 8}},
     EFFECT_KNIGHT,
     EFFECT_KNIGHT,
     kPlayOnceOwn},
    {"黒のキング",
     SIDE_ENEMY,
     60,
     5,
     4,
     5,
     2,
     ATTR_NONE,
     50,
     0,
     12,
     -55,
     {{row1(kIdle, 5, 64, 96), row1(kIdleBack, 5, 64, 96), row1(kAttack, 4, 96, 96),
       row1(kAttackBack, 4, 96, 96), row1(kWalk, 6, 64, 96), row1(kWalkBack, 6, 64, 96)},
      {8, 8, 4, 4, 8, 8},
      {5, 5, 4, 4, 6, 6}},
     EFFECT_KING,
     EFFECT_KING,
     kPlayOnceOwn,
     {{-20, -20, -20, -20}, {}}},
    {"シャドウ",
     SIDE_ENEMY,
     5,
     2,
     4,
     4,
     1,
     ATTR_NONE,
     70,
     1,
     -22,
     -69,
     {{row1(kIdle, 4, 120, 120), row1(kIdleBack, 4, 120, 120), row1(kAttack, 5, 120, 120),
       row1(kAttackBack, 5, 120, 120), row1(kIdle, 4, 120, 120), row1(kIdleBack, 4, 120, 120)},
      {8, 8, 4, 4, 8, 8},
      {4, 4, 5, 5, 4, 4}},
     EFFECT_SHADOW,
     EFFECT_SHADOW,
     kPlayOnceOwn},
    // The front attack sheet is cut 41 pieces to a row.
    {"テトラ",
     SIDE_ENEMY,
     80,
     10,
     4,
     5,
     3,
     ATTR_NONE,
     120,
     1,
     8,
     -42,
     {{row1(kIdle, 4), row1(kIdleBack, 4), Cut{kAttack, 4, 41, 1, 64, 80}, row1(kAttackBack, 4),
       row1(kWalk, 4), row1(kWalkBack, 6)},
      {10, 10, 6, 6, 10, 7},
      {4, 4, 4, 4, 4, 6}},
     EFFECT_TETRA,
     EFFECT_TETRA,
     kPlayCycle},
};

// The golems' back walking pieces are 84 pixels wide.
const SheetRow kGolemSheets{{row1(kIdle, 4), row1(kIdleBack, 4), row1(kAttack, 6), row1(kAttackBack, 6),
                             row1(kWalk, 6), row1(kWalkBack, 6, 84, 80)},
                            {10, 10, 6, 6, 10, 10},
                            {4, 4, 4, 4, 4, 4}};
// These sheets serve any name that has no row and is not a golem. They have no walk sheets.
const SheetRow kDefaultSheets{
    {row1(kIdle, 4), row1(kIdleBack, 4), row1(kAttack, 6), row1(kAttackBack, 6), kNone, kNone},
    {10, 10, 6, 6, 10, 10},
    {4, 4, 4, 4, 4, 4}};

// This is a linear scan for an exact match. If two rows shared a name, the first would win.
const UnitRow* findRow(const std::string& name) {
  for (const UnitRow& row : kUnitTable)
    if (name == row.name) return &row;
  return nullptr;
}

// Golems have no row: the golem sheets, effect and attack shift serve them
// all; a golem kind of this exact name has its own effect and skill guide.
struct GolemKind {
  const char* name;
  AttackEffect effect;
  const char* skillGuide;
};
const GolemKind kGolemKinds[] = {
    {"キノゴーレム", EFFECT_GOLEM, "敵をマヒさせ、2ターンの間移動出来なくします。"},
    {"フラワーゴーレム", EFFECT_GOLEM, "匂いを出し、周囲8マス以内の敵を引き付けます。"},
    {"ファイアーゴーレム", EFFECT_FIRE, "ボンバーゴーレムに火をつけ、次のターンに自爆させます。"},
};
// Matching here is exact, unlike isGolemName. A name that merely contains キノゴーレム gets the golem
// rules but no kind entry.
const GolemKind* findGolemKind(const std::string& name) {
  for (const GolemKind& g : kGolemKinds)
    if (name == g.name) return &g;
  return nullptr;
}
// Holds one shift per facing, dx first and then dy, indexed from FACING_Y_MINUS.
const AttackDrawShift kGolemShift{{4, 0, 0, -4}, {-6, 0, 0, -6}};

const SheetRow& sheetsFor(const std::string& name) {
  if (const UnitRow* row = findRow(name)) return row->sheets;
  // A row's sheets win over golem sheets, and golem sheets win over the defaults.
  return isGolemName(name) ? kGolemSheets : kDefaultSheets;
}

const char* const kSheetFolder = "Resource/画像/ユニット/";

}  // namespace

bool isGolemName(const std::string& name) { return contains(name, GOLEM_NAME_MARK); }
bool isBoneRabbitName(const std::string& name) { return contains(name, BONE_RABBIT_NAME_MARK); }

AttackEffect attackEffectOf(const std::string& name, bool skill) {
  if (const UnitRow* row = findRow(name)) return skill ? row->skillEffect : row->effect;
  if (const GolemKind* g = findGolemKind(name)) return g->effect;
  // For example, ロックゴーレム has no row and no kind entry, so it gets EFFECT_GOLEM, while a name
  // matching nothing gets EFFECT_RABBIT. The skill flag only matters for names with a row.
  return isGolemName(name) ? EFFECT_GOLEM : EFFECT_RABBIT;
}

AttackSheetPlay attackSheetPlayOf(const std::string& name) {
  if (const UnitRow* row = findRow(name)) return row->play;
  // A golem without a row plays its attack sheet once, with counts 5 and 5.
  if (isGolemName(name)) return AttackSheetPlay{AttackSheetPlay::ONCE, 5, 5};
  return kPlayCycle;
}

void attackDrawShiftOf(const std::string& name, int facing, int& dx, int& dy) {
  dx = dy = 0;
  const UnitRow* row = findRow(name);
  // A row without a shift still uses its own zero shift rather than the golem shift.
  const AttackDrawShift* shift = row != nullptr ? &row->shift : isGolemName(name) ? &kGolemShift : nullptr;
  // Facings outside FACING_Y_MINUS to FACING_X_MINUS leave (0, 0). The rest index the four entries
  // per axis. For example, ハートの精兵 facing FACING_Y_MINUS + 2 gives (-30, -16).
  if (shift == nullptr || facing < FACING_Y_MINUS || facing > FACING_X_MINUS) return;
  dx = shift->dx[facing - FACING_Y_MINUS];
  dy = shift->dy[facing - FACING_Y_MINUS];
}

const SkillSheet* skillSheetOf(const std::string& name) {
  const UnitRow* row = findRow(name);
  return row != nullptr ? row->skillSheet : nullptr;
}

const char* skillGuideOf(const std::string& name) {
  if (const UnitRow* row = findRow(name)) return row->skillGuide;
  if (const GolemKind* g = findGolemKind(name)) return g->skillGuide;
  return "";
}

std::vector<UnitSheetCut> unitSheetCuts(const std::string& name) {
  std::vector<UnitSheetCut> cuts;
  const SheetRow& sheets = sheetsFor(name);
  for (int k = 0; k < ANIM_KIND_COUNT; ++k) {
    const Cut& c = sheets.cuts[k];
    // Each cut keeps its kind index, so initFromName can load the cut into that kind's frame
    // array.
    if (c.suffix != nullptr) cuts.push_back({k, c.suffix, c.count, c.perRow, c.rows, c.w, c.h});
  }
  if (const SkillSheet* s = skillSheetOf(name))
    cuts.push_back({-1, s->suffix, s->count, s->perRow, s->rows, s->pieceW, s->pieceH});
  return cuts;
}

// With a library, the sheet pieces come from it. With loadSheets false, no image is loaded, but
// the stats and timing are set the same way.
Unit::Unit(const std::string& unitName, UnitSheets& sheets) { initFromName(unitName, true, &sheets); }

Unit::Unit(const std::string& unitName) { initFromName(unitName); }

Unit::Unit(const std::string& unitName, bool loadSheets) { initFromName(unitName, loadSheets); }

Unit::~Unit() = default;

int* Unit::framesOf(int animKind) {
  switch (animKind) {
    case ANIM_IDLE_FRONT:
      return idleFrontFrames;
    case ANIM_IDLE_BACK:
      return idleBackFrames;
    case ANIM_ATTACK_FRONT:
      return attackFrontFrames;
    case ANIM_ATTACK_BACK:
      return attackBackFrames;
    case ANIM_WALK_FRONT:
      return walkFrontFrames;
    case ANIM_WALK_BACK:
      return walkBackFrames;
    default:
      // Any value outside the six kinds, including the -1 from a skill sheet cut, lands here.
      return specialFrames;
  }
}

void Unit::removeCommand(const std::string& commandName) {
  auto it = commands.begin();
  while (it != commands.end()) {
    // Every command with this name is removed, not just the first.
    if ((*it)->name == commandName) {
      it = commands.erase(it);
    } else {
      ++it;
    }
  }
}

bool Unit::hasCommand(const std::string& commandName) const {
  return std::any_of(commands.begin(), commands.end(),
                     [&](const std::unique_ptr<UnitCommand>& c) { return c->name == commandName; });
}

void Unit::initFromName(const std::string& unitName, bool loadSheets, UnitSheets* library) {
  // Defaults.
  move = 5;
  range = 2;
  hp = 5;
  attack = 2;
  breakPower = 1;
  facing = FACING_Y_PLUS;
  attackFrame = 0;
  dimOnAttack = 0;
  attackDuration = 50;
  attribute = ATTR_NONE;
  alpha = 255;
  side = SIDE_ALLY;
  leavesCorpse = 1;
  commands.clear();
  damagePopups.clear();
  statuses.clear();
  for (std::string& s : skills) s.clear();
  isMaterial = 0;
  walkOriginX = walkOriginY = NO_CELL;
  footprintW = footprintH = 1;
  offsetX = kUnitDrawOffsetX;
  offsetY = kUnitDrawOffsetY;

  // Commands keep the order they are added: move and attack, then kind-specific commands, then 結晶化
  // for golems, and 結晶飛ばし and 待機 last.
  auto add = [this](const char* commandName, int kind) {
    commands.push_back(std::make_unique<UnitCommand>(UnitCommand{commandName, kind}));
  };
  add("移動", CMD_MOVE);
  add("攻撃", CMD_ACTION);
  if (!isGolemName(unitName)) {
    if (unitName == "ペムリン") {
      add("クリスタル", CMD_ACTION);
      add("ゴーレム生成", CMD_ACTION);
    } else if (unitName == "ジャック") {
      add("特技", CMD_ACTION);
      skills[0] = "dragon";
      add("再生", CMD_ACTION);
    } else if (unitName == "ミリア") {
      skills[0] = "putItem";
      add("特技", CMD_ACTION);
    } else if (unitName == "ハートの女王") {
      add("クリスタル", CMD_ACTION);
    }
  } else {
    // Golems start from hp 10 and range 2, with the other stats left at the defaults above.
    hp = 10;
    range = 2;
    // A name holding several kinds takes every rule it matches.
    if (contains(unitName, "キノゴーレム")) {
      add("特技", CMD_ACTION);
      skills[0] = "paralyze";
    }
    if (contains(unitName, "フラワーゴーレム")) {
      add("特技", CMD_ACTION);
      skills[0] = "charm";
    }
    if (contains(unitName, "シルクゴーレム")) hp = 3;
    if (contains(unitName, "フェザーゴーレム")) {
      hp = 10;
      move = 7;
    }
    if (contains(unitName, "ロックゴーレム")) {
      hp = 20;
      attack = 4;
      move = 4;
    }
    // This kind carries the "explosion" skill that lights a fuse. ボンバーゴーレム gets no skill of its
    // own.
    if (contains(unitName, "ファイアーゴーレム")) {
      hp = 15;
      skills[0] = "explosion";
      add("特技", CMD_ACTION);
      attack = 3;
      move = 5;
      range = 3;
    }
    if (contains(unitName, "ボンバーゴーレム")) {
      hp = 15;
      attack = 2;
      move = 5;
    }
    if (contains(unitName, "結晶ゴーレム")) {
      hp = 25;
      attack = 5;
      move = 5;
    }
    if (contains(unitName, "しまぱんゴーレム")) {
      hp = 60;
      attack = 5;
      move = 6;
    }
    add("結晶化", CMD_CRYSTALLIZE);
  }
  add("結晶飛ばし", CMD_CRYSTAL_SHIFT);
  add("待機", CMD_WAIT);

  // Every slot starts at -1, so any piece that is not loaded reads as -1.
  for (int k = 0; k < ANIM_KIND_COUNT; ++k) std::fill_n(framesOf(k), UNIT_FRAME_SLOTS, -1);
  // The loop above covers only the animation kinds, so specialFrames is filled separately over its
  // own length.
  std::fill(std::begin(specialFrames), std::end(specialFrames), -1);
  name = unitName;

  // A row overwrites every stat set so far, but commands and skills stay. For example, ジャック ends
  // with hp 50, attack 5, range 4 and breakPower 3.
  if (const UnitRow* row = findRow(unitName)) {
    side = row->side;
    hp = row->hp;
    attack = row->attack;
    range = row->range;
    move = row->move;
    breakPower = row->breakPower;
    attribute = row->attribute;
    attackDuration = row->duration;
    dimOnAttack = row->dim;
    offsetX = row->offX;
    offsetY = row->offY;
  }
  const SheetRow& sheets = sheetsFor(unitName);
  for (int k = 0; k < ANIM_KIND_COUNT; ++k) {
    animSpeed[k] = sheets.speeds[k];
    animFrameCount[k] = sheets.frames[k];
  }
  for (const UnitSheetCut& cut : loadSheets ? unitSheetCuts(unitName) : std::vector<UnitSheetCut>{}) {
    // The path is folder, then name, then suffix, for example "Resource/画像/ユニット/" + "蜂" +
    // "待機.png".
    const std::string path = kSheetFolder + unitName + cut.suffix;
    if (library != nullptr) {
      const std::vector<int>& pieces =
          library->pieces(path, cut.count, cut.perRow, cut.rows, cut.pieceW, cut.pieceH);
      // Every returned piece is copied from the start of the kind's array, so that array must be
      // at least as long as the returned list.
      std::copy(pieces.begin(), pieces.end(), framesOf(cut.animKind));
    } else {
      // Without a library, the sheet is loaded straight into the kind's frame array.
      dxLoadImageSheet(path.c_str(), cut.count, cut.perRow, cut.rows, cut.pieceW, cut.pieceH,
                       framesOf(cut.animKind), 0);
    }
  }
  const UnitRow* row = findRow(unitName);
  // For example, ハリネズミ's back attack is cut into 13 pieces. Piece 12 is copied into slot 13,
  // giving the 14 frames its row plays.
  if (row != nullptr && row->backAttackRepeatsLast) {
    const int last = sheets.cuts[ANIM_ATTACK_BACK].count - 1;
    attackBackFrames[last + 1] = attackBackFrames[last];
  }

  stepX = stepY = 0.0f;
  walking = attacking = hasMoved = hasActed = finished = targeted = crystalActionUsed = 0;
  // maxHP is set after every rule and row has run, so it equals the starting hp.
  maxHP = hp;
}

// The per-frame walk of one unit along the path the search found.
int walkStep(Map& map, double& scrollX, Unit& unit, double& scrollY) {
  // NO_CELL means no walk is in progress. The first call records the cell the walk starts from.
  if (unit.walkOriginX == NO_CELL) {
    unit.walkOriginX = unit.cellX;
    unit.walkOriginY = unit.cellY;
    unit.walkStart = MapCell{unit.cellX, unit.cellY};
  }
  const int i = map.walkIndex;
  // The walk goes on while a next path cell exists. The index and frame counter live on the Map,
  // so the map tracks one walking unit at a time.
  if (i >= 0 && i + 1 < map.pathLength && i + 1 < PATH_MAX) {
    const MapCell next = map.bestPath[i + 1];
    // The per-frame step is a seventh of the offset from the origin. A one-cell move in x gives
    // stepX = 1/7.
    unit.stepX = static_cast<float>(next.x - unit.walkOriginX) / 7.0f;
    unit.stepY = static_cast<float>(next.y - unit.walkOriginY) / 7.0f;
    constexpr double kStepX = 48.0 / 7.0, kStepY = 29.0 / 7.0;
    // The tests run in this order, so when both offsets are nonzero a negative y wins, then a
    // negative x, then a positive y. The scroll moves by 48/7 and 29/7 per frame, with signs set
    // by the branch taken.
    if (unit.stepY < 0) {
      unit.facing = FACING_Y_MINUS;
      scrollX -= kStepX;
      scrollY += kStepY;
    } else if (unit.stepX < 0) {
      unit.facing = FACING_X_MINUS;
      scrollX += kStepX;
      scrollY += kStepY;
    } else if (unit.stepY > 0) {
      unit.facing = FACING_Y_PLUS;
      scrollX += kStepX;
      scrollY -= kStepY;
    } else if (unit.stepX > 0) {
      unit.facing = FACING_X_PLUS;
      scrollX -= kStepX;
      scrollY -= kStepY;
    }
    map.walkFrameCount += 1;
    // After WALK_FRAMES_PER_TILE frames the unit lands on the next cell, which becomes the origin
    // for the next step.
    if (map.walkFrameCount >= WALK_FRAMES_PER_TILE) {
      unit.walkOriginX = next.x;
      unit.walkOriginY = next.y;
      unit.cellX = next.x;
      unit.cellY = next.y;
      map.walkIndex += 1;
      map.walkFrameCount = 0;
      map.walkTileCount += 1;
      // A footstep plays every FOOTSTEP_TILES cells. The volume is seVolume times 2.55, so 100
      // gives 255.
      if (map.walkTileCount == FOOTSTEP_TILES) {
        dxSetSoundVolume(static_cast<int>(session().seVolume * 2.55), map.footstepSound);
        dxPlaySound(map.footstepSound, 1, 1);
        map.walkTileCount = 0;
      }
    }
    // A return of 0 means the unit is still walking, and the caller calls again next frame.
    return 0;
  }
  // At the end of the path the unit stays on the last cell it reached, and the walk state is reset
  // so the next walk starts fresh. A return of 1 reports the walk done. walkTileCount is kept, so
  // footstep spacing carries over.
  unit.cellX = unit.walkOriginX;
  unit.cellY = unit.walkOriginY;
  unit.stepX = 0;
  unit.stepY = 0;
  unit.walkOriginX = NO_CELL;
  unit.walkOriginY = NO_CELL;
  map.walkFrameCount = 0;
  map.walkIndex = 0;
  return 1;
}
