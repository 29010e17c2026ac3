/*
 * Checks what the Unit constructor builds from a name alone: stats, side, attribute, skill,
 * command list, animation timing, sheet cuts and attack draw shifts. table() holds the expected
 * values for each name, and both EveryRow and AttackDrawShift walk it, so a new unit kind needs a
 * row there, and a palette kind must also appear in the palette test's order list. Names the
 * constructor does not know, such as the empty one, get the same values as 真ペムリン.
 */
#include "battle/units/unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Collects the command names in list order so that a whole command list can be compared in one
// assertion.
std::vector<std::string> commandNames(const Unit& u) {
  std::vector<std::string> out;
  for (const auto& c : u.commands) out.push_back(c->name);
  return out;
}

// One expected unit: the fields follow the order EveryRow checks them in, and own holds only the
// commands between the fixed 移動 攻撃 head and the 結晶飛ばし 待機 tail.
struct Row {
  const char* name;
  int side, hp, attack, range, move, breakPower, attribute, duration, dim, offX, offY;
  const char* skill;
  std::vector<std::string> own;  // commands between 攻撃 and 結晶飛ばし
};

// The unit table, every palette name plus the golems without a palette slot
// and names the table does not know.
const std::vector<Row>& table() {
  // A function-local static, built on first use and shared by every test that reads it.
  static const std::vector<Row> rows = {
      {"ペムリン", 10, 5, 2, 4, 5, 1, 0, 100, 1, 8, -42, "", {"クリスタル", "ゴーレム生成"}},
      {"ジャック", 10, 50, 5, 4, 5, 3, 0, 100, 1, 8, -42, "dragon", {"特技", "再生"}},
      {"ミリア", 10, 5, 2, 2, 5, 1, 0, 50, 0, 8, -42, "putItem", {"特技"}},
      {"ハートの女王", 10, 15, 2, 2, 5, 1, 0, 70, 1, 8, -42, "", {"クリスタル"}},
      {"ハートの精兵", 10, 15, 2, 2, 5, 1, 0, 50, 0, 8, -42, "", {}},
      {"骨兎クラブ", 10, 10, 2, 2, 6, 1, ATTR_CLUB, 30, 0, 8, -42, "", {}},
      {"骨兎スペード", 10, 10, 2, 2, 6, 1, ATTR_SPADE, 30, 0, 8, -42, "", {}},
      {"骨兎ハート", 10, 10, 2, 2, 6, 1, ATTR_HEART, 30, 0, 8, -42, "", {}},
      {"骨兎ダイヤ", 10, 10, 2, 2, 6, 1, ATTR_DIAMOND, 30, 0, 8, -42, "", {}},
      {"骨兎ジョーカー", 10, 30, 5, 3, 5, 1, ATTR_JOKER, 30, 0, 8, -42, "", {}},
      {"蜂", 20, 10, 2, 2, 5, 1, 0, 50, 0, 8, -42, "", {}},
      {"キラービー", 20, 10, 2, 2, 5, 1, 0, 50, 0, 8, -42, "", {}},
      {"デッドビー", 20, 10, 2, 2, 5, 1, 0, 50, 0, 8, -42, "", {}},
      {"ハリネズミ", 20, 20, 2, 2, 5, 2, 0, 80, 0, 8, -42, "", {}},
      {"マッドハッター", 20, 20, 2, 2, 5, 3, 0, 50, 1, 8, -42, "", {}},
      {"黒のポーン", 20, 5, 2, 2, 5, 1, 0, 50, 0, 12, -39, "", {}},
      {"黒のナイト", 20, 5, 2, 2, 5, 1, 0, 50, 0, 12, -39, "", {}},
      {"黒のキング", 20, 60, 5, 4, 5, 2, 0, 50, 0, 12, -55, "", {}},
      {"シャドウ", 20, 5, 2, 4, 4, 1, 0, 70, 1, -22, -69, "", {}},
      {"テトラ", 20, 80, 10, 4, 5, 3, 0, 120, 1, 8, -42, "", {}},
      {"キノゴーレム", 10, 10, 2, 2, 5, 1, 0, 50, 0, 8, -42, "paralyze", {"特技", "結晶化"}},
      {"フラワーゴーレム", 10, 10, 2, 2, 5, 1, 0, 50, 0, 8, -42, "charm", {"特技", "結晶化"}},
      {"シルクゴーレム", 10, 3, 2, 2, 5, 1, 0, 50, 0, 8, -42, "", {"結晶化"}},
      {"ロックゴーレム", 10, 20, 4, 2, 4, 1, 0, 50, 0, 8, -42, "", {"結晶化"}},
      {"フェザーゴーレム", 10, 10, 2, 2, 7, 1, 0, 50, 0, 8, -42, "", {"結晶化"}},
      {"ファイアーゴーレム", 10, 15, 3, 3, 5, 1, 0, 50, 0, 8, -42, "explosion", {"特技", "結晶化"}},
      {"ボンバーゴーレム", 10, 15, 2, 2, 5, 1, 0, 50, 0, 8, -42, "", {"結晶化"}},
      {"結晶ゴーレム", 10, 25, 5, 2, 5, 1, 0, 50, 0, 8, -42, "", {"結晶化"}},
      {"しまぱんゴーレム", 10, 60, 5, 2, 6, 1, 0, 50, 0, 8, -42, "", {"結晶化"}},
      {"ただのゴーレム", 10, 10, 2, 2, 5, 1, 0, 50, 0, 8, -42, "", {"結晶化"}},
      {"真ペムリン", 10, 5, 2, 2, 5, 1, 0, 50, 0, 8, -42, "", {}},
      {"", 10, 5, 2, 2, 5, 1, 0, 50, 0, 8, -42, "", {}},
  };
  return rows;
}

