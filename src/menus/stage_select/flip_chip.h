// A card of the stage select: a picture stretched to the card's rectangle,
// with the title shown under the carousel while the card is selected.
#pragma once

#include <string>

#include "shell/layer.h"

// The picture shown when a card's own picture cannot be loaded.
extern const char kFlipChipPlaceholder[];

class FlipChip : public Layer {
 public:
  // The picture is tried as given, then with ".png", then with ".jpg", then
  // the placeholder.
  FlipChip(const std::string& picturePath, const std::string& cardTitle, double x, double y, double w,
           double h);

  int picture = -1;
  std::string title;
  // The chapter a story card opens (its script, battle and records); 0 on
  // other cards. Kept on the card because hidden chapters make the position
  // in the list differ from the chapter.
  int chapter = 0;
};
