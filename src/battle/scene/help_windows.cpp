/*
 * Builds the text of the battle's guide and condition windows: a one-line guide for the object
 * under the cursor or the selected unit's highlighted command, and the victory and defeat lines
 * drawn from StageData. updateGuideText clears the guide window first and prefers the object guide
 * over the command guide, so an empty result leaves the window blank. buildConditionWindows puts
 * the victory window at the top-left and the defeat window in the bottom-right corner of an 800 by
 * 600 area, fills both, and adds each to layers with an alpha tween only the first time it is
 * called.
 */
#include "battle/scene/help_windows.h"

#include <algorithm>

#include "battle/rules/attack.h"
#include "battle/sim_scene_data.h"
#include "battle/units/skills.h"
#include "shell/layer.h"
#include "shell/scene.h"
#include "shell/window_layer.h"

namespace {

// Pairs a map object index with its guide text; objects not in the table have no guide.
struct ObjectLine {
  int object;
  const char* text;
};
const ObjectLine kObjectLines[] = {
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

// Fills the skill guide's "{damage}" and "{cost}" with the skill's numbers.
std::string skillGuideLine(const Unit& unit) {
  // The skill guide is looked up by unit name, and each placeholder is replaced only at its first
  // occurrence.
  std::string line = skillGuideOf(unit.name);
  const auto fill = [&line](const std::string& mark, int value) {
    const size_t at = line.find(mark);
    if (at != std::string::npos) line.replace(at, mark.size(), intToString(value));
  };
  // The values are attack and HP scaled by the dragon factors, truncated toward zero.
  fill("{damage}", static_cast<int>(unit.attack * DRAGON_DAMAGE_FACTOR));
  fill("{cost}", static_cast<int>(unit.hp * DRAGON_HP_COST_FACTOR));
  return line;
}

// Each of the five name slots followed by one blank.
std::string namesLine(const char* head, const std::vector<std::string>& names) {
  std::string line = head;
  // Always five slots: missing names leave a bare space, and names past the fifth are dropped.
  for (size_t i = 0; i < 5; ++i) line += (i < names.size() ? names[i] : std::string()) + " ";
  return line;
}

}  // namespace

// Linear search; an unlisted object gives an empty line, which updateGuideText then leaves out.
std::string objectGuideLine(int object) {
  for (const ObjectLine& l : kObjectLines)
    if (l.object == object) return l.text;
  return "";
}

// Matched on the exact command name; the クリスタル text depends on whether the unit is named ペムリン, and
// an unknown command gives an empty line.
std::string commandGuideLine(const Unit& unit, const std::string& command) {
  if (command == "移動") return "ユニットの移動をします。";
  if (command == "攻撃") return "敵ユニットに攻撃します。";
  if (command == "クリスタル") {
    if (unit.name == "ペムリン") return "クリスタルを配置します。重ねると結晶魔法が発動します。";
    return "クリスタルを配置します。結晶魔法は使えません。";
  }
  if (command == "特技") return skillGuideLine(unit);
  if (command == "結晶化") return "ゴーレムをクリスタルに。";
  if (command == "結晶飛ばし") return "クリスタルの位置を調整します。";
  if (command == "ゴーレム生成") return "素材を選択してゴーレムを生成します。";
  if (command == "再生") return "骨兎を再生します。ＨＰを3消費します。";
  if (command == "待機") return "行動を終えて待機します。";
  return "";
}

std::vector<std::string> victoryConditionLines(const StageData& s) {
  switch (s.victoryType) {
    case VICTORY_ALL_ENEMIES:
      return {"敵を全滅させる"};
    case VICTORY_TARGETS: {
      const int n = s.victoryCount;
      // victoryCount below zero, zero, or positive picks the wording; 3 reads as at least three
      // targets.
      std::string count = n < 0    ? "ターゲットorそれ以外を全て撃破"
                          : n == 0 ? "全てのターゲットを撃破する"
                                   : "ターゲットを" + intToString(n) + "体以上撃破する";
      return {namesLine("ターゲット:", s.targetNames), count};
    }
    case VICTORY_SURVIVE_TURNS:
      return {intToString(s.victoryTurn) + "ターンに到達する"};
    case VICTORY_REACH_AREA:
      return {"指定エリアに到達する"};
    default:
      return {};
  }
}

std::vector<std::string> defeatConditionLines(const StageData& s) {
  switch (s.defeatType) {
    case DEFEAT_DEFENDED_LOST: {
      const int n = s.defeatCount;
      // Unlike the victory lines, a count of 1 gets its own wording besides the negative, zero and
      // larger cases.
      std::string count = n < 0    ? "防衛対象or味方の全滅"
                          : n == 0 ? "防衛対象が全て撃破される"
                          : n == 1 ? "防衛対象が撃破される"
                                   : "防衛対象が" + intToString(n) + "体以上撃破される";
      return {namesLine("防衛対象:", s.defendedNames), count};
    }
    case DEFEAT_ALL_ALLIES:
      return {"味方が全滅する"};
    case DEFEAT_TURN_REACHED:
      return {intToString(s.defeatTurn) + "ターンに到達する"};
    default:
      return {};
  }
}

void SimSceneData::updateGuideText() {
  if (guideWindow == nullptr) return;
  guideWindow->lines.clear();
  std::string line;
  const bool onGrid = map != nullptr && cellInGrid(cursorX, cursorY);
  // An object in the cursor's cell takes precedence over the selected unit's command guide.
  if (onGrid && map->occupancy[cellIndex(cursorX, cursorY)] == OCC_OBJECT) {
    line = objectGuideLine(map->object[cellIndex(cursorX, cursorY)]);
  } else if (selectedUnit >= 0 && selectedUnit < static_cast<int>(units.size())) {
    const Unit& unit = *units[selectedUnit];
    // menuCursor must fall within the unit's commands; otherwise the window stays empty.
    if (menuCursor >= 0 && menuCursor < static_cast<int>(unit.commands.size()))
      line = commandGuideLine(unit, unit.commands[menuCursor]->name);
  }
  if (!line.empty()) guideWindow->lines.push_back(line);
}

void SimSceneData::buildConditionWindows() {
  if (stageData == nullptr || victoryWindow == nullptr || defeatWindow == nullptr) return;
  victoryWindow->x = 0;
  victoryWindow->y = 0;
  // Placed flush with the bottom-right corner by its scaled size: 200 wide at scale 1.5 gives x
  // 500.
  defeatWindow->x = static_cast<int>(800 - defeatWindow->width * defeatWindow->scale);
  defeatWindow->y = static_cast<int>(600 - defeatWindow->height * defeatWindow->scale);
  victoryWindow->lines = victoryConditionLines(*stageData);
  defeatWindow->lines = defeatConditionLines(*stageData);
  for (WindowLayer* w : {victoryWindow.get(), defeatWindow.get()}) {
    // Line layout is reapplied on every call, even for a window already in layers.
    w->lineTop = 120;
    w->lineSpacing = 32;
    // A stage whose conditions give no line is asked again every frame: fade
    // and list the window once.
    if (std::find(layers.begin(), layers.end(), w) != layers.end()) continue;
    // The fade starts from 0 and the window joins layers only once, found by its pointer.
    w->alpha = 0;
    w->addTween(255, 500, TWEEN_ALPHA);
    layers.push_back(w);
  }
}
