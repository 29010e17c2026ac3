// Crystals: setting, taking away and throwing them, the aim toward a cell,
// and the damage step of crystal magic. Every change of the crystal list
// rebuilds the barriers.
#pragma once

#include <string>

struct BattleModel;
struct Unit;

// A crystal of the next durability on the cell; false off the grid. A
// preview crystal leaves that durability for the crystal really set.
bool placeCrystal(BattleModel& model, int x, int y, bool preview);
// The crystal on the cell taken away (none there: nothing happens).
void removeCrystal(BattleModel& model, int x, int y);
// The facing of the acting unit toward the cell; sets the aim.
int faceToward(BattleModel& model, int x, int y);
// Breaks the crystal group of the magic cell (the cell given when none is
// set) and hurts the enemies on the cells whose barrier fell.
void castCrystalMagic(BattleModel& model, int cursorX, int cursorY);

// The preview crystal stays as the unit's real one: a lifted crystal is set
// down (the throw is used), else the unit has acted.
void keepPreviewCrystal(BattleModel& model, Unit& unit);
// A lifted crystal drops in front of the unit, its durability kept.
void dropLiftedCrystal(BattleModel& model, const Unit& unit);
// The crystal on the cell is lifted: the next one set keeps its durability.
void liftCrystal(BattleModel& model, int x, int y);
// Marks the lifted crystal's cell and the free line in front of it (up to 5
// cells) as the cells it may be thrown to.
void markCrystalShiftLine(BattleModel& model, int x, int y, int facing);
