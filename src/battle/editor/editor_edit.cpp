// The stage editor's edits: the palette's grid, the unit under the cursor,
// and the stage's settings.
#include "battle/editor/editor_edit.h"

#include <algorithm>
#include <string>

#include "battle/editor/editor_window.h"
#include "battle/map/map.h"
#include "battle/stage/stage_data.h"
#include "battle/units/unit.h"
#include "shell/system_data.h"

namespace {

// The settings part keeps its numbers as 16-bit words: held beyond them a
// value would read back as another.
constexpr int kWordMin = -32768;
constexpr int kWordMax = 32767;
// Holds the sum at the word's ends: 32767 + 1 stays 32767 and -32768 - 5 stays -32768.
int stepWord(int value, int d) { return std::clamp(value + d, kWordMin, kWordMax); }

// Wraps by one lap only: with low 1 and high 4, 5 gives 1 and 0 gives 4, but 7 also gives 1.
int wrap(int value, int low, int high) {
  if (value < low) return high;
  if (value > high) return low;
  return value;
}

}  // namespace

void refreshPalette(EditorWindow& w, int kind, const Map& map, const std::vector<int>& portraits) {
  if (kind < 0 || kind >= static_cast<int>(w.choices.size())) return;
  // Stores the cursor's flat grid index: scroll row 2, row 1, 5 columns and column 3 give (2 + 1)
  // * 5 + 3 = 18.
  w.choices[static_cast<size_t>(kind)] = (w.scrollRow + w.row) * w.columns + w.column;

  const size_t s = static_cast<size_t>(w.scrollRow) * static_cast<size_t>(w.columns);
  w.items.clear();
  if (kind == EDITOR_TERRAIN) {
    const auto& chips = map.chipTable;
    // Chip 0 is skipped: with s = 10 the first item is chip 11, so item i plus s equals the stored
    // choice, chip - 1.
    for (size_t i = s + 1; i < chips.size(); ++i) w.items.push_back(chips[i] ? chips[i]->image : -1);
  } else if (kind == EDITOR_UNITS) {
    for (size_t i = s; i < portraits.size(); ++i) w.items.push_back(portraits[i]);
  } else if (kind == EDITOR_OBJECTS) {
    const auto& objects = map.objectTable;
    // A missing table entry still takes a slot, as -1, so grid positions stay aligned with table
    // indices.
    for (size_t i = s; i < objects.size(); ++i) w.items.push_back(objects[i] ? objects[i]->image : -1);
  }
}

void stepUnitData(Unit& u, int row, int step) {
  switch (row) {
    case 0:
      // The step's sign is ignored, and any side other than ally becomes ally.
      u.side = u.side == SIDE_ALLY ? SIDE_ENEMY : SIDE_ALLY;
      break;
    case 1:
      u.hp += step;
      break;
    case 2:
      u.attack += step;
      break;
    case 3:
      u.move += step;
      break;
    case 4:
      u.range += step;
      break;
    case 5:
      u.facing = wrap(u.facing + step, 1, 4);
      break;
    default:
      break;
  }
}

void stepStageData(StageData& s, StageRecord& record, int row, int step) {
  switch (row) {
    case 0:
    case 1:
    case 2:
    case 3:
      // Rows 0 to 3 index record.targets directly; rows 4, 6, 9 and 11 have no case and change
      // nothing here.
      record.targets[row] = stepWord(record.targets[row], step);
      break;
    case 5:
      s.victoryType = wrap(s.victoryType + step, 0, 3);
      break;
    case 7:
      // Row 7 edits only the count the current victory type uses; any other type leaves both
      // values as they are.
      if (s.victoryType == VICTORY_TARGETS)
        s.victoryCount = stepWord(s.victoryCount, step);
      else if (s.victoryType == VICTORY_SURVIVE_TURNS)
        s.victoryTurn = stepWord(s.victoryTurn, step);
      break;
    case 8:
      s.defeatType = wrap(s.defeatType + step, 0, 2);
      break;
    case 10:
      if (s.defeatType == DEFEAT_DEFENDED_LOST)
        s.defeatCount = stepWord(s.defeatCount, step);
      else if (s.defeatType == DEFEAT_TURN_REACHED)
        s.defeatTurn = stepWord(s.defeatTurn, step);
      break;
    case 12:
      s.bgmIndex = wrap(s.bgmIndex + step, 0, 8);
      break;
    default:
      break;
  }
}

void setCursorStart(StageData& s, int cursorX, int cursorY, double scrollX, double scrollY) {
  s.cursorStartX = static_cast<short>(cursorX);
  s.cursorStartY = static_cast<short>(cursorY);
  // The scroll is clamped before the cast to short, so a large value stays at the word's edge
  // instead of wrapping.
  s.scrollStartX = static_cast<short>(std::clamp(static_cast<int>(scrollX), kWordMin, kWordMax));
  s.scrollStartY = static_cast<short>(std::clamp(static_cast<int>(scrollY), kWordMin, kWordMax));
}

void editNames(std::vector<std::string>& names, const std::string& added, bool dropLast) {
  // The list is grown to five slots but never shrunk, so extra entries beyond five stay.
  if (names.size() < 5) names.resize(5);
  if (!added.empty()) {
    // When no slot is empty, the added name is dropped.
    for (std::string& n : names) {
      if (n.empty()) {
        n = added;
        break;
      }
    }
  }
  // The drop runs after the add: with {A, "", C}, adding B gives {A, B, C} and the drop then
  // empties C.
  if (dropLast) {
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      if (!it->empty()) {
        it->clear();
        break;
      }
    }
  }
}

void stepAreaEdge(StageData& s, int step) {
  if (step < 0) s.areaEdge = std::max(s.areaEdge - 1, 0);
  if (step > 0) s.areaEdge = std::min(s.areaEdge + 1, 3);
}

// The stage file refuses a map area that leaves the grid.
void stepArea(const StageData& s, int* area, int step) {
  if (step == 0) return;
  // Clamped again, so an areaEdge outside 0 to 3 still picks one of the four edges.
  const int edge = std::clamp(s.areaEdge, 0, 3);
  area[edge] = std::clamp(area[edge] + step, 0, MAP_SIZE - 1);
  // The second edge of each pair is pushed up to the first: moving x1 from 5 to 8 with x2 at 6
  // also sets x2 to 8.
  if (area[1] < area[0]) area[1] = area[0];
  if (area[3] < area[2]) area[3] = area[2];
}
