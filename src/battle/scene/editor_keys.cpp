// The stage editor's keys in a debug-mode battle: painting terrain and
// objects under the cursor, crystals, the three windows, the unit under the
// cursor, and the file-name prompt whose confirmation writes the battle as a
// stage file.
#include <cstdio>
#include <string>

#include "battle/battle_state.h"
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
