/*
 * Compiles a UTF-8 text description of a stage into one StageFile per difficulty. Each line is
 * stripped of its '#' comment, filtered by an optional difficulty tag, split into words and handed
 * to Builder, which fills the stage; a "rows" block reads terrain chips line by line until "end".
 * finish then derives a map area and a scroll the text left out. Any problem is thrown as Failure,
 * prefixed with its line, and compileStageSource returns it as error; each stage is encoded first,
 * so it would read back.
 */
#include "battle/stage/stage_source.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "battle/units/unit.h"
#include "platform/dx.h"

namespace {

constexpr int kGrid = 80;
const char* const kDifficultyNames[3] = {"normal", "hard", "nightmare"};

struct Failure {
  std::string what;
};

std::vector<std::string> split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

int toInt(const std::string& s, const char* what) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // A number must be a whole decimal word within the 16-bit range, so "12x" and "40000" are
  // refused; this limit applies even to unit values, which the file stores in 32 bits.
  if (s.empty() || *end != '\0' || v < -32768 || v > 32767)
    throw Failure{std::string(what) + " is not a number: " + s};
  return static_cast<int>(v);
}

int coord(const std::string& s, const char* what) {
  const int v = toInt(s, what);
  if (v < 0 || v >= kGrid) throw Failure{std::string(what) + " " + s + " is outside 0..79"};
  return v;
}

int inRange(const std::string& s, const char* what, int lo, int hi) {
  const int v = toInt(s, what);
  if (v < lo || v > hi)
    throw Failure{std::string(what) + " " + s + " is outside " + std::to_string(lo) + ".." +
                  std::to_string(hi)};
  return v;
}

void need(const std::vector<std::string>& w, size_t n) {
  // n counts the statement word itself, so need(w, 3) asks for two values after it.
  if (w.size() < n) throw Failure{"'" + w[0] + "' needs " + std::to_string(n - 1) + " values"};
}

// Strips a leading "hard:" / "normal,nightmare:" tag; false when the line is
// not for this difficulty.
bool forDifficulty(std::string& line, int difficulty) {
  // A line with no colon, or with a space before its colon, applies to every difficulty. For
  // "normal,nightmare: crystal 3 4", difficulty 2 gives true and leaves " crystal 3 4", while
  // difficulty 1 gives false.
  const size_t colon = line.find(':');
  const size_t firstWord = line.find_first_not_of(" \t");
  if (colon == std::string::npos || firstWord == std::string::npos) return true;
  const std::string tag = line.substr(firstWord, colon - firstWord);
  if (tag.find_first_of(" \t") != std::string::npos) return true;  // a colon inside a statement
  bool mine = false;
  std::istringstream in(tag);
  std::string part;
  while (std::getline(in, part, ',')) {
    bool known = false;
    for (int d = 0; d < 3; ++d) {
      if (part == kDifficultyNames[d]) {
        known = true;
        mine = mine || d == difficulty;
      }
    }
    // An unknown tag word throws whichever difficulty is being built.
    if (!known) throw Failure{"unknown difficulty tag '" + part + "'"};
  }
  // The tag is stripped in both cases, so the caller can still recognise a "rows" statement it has
  // to skip.
  line = line.substr(colon + 1);
  return mine;
}

// Gathers one difficulty's stage from its statements; a later statement overwrites an earlier one
// for the same setting.
struct Builder {
  StageFile stage;
  std::string name;
  std::string folder = "Resource/マップデータ/";  // Shift-JIS
  std::vector<int> difficulties;
  // These record whether the source gave each value; finish derives a value only when its flag is
  // false.
  bool cursorSet = false, scrollSet = false, mapAreaSet = false;
  // The start values are an empty box, so box[1] >= 0 shows that some terrain was written.
  int box[4] = {kGrid, -1, kGrid, -1};  // filled box: x1, x2, y1, y2

