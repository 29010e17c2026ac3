#include "menus/stage_select/flip_chip.h"

#include "platform/dx.h"

const char kFlipChipPlaceholder[] = "Resource/画像/背景/？？？.png";

FlipChip::FlipChip(const std::string& picturePath, const std::string& cardTitle, double cx, double cy,
                   double w, double h)
    : title(cardTitle) {
  picture = dxLoadImage(picturePath.c_str(), 0);
  if (picture == -1) picture = dxLoadImage((picturePath + ".png").c_str(), 0);
  if (picture == -1) picture = dxLoadImage((picturePath + ".jpg").c_str(), 0);
  if (picture == -1) picture = dxLoadImage(kFlipChipPlaceholder, 0);
  x = cx;
  y = cy;
  width = w;
  height = h;
}
