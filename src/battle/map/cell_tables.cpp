/*
 * Builds the two cell tables that stage files index into: terrain chips with their pictures and
 * move costs, and map objects with their pictures, offsets, footprints and animation frames.
 * chipEntry assembles the chip list once, as chip 0, then the 29 grass tiles, then the named
 * chips, and loadCellTables turns each entry into a passable or blocked MapChip. For objects, each
 * kObjects row's Kind picks a construction, and the row's Adjust values then overwrite or shift
 * the offsets that construction left. objectFootprint and objectPicturePath read the same kObjects
 * rows.
 */
#include <string>
#include <vector>

#include "battle/map/map.h"
#include "platform/dx.h"
#include "shell/system_data.h"

namespace {

// Each folder is joined with a bare file name: chip entries carry their extension, while object
// rows get ".png" appended.
const std::string kChipFolder = "Resource/画像/マップチップ/";
const std::string kObjectFolder = "Resource/画像/オブジェクト/";

// Terrain values 1..29 are the numbered grass tiles; the rest are listed.
const ChipEntry kNamedChips[] = {
    {"Boushi1.png", false},
    {"Boushi2.png", false},
    {"Boushi1.png", true},
    {"Boushi2.png", true},
    {"Boushi2.png", true},
    {"water-1.png", true},
    {"Grass(25).png", true},
    {"bank-1-right.png", false},
    {"bank-1-bottom.png", false},
    {"bank-1-island.png", false},
    {"bank-1-left.png", false},
    {"bank-1-leftside.png", false},
    {"bank-1-rightside.png", false},
    {"bank-1-upper.png", false},
    {"bank-1-rightside.png", false},
    {"bank-1-rightside.png", false},
    {"ハートの城床.png", false},
    {"城床1.png", false},
    {"城床2.png", false},
    {"絨毯左.png", false},
    {"絨毯中.png", false},
    {"絨毯右2.png", false},
    {"絨毯左1.png", false},
    {"絨毯右.png", false},
    {"大理石.png", false},
    {"魔界床.png", false},
};
// Chip 0 plus the 29 grass tiles take values 0..29, so the named list must fill exactly values
// 30..55; for example, the sixth entry, water-1.png, is terrain 35 and blocked.
static_assert(sizeof kNamedChips / sizeof kNamedChips[0] == CHIP_COUNT - 30);

// Entry i is terrain value i + 1, and every one of them is passable.
const char* const kGrassFiles[29] = {
    "Grass(1).png",  "Grass(2).png",  "Grass(3).png",  "Grass(4).png",  "Grass(5).png",  "Grass(6).png",
    "Grass(7).png",  "Grass(8).png",  "Grass(9).png",  "Grass(10).png", "Grass(11).png", "Grass(12).png",
    "Grass(13).png", "Grass(14).png", "Grass(15).png", "Grass(16).png", "Grass(17).png", "Grass(18).png",
    "Grass(19).png", "Grass(20).png", "Grass(21).png", "Grass(22).png", "Grass(23).png", "Grass(24).png",
    "Grass(25).png", "Grass(26).png", "Grass(27).png", "Grass(28).png", "Grass(29).png",
};

// How an object of the table is built and adjusted after it is appended.
enum class Kind { Plain, Decor, Material, Large, Tree, Animated, Bomb };
// Centred keeps the offset the construction left, Set replaces it with the row's value, and Add
// adds the row's value to it.
enum class Adjust { Centred, Set, Add };
struct ObjectEntry {
  const char* name;
  Kind kind;
  Adjust adjX;
  int x;
  Adjust adjY;
  int y;
  // When true, the object is marked material after construction, whatever its kind.
  bool material;
};

constexpr Adjust C = Adjust::Centred, S = Adjust::Set, A = Adjust::Add;

// Row k is object value k of the stage files. For example, rock is centred by makePlainMapObject
// and then has 10 added to its offsetY by its Add row, while tree gets 20, 80 from
// makeTreeMapObject and its Set row writes the same values again.
const ObjectEntry kObjects[OBJECT_COUNT] = {
    {"tree", Kind::Tree, S, 20, S, 80, false},
    {"big_flower1", Kind::Material, C, 0, S, 20, true},
    {"kirikabu", Kind::Large, S, 0, S, 0, false},
    {"hana01", Kind::Plain, C, 0, C, 0, false},
    {"hana02", Kind::Decor, C, 0, C, 0, false},
    {"hana03", Kind::Decor, C, 0, C, 0, false},
    {"hana04", Kind::Decor, C, 0, C, 0, false},
    {"hana05", Kind::Decor, C, 0, C, 0, false},
    {"hana06", Kind::Decor, C, 0, C, 0, false},
    {"hana07", Kind::Decor, C, 0, C, 0, false},
    {"hana07", Kind::Decor, C, 0, C, 0, false},
    {"kinoko1", Kind::Material, C, 0, S, 20, true},
    {"kusa1", Kind::Decor, C, 0, C, 0, false},
    {"kusa2", Kind::Decor, C, 0, C, 0, false},
    {"帽子", Kind::Decor, C, 0, C, 0, false},
    {"お茶会テーブル", Kind::Decor, C, 0, C, 0, false},
    {"lotus-1", Kind::Plain, C, 0, C, 0, false},
    {"lotus-2", Kind::Plain, C, 0, C, 0, false},
    {"lotus-3", Kind::Plain, C, 0, C, 0, false},
    {"骨兎クラブ亡骸", Kind::Plain, C, 0, S, 29, true},
    {"骨兎ハート亡骸", Kind::Plain, C, 0, S, 29, true},
    {"骨兎ダイヤ亡骸", Kind::Plain, C, 0, S, 29, true},
    {"骨兎スペード亡骸", Kind::Plain, C, 0, S, 29, true},
    {"毛糸玉", Kind::Plain, C, 0, S, 48, true},
    {"lotus-4", Kind::Plain, C, 0, C, 0, false},
    {"lotus-flower1", Kind::Plain, C, 0, C, 0, false},
    {"lotus-flower2", Kind::Plain, C, 0, C, 0, false},
    {"rock", Kind::Plain, C, 0, A, 10, true},
    {"feather", Kind::Plain, C, 0, A, 10, true},
    {"grass1", Kind::Plain, C, 0, C, 0, false},
    {"grass2", Kind::Plain, C, 0, C, 0, false},
    {"grass3", Kind::Plain, C, 0, C, 0, false},
    {"grass-flower-1", Kind::Plain, C, 0, C, 0, false},
    {"grass-flower-2", Kind::Plain, C, 0, C, 0, false},
    {"stone-1", Kind::Plain, C, 0, C, 0, false},
    {"木1", Kind::Plain, C, 0, C, 0, false},
    {"木2", Kind::Plain, C, 0, C, 0, false},
    {"枯れ木", Kind::Plain, C, 0, C, 0, false},
    {"bulletinboard", Kind::Plain, C, 0, C, 0, false},
    {"", Kind::Plain, C, 0, C, 0, false},
    {"明り", Kind::Animated, A, -2, A, 110, false},
    {"噴水", Kind::Plain, A, 100, A, 110, false},
    {"火の玉", Kind::Animated, A, -2, A, 60, true},
    {"爆弾", Kind::Bomb, C, 0, C, 0, true},
    {"燭台", Kind::Plain, C, 0, A, 40, false},
    {"イス", Kind::Plain, A, -4, A, 48, false},
    {"骨兎ジョーカー亡骸", Kind::Plain, C, 0, S, 29, true},
    {"しまぱん", Kind::Plain, C, 0, A, 10, true},
    {"鉱石", Kind::Plain, C, 0, A, 10, true},
};

// Pictures narrower or lower than a tile are centred in its box.
void centre(MapObject* obj, int w, int h) {
  // For example, a 64 x 40 picture gets offsetX -16 and offsetY -9, while a picture as wide as or
  // wider than the tile keeps offset 0 on that axis.
  if (w < TILE_WIDTH) obj->offsetX = -((TILE_WIDTH - w) / 2);
  if (h < TILE_HEIGHT) obj->offsetY = -((TILE_HEIGHT - h) / 2);
}

MapChip* loadChip(const std::string& file, int cost) {
  auto* chip = new MapChip;
  // Chip 0 ("none") has no picture by design and draws nothing: asking for
  // it would only report a missing file on every battle.
  chip->image = file == chipEntry(0).file ? -1 : dxLoadImage((kChipFolder + file).c_str(), 0);
  chip->cost = cost;
  return chip;
}

}  // namespace

