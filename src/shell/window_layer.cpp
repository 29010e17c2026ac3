/*
 * Draws a frame picture with a title centred above it and its lines inside, leaving the blend at
 * alpha 255 and the font size at 16 afterwards. The yes/no window keeps a two-entry cursor that
 * wraps, and reports a confirm to its caller.
 */
#include "shell/window_layer.h"

#include <cstring>

#include "platform/dx.h"
#include "shell/keys.h"

WindowLayer::WindowLayer(const std::string& framePath, double wx, double wy, double w, double h)
    : textColour(dxGetColor(255, 255, 255)) {
  image = dxLoadImage(framePath.c_str(), 0);
  x = wx;
  y = wy;
  width = w;
  height = h;
}

void WindowLayer::draw() {
  dxSetDefaultFontSize(titleSize != 0 ? titleSize : 32);
  dxSetBlendMode(BLEND_ALPHA, static_cast<int>(alpha));
  dxDrawImage(static_cast<int>(x), static_cast<int>(y), image, 1);
  int w = dxGetTextWidth(title.c_str(), static_cast<int>(title.size()), 0);
  // The title is centred on an 800-wide screen, whatever the frame's x, and drawn 50 above the
  // frame: a 200-wide title starts at x 300.
  dxDrawText((800 - w) / 2, static_cast<int>(y - 50), title.c_str(), textColour, 0);
  dxSetDefaultFontSize(lineSize != 0 ? lineSize : 24);
  for (size_t i = 0; i < lines.size(); ++i) {
    dxDrawText(static_cast<int>(lineX + x), static_cast<int>(static_cast<int>(i) * lineSpacing + lineTop + y),
               lines[i].c_str(), textColour, 0);
  }
  dxSetBlendMode(BLEND_ALPHA, 255);
  dxSetDefaultFontSize(16);
}

ConfirmLayer::ConfirmLayer(const std::string& framePath, double x, double y, double w, double h)
    : WindowLayer(framePath, x, y, w, h) {
  lines = {"はい", "いいえ"};
}

int ConfirmLayer::update() {
  if (keyPressed(DIK_UP)) --cursor;
  if (keyPressed(DIK_DOWN)) ++cursor;
  // The cursor wraps both ways: up from 0 gives 1, down from 1 gives 0. X only clears open and
  // returns 0, so closing is left to whoever reads open.
  if (cursor > 1) cursor = 0;
  if (cursor < 0) cursor = 1;
  if (keyPressed(DIK_Z)) return 1;
  if (keyPressed(DIK_X)) open = 0;
  return 0;
}
