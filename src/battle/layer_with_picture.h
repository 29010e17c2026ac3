// A layer of the battle owned together with the picture the battle loaded
// for it (a layer leaves its picture to whoever loaded it).
#pragma once

#include <memory>
#include <utility>

class BaseLayer;

struct DeleteLayerAndPicture {
  void operator()(BaseLayer* layer) const;
};
template <class L>
using LayerWithPicture = std::unique_ptr<L, DeleteLayerAndPicture>;
template <class L, class... Args>
LayerWithPicture<L> makeLayerWithPicture(Args&&... args) {
  return LayerWithPicture<L>(new L(std::forward<Args>(args)...));
}
