#include <algorithm>
#include <climits>

#include "battle/scene/draw/battle_panels.h"
#include "battle/scene/sim_scene_draw.h"
#include "battle/sim_scene_data.h"
#include "platform/dx.h"
#include "shell/session.h"

// Up about 80 pixels, down, a small bounce, and rest 14 pixels above the start.
const int POPUP_BOUNCE[51] = {-4, -6, -8, -4, -3, -3, -3, -2, -2, -1, -1, -1, -1, -1, 0,  0,  0,
                              1,  1,  2,  2,  2,  3,  3,  4,  4,  5,  5,  -3, -3, -2, -1, -1, 0,
                              1,  2,  3,  5,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0};

void drawDamagePopups(SimSceneDraw& draw, SimSceneData& d) {
  bool drawn = false;
  for (Unit* u : d.units) {
    if (u->damagePopups.empty()) continue;
    if (d.popupStartFrame == 0) d.popupStartFrame = static_cast<int>(session().activeFrameCount);
    const int t = static_cast<int>(session().activeFrameCount) - d.popupStartFrame;
    if (t >= 60) {
      draw.popupBounce = 0;
      u->damagePopups.erase(u->damagePopups.begin());
      continue;
    }
    const int px = 48 * (u->cellX - u->cellY) + static_cast<int>(d.scrollX);
    const int py = 29 * (u->cellX + u->cellY) + static_cast<int>(d.scrollY);
    const int x = px + 36 + std::clamp(t, 0, 40);
    // All pop-ups of a frame share one bounce.
    if (!drawn && t >= 0 && t <= 50) draw.popupBounce += 2 * POPUP_BOUNCE[t];
    const int y = py + draw.popupBounce;
    const int alpha = t < 50 ? 10 * t : 1755 - 30 * t;
    dxSetBlendMode(BLEND_ALPHA, alpha);
    // A hit is stored as a negative change; the number shown is the hit.
    const int change = u->damagePopups.front();
    const int shown = change == INT_MIN ? INT_MAX : -change;
    dxDrawFormattedTextWithFont(x, y, dxGetColor(255, 0, 0), draw.popupFont, "%d", shown);
    dxSetBlendMode(BLEND_NONE, 0);
    drawn = true;
  }
  if (!drawn) d.popupStartFrame = 0;
}
