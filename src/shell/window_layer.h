// Framed windows: a frame picture with a title above it and lines inside,
// and the yes/no question built on it.
#pragma once

#include <string>
#include <vector>

#include "shell/layer.h"

class WindowLayer : public Layer {
 public:
  WindowLayer(const std::string& framePath, double x, double y, double w, double h);
  void draw();

  std::string title;
  std::vector<std::string> lines;
  int titleSize = 0;  // 0 draws at 32
  int lineSize = 0;   // 0 draws at 24
  int lineX = 50;
  int lineTop = 30;
  int textColour;
  int lineSpacing = 50;
};

class ConfirmLayer : public WindowLayer {
 public:
  ConfirmLayer(const std::string& framePath, double x, double y, double w, double h);
  // 1 when the player confirmed this frame (read cursor), else 0.
  int update();

  int cursor = 1;  // 0 "はい", 1 "いいえ"
  unsigned char open = 0;
};
