/*
 * Frees the layer's picture when there is a layer, then deletes the layer.
 */
#include "battle/layer_with_picture.h"

#include "platform/dx.h"
#include "shell/layer.h"

void DeleteLayerAndPicture::operator()(BaseLayer* layer) const {
  if (layer != nullptr) dxDeleteImage(layer->image, 0);
  delete layer;
}
