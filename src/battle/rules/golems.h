// Golem creation and revival: the heroine turns a golem material next to her
// into a golem, a reviver raises a bone rabbit from its corpse.
#pragma once

#include <string>

class Map;
class UnitSheets;
struct BattleModel;
struct Unit;

// Whether the cell holds an object that is a golem material or a corpse.
bool materialAt(const Map& map, int x, int y);
// The unit made of the object: a bone rabbit of a corpse for a reviver, else
// a golem of a material; empty when it makes nothing.
std::string unitMadeOf(int object, bool reviver);
// The unit made on the cell (its material used up), facing as the acting unit.
void createUnitAtCursor(BattleModel& model, UnitSheets& sheets, int cursorX, int cursorY,
                        const std::string& name);
// The actor makes the unit on the cell: counted, its action used, and a
// reviver pays with its own hit points.
void makeUnit(BattleModel& model, UnitSheets& sheets, Unit& actor, int x, int y, const std::string& name,
              bool reviver);
