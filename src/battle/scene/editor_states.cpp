// The stage editor's window states: the keys move the open window's cursor
// and ask the editor for the edit of its row.
#include "battle/scene/editor_states.h"

#include <string>

#include "battle/editor/editor_edit.h"
#include "battle/editor/editor_window.h"
#include "battle/sim_scene_data.h"
#include "platform/dx.h"
#include "shell/keys.h"

namespace {

// Key repeat of the editor: the press, then every fifth frame after the tenth.
bool editorKeyActs(int code) { return keyRepeat(code); }

Unit* selected(SimSceneData& d) {
  return d.selectedUnit >= 0 && d.selectedUnit < static_cast<int>(d.units.size()) ? d.units[d.selectedUnit]
                                                                                  : nullptr;
}

// UP and DOWN move the row within the window's rows; LEFT and RIGHT leave a
// step in the column for the row's edit.
void moveWindowCursor(EditorWindow& w) {
  const int count = static_cast<int>(w.kind == EDITOR_TERRAIN ? w.items.size() : w.labels.size());
  if (editorKeyActs(DIK_UP) && w.row > 0) w.row -= 1;
  if (editorKeyActs(DIK_DOWN) && w.row < count - 1) w.row += 1;
  if (editorKeyActs(DIK_LEFT)) w.column -= 1;
  if (editorKeyActs(DIK_RIGHT)) w.column += 1;
}

// The step a window's cursor left for the edit (consumed).
int takeStep(EditorWindow& w) {
  const int step = w.column;
  w.column = 0;
  return step;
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
  refreshPalette(w, kind, *d.map, d.portraitImages);
}

void updateUnitData(SimSceneData& d) {
  EditorWindow& w = *d.unitDataWindow;
  moveWindowCursor(w);
  const int step = takeStep(w);
  Unit* u = selected(d);
  if (step == 0 || u == nullptr) return;
  stepUnitData(*u, w.row, step);
}

// Z names the selected unit, X takes the last name back.
void editNamesByKeys(SimSceneData& d, std::vector<std::string>& names) {
  const Unit* u = keyPressed(DIK_Z) ? selected(d) : nullptr;
  editNames(names, u != nullptr ? u->name : std::string(), keyPressed(DIK_X));
}

// LEFT and RIGHT pick the edge, UP and DOWN move it every third frame held.
void editAreaByKeys(StageData& s, int* area) {
  if (keyPressed(DIK_LEFT)) stepAreaEdge(s, -1);
  if (keyPressed(DIK_RIGHT)) stepAreaEdge(s, 1);
  int step = 0;
  if (keyCount(DIK_UP) % 3 == 1) step += 1;
  if (keyCount(DIK_DOWN) % 3 == 1) step -= 1;
  stepArea(s, area, step);
}

void updateStageData(SimSceneData& d) {
  EditorWindow& w = *d.stageDataWindow;
  StageData& s = *d.stageData;
  if (s.areaEditing == 0) moveWindowCursor(w);
  const int step = takeStep(w);
  if (step != 0) stepStageData(s, *d.stageRecord, w.row, step);
  switch (w.row) {
    case 4:
      if (keyPressed(DIK_Z)) setCursorStart(s, d.cursorX, d.cursorY, d.scrollX, d.scrollY);
      break;
    case 6:
      editNamesByKeys(d, s.targetNames);
      break;
    case 9:
      editNamesByKeys(d, s.defendedNames);
      break;
    case 7:
    case 11:
      if (w.row == 7 && s.victoryType != VICTORY_REACH_AREA) break;
      if (keyPressed(DIK_Z)) s.areaEditing = s.areaEditing ? 0 : 1;
      if (s.areaEditing) editAreaByKeys(s, w.row == 7 ? s.victoryArea : s.mapArea);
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

void updateEditorWindow(SimSceneData& d, int kind) {
  if (d.map == nullptr || d.stageData == nullptr || d.stageRecord == nullptr || d.paletteWindow == nullptr)
    return;
  switch (kind) {
    case EDITOR_TERRAIN:
    case EDITOR_UNITS:
    case EDITOR_OBJECTS:
      updatePalette(d, kind);
      break;
    case EDITOR_UNIT_DATA:
      updateUnitData(d);
      break;
    case EDITOR_STAGE_DATA:
      updateStageData(d);
      break;
    default:
      break;
  }
}