// Builds each named unit and checks every field against its row. The command list is rebuilt from
// the fixed head and tail; for フラワーゴーレム it is 移動, 攻撃, 特技, 結晶化, 結晶飛ばし, 待機. Every unit also starts
// facing Y_PLUS at alpha 255, leaving a corpse, with no walk origin and -1 as its first idle front
// frame.
TEST(UnitTable, EveryRow) {
  for (const Row& r : table()) {
    Unit u(r.name, false);
    SCOPED_TRACE(r.name);
    EXPECT_EQ(u.name, r.name);
    EXPECT_EQ(u.side, r.side);
    EXPECT_EQ(u.hp, r.hp);
    EXPECT_EQ(u.maxHP, r.hp);
    EXPECT_EQ(u.attack, r.attack);
    EXPECT_EQ(u.range, r.range);
    EXPECT_EQ(u.move, r.move);
    EXPECT_EQ(u.breakPower, r.breakPower);
    EXPECT_EQ(u.attribute, r.attribute);
    EXPECT_EQ(u.attackDuration, r.duration);
    EXPECT_EQ(u.dimOnAttack, r.dim);
    EXPECT_EQ(u.offsetX, r.offX);
    EXPECT_EQ(u.offsetY, r.offY);
    // Units without a skill hold an empty string in skills[0].
    EXPECT_EQ(u.skills[0], r.skill);
    std::vector<std::string> expect = {"移動", "攻撃"};
    expect.insert(expect.end(), r.own.begin(), r.own.end());
    expect.push_back("結晶飛ばし");
    expect.push_back("待機");
    EXPECT_EQ(commandNames(u), expect);
    EXPECT_EQ(u.facing, FACING_Y_PLUS);
    EXPECT_EQ(u.alpha, 255);
    EXPECT_EQ(u.leavesCorpse, 1);
    EXPECT_EQ(u.walkOriginX, NO_CELL);
    EXPECT_EQ(u.idleFrontFrames[0], -1);
  }
}

// The palette must match this list in order, and each palette name must have a row in table();
// golems such as 結晶ゴーレム have rows but no palette slot.
TEST(UnitTable, PaletteNamesAreAllInTheTable) {
  const std::vector<std::string> order = {"ペムリン",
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
                                          "テトラ"};
  EXPECT_EQ(std::vector<std::string>(std::begin(UNIT_PALETTE_NAMES), std::end(UNIT_PALETTE_NAMES)), order);
  for (const char* name : UNIT_PALETTE_NAMES) {
    bool found = false;
    for (const Row& r : table()) found = found || std::string(r.name) == name;
    EXPECT_TRUE(found) << name;
  }
}

