// The scripted events of a few stages: a story scene interrupts the fight,
// the map changes and units arrive.
#pragma once

#include <string>

struct BattleAssets;
struct BattleModel;

// What the events need from the running battle scene.
class StageEventHost {
 public:
  virtual ~StageEventHost() = default;
  // The battle's BattleState this frame.
  virtual int battleState() const = 0;
  // The scene's wait timer: arms itself on its first call, true (and disarmed)
  // once the milliseconds have passed since it was armed.
  virtual bool waitMs(unsigned ms) = 0;
  // Pushes a story scene on the script over the battle, which sleeps under it
  // (overlayActive is set before).
  virtual void pushScript(const std::string& script) = 0;
  // Shows the cell: the cursor goes there and the map scrolls with it.
  virtual void moveCursorTo(int x, int y) = 0;
};

// Tests the events of the battle's stage once (every frame after the first).
// The arrivals are drawn with the battle's unit sheets; an arrival with a
// story scene of its own stops the battle's music.
void runStageEvents(BattleModel& model, BattleAssets& assets, StageEventHost& host);