  // Each chip written widens the box: filling x 4..10, y 5..20 and then one chip at (2, 30) leaves
  // the box x 2..10, y 5..30.
  void terrain(int x, int y, int chip) {
    stage.terrain[x * kGrid + y] = chip;
    box[0] = std::min(box[0], x);
    box[1] = std::max(box[1], x);
    box[2] = std::min(box[2], y);
    box[3] = std::max(box[3], y);
  }

  void names(const std::vector<std::string>& w, size_t from, std::string (&slots)[kStageNameSlots]) {
    // Names fill the slots from the first; slots past the given names keep what they held, which
    // is why victory and defeat clear them first.
    if (w.size() - from > kStageNameSlots) throw Failure{"at most five names"};
    for (size_t i = from; i < w.size(); ++i) slots[i - from] = dxUtf8ToSjis(w[i]);
  }

  void unit(const std::vector<std::string>& w) {
    need(w, 5);
    StageUnitRecord r;
    r.name = dxUtf8ToSjis(w[1]);
    // The starting values come from the Unit built from the name; the record then holds them
    // explicitly, and key=value words override them.
    const Unit table(r.name, false);
    if (w[2] == "ally") {
      r.side = SIDE_ALLY;
    } else if (w[2] == "enemy") {
      r.side = SIDE_ENEMY;
    } else {
      throw Failure{"side must be ally or enemy, not " + w[2]};
    }
    r.x = coord(w[3], "unit x");
    r.y = coord(w[4], "unit y");
    // Facing starts at FACING_Y_PLUS unless facing= gives a value in 1..4.
    r.facing = FACING_Y_PLUS;
    r.hp = r.maxHP = table.hp;
    r.dimOnAttack = table.dimOnAttack;
    r.breakPower = table.breakPower;
    r.move = table.move;
    r.attack = table.attack;
    r.range = table.range;
    bool maxGiven = false;
    for (size_t i = 5; i < w.size(); ++i) {
      const size_t eq = w[i].find('=');
      if (eq == std::string::npos) throw Failure{"expected key=value, not " + w[i]};
      const std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
      if (key == "facing") {
        r.facing = inRange(value, "facing", 1, 4);
      } else if (key == "hp") {
        // hp also sets maxHP unless maxhp came earlier: "hp=30" alone gives 30/30, and "hp=30
        // maxhp=50" or "maxhp=50 hp=30" both give 30/50.
        r.hp = toInt(value, "hp");
        if (!maxGiven) r.maxHP = r.hp;
      } else if (key == "maxhp") {
        r.maxHP = toInt(value, "maxhp");
        maxGiven = true;
      } else if (key == "dim") {
        r.dimOnAttack = inRange(value, "dim", 0, 1);
      } else if (key == "break") {
        // HP, break, move, attack and range take any 16-bit value. A negative or oversized one is
        // not refused by the encode check, since the reader clamps such values instead of refusing
        // them.
        r.breakPower = toInt(value, "break");
      } else if (key == "move") {
        r.move = toInt(value, "move");
      } else if (key == "attack") {
        r.attack = toInt(value, "attack");
      } else if (key == "range") {
        r.range = toInt(value, "range");
      } else {
        throw Failure{"unknown unit value " + key};
      }
    }
    stage.units.push_back(std::move(r));
  }

