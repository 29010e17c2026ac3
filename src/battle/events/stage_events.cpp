/*
 * Runs the scripted events of a few stages as small step machines, with one routine per stage
 * chosen by the stage record's name. A byte in stageEventFlags guards each step, so the step fires
 * once and only after the one before it. A step that pushes a story script sets overlayActive
 * first, and the next step waits until that flag is cleared. New units are appended to the model's
 * units, drawn with the battle's unit sheets.
 */
#include "battle/events/stage_events.h"

#include "battle/battle_assets.h"
#include "battle/battle_model.h"
#include "battle/battle_state.h"
#include "platform/dx.h"
#include "shell/session.h"

namespace {

constexpr int kJackArrivalChip = 31;

unsigned char& flag(BattleModel& d, int i) {
  // The flags grow to four bytes on first use, so indexes 0 to 3 are always valid.
  if (d.stageEventFlags.size() < 4) d.stageEventFlags.resize(4, 0);
  return d.stageEventFlags[i];
}

int turnOf(const BattleModel& d) { return d.stageRecord ? d.stageRecord->turn : 0; }

void push(StageEventHost& host, const char* script) {
  session().overlayActive = true;
  host.pushScript(script);
}

Unit* arrive(BattleModel& d, UnitSheets& sheets, const char* name, int x, int y) {
  Unit* u = new Unit(name, sheets);
  u->cellX = x;
  u->cellY = y;
  d.units.push_back(u);
  return u;
}

// Chapter 9: Jack joins at the start of turn 6, 8 or 10 by difficulty.
void chapter9(BattleModel& d, BattleAssets& assets, StageEventHost& host, int arrivalTurn) {
  // This is the first player frame of the arrival turn, for example turn 8 on STAGE9_HARD. The
  // selection is cleared and the first scene is shown.
  if (turnOf(d) == arrivalTurn && !d.enemyTurn && flag(d, 0) == 0) {
    d.selectedUnit = -1;
    push(host, "ジャック見参1.txt");
    flag(d, 0) = 1;
    return;
  }
  // This step runs once the first scene has ended. The two cells become the arrival chip, and Jack
  // appears at (36, 19).
  if (flag(d, 0) == 1 && !session().overlayActive && flag(d, 1) == 0) {
    host.moveCursorTo(36, 19);
    if (d.map) {
      d.map->terrain[cellIndex(36, 19)] = kJackArrivalChip;
      d.map->terrain[cellIndex(35, 19)] = kJackArrivalChip;
    }
    arrive(d, *assets.unitSheets, "ジャック", 36, 19);
    dxStopSound(assets.bgmSound);  // the battle starts it again when it runs
    push(host, "ジャック見参2.txt");
    flag(d, 1) = 1;
  }
}

// The first sub-scenario: at turn 4 three enemies step out one after another.
void subScenario1(BattleModel& d, BattleAssets& assets, StageEventHost& host) {
  // Until flag 0 is set, every player frame of turn 4 keeps the cursor on (36, 44) and clears the
  // objects on cells 36 to 38 of row 44.
  if (!(turnOf(d) == 4 && flag(d, 0) == 0 && !d.enemyTurn)) return;
  host.moveCursorTo(36, 44);
  d.selectedUnit = -1;
  if (d.map) {
    for (int x = 36; x <= 38; ++x) d.map->object[cellIndex(x, 44)] = -1;
  }
  // Each wait arms on its first call, so the three enemies appear 300, 500 and 500 ms apart, and
  // the scene follows 800 ms after the last one.
  if (flag(d, 1) == 0 && host.waitMs(300)) {
    Unit* u = arrive(d, *assets.unitSheets, "骨兎スペード", 36, 44);
    u->facing = FACING_Y_MINUS;
    u->side = SIDE_ENEMY;
    flag(d, 1) = 1;
  }
  if (flag(d, 1) == 1 && flag(d, 2) == 0 && host.waitMs(500)) {
    arrive(d, *assets.unitSheets, "シャドウ", 35, 44)->facing = FACING_Y_MINUS;
    flag(d, 2) = 1;
  }
  if (flag(d, 2) == 1 && flag(d, 3) == 0 && host.waitMs(500)) {
    arrive(d, *assets.unitSheets, "シャドウ", 37, 44)->facing = FACING_Y_MINUS;
    flag(d, 3) = 1;
  }
  if (flag(d, 3) == 1 && flag(d, 0) == 0 && host.waitMs(800)) {
    push(host, "サブシナリオ1_新手の敵.txt");
    flag(d, 0) = 1;
  }
}

// The final chapter: the special material, then the special golem.
void chapter12(BattleModel& d, StageEventHost& host) {
  if (d.specialMaterialPlaced == 1 && flag(d, 0) == 0) {
    d.selectedUnit = -1;
    push(host, "しまぱん騒動1.txt");
    flag(d, 0) = 1;
  }
  if (d.specialGolemMade == 1 && flag(d, 1) == 0 && host.battleState() == NATURAL) {
    d.selectedUnit = -1;
    push(host, "しまぱん騒動2.txt");
    flag(d, 1) = 1;
  }
}

}  // namespace

void runStageEvents(BattleModel& d, BattleAssets& assets, StageEventHost& host) {
  if (d.stageRecord == nullptr) return;
  const std::string& name = d.stageRecord->name;
  if (name == "STAGE9")
    chapter9(d, assets, host, 6);
  else if (name == "STAGE9_HARD")
    chapter9(d, assets, host, 8);
  else if (name == "STAGE9_NIGHTMARE")
    chapter9(d, assets, host, 10);
  else if (name == "STAGE13")
    subScenario1(d, assets, host);
  else if (name == "STAGE12" || name == "STAGE12_HARD" || name == "STAGE12_NIGHTMARE")
    chapter12(d, host);
}
