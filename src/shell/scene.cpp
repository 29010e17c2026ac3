/*
 * Holds the parts every screen shares: scene data with its hit areas and layers, the drawing part,
 * and the controller that owns both and deletes them. stepScene is the per-frame step, which
 * advances the layers' tweens before the controller's update.
 */
#include "shell/scene.h"

#include "platform/dx.h"
#include "shell/game.h"
#include "shell/keys.h"
#include "shell/layer.h"
#include "shell/session.h"

SceneData::SceneData() {
  // A scene built by replacement starts with no sounds; an overlay keeps the
  // sounds of the scene below it.
  if (!session().overlayActive) dxDeleteAllSounds();
}

SceneData::~SceneData() {
  // Because the flag is cleared here, the next scene built deletes the sounds again unless an
  // overlay is pushed first.
  session().overlayActive = false;
  for (const HotArea& area : hotAreas) {
    if (area.image != 0) dxDeleteImage(area.image);
  }
  hotAreas.clear();
  layers.clear();
}

SceneDraw::SceneDraw(SceneData* d)
    : black(dxGetColor(0, 0, 0)), white(dxGetColor(255, 255, 255)), red(dxGetColor(255, 0, 0)), data(d) {}

SceneController::~SceneController() {
  delete data;
  data = nullptr;
  delete draw;
  draw = nullptr;
}

bool SceneController::waitMs(unsigned ms) {
  // A waitStart of 0 means not started; the first call starts the timer and a true result resets
  // it.
  if (waitStart == 0) waitStart = dxGetMilliseconds();
  if (static_cast<unsigned>(dxGetMilliseconds() - waitStart) >= ms) {
    waitStart = 0;
    return true;
  }
  return false;
}

void SceneController::updateMouse() {
  int x = 0, y = 0;
  dxGetMousePosition(&x, &y);
  // Hover is recomputed only when the mouse moved; edges count as inside, and the last matching
  // area wins.
  if (data && (x != lastMouseX || y != lastMouseY)) {
    data->hoverIndex = -1;
    for (size_t i = 0; i < data->hotAreas.size(); ++i) {
      const HotArea& a = data->hotAreas[i];
      if (a.x <= x && x <= a.x + a.w && a.y <= y && y <= a.y + a.h) data->hoverIndex = static_cast<int>(i);
    }
  }
  onMouse(x, y);
  if (dxGetMouseButtons() & MOUSE_LEFT) session().mouseLeftLatch = 1;
  if (dxGetMouseButtons() & MOUSE_RIGHT) session().mouseRightLatch = 1;
  lastMouseX = x;
  lastMouseY = y;
}

void stepScene(SceneController* controller) {
  if (keyPressed(DIK_N)) session().debugMode = !session().debugMode;
  if (controller->data) {
    for (BaseLayer* layer : controller->data->layers) {
      if (layer) layer->stepTracks();
    }
  }
  controller->update();
}

std::string intToString(int value) { return std::to_string(value); }
