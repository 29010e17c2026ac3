// Drawing of one battle frame: the map with its tiles, markers and barriers,
// the units, objects and crystals, the cursors and the fog.
#pragma once

#include <vector>

#include "shell/scene.h"

struct SimSceneData;
struct Unit;

class SimSceneDraw : public SceneDraw {
 public:
  explicit SimSceneDraw(SimSceneData* data);
  ~SimSceneDraw() override;

  void draw(int state) override;
  void drawTile(int x, int y, int picture, double scale);
  void drawUnit(const std::vector<Unit*>& units, int index, int state);
  void drawAttackingUnit(const std::vector<Unit*>& units, int index);

  int popupFont = -1;
  int textFont = -1;
  int smallFont = -1;
  int unitMenuAlpha = 0;          // fade-in of the unit menu
  double markerPulsePhase = 0.0;  // drives every blinking overlay
  int popupBounce = 0;            // vertical offset of the pop-ups; back to 0 whenever one ends
  int guideWindowAlpha = 0;       // fade-in of the guide window

 private:
  void drawCellsBack(int state);
  void drawCellsFront(int state);
  void drawBarrier(int x, int y, int px, int py, bool front);
  void drawCursors(int state);
  void drawFog();

  SimSceneData* sim;
};
