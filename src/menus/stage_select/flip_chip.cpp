#include "menus/stage_select/flip_chip.h"

#include "platform/dx.h"

const char kFlipChipPlaceholder[] = "Resource/画像/背景/？？？.png";

namespace {
// Extra cards name no file themselves: only a candidate that is there is
// loaded, so the fallbacks raise no "not found" line for the picture shown.
int loadIfPresent(const std::string& path) {
  return dxGetFileSize(path.c_str()) >= 0 ? dxLoadImage(path.c_str(), 0) : -1;
}
}  // namespace

FlipChip::FlipChip(const std::string& picturePath, const std::string& cardTitle, double cx, double cy,
                   double w, double h)
    : title(cardTitle) {
  picture = loadIfPresent(picturePath);
  if (picture == -1) picture = loadIfPresent(picturePath + ".png");
  if (picture == -1) picture = loadIfPresent(picturePath + ".jpg");
  if (picture == -1) picture = dxLoadImage(kFlipChipPlaceholder, 0);
  x = cx;
  y = cy;
  width = w;
  height = h;
}
