// The guide window's one line: for every map object, and for every command
// of every unit that has one.
#include <map>
#include <string>

#include "battle/scene/help_windows.h"
#include "battle/units/unit.h"
#include "gtest/gtest.h"

namespace {

// Each object number from -1 to 50 is asked. The listed ones give their line; any other number, -1
// for the empty cell included, gives an empty string.
TEST(GuideLines, EveryMapObject) {
  const std::map<int, std::string> lines = {
      {1, "魔力を吸って巨大化した花。フラワーゴーレムを生成できる。"},
      {11, "魔力を吸って巨大化したキノコ。キノゴーレムを生成できる。"},
      {19, "骨兎の死骸。骨兎（クラブ）を再生できる。"},
      {20, "骨兎の死骸。骨兎（ハート）を再生できる。"},
      {21, "骨兎の死骸。骨兎（ダイヤ）を再生できる。"},
      {22, "骨兎の死骸。骨兎（スペード）を再生できる。"},
      {23, "帽子のほつれた糸。シルクゴーレムを生成できる。"},
      {27, "大きな岩。ロックゴーレムを生成できる。"},
      {28, "青い鳥の羽。フェザーゴーレムを生成できる。"},
      {42, "漂う火の玉。ファイアーゴーレムを生成できる。"},
      {43, "大きな爆弾。ボンバーゴーレムを生成できる。"},
      {46, "骨兎の死骸。骨兎（ジョーカー）を再生できる。"},
      {47, "ペムリンのしまぱん。膨大な魔力を秘めている。"},
      {48, "魔力を吸収した岩。結晶ゴーレムを生成できる。"},
  };
  for (int object = -1; object <= 50; ++object) {
    const auto it = lines.find(object);
    EXPECT_EQ(objectGuideLine(object), it == lines.end() ? std::string() : it->second) << object;
  }
}

TEST(GuideLines, EveryCommandOfEveryUnit) {
  struct Case {
    const char* unit;
    const char* command;
    const char* line;
  };
  // A command with no text for that unit gives an empty string, as 逃走 and the skill rows of the
  // golem and heroine show. The heroine's name with a trailing space gets the line without crystal
  // magic, so only the exact name earns the other line.
  const Case cases[] = {
      {"ペムリン", "移動", "ユニットの移動をします。"},
      {"ロックゴーレム", "移動", "ユニットの移動をします。"},
      {"ペムリン", "攻撃", "敵ユニットに攻撃します。"},
      {"ペムリン", "クリスタル", "クリスタルを配置します。重ねると結晶魔法が発動します。"},
      {"ミリア", "クリスタル", "クリスタルを配置します。結晶魔法は使えません。"},
      {"ペムリン ", "クリスタル", "クリスタルを配置します。結晶魔法は使えません。"},
      {"キノゴーレム", "特技", "敵をマヒさせ、2ターンの間移動出来なくします。"},
      {"フラワーゴーレム", "特技", "匂いを出し、周囲8マス以内の敵を引き付けます。"},
      {"ファイアーゴーレム", "特技", "ボンバーゴーレムに火をつけ、次のターンに自爆させます。"},
      {"ジャック", "特技", "範囲内の敵に10ダメージ与えます。残りHPを20％(7)消費します。"},
      {"ミリア", "特技", "ゴーレム生成用素材を設置します。"},
      {"ロックゴーレム", "特技", ""},
      {"ペムリン", "特技", ""},
      {"ロックゴーレム", "結晶化", "ゴーレムをクリスタルに。"},
      {"ペムリン", "結晶飛ばし", "クリスタルの位置を調整します。"},
      {"ミリア", "ゴーレム生成", "素材を選択してゴーレムを生成します。"},
      {"骨兎ジョーカー", "再生", "骨兎を再生します。ＨＰを3消費します。"},
      {"ペムリン", "待機", "行動を終えて待機します。"},
      {"ペムリン", "逃走", ""},
  };
  for (const Case& c : cases) {
    // The unit is built from its name alone. Only attack and hp are set, for the lines that quote
    // them.
    Unit u(c.unit, false);
    u.attack = 7;  // ジャック: 7 x 1.5 = 10.5 shows 10
    u.hp = 39;     // 39 x 0.2 = 7.8 shows 7
    EXPECT_EQ(commandGuideLine(u, c.command), c.line) << c.unit << " " << c.command;
  }
}

}  // namespace