  void statement(const std::vector<std::string>& w) {
    StageSettings& s = stage.settings;
    const std::string& op = w[0];
    if (op == "name") {
      need(w, 2);
      name = dxUtf8ToSjis(w[1]);
    } else if (op == "folder") {
      need(w, 2);
      folder = dxUtf8ToSjis(w[1]);
      // A trailing '/' is added so the folder joins directly with the file name.
      if (folder.back() != '/') folder += '/';
    } else if (op == "difficulties") {
      need(w, 2);
      difficulties.clear();
      for (size_t i = 1; i < w.size(); ++i) {
        // The position in kDifficultyNames is the difficulty number: normal 0, hard 1, nightmare
        // 2.
        const auto* it = std::find(std::begin(kDifficultyNames), std::end(kDifficultyNames), w[i]);
        if (it == std::end(kDifficultyNames)) throw Failure{"unknown difficulty " + w[i]};
        difficulties.push_back(static_cast<int>(it - std::begin(kDifficultyNames)));
      }
    } else if (op == "fill") {
      need(w, 6);
      const int chip = inRange(w[1], "chip", 0, 55);
      const int x1 = coord(w[2], "x1"), y1 = coord(w[3], "y1");
      const int x2 = coord(w[4], "x2"), y2 = coord(w[5], "y2");
      // The corners may be given in either order.
      for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) terrain(x, y, chip);
    } else if (op == "object") {
      need(w, 4);
      stage.object[coord(w[2], "x") * kGrid + coord(w[3], "y")] = inRange(w[1], "object", -1, 48);
    } else if (op == "crystal") {
      need(w, 3);
      stage.crystals.emplace_back(coord(w[1], "x"), coord(w[2], "y"));
    } else if (op == "unit") {
      unit(w);
    } else if (op == "targets") {
      need(w, 5);
      for (int i = 0; i < 4; ++i) s.targets[i] = toInt(w[i + 1], "target");
    } else if (op == "cursor") {
      need(w, 3);
      s.cursorStartX = coord(w[1], "cursor x");
      s.cursorStartY = coord(w[2], "cursor y");
      // A zero in either coordinate would mean no start cell to the reader, so it is refused.
      if (s.cursorStartX == 0 || s.cursorStartY == 0) throw Failure{"a start cell needs x, y > 0"};
      cursorSet = true;
    } else if (op == "scroll") {
      need(w, 3);
      s.scrollStartX = toInt(w[1], "scroll x");
      s.scrollStartY = toInt(w[2], "scroll y");
      scrollSet = true;
    } else if (op == "victory") {
      need(w, 2);
      // Each victory statement clears the target names, so only the last statement's names remain.
      for (std::string& n : s.targetNames) n.clear();
      if (w[1] == "all") {
        s.victoryType = 0;
      } else if (w[1] == "targets") {
        need(w, 3);
        s.victoryType = 1;
        s.victoryCount = toInt(w[2], "target count");
        names(w, 3, s.targetNames);
      } else if (w[1] == "turns") {
        need(w, 3);
        s.victoryType = 2;
        s.victoryTurn = toInt(w[2], "turns");
      } else if (w[1] == "area") {
        need(w, 6);
        s.victoryType = 3;
        for (int i = 0; i < 4; ++i) s.victoryArea[i] = coord(w[i + 2], "area");
      } else {
        throw Failure{"unknown victory " + w[1]};
      }
    } else if (op == "defeat") {
      need(w, 2);
      for (std::string& n : s.defendedNames) n.clear();
      if (w[1] == "defended") {
        need(w, 3);
        s.defeatType = 0;
        s.defeatCount = toInt(w[2], "defended count");
        names(w, 3, s.defendedNames);
      } else if (w[1] == "allies") {
        s.defeatType = 1;
      } else if (w[1] == "turn") {
        need(w, 3);
        s.defeatType = 2;
        s.defeatTurn = toInt(w[2], "turn");
      } else {
        throw Failure{"unknown defeat " + w[1]};
      }
    } else if (op == "maparea") {
      need(w, 5);
      for (int i = 0; i < 4; ++i) s.mapArea[i] = coord(w[i + 1], "map area");
      mapAreaSet = true;
    } else if (op == "bgm") {
      need(w, 2);
      s.bgmIndex = inRange(w[1], "bgm", 0, kStageBgmCount - 1);
    } else {
      throw Failure{"unknown statement '" + op + "'"};
    }
  }

  void finish() {
    StageSettings& s = stage.settings;
    if (name.empty()) throw Failure{"no name"};
    // Without maparea, the box of written terrain becomes the map area; with no terrain written at
    // all, the default 0..79 stays.
    if (!mapAreaSet && box[1] >= 0) {
      for (int i = 0; i < 4; ++i) s.mapArea[i] = box[i];
    }
    // Centre the start cell where the default start shows (21, 12).
    if (cursorSet && !scrollSet) {
      // The default cursor (21, 12) gives 336 - 48 × 9 = -96 and 261 - 29 × 33 = -696, the default
      // scroll. Each step in x moves the scroll by -48 and -29, and each step in y by +48 and -29.
      s.scrollStartX = 336 - 48 * (s.cursorStartX - s.cursorStartY);
      s.scrollStartY = 261 - 29 * (s.cursorStartX + s.cursorStartY);
    }
  }
};

