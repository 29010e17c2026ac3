// The edit step of the stage editor's open window: the palette's grid, the
// unit under the cursor, and the stage's settings.
#include <algorithm>
#include <string>

#include "battle/editor/editor_window.h"
#include "battle/map/map.h"
#include "battle/sim_scene_data.h"
#include "platform/dx.h"
#include "shell/keys.h"

namespace {

// The settings part keeps its numbers as 16-bit words: held beyond them a
// value would read back as another.
constexpr int kWordMin = -32768;
constexpr int kWordMax = 32767;
int stepWord(int value, int d) { return std::clamp(value + d, kWordMin, kWordMax); }

int wrap(int value, int low, int high) {
  if (value < low) return high;
  if (value > high) return low;
  return value;
}

Unit* selected(SimSceneData& d) {
  return d.selectedUnit >= 0 && d.selectedUnit < static_cast<int>(d.units.size()) ? d.units[d.selectedUnit]
                                                                                  : nullptr;
}

void updatePalette(SimSceneData& d, int kind) {
  EditorWindow& w = *d.paletteWindow;
  if (editorKeyActs(DIK_UP)) {
    if (w.row > 0)
      w.row -= 1;
    else if (w.scrollRow > 0)
      w.scrollRow -= 1;
  }
  if (editorKeyActs(DIK_DOWN)) {
    if (w.row < w.rows - 1)
      w.row += 1;
    else
      w.scrollRow += 1;
  }
  if (editorKeyActs(DIK_LEFT) && w.column > 0) w.column -= 1;
  if (editorKeyActs(DIK_RIGHT) && w.column < w.columns - 1) w.column += 1;
  if (kind < 0 || kind >= static_cast<int>(w.choices.size())) return;
  w.choices[static_cast<size_t>(kind)] = (w.scrollRow + w.row) * w.columns + w.column;

  const size_t s = static_cast<size_t>(w.scrollRow) * static_cast<size_t>(w.columns);
  w.items.clear();
  if (kind == EDITOR_TERRAIN) {
    const auto& chips = d.map->chipTable;
    for (size_t i = s + 1; i < chips.size(); ++i) w.items.push_back(chips[i] ? chips[i]->image : -1);
  } else if (kind == EDITOR_UNITS) {
    for (size_t i = s; i < d.portraitImages.size(); ++i) w.items.push_back(d.portraitImages[i]);
  } else if (kind == EDITOR_OBJECTS) {
    const auto& objects = d.map->objectTable;
    for (size_t i = s; i < objects.size(); ++i) w.items.push_back(objects[i] ? objects[i]->image : -1);
  }
}

void updateUnitData(SimSceneData& d) {
  EditorWindow& w = *d.unitDataWindow;
  w.moveCursor();
  const int step = w.column;
  w.column = 0;
  Unit* u = selected(d);
  if (step == 0 || u == nullptr) return;
  switch (w.row) {
    case 0:
      u->side = u->side == SIDE_ALLY ? SIDE_ENEMY : SIDE_ALLY;
      break;
    case 1:
      u->hp += step;
      break;
    case 2:
      u->attack += step;
      break;
    case 3:
      u->move += step;
      break;
    case 4:
      u->range += step;
      break;
    case 5:
      u->facing = wrap(u->facing + step, 1, 4);
      break;
    default:
      break;
  }
}

// Z puts the selected unit's name in the first free slot; X empties the last
// used one.
void editNames(SimSceneData& d, std::vector<std::string>& names) {
  if (names.size() < 5) names.resize(5);
  Unit* u = selected(d);
  if (keyPressed(DIK_Z) && u != nullptr) {
    for (std::string& n : names) {
      if (n.empty()) {
        n = u->name;
        break;
      }
    }
  }
  if (keyPressed(DIK_X)) {
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      if (!it->empty()) {
        it->clear();
        break;
      }
    }
  }
}

// The edges of an area, x1 x2 y1 y2, stay on the grid (the stage file
// refuses a map area that leaves it) and never cross.
void editArea(StageData& s, int* area) {
  if (keyPressed(DIK_LEFT)) s.areaEdge = std::max(s.areaEdge - 1, 0);
  if (keyPressed(DIK_RIGHT)) s.areaEdge = std::min(s.areaEdge + 1, 3);
  const int edge = std::clamp(s.areaEdge, 0, 3);
  int step = 0;
  if (keyCount(DIK_UP) % 3 == 1) step += 1;
  if (keyCount(DIK_DOWN) % 3 == 1) step -= 1;
  if (step == 0) return;
  area[edge] = std::clamp(area[edge] + step, 0, MAP_SIZE - 1);
  if (area[1] < area[0]) area[1] = area[0];
  if (area[3] < area[2]) area[3] = area[2];
}

void updateStageData(SimSceneData& d) {
  EditorWindow& w = *d.stageDataWindow;
  StageData& s = *d.stageData;
  if (s.areaEditing == 0) w.moveCursor();
  const int step = w.column;
  w.column = 0;
  if (step != 0) {
    switch (w.row) {
      case 0:
      case 1:
      case 2:
      case 3:
        d.stageRecord->targets[w.row] = stepWord(d.stageRecord->targets[w.row], step);
        break;
      case 5:
        s.victoryType = wrap(s.victoryType + step, 0, 3);
        break;
      case 7:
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
  switch (w.row) {
    case 4:
      if (keyPressed(DIK_Z)) {
        s.cursorStartX = static_cast<short>(d.cursorX);
        s.cursorStartY = static_cast<short>(d.cursorY);
        s.scrollStartX = static_cast<short>(std::clamp(static_cast<int>(d.scrollX), kWordMin, kWordMax));
        s.scrollStartY = static_cast<short>(std::clamp(static_cast<int>(d.scrollY), kWordMin, kWordMax));
      }
      break;
    case 6:
      editNames(d, s.targetNames);
      break;
    case 9:
      editNames(d, s.defendedNames);
      break;
    case 7:
    case 11:
      if (w.row == 7 && s.victoryType != VICTORY_REACH_AREA) break;
      if (keyPressed(DIK_Z)) s.areaEditing = s.areaEditing ? 0 : 1;
      if (s.areaEditing) editArea(s, w.row == 7 ? s.victoryArea : s.mapArea);
      break;
    case 12:
      if (keyPressed(DIK_Z) && s.bgmIndex >= 0 && s.bgmIndex < static_cast<int>(s.bgmNames.size())) {
        dxStopSound(d.bgmSound);
        dxDeleteSound(d.bgmSound);
        // The battle update starts the new music on its next frame.
        d.bgmSound = dxLoadSound(
            ("Resource/音響/BGM/" + s.bgmNames[static_cast<size_t>(s.bgmIndex)] + ".mp3").c_str(), 3, -1);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void SimSceneData::updateEditorWindow(int kind) {
  if (map == nullptr || stageData == nullptr || stageRecord == nullptr || paletteWindow == nullptr) return;
  switch (kind) {
    case EDITOR_TERRAIN:
    case EDITOR_UNITS:
    case EDITOR_OBJECTS:
      updatePalette(*this, kind);
      break;
    case EDITOR_UNIT_DATA:
      updateUnitData(*this);
      break;
    case EDITOR_STAGE_DATA:
      updateStageData(*this);
      break;
    default:
      break;
  }
}