// フラワーゴーレム has six commands, with both 攻撃 and 特技 of kind CMD_ACTION; removing 特技 by name brings
// the count to five, and hasCommand no longer finds it.
TEST(UnitTable, CommandKinds) {
  Unit u("フラワーゴーレム", false);
  const std::vector<int> kinds = {CMD_MOVE,        CMD_ACTION,        CMD_ACTION,
                                  CMD_CRYSTALLIZE, CMD_CRYSTAL_SHIFT, CMD_WAIT};
  ASSERT_EQ(u.commands.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(u.commands[i]->kind, kinds[i]) << i;
  u.removeCommand("特技");
  EXPECT_FALSE(u.hasCommand("特技"));
  EXPECT_EQ(u.commands.size(), kinds.size() - 1);
}

// speeds and frames are indexed by animation kind, six entries each; an unknown name gets the same
// timing as ロックゴーレム.
TEST(UnitTable, AnimationTiming) {
  struct Case {
    const char* name;
    int speeds[6];
    int frames[6];
  };
  const Case cases[] = {
      {"ペムリン", {10, 10, 6, 6, 10, 10}, {5, 5, 4, 4, 6, 6}},
      {"ジャック", {5, 5, 5, 5, 5, 5}, {14, 4, 4, 4, 6, 6}},
      {"蜂", {3, 3, 10, 10, 2, 2}, {16, 16, 4, 4, 8, 8}},
      {"テトラ", {10, 10, 6, 6, 10, 7}, {4, 4, 4, 4, 4, 6}},
      {"ロックゴーレム", {10, 10, 6, 6, 10, 10}, {4, 4, 4, 4, 4, 4}},
      {"知らない名前", {10, 10, 6, 6, 10, 10}, {4, 4, 4, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    Unit u(c.name, false);
    for (int k = 0; k < ANIM_KIND_COUNT; ++k) {
      EXPECT_EQ(u.animSpeed[k], c.speeds[k]) << c.name << " " << k;
      EXPECT_EQ(u.animFrameCount[k], c.frames[k]) << c.name << " " << k;
    }
  }
}

TEST(UnitTable, SheetCuts) {
  // Returns the cut of that kind, or else a sentinel with animKind -2, because -1 is itself a
  // kind, used by ジャック's cut of 56 pieces.
  auto find = [](const std::string& name, int kind) {
    for (const UnitSheetCut& c : unitSheetCuts(name))
      if (c.animKind == kind) return c;
    return UnitSheetCut{-2, "", 0, 0, 0, 0, 0};
  };
  EXPECT_EQ(unitSheetCuts("ジャック").size(), 7u);
  EXPECT_EQ(find("ジャック", -1).count, 56);
  EXPECT_EQ(find("テトラ", ANIM_ATTACK_FRONT).perRow, 41);
  EXPECT_EQ(find("ハリネズミ", ANIM_ATTACK_FRONT).pieceW, 66);
  EXPECT_EQ(find("キノゴーレム", ANIM_WALK_BACK).pieceW, 84);
  EXPECT_STREQ(find("黒のポーン", ANIM_WALK_FRONT).suffix, "待機.png");
  EXPECT_EQ(find("黒のポーン", ANIM_WALK_FRONT).count, 2);
  // 骨兎ハート has no walk-front cut, so the sentinel comes back.
  EXPECT_EQ(find("骨兎ハート", ANIM_WALK_FRONT).animKind, -2);  // not loaded
  // A name without cuts of its own still gets four.
  EXPECT_EQ(unitSheetCuts("誰か").size(), 4u);
  EXPECT_TRUE(isGolemName("しまぱんゴーレム"));
  EXPECT_TRUE(isBoneRabbitName("骨兎ジョーカー"));
  EXPECT_FALSE(isBoneRabbitName("ペムリン"));
}

// Where the attack sheet draws from the unit's offset, by facing (Y_MINUS,
// X_PLUS, Y_PLUS, X_MINUS): the kinds whose attack pictures are cut wider or
// taller than their idle ones; every other kind draws at its offset.
TEST(UnitTable, AttackDrawShift) {
  struct Shift {
    const char* name;
    int dx[4], dy[4];
  };
  const Shift shifted[] = {
      {"ハートの精兵", {4, 0, -30, -30}, {-16, -16, -16, -16}},
      {"黒のキング", {-20, -20, -20, -20}, {0, 0, 0, 0}},
      {"キノゴーレム", {4, 0, 0, -4}, {-6, 0, 0, -6}},
      {"ファイアーゴーレム", {4, 0, 0, -4}, {-6, 0, 0, -6}},
      {"しまぱんゴーレム", {4, 0, 0, -4}, {-6, 0, 0, -6}},
  };
  // x and y start at 99, so a shift of 0 only passes when attackDrawShiftOf writes both outputs.
  // The index f - FACING_Y_MINUS relies on the four facings running consecutively from Y_MINUS to
  // X_MINUS.
  auto expectShift = [](const std::string& name, const int(&dx)[4], const int(&dy)[4]) {
    for (int f = FACING_Y_MINUS; f <= FACING_X_MINUS; ++f) {
      int x = 99, y = 99;
      attackDrawShiftOf(name, f, x, y);
      EXPECT_EQ(x, dx[f - FACING_Y_MINUS]) << name << " facing " << f;
      EXPECT_EQ(y, dy[f - FACING_Y_MINUS]) << name << " facing " << f;
    }
  };
  for (const Shift& s : shifted) expectShift(s.name, s.dx, s.dy);
  const int none[4] = {0, 0, 0, 0};
  // Every other name in table() must draw with no shift, except the golems, which this loop skips.
  for (const Row& row : table()) {
    const std::string name = row.name;
    const bool listed =
        std::any_of(std::begin(shifted), std::end(shifted), [&](const Shift& s) { return name == s.name; });
    if (!listed && !isGolemName(name)) expectShift(name, none, none);
  }
}

}  // namespace
