// Placeholder pictures and sounds of the battle map and its units: the
// terrain tiles, the map objects, the crystal, the range overlays, every
// unit's sprite sheets (at the cuts the unit table loads) and portraits, and
// the footstep sound.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "battle/map/map_object.h"
#include "battle/units/unit.h"
#include "content.h"
#include "platform/dx.h"

namespace {

using content::Canvas;
using content::ContentWriter;

const std::string kChips = "Resource/画像/マップチップ/";
const std::string kObjects = "Resource/画像/オブジェクト/";
const std::string kUnits = "Resource/画像/ユニット/";

// ------------------------------------------------------------------ tiles

uint32_t chipColour(int index) {
  if (index >= 1 && index <= 29) {
    const uint32_t g = 0x70 + static_cast<uint32_t>((index * 37) % 0x60);
    return 0xFF000000u | (0x30u << 16) | (g << 8) | 0x30u;
  }
  if (index == 35) return 0xFF3060C0;                 // water
  if (index >= 37 && index <= 45) return 0xFF90A060;  // banks
  if (index >= 46 && index <= 48) return 0xFFB0A090;  // castle floors
  if (index >= 49 && index <= 53) return 0xFFB03040;  // carpets
  if (index == 54) return 0xFFD8D8D8;                 // marble
  if (index == 55) return 0xFF503060;                 // demon floor
  return 0xFFA08050;                                  // hats
}

uint32_t lighter(uint32_t colour) {
  uint32_t out = 0xFF000000u;
  for (int shift : {16, 8, 0}) out |= std::min<uint32_t>(((colour >> shift) & 0xFF) * 5 / 4, 255) << shift;
  return out;
}

// A 96 x 58 diamond with a darker rim and its file label (UTF-8), in the
// game's font at the largest size that fits across the middle.
Canvas tile(uint32_t colour, const std::string& label) {
  Canvas c(TILE_WIDTH, TILE_HEIGHT);
  c.diamond(0, 0, TILE_WIDTH, TILE_HEIGHT, colour | 0xFF000000u);
  c.diamond(6, 4, TILE_WIDTH - 12, TILE_HEIGHT - 8, lighter(colour));
  const int px = content::fittingTextSize(label, TILE_WIDTH - 24, 14);
  if (px > 0)
    c.text((TILE_WIDTH - content::textWidth(label, px)) / 2, (TILE_HEIGHT - px) / 2 - 1, label, 0xFF101010,
           px);
  return c;
}

// "G" + 7 -> "G7". Built by appending: GCC 12 at -O3 reports a false
// -Wrestrict overlap for a literal + std::to_string temporary.
std::string numbered(const char* prefix, int n) {
  std::string out(prefix);
  out += std::to_string(n);
  return out;
}

// The label of a picture: its file name (Shift-JIS in the tables) without
// the folder and extension, in UTF-8 for the font.
std::string stemOf(const std::string& sjisPath) {
  std::string utf8 = dxSjisToUtf8(sjisPath);
  const size_t slash = utf8.rfind('/');
  if (slash != std::string::npos) utf8.erase(0, slash + 1);
  const size_t dot = utf8.rfind('.');
  if (dot != std::string::npos) utf8.erase(dot);
  return utf8;
}

// Label of a chip file ("Grass(7).png" -> "G7", "魔界床.png" -> "魔界床").
std::string chipLabel(int index, const std::string& file) {
  if (index >= 1 && index <= 29) return numbered("G", index);
  const std::string stem = stemOf(file);
  return stem.empty() ? numbered("C", index) : stem;
}

void chips(ContentWriter& out) {
  // Chip 0 ("none") stays missing on purpose: the void around a stage draws
  // nothing. Blocked chips share their passable pictures.
  std::map<std::string, int> written;
  for (int i = 1; i < CHIP_COUNT; ++i) {
    const ChipEntry& entry = chipEntry(i);
    if (written.count(entry.file)) continue;
    written[entry.file] = i;
    out.picture((kChips + entry.file).c_str(), tile(chipColour(i), chipLabel(i, entry.file)));
  }
}

// --------------------------------------------------------------- overlays

Canvas overlay(uint32_t colour, int w = TILE_WIDTH, int h = TILE_HEIGHT) {
  Canvas c(w, h);
  c.diamond(0, h - TILE_HEIGHT, TILE_WIDTH, TILE_HEIGHT, colour);
  return c;
}

void overlays(ContentWriter& out) {
  Canvas line(TILE_WIDTH, TILE_HEIGHT);
  line.diamond(0, 0, TILE_WIDTH, TILE_HEIGHT, 0xC0FFFFFF);
  line.diamond(3, 2, TILE_WIDTH - 6, TILE_HEIGHT - 4, 0x00000000);
  out.picture((kChips + "mapline01.png").c_str(), line);
  out.picture((kChips + "moveRange.png").c_str(), overlay(0x803070FF));
  out.picture((kChips + "attackRange.png").c_str(), overlay(0x80FF3030));
  out.picture((kChips + "skillRange.png").c_str(), overlay(0x8030FF60));
  Canvas marker = overlay(0x90FFD020);
  marker.label(40, 24, "PIN", 0xFF402000, 1);
  out.picture((kChips + "marker.png").c_str(), marker);
  // Barrier bands: one colour per strength, a front part for the tall ones.
  const uint32_t bands[5] = {0x6080C0FF, 0x6060A0FF, 0x708060FF, 0x80A040FF, 0x90C020FF};
  for (int k = 1; k <= 5; ++k) {
    Canvas c(TILE_WIDTH, 128);
    c.diamond(0, 70, TILE_WIDTH, TILE_HEIGHT, bands[k - 1]);
    c.rect(44, 70 - 10 * k, 8, 10 * k + 10, bands[k - 1]);
    out.picture((kChips + "crystalRange" + std::to_string(k) + ".png").c_str(), c);
    if (k >= 3) {
      Canvas front(TILE_WIDTH, 128);
      front.rect(4, 128 - 10 * k - 30, TILE_WIDTH - 8, 6, bands[k - 1]);
      out.picture((kChips + "crystalRange" + std::to_string(k) + "前.png").c_str(), front);
    }
  }
  Canvas head(90, 30);
  head.diamond(30, 0, 30, 30, 0xFFFFE040);
  out.picture("Resource/画像/システム関連/頭上カーソル.png", head);
}

// ---------------------------------------------------------------- objects

void objects(ContentWriter& out) {
  // Sizes chosen so the offsets of the object table put each on its tile.
  for (int i = 0; i < OBJECT_COUNT; ++i) {
    const std::string path = objectPicturePath(i);
    // The object's own name; the one without a name keeps its number.
    const std::string stem = stemOf(path);
    const std::string tag = stem.empty() ? numbered("O", i) : stem;
    if (i == 40) {  // lantern: 4 pieces of 96 x 160
      out.sheet(path.c_str(), 4, 4, 96, 160, 0xFFC0A040, "LAMP");
      continue;
    }
    if (i == 42) {  // will-o'-wisp: 4 pieces of 64 x 96
      out.sheet(path.c_str(), 4, 4, 64, 96, 0xFFFF6020, "FIRE");
      continue;
    }
    int w = 48, h = 48;
    uint32_t colour = 0xFF60A060;
    int fw = 1, fh = 1;
    objectFootprint(i, fw, fh);
    if (i == 0) {  // tree: over its 2 x 2 cells
      w = 136;
      h = 140;
      colour = 0xFF206020;
    } else if (fw == 2) {  // stump
      w = 144;
      h = 87;
      colour = 0xFF806040;
    } else if (i == 41) {  // fountain
      w = 200;
      h = 160;
      colour = 0xFF80A0E0;
    } else if ((i >= 19 && i <= 22) || i == 46) {  // corpses
      w = 64;
      h = 40;
      colour = 0xFFD0D0C0;
    } else if (i >= 35 && i <= 37) {  // trees of one cell
      w = 80;
      h = 120;
      colour = 0xFF307030;
    }
    out.picture(path.c_str(), content::placeholder(w, h, colour, tag));
  }
  for (int n = 1; n <= 3; ++n) {
    const std::string path = kObjects + "爆弾" + std::to_string(n) + ".png";
    out.picture(path.c_str(), content::placeholder(48, 48, 0xFF404040 + 0x303030u * static_cast<uint32_t>(n),
                                                   numbered("B", n)));
  }
  out.sheet((kObjects + "crystal.png").c_str(), 4, 4, 64, 80, 0xFF80E0FF, "CRY");
}

// ------------------------------------------------------------------ units

// ASCII tags for the labels (the names themselves are Shift-JIS).
struct UnitTag {
  const char* name;
  const char* tag;
};
const UnitTag kUnitTags[] = {
    {"ペムリン", "PEM"},
    {"キノゴーレム", "KINO-G"},
    {"フラワーゴーレム", "FLOWER-G"},
    {"シルクゴーレム", "SILK-G"},
    {"フェザーゴーレム", "FEATHER-G"},
    {"ロックゴーレム", "ROCK-G"},
    {"ファイアーゴーレム", "FIRE-G"},
    {"ボンバーゴーレム", "BOMB-G"},
    {"ジャック", "JACK"},
    {"ミリア", "MIRIA"},
    {"骨兎クラブ", "B-CLUB"},
    {"骨兎スペード", "B-SPADE"},
    {"蜂", "BEE"},
    {"ハリネズミ", "HOG"},
    {"マッドハッター", "HATTER"},
    {"骨兎ハート", "B-HEART"},
    {"骨兎ダイヤ", "B-DIA"},
    {"ハートの女王", "QUEEN"},
    {"ハートの精兵", "GUARD"},
    {"黒のポーン", "PAWN"},
    {"黒のキング", "KING"},
    {"骨兎ジョーカー", "B-JOKER"},
    {"黒のナイト", "KNIGHT"},
    {"シャドウ", "SHADOW"},
    {"キラービー", "K-BEE"},
    {"デッドビー", "D-BEE"},
    {"テトラ", "TETRA"},
    {"結晶ゴーレム", "CRYST-G"},
    {"しまぱんゴーレム", "STRIPE-G"},
};

// The portraits of the editor's palette (three file names differ from the
// unit names) and the gallery's striped golem.
const std::vector<std::pair<std::string, const char*>>& portraits() {
  static const std::vector<std::pair<std::string, const char*>> list = [] {
    std::vector<std::pair<std::string, const char*>> l;
    for (const UnitTag& t : kUnitTags) {
      std::string file = t.name;
      if (file == "黒のナイト") file = "黒のナイト立ち";
      if (file == "シャドウ" || file == "キラービー" || file == "デッドビー") file += "待機";
      l.emplace_back(file + "前.png", t.tag);
    }
    return l;
  }();
  return list;
}

// The game draws every unit piece plainly or mirrored, by facing, and a
// mirrored text cannot read. So the label is one strip that is its own
// mirror image: the text, and beside it its mirror image, centred on the
// piece. The piece looks the same whichever way it is drawn, the text on the
// left always reads, and nothing overlaps. The font's size is the largest
// (up to 12 px) at which the strip fits; a name too long even at 8 px is cut.
// y: the top, or (negative) the distance of the bottom from the piece's.
void mirrorProofLabel(Canvas& piece, int y, const std::string& text, uint32_t colour) {
  const int room = (piece.width - 8) / 2;  // each half, a 4 px gap between
  std::string shown = text;
  int px = 0;
  while (!shown.empty() && (px = content::fittingTextSize(shown, room, 12)) == 0) shown.pop_back();
  if (shown.empty()) return;
  const int w = content::textWidth(shown, px), h = px + px / 4;
  Canvas plain(w, h);
  plain.text(0, 0, shown, colour, px);
  Canvas mirror(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      mirror.pixels[static_cast<size_t>(j) * w + (w - 1 - i)] = plain.pixels[static_cast<size_t>(j) * w + i];
  const int x = piece.width / 2 - 2 - w;
  piece.blit(plain, x, y < 0 ? piece.height + y - h : y);
  piece.blit(mirror, piece.width - x - w, y < 0 ? piece.height + y - h : y);
}

void units(ContentWriter& out) {
  for (const UnitTag& t : kUnitTags) {
    const Unit probe(t.name, false);
    const uint32_t colour = probe.side == SIDE_ENEMY ? 0xFFB04040 : 0xFF4060B0;
    // One file may be cut twice (walking from the idle sheet): make it big
    // enough for every cut and label the pieces of the largest.
    struct Sheet {
      int w = 0, h = 0, pieceW = 0, pieceH = 0, count = 0, perRow = 1;
    };
    std::map<std::string, Sheet> sheets;
    for (const UnitSheetCut& cut : unitSheetCuts(t.name)) {
      Sheet& s = sheets[cut.suffix];
      s.w = std::max(s.w, cut.perRow * cut.pieceW);
      s.h = std::max(s.h, cut.rows * cut.pieceH);
      if (cut.count > s.count) {
        s.count = cut.count;
        s.perRow = cut.perRow;
        s.pieceW = cut.pieceW;
        s.pieceH = cut.pieceH;
      }
    }
    for (const auto& [suffix, s] : sheets) {
      Canvas c(s.w, s.h);
      for (int i = 0; i < s.count; ++i) {
        const int x = (i % s.perRow) * s.pieceW, y = (i / s.perRow) * s.pieceH;
        Canvas piece(s.pieceW, s.pieceH);
        const int r = std::min(s.pieceW, s.pieceH) / 3;  // a body symmetric about the middle
        piece.diamond(s.pieceW / 2 - r, s.pieceH / 2 + 4 - r, 2 * r, 2 * r, colour);
        piece.frame(0, 0, s.pieceW, s.pieceH, 0x60FFFFFF, 1);
        mirrorProofLabel(piece, 2, t.tag, 0xFFFFFFFF);
        mirrorProofLabel(piece, -1, std::to_string(i), 0xFFFFFF80);
        c.blit(piece, x, y);
      }
      out.picture((kUnits + t.name + suffix).c_str(), c);
    }
  }
  for (const auto& [file, tag] : portraits())
    out.picture((kUnits + file).c_str(), content::placeholder(64, 80, 0xFF5070A0, tag));
}

void battleModel(ContentWriter& out) {
  chips(out);
  overlays(out);
  objects(out);
  units(out);
  out.tone("Resource/音響/SE/pi52.wav", 660, 60);
}

const content::ContentPart part("battle model", battleModel);

}  // namespace