Builder build(const std::vector<std::string>& lines, int difficulty) {
  Builder b;
  for (size_t i = 0; i < lines.size(); ++i) {
    try {
      // Everything from '#' onwards is a comment.
      std::string line = lines[i].substr(0, lines[i].find('#'));
      if (!forDifficulty(line, difficulty)) {
        // A block of rows for another difficulty is skipped with its end.
        const std::vector<std::string> w = split(line);
        if (!w.empty() && w[0] == "rows") {
          while (i + 1 < lines.size() && split(lines[i + 1]) != std::vector<std::string>{"end"}) ++i;
          ++i;
        }
        continue;
      }
      const std::vector<std::string> w = split(line);
      if (w.empty()) continue;
      if (w[0] == "rows") {
        need(w, 3);
        const int x0 = coord(w[1], "x"), y0 = coord(w[2], "y");
        int y = y0;
        // Each row line sets chips from x0 rightward, and y goes up by one per line.
        for (++i; i < lines.size(); ++i, ++y) {
          const std::vector<std::string> row = split(lines[i].substr(0, lines[i].find('#')));
          if (row == std::vector<std::string>{"end"}) break;
          if (y >= kGrid) throw Failure{"rows run past y 79"};
          for (size_t k = 0; k < row.size(); ++k) {
            if (x0 + static_cast<int>(k) >= kGrid) throw Failure{"row runs past x 79"};
            b.terrain(x0 + static_cast<int>(k), y, inRange(row[k], "chip", 0, 55));
          }
        }
        // Running out of lines before "end" is an error.
        if (i >= lines.size()) throw Failure{"rows without end"};
        continue;
      }
      b.statement(w);
    } catch (const Failure& f) {
      // Line numbers count from 1.
      throw Failure{"line " + std::to_string(i + 1) + ": " + f.what};
    }
  }
  try {
    b.finish();
  } catch (const Failure& f) {
    throw Failure{"end of file: " + f.what};
  }
  return b;
}

}  // namespace

bool compileStageSource(const std::string& utf8Text, std::vector<CompiledStage>& out, std::string& error) {
  std::vector<std::string> lines;
  std::istringstream in(utf8Text);
  std::string line;
  while (std::getline(in, line)) {
    // Carriage returns are dropped so that CRLF text reads like LF text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  try {
    // The difficulties come from a pass at normal; with no "difficulties" statement, only normal
    // is built.
    const std::vector<int> difficulties =
        build(lines, 0).difficulties.empty() ? std::vector<int>{0} : build(lines, 0).difficulties;
    std::vector<CompiledStage> made;
    for (int d : difficulties) {
      // Each difficulty is a full pass of its own, so tagged lines apply only to their difficulty.
      Builder b = build(lines, d);
      // What the reader would refuse is an error here already.
      std::vector<unsigned char> bytes;
      std::string fault;
      if (!encodeStageFile(b.stage, bytes, fault))
        throw Failure{std::string(kDifficultyNames[d]) + ": " + dxSjisToUtf8(fault)};
      // The output path is the folder plus stageFileName: a stage named STAGE1 at hard, in the
      // default folder, ends in STAGE1_HARD.bin.
      made.push_back({b.folder + stageFileName(b.name, d), std::move(b.stage)});
    }
    // out grows only when every difficulty compiles; a failure leaves it as it was.
    out.insert(out.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    return true;
  } catch (const Failure& f) {
    error = f.what;
    return false;
  }
}