// The table is built on the first call and never changed, so returned references stay valid; an
// index outside 0..CHIP_COUNT-1 gets the blocked chip-0 entry instead of reading past the table.
const ChipEntry& chipEntry(int index) {
  static const ChipEntry none{"none", true};
  static const auto table = [] {
    std::vector<ChipEntry> t{none};
    for (const char* f : kGrassFiles) t.push_back({f, false});
    for (const ChipEntry& c : kNamedChips) t.push_back(c);
    return t;
  }();
  if (index < 0 || index >= CHIP_COUNT) return none;
  return table[static_cast<size_t>(index)];
}

// Only Tree and Large rows are 2 x 2, matching what makeTreeMapObject and makeLargeMapObject set;
// any other row, or an index outside the table, is 1 x 1.
void objectFootprint(int index, int& w, int& h) {
  const bool large = index >= 0 && index < OBJECT_COUNT &&
                     (kObjects[index].kind == Kind::Tree || kObjects[index].kind == Kind::Large);
  w = h = large ? 2 : 1;
}

std::string objectPicturePath(int index) {
  if (index < 0 || index >= OBJECT_COUNT) return "";
  return kObjectFolder + kObjects[index].name + ".png";
}

void MapObject::releaseImage() {
  dxDeleteImage(image, 0);
  // An animated object's image is its first frame, so skipping it keeps that handle from being
  // deleted twice; the bomb's still picture is not among its frames and is deleted once by the
  // first call.
  for (int f : frames)
    if (f != image) dxDeleteImage(f, 0);
  frames.clear();
}

