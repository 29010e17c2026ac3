// The stage editor in a debug-mode battle: the keys of the map (painting,
// crystals, the windows, the file-name prompt) and the window states (the
// keys of the open window and the edits they ask for).
#include "battle/scene/editor_states.h"

#include <cstdio>
#include <string>

#include "battle/battle_state.h"
#include "battle/editor/editor_edit.h"
#include "battle/editor/editor_window.h"
#include "battle/editor/stage_file_name.h"
#include "battle/map/map.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/scene/states/state_steps.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_writer.h"
#include "platform/dx.h"
#include "shell/keys.h"
#include "shell/session.h"

// The stage editor's keys in a debug-mode battle: painting terrain and
// objects under the cursor, crystals, the three windows, the unit under the
// cursor, and the file-name prompt whose confirmation writes the battle as a
// stage file.
namespace {

// The stage file keeps 56 chips and 49 objects; a palette choice past the
// loaded table (the palette scrolls without bound) paints nothing.
bool paintableChip(const Map& m, int chip) {
  return chip >= 0 && chip < CHIP_COUNT && chip < static_cast<int>(m.chipTable.size());
}
constexpr int kStageObjectCount = 49;
bool paintableObject(const Map& m, int object) {
  return object == -1 ||
         (object >= 0 && object < kStageObjectCount && object < static_cast<int>(m.objectTable.size()));
}

int toggled(int mode, int state) { return mode == state ? NATURAL : state; }

void tellEditor(SimSceneData& d, const std::string& sjis) {
  d.editorMessage = sjis;
  std::fprintf(stderr, "stage editor: %s\n", dxSjisToUtf8(sjis).c_str());
}

}  // namespace

void SimSceneController::handleEditorKeys() {
  if (!session().debugMode) return;
  SimSceneData& d = *simData;
  if (d.map == nullptr || d.paletteWindow == nullptr) return;
  Map& m = *d.map;
  EditorWindow& palette = *d.paletteWindow;
  const int cell = cellIndex(d.cursorX, d.cursorY);
  Unit* unit = d.selectedUnit >= 0 && d.selectedUnit < static_cast<int>(d.units.size())
                   ? d.units[d.selectedUnit]
                   : nullptr;

  if (keyPressed(DIK_4)) {
    d.stageDataWindow->row = 0;
    d.stageDataWindow->kind = EDITOR_STAGE_DATA;
    // Area editing holds the row still: left on, it would pin the reopened
    // window to row 0, where nothing can turn it off.
    if (d.stageData != nullptr) d.stageData->areaEditing = 0;
    mode = toggled(mode, EDIT_STAGE_DATA);
  }
  if (keyPressed(DIK_O)) {
    if (m.barrier[cell] == BARRIER_CRYSTAL_CELL) {
      removeCursorCrystal(d);
    } else {
      d.nextCrystalDurability = 3;
      placeCrystalAt(d, d.cursorX, d.cursorY);
    }
  }
  if (keyCount(DIK_W) >= 1 && paintableChip(m, palette.choices[EDITOR_TERRAIN] + 1))
    m.terrain[cell] = palette.choices[EDITOR_TERRAIN] + 1;
  if (keyCount(DIK_R) >= 1) m.terrain[cell] = 0;
  if (keyPressed(DIK_Q)) {
    mode = toggled(mode, EDIT_PALETTE);
    palette.kind = EDITOR_TERRAIN;
  }
  // The terrain palette starts at chip 1: W and E are inverse.
  if (keyCount(DIK_E) >= 1) palette.choices[EDITOR_TERRAIN] = m.terrain[cell] - 1;
  if (keyPressed(DIK_A)) {
    mode = toggled(mode, EDIT_PALETTE);
    palette.kind = EDITOR_OBJECTS;
  }
  if (keyCount(DIK_S) >= 1 && paintableObject(m, palette.choices[EDITOR_OBJECTS]))
    m.object[cell] = palette.choices[EDITOR_OBJECTS];
  if (keyCount(DIK_F) >= 1) m.object[cell] = -1;
  if (keyCount(DIK_D) >= 1) palette.choices[EDITOR_OBJECTS] = m.object[cell];
  if (keyPressed(DIK_1)) {
    if (mode == EDIT_PALETTE) {
      mode = NATURAL;
    } else {
      palette.row = 0;
      palette.choices[EDITOR_UNITS] = 1;
      mode = EDIT_PALETTE;
    }
    palette.kind = EDITOR_UNITS;
  }
  if (keyPressed(DIK_3) && unit != nullptr) {
    d.unitDataWindow->row = 0;
    d.unitDataWindow->kind = EDITOR_UNIT_DATA;
    mode = toggled(mode, EDIT_UNIT_DATA);
  }
  if (keyPressed(DIK_J) && unit != nullptr) unit->hp = 0;
  if (keyPressed(DIK_SPACE)) {
    // A cancelled prompt is still a field: it goes before a new one comes.
    if (d.textInput != 0) dxDeleteTextInput(d.textInput);
    d.editorMessage.clear();
    d.textInput = dxCreateTextInput(30, 1, 0, 0, 0);
    dxActivateTextInput(d.textInput);
    dxSetTextInputText(d.textInput, "MAP_DATA");
  }
  if (keyPressed(DIK_C) && unit != nullptr) {
    unit->walking = unit->attacking = unit->hasMoved = unit->hasActed = 0;
    unit->finished = unit->targeted = unit->crystalActionUsed = 0;
  }
}

// The prompt's name is checked before anything is written, and a write that
// fails is refused with its reason: the battle, and the old file of that
// name, go on unharmed.
void SimSceneController::writeStageFile() {
  SimSceneData& d = *simData;
  char text[64] = {};
  dxGetTextInputText(d.textInput, text, sizeof text);
  std::string path, why;
  if (!editorStagePath(text, path, why)) {
    tellEditor(d, why);
  } else if (!writeBattleStageFile(d.map.get(), d.units, d.stageRecord.get(), d.stageData.get(), path.c_str(),
                                   &why)) {
    tellEditor(d, path + " に書き出せませんでした（" + why + "）。");
  } else {
    tellEditor(d, path + " に書き出しました。");
  }
  dxDeleteTextInput(d.textInput);
  d.textInput = 0;
}

// The stage editor's window states: the keys move the open window's cursor
// and ask the editor for the edit of its row.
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
