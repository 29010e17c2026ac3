/*
 * Turns each story stage's source into UTF-8 sentences saying how its battle is won and lost.
 * storyGoals compiles every .txt under the source folder's stages directory once and takes the
 * stage name from the first compiled file's path. It keeps only stages with a start script of
 * their own, and builds a StageGoal holding one victory and one defeat sentence per compiled
 * difficulty, merged into one line when all difficulties agree. victorySentence and defeatSentence
 * read a stage's settings, and goalScriptLines lays a finished goal out as message pages.
 */
#include "stage_goals.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/stage/stage_data.h"
#include "battle/stage/stage_source.h"
#include "battle/units/unit.h"
#include "content.h"
#include "platform/dx.h"

namespace content {
namespace {

// Literals are compiled as Shift-JIS, like the game's; the goals are UTF-8.
std::string U(const char* sjis) { return dxSjisToUtf8(sjis); }

// Indexed by the difficulty number 0 to 2 that storyGoals finds for each compiled file.
const char* const kDifficultyWords[3] = {"ノーマル", "ハード", "ナイトメア"};

// "A", "AとB", "A、BとC" from the stage's Shift-JIS name slots.
std::string namesOf(const std::string (&slots)[kStageNameSlots]) {
  // Empty slots are skipped, so slots {"A", "", "B"} give "AとB", and all-empty slots give "".
  std::vector<std::string> names;
  for (const std::string& n : slots)
    if (!n.empty()) names.push_back(dxSjisToUtf8(n));
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    // Only the last joint is と: three names A, B, C come out as A、BとC.
    if (i > 0) out += i + 1 == names.size() ? U("と") : U("、");
    out += names[i];
  }
  return out;
}

// Where an area lies on screen, seen from the first ally's start: the map is
// drawn in diamonds, x running down-right and y down-left.
std::string screenDirection(const StageFile& stage, const int area[4]) {
  // With no ally in the stage, the direction is measured from (0, 0).
  int ux = 0, uy = 0;
  for (const StageUnitRecord& u : stage.units) {
    if (u.side == SIDE_ALLY) {
      ux = u.x;
      uy = u.y;
      break;
    }
  }
  // area[0..1] bound x and area[2..3] bound y; the centre is taken relative to the ally's cell.
  const double ax = (area[0] + area[1]) / 2.0 - ux, ay = (area[2] + area[3]) / 2.0 - uy;
  // For example, a centre 3 cells along x (ax 3, ay 0) gives across 3 and down 3, so the text
  // reads マップの右下の隅.
  const double across = ax - ay, down = ax + ay;  // screen right and down, in half cells
  std::string out;
  // The 1.5 margin keeps a nearly aligned area from getting a direction; within it on both axes
  // the text is すぐ近く.
  if (down > 1.5) out = U("下");
  if (down < -1.5) out = U("上");
  // The horizontal word is put first, giving 左上 rather than 上左.
  if (across > 1.5) out = U("右") + out;
  if (across < -1.5) out = U("左") + out;
  return out.empty() ? U("すぐ近く") : U("マップの") + out + U("の隅");
}

std::string turnWord(int turn) { return std::to_string(turn) + U("ターン目"); }

std::string stageTitle(const std::string& name) {
  // rfind at 0 is a prefix test. atoi reads the number after "STAGE", so STAGE13 is titled 回想シナリオ1
  // and STAGE4 becomes 第4章.
  if (name.rfind("STAGE", 0) == 0) {
    const int n = std::atoi(name.c_str() + 5);
    return n == 13 ? U("回想シナリオ1") : U("第") + std::to_string(n) + U("章");
  }
  return name;
}

// The start script the battle of this stage opens with; "" when it has none
// of its own (extra stages share one).
std::string startScriptOf(const std::string& name) {
  if (name.rfind("STAGE", 0) == 0) {
    const int n = std::atoi(name.c_str() + 5);
    // Numbers outside 1 to 13, and names that are neither chapters nor tutorials, return "", and
    // storyGoals drops those stages.
    if (n >= 1 && n <= 12) return U("第") + std::to_string(n) + U("章スタート.txt");
    if (n == 13) return U("サブシナリオ1スタート.txt");
    return "";
  }
  // A tutorial keeps its whole name: チュートリアル1 gives チュートリアル1スタート.txt.
  if (name.rfind(U("チュートリアル"), 0) == 0) return name + U("スタート.txt");
  return "";
}

// One condition line; where difficulties differ, each is named.
std::vector<std::string> conditionLines(const std::string& head, const std::vector<std::string>& byDifficulty,
                                        const std::vector<int>& difficulties) {
  bool same = std::all_of(byDifficulty.begin(), byDifficulty.end(),
                          [&](const std::string& s) { return s == byDifficulty.front(); });
  // When every difficulty has the same sentence, one line results, such as 勝利条件：敵を全滅させる.
  if (same) return {head + U("：") + byDifficulty.front()};
  std::vector<std::string> out;
  for (size_t i = 0; i < byDifficulty.size(); ++i)
    out.push_back(head + U("（") + U(kDifficultyWords[difficulties[i]]) + U("）：") + byDifficulty[i]);
  return out;
}

// A stage source that fails to compile stops the whole content build with exit status 1.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "make_content (goals): %s\n", what.c_str());
  std::exit(1);
}

}  // namespace

