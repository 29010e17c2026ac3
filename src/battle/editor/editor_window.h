// The stage editor's list windows: the palette of terrain chips, unit
// portraits and map objects, and the unit-data and stage-data windows whose
// rows change the unit under the cursor and the stage's settings.
#pragma once

#include <memory>
#include <string>
#include <vector>

enum EditorKind {
  EDITOR_TERRAIN = 0,
  EDITOR_UNITS = 1,
  EDITOR_OBJECTS = 2,
  EDITOR_UNIT_DATA = 3,
  EDITOR_STAGE_DATA = 4,
};

class EditorWindow {
 public:
  EditorWindow() { setDefaults(); }

  void setDefaults();

  int left = 0, top = 0, right = 0, bottom = 0;
  int lineStep[2] = {0, 0};  // margins (x, y) of the draw
  int kind = 0;
  int column = 0;
  int row = 0;
  int scrollRow = 0;
  std::vector<int> choices;  // [EDITOR_TERRAIN] chip - 1, [EDITOR_UNITS] unit, [EDITOR_OBJECTS] object
  int columns = 0, rows = 0;
  int cellWidth = 0, cellHeight = 0;
  std::vector<int> items;  // pictures of the palette grid, from its first shown row
  std::vector<std::string> labels;
};

// The three windows of the stage editor as a battle opens them: the palette,
// and the unit-data and stage-data windows with their rows.
std::unique_ptr<EditorWindow> makePaletteWindow();
std::unique_ptr<EditorWindow> makeUnitDataWindow();
std::unique_ptr<EditorWindow> makeStageDataWindow();