MapChip* makePassableChip(const std::string& file) { return loadChip(file, 1); }

MapChip* makeBlockedChip(const std::string& file) {
  MapChip* chip = loadChip(file, COST_IMPASSABLE);
  // The HSB filter runs on the loaded picture, so a file listed both as passable and blocked, such
  // as Boushi1.png, yields two differently coloured pictures.
  dxApplyImageFilter(chip->image, FILTER_HSB, 0, 120, -120, -120);
  return chip;
}

MapObject* makePlainMapObject(const std::string& name) {
  auto* obj = new MapObject;
  // The picture's size decides the offsets, so it must be there at once.
  dxSetAsyncLoad(0);
  obj->image = dxLoadImage((kObjectFolder + name + ".png").c_str(), 0);
  dxSetAsyncLoad(1);
  int w = 0, h = 0;
  dxGetImageSize(obj->image, &w, &h);
  centre(obj, w, h);
  return obj;
}

MapObject* makeDecorMapObject(const std::string& name) { return makePlainMapObject(name); }

MapObject* makeMaterialMapObject(const std::string& name) {
  MapObject* obj = makePlainMapObject(name);
  // This replaces the centred offsetY but keeps the centred offsetX; both Material rows then set
  // 20 again.
  obj->offsetY = 20;
  obj->isMaterial = 1;
  return obj;
}

MapObject* makeLargeMapObject(const std::string& name) {
  MapObject* obj = makePlainMapObject(name);
  obj->footprintW = obj->footprintH = 2;
  // Centring is undone, so the offsets start at 0 and only the row's adjustments move them.
  obj->offsetX = obj->offsetY = 0;
  return obj;
}

