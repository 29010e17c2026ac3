// The battle's assets: the pictures, sheets, sounds and fonts it loads, and
// the layers that own a picture, all freed with their owner.
#include "battle/battle_assets.h"

#include "battle/effects/sim_effect_data.h"
#include "battle/layer_with_picture.h"
#include "platform/dx.h"
#include "shell/layer.h"

BattleAssets::BattleAssets() = default;

BattleAssets::~BattleAssets() {
  effectData.reset();  // deletes its own sets
  for (int font : {panelFont, battleFontSmall, battleFontLarge})
    if (font != -1) dxDeleteHandle(font);
  for (int h : ownedPictures) dxDeleteImage(h, 0);
}

int BattleAssets::loadPicture(const std::string& path) {
  const int h = dxLoadImage(path.c_str(), 0);
  keepPicture(h);
  return h;
}

void BattleAssets::loadSheet(const std::string& path, int count, int perRow, int rows, int pieceW, int pieceH,
                             int* out) {
  dxLoadImageSheet(path.c_str(), count, perRow, rows, pieceW, pieceH, out, 0);
  for (int i = 0; i < count; ++i) keepPicture(out[i]);
}

void BattleAssets::keepPicture(int handle) {
  if (handle != -1 && handle != 0) ownedPictures.push_back(handle);
}

void DeleteLayerAndPicture::operator()(BaseLayer* layer) const {
  if (layer != nullptr) dxDeleteImage(layer->image, 0);
  delete layer;
}