std::string victorySentence(const StageFile& stage) {
  const StageSettings& s = stage.settings;
  switch (s.victoryType) {
    case VICTORY_ALL_ENEMIES:
      return U("敵を全滅させる");
    case VICTORY_TARGETS: {
      const std::string names = namesOf(s.targetNames);
      // A negative count means the named targets, or else every other enemy.
      if (s.victoryCount < 0) return names + U("、またはそれ以外の敵を全て倒す");
      // Only a positive count below the number of filled target slots names a count: two of three
      // names gives …のうち2体を倒す. Zero or a larger count falls through to defeating them all.
      if (s.victoryCount > 0 && s.victoryCount < static_cast<int>(std::count_if(
                                                     std::begin(s.targetNames), std::end(s.targetNames),
                                                     [](const std::string& n) { return !n.empty(); })))
        return names + U("のうち") + std::to_string(s.victoryCount) + U("体を倒す");
      return names + U("を倒す");
    }
    case VICTORY_SURVIVE_TURNS:
      return turnWord(s.victoryTurn) + U("まで持ちこたえる");
    case VICTORY_REACH_AREA:
      return U("味方が") + screenDirection(stage, s.victoryArea) + U("に到達する");
    default:
      return "";
  }
}

std::string defeatSentence(const StageFile& stage) {
  const StageSettings& s = stage.settings;
  switch (s.defeatType) {
    case DEFEAT_DEFENDED_LOST: {
      const std::string names = namesOf(s.defendedNames);
      // A negative count adds the allies being wiped out. A count above 1 is stated, and 0 or 1
      // means any one of them.
      if (s.defeatCount < 0) return names + U("が倒されるか、味方が全滅する");
      if (s.defeatCount > 1) return names + U("のうち") + std::to_string(s.defeatCount) + U("体が倒される");
      return names + U("が倒される");
    }
    case DEFEAT_ALL_ALLIES:
      return U("味方が全滅する");
    case DEFEAT_TURN_REACHED:
      return turnWord(s.defeatTurn) + U("になる");
    default:
      return "";
  }
}

const std::vector<StageGoal>& storyGoals() {
  // Built by the lambda on the first call only. Later calls return the same vector without reading
  // the stage files again.
  static const std::vector<StageGoal> goals = [] {
    namespace fs = std::filesystem;
    std::vector<StageGoal> out;
    std::error_code ec;
    std::vector<std::string> files;
    // Because ec is passed, a missing folder yields no files instead of throwing.
    for (const auto& e : fs::directory_iterator(fs::path(sourceDir()) / "stages", ec))
      if (e.path().extension() == ".txt") files.push_back(e.path().filename().string());
    for (const std::string& file : files) {
      std::vector<CompiledStage> compiled;
      std::string error;
      if (!compileStageSource(readSourceFile("stages/" + file), compiled, error)) fail(file + ": " + error);
      if (compiled.empty()) continue;
      // The stage's name is its file name without the difficulty's suffix.
      std::string name;
      // Both prefixes are tried on the first compiled path's base name, and everything from the
      // first '_' or '.' is cut. If neither prefix matches, the name stays empty, startScriptOf
      // returns "", and the stage is skipped.
      for (const std::string& candidate : {std::string("STAGE"), std::string(U("チュートリアル"))}) {
        const std::string path = dxSjisToUtf8(compiled.front().path);
        const size_t at = path.rfind('/');
        const std::string base = path.substr(at == std::string::npos ? 0 : at + 1);
        if (base.rfind(candidate, 0) == 0) name = base.substr(0, base.find_first_of("_."));
      }
      const std::string script = startScriptOf(name);
      if (script.empty()) continue;
      std::vector<std::string> victory, defeat;
      std::vector<int> difficulties;
      for (const CompiledStage& c : compiled) {
        int d = 0;
        // The difficulty is the last k whose stageFileName ends this path, compared in Shift-JIS
        // like the path itself; with no match it stays 0.
        for (int k = 0; k < 3; ++k)
          if (c.path.size() >= stageFileName(dxUtf8ToSjis(name), k).size() &&
              c.path.compare(c.path.size() - stageFileName(dxUtf8ToSjis(name), k).size(), std::string::npos,
                             stageFileName(dxUtf8ToSjis(name), k)) == 0)
            d = k;
        difficulties.push_back(d);
        victory.push_back(victorySentence(c.stage));
        defeat.push_back(defeatSentence(c.stage));
      }
      out.push_back({name, script, stageTitle(name), conditionLines(U("勝利条件"), victory, difficulties),
                     conditionLines(U("敗北条件"), defeat, difficulties)});
    }
    // The chapters in their order, the sub scenario, then the tutorials.
    auto rank = [](const StageGoal& g) {
      // Chapters rank by their number, so STAGE13 follows STAGE12; every other name ranks 100.
      if (g.stage.rfind("STAGE", 0) == 0) return std::atoi(g.stage.c_str() + 5);
      return 100;
    };
    std::sort(out.begin(), out.end(), [&](const StageGoal& a, const StageGoal& b) {
      // Equal ranks fall back to the name, so the tutorials sort among themselves by name.
      return rank(a) != rank(b) ? rank(a) < rank(b) : a.stage < b.stage;
    });
    return out;
  }();
  return goals;
}

std::string goalScriptLines(const StageGoal& goal) {
  // Both on one page when the message window holds them (four lines), else
  // a page each.
  std::vector<std::vector<std::string>> pages;
  // One victory line and one defeat line (2 in all) share a page, while three per-difficulty lines
  // each (6) take two pages.
  if (goal.victory.size() + goal.defeat.size() <= 4) {
    pages.push_back(goal.victory);
    pages.back().insert(pages.back().end(), goal.defeat.begin(), goal.defeat.end());
  } else {
    pages = {goal.victory, goal.defeat};
  }
  std::string out;
  for (const std::vector<std::string>& lines : pages) {
    out += U("[ペムリン]");
    // Each page opens with the speaker tag, joins its lines with @r and ends with @p and a
    // newline.
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "@r" : "") + lines[i];
    out += "@p\n";
  }
  return out;
}

}  // namespace content