MapObject* makeTreeMapObject(const std::string& name) {
  MapObject* obj = makePlainMapObject(name);
  obj->footprintW = obj->footprintH = 2;
  obj->offsetX = 20;
  obj->offsetY = 80;
  return obj;
}

MapObject* makeAnimatedMapObject(const std::string& name, int perRow, int rows, int pieceW, int pieceH,
                                 int count) {
  auto* obj = new MapObject;
  obj->frameCount = count;
  obj->animSpeed = 15;
  obj->frames.assign(static_cast<size_t>(count), -1);
  dxSetAsyncLoad(0);
  dxLoadImageSheet((kObjectFolder + name + ".png").c_str(), count, perRow, rows, pieceW, pieceH,
                   obj->frames.data(), 0);
  dxSetAsyncLoad(1);
  obj->image = obj->frames.empty() ? -1 : obj->frames[0];
  // Centring uses the piece size, not the sheet's: a 64 x 96 piece gets offsetX -16 and, being
  // taller than a tile, keeps offsetY 0.
  centre(obj, pieceW, pieceH);
  return obj;
}

void Map::loadCellTables() {
  for (int i = 0; i < CHIP_COUNT; ++i) {
    const ChipEntry& entry = chipEntry(i);
    // Appending in index order makes chipTable[i] the chip of terrain value i when the table
    // starts empty; blocked entries, chip 0 among them, cost COST_IMPASSABLE.
    chipTable.push_back(entry.blocked ? makeBlockedChip(entry.file) : makePassableChip(entry.file));
  }
  for (int i = 0; i < OBJECT_COUNT; ++i) {
    const ObjectEntry& entry = kObjects[i];
    MapObject* obj = nullptr;
    switch (entry.kind) {
      case Kind::Plain:
      case Kind::Bomb:
        obj = makePlainMapObject(entry.name);
        break;
      case Kind::Decor:
        obj = makeDecorMapObject(entry.name);
        break;
      case Kind::Material:
        obj = makeMaterialMapObject(entry.name);
        break;
      case Kind::Large:
        obj = makeLargeMapObject(entry.name);
        break;
      case Kind::Tree:
        obj = makeTreeMapObject(entry.name);
        break;
      case Kind::Animated:
        // Entry 40 is cut into 96 x 160 pieces and the other animated entry into 64 x 96; both
        // have four frames in one row.
        obj = i == 40 ? makeAnimatedMapObject(entry.name, 4, 1, 96, 160, 4)
                      : makeAnimatedMapObject(entry.name, 4, 1, 64, 96, 4);
        break;
    }
    objectTable.push_back(obj);
    // Adjustments run after construction, so they act on its offsets: entry 40 is centred to 0, 0
    // (its piece is a full tile wide and taller than one) and ends at -2, 110.
    if (entry.adjX == Adjust::Set) obj->offsetX = entry.x;
    if (entry.adjX == Adjust::Add) obj->offsetX += entry.x;
    if (entry.adjY == Adjust::Set) obj->offsetY = entry.y;
    if (entry.adjY == Adjust::Add) obj->offsetY += entry.y;
    if (entry.material) obj->isMaterial = 1;
    if (entry.kind == Kind::Bomb) {
      // The bomb keeps its still picture and cycles three more on the map;
      // they load with it, before the next object.
      obj->frames = {dxLoadImage((kObjectFolder + "爆弾1.png").c_str(), 0),
                     dxLoadImage((kObjectFolder + "爆弾2.png").c_str(), 0),
                     dxLoadImage((kObjectFolder + "爆弾3.png").c_str(), 0)};
      obj->frameCount = 3;
      obj->animSpeed = 20;
      obj->isMaterial = 1;
    }
  }
  footstepSound = dxLoadSound("Resource/音響/SE/pi52.wav", 3, -1);
  // Scales seVolume by 2.55, so a seVolume of 50 gives 127 because the cast drops the fraction.
  dxSetSoundVolume(static_cast<int>(session().seVolume * 2.55), footstepSound);
}
