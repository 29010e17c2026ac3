// The stage editor's edits of the battle: the palette's choice and pictures,
// the unit under the cursor and the stage's settings. The battle's editor
// states read the keys and ask for these.
#pragma once

#include <string>
#include <vector>

class EditorWindow;
class Map;
class StageData;
struct StageRecord;
struct Unit;

// The palette's choice of kind from its cursor, and the pictures of its grid
// from the first shown row: terrain chips from chip 1, the unit portraits or
// the map objects. A kind outside the palette changes nothing.
void refreshPalette(EditorWindow& palette, int kind, const Map& map, const std::vector<int>& portraits);
// A row of the unit-data window stepped by step (the side flips either way).
void stepUnitData(Unit& unit, int row, int step);
// A row of the stage-data window stepped by step.
void stepStageData(StageData& stage, StageRecord& record, int row, int step);
// The battle opens with this cursor and scroll.
void setCursorStart(StageData& stage, int cursorX, int cursorY, double scrollX, double scrollY);
// A name list of the stage's conditions, five slots: added (unless empty)
// goes into the first free slot, then dropLast empties the last used one.
void editNames(std::vector<std::string>& names, const std::string& added, bool dropLast);
// The edge of the area being edited (x1 x2 y1 y2) moved by one toward step.
void stepAreaEdge(StageData& stage, int step);
// The edited edge of the area moved by step; it stays on the grid and the
// edges never cross.
void stepArea(const StageData& stage, int* area, int step);
