// The battle's assets: every picture, sound, font and layer the battle shows.
// Each picture is loaded through loadPicture or loadSheet, which keep its
// handle, and the assets delete what they loaded when the battle goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/layer_with_picture.h"
#include "battle/units/unit_sheets.h"

class Layer;
class SimEffectData;

// Indices of BattleAssets::crystalRangeImages, in load order.
enum CrystalRangeImage {
  CRYSTAL_RANGE_1 = 0,
  CRYSTAL_RANGE_2,
  CRYSTAL_RANGE_3,
  CRYSTAL_RANGE_3_FRONT,
  CRYSTAL_RANGE_4,
  CRYSTAL_RANGE_4_FRONT,
  CRYSTAL_RANGE_5,
  CRYSTAL_RANGE_5_FRONT,
  CRYSTAL_RANGE_IMAGE_COUNT,
};

struct BattleAssets {
  BattleAssets();
  ~BattleAssets();
  BattleAssets(const BattleAssets&) = delete;
  BattleAssets& operator=(const BattleAssets&) = delete;

  // A picture, or the pieces of a sheet, owned by the battle (-1 when the
  // load failed).
  int loadPicture(const std::string& path);
  void loadSheet(const std::string& path, int count, int perRow, int rows, int pieceW, int pieceH, int* out);
  // A picture loaded elsewhere that the battle keeps from now on.
  void keepPicture(int handle);

  int bgmSound = -1;
  int gridLineImage = -1;
  int moveRangeImage = -1;
  int attackRangeImage = -1;
  int crystalRangeImages[CRYSTAL_RANGE_IMAGE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int overheadCursorImage = -1;
  int backgroundImage = 0;
  int fogImage = 0;
  int crystalFrames[4] = {-1, -1, -1, -1};
  int golemCreateSound = -1;
  int loadingImage = -1;
  int guideBookImage = -1;
  std::vector<int> guidePages;
  int playerWindowImage = -1, enemyWindowImage = -1, window2Image = -1, commandImage = -1;
  int panelFont = -1;
  int window3aImage = -1;
  int cursorFrames[4] = {-1, -1, -1, -1};
  std::vector<int> sceneSounds;
  std::unique_ptr<SimEffectData> effectData;  // the effect sets, with their own pictures and sounds
  int skillRangeImage = -1;
  std::vector<int> portraitImages;
  int heartImages[6] = {-1, -1, -1, -1, -1, -1};
  int paralysisFrames[2] = {-1, -1};
  int ignitionFrames[2] = {-1, -1};
  int attributeChartImage = -1;
  std::vector<int> effectSounds;
  int markerImage = -1;
  // The scene's layer list only points at it, for the draw order.
  LayerWithPicture<Layer> battleStartLayer;
  int hintImage = -1;
  // The result screen's fonts, made at the battle's first frame.
  int battleFontSmall = -1;
  int battleFontLarge = -1;
  // The units' sprite sheets, shared by every unit that shows them.
  std::shared_ptr<UnitSheets> unitSheets = UnitSheets::forBattle();

 private:
  std::vector<int> ownedPictures;
};
