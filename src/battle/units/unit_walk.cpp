/*
 * Advances one unit by one frame along map.bestPath. The map's walkIndex and walkFrameCount act as
 * the walk cursor, and the unit's walkOriginX/Y hold the cell it last reached. The caller calls
 * this every frame until it returns 1; by then both cursors have been reset for the next walk.
 */
#include "battle/units/unit_walk.h"

#include "battle/units/unit.h"
#include "platform/dx.h"
#include "shell/session.h"

int walkStep(Map& map, double& scrollX, Unit& unit, double& scrollY) {
  // NO_CELL marks the first frame of a walk, when the start cell is recorded.
  if (unit.walkOriginX == NO_CELL) {
    unit.walkOriginX = unit.cellX;
    unit.walkOriginY = unit.cellY;
    unit.walkStart = MapCell{unit.cellX, unit.cellY};
  }
  const int i = map.walkIndex;
  if (i >= 0 && i + 1 < map.pathLength && i + 1 < PATH_MAX) {
    const MapCell next = map.bestPath[i + 1];
    // The drawn step is a seventh of the cell difference per frame: one cell toward +x gives stepX
    // = 1/7, so after 7 frames the unit has covered the whole cell.
    unit.stepX = static_cast<float>(next.x - unit.walkOriginX) / 7.0f;
    unit.stepY = static_cast<float>(next.y - unit.walkOriginY) / 7.0f;
    constexpr double kStepX = 48.0 / 7.0, kStepY = 29.0 / 7.0;
    // The facing comes from the sign of the step, and the map scrolls the opposite way on screen
    // by a seventh of a cell's 48x29 pixel offset, so the walker stays in view.
    if (unit.stepY < 0) {
      unit.facing = FACING_Y_MINUS;
      scrollX -= kStepX;
      scrollY += kStepY;
    } else if (unit.stepX < 0) {
      unit.facing = FACING_X_MINUS;
      scrollX += kStepX;
      scrollY += kStepY;
    } else if (unit.stepY > 0) {
      unit.facing = FACING_Y_PLUS;
      scrollX += kStepX;
      scrollY -= kStepY;
    } else if (unit.stepX > 0) {
      unit.facing = FACING_X_PLUS;
      scrollX -= kStepX;
      scrollY -= kStepY;
    }
    map.walkFrameCount += 1;
    // On the seventh frame the unit lands on the next cell, and that cell becomes the origin for
    // the next leg.
    if (map.walkFrameCount >= WALK_FRAMES_PER_TILE) {
      unit.walkOriginX = next.x;
      unit.walkOriginY = next.y;
      unit.cellX = next.x;
      unit.cellY = next.y;
      map.walkIndex += 1;
      map.walkFrameCount = 0;
      map.walkTileCount += 1;
      if (map.walkTileCount == FOOTSTEP_TILES) {
        dxSetSoundVolume(static_cast<int>(session().seVolume * 2.55), map.footstepSound);
        dxPlaySound(map.footstepSound, 1, 1);
        map.walkTileCount = 0;
      }
    }
    return 0;
  }
  // The path is used up, or the index is out of range: the unit snaps to the last cell it reached,
  // and the walk state goes back to its idle values.
  unit.cellX = unit.walkOriginX;
  unit.cellY = unit.walkOriginY;
  unit.stepX = 0;
  unit.stepY = 0;
  unit.walkOriginX = NO_CELL;
  unit.walkOriginY = NO_CELL;
  map.walkFrameCount = 0;
  map.walkIndex = 0;
  return 1;
}
