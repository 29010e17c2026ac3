// Placeholder pictures of the option screen and the stage select: the option
// board with its sliders, the castle background, the wipe pictures, the
// banners and one card per chapter and sub-scenario.
#include <cmath>
#include <cstdint>
#include <string>

#include "content.h"

namespace {

using content::Canvas;
using content::ContentWriter;

uint32_t grey(int v) {
  uint32_t c = static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  return 0xFF000000u | (c << 16) | (c << 8) | c;
}

// The option board is centred on the screen, so screen positions of the
// check mark, the knobs and the reset button are offset by its corner.
constexpr int kBoardW = 700;
constexpr int kBoardH = 520;
constexpr int kBoardX = (800 - kBoardW) / 2;
constexpr int kBoardY = (600 - kBoardH) / 2;

void optionPictures(ContentWriter& out) {
  Canvas board = content::placeholder(kBoardW, kBoardH, 0xFF283848, "");
  board.label(30, 24, "OPTION", 0xFFFFFFFF, 4);
  // Window mode: the cursor ring (60 x 60 at (145, 165) or (315, 165), the
  // reset entry's at (200, 430)) circles a radio dot; the check mark lands at
  // (195, 188) or (360, 188), its box kept clear of the ring.
  const int dots[3][2] = {{175, 195}, {345, 195}, {230, 460}};
  for (const auto& dot : dots) {
    board.circle(dot[0] - kBoardX, dot[1] - kBoardY, 8, 0xFFB0B0B0);
    board.circle(dot[0] - kBoardX, dot[1] - kBoardY, 5, 0xFF283848);
  }
  board.label(236 - kBoardX, 196 - kBoardY, "WINDOW", 0xFFFFFFFF, 2);
  board.label(401 - kBoardX, 196 - kBoardY, "FULL SCREEN", 0xFFFFFFFF, 2);
  board.frame(203 - kBoardX, 192 - kBoardY, 26, 26, 0xFFB0B0B0);
  board.frame(368 - kBoardX, 192 - kBoardY, 26, 26, 0xFFB0B0B0);
  // Sliders: the knob runs from x 230 to 600 at y 280 and 360.
  const int rows[2] = {280, 360};
  const char* names[2] = {"BGM", "SE"};
  for (int i = 0; i < 2; ++i) {
    board.label(90 - kBoardX, rows[i] + 4 - kBoardY, names[i], 0xFFFFFFFF, 3);
    board.rect(230 + 12 - kBoardX, rows[i] + 10 - kBoardY, 370, 4, 0xFFD0D0D0);
  }
  out.picture("Resource/画像/システム関連/オプション画面/オプション画面土台.png", board);

  // The tick sits in the right part of the picture, inside the box above.
  Canvas check(32, 32);
  for (int i = 0; i < 7; ++i) check.rect(11 + i, 14 + i, 3, 3, 0xFFFF4040);
  for (int i = 0; i < 13; ++i) check.rect(17 + i, 20 - i, 3, 3, 0xFFFF4040);
  out.picture("Resource/画像/システム関連/オプション画面/チェックマーク.png", check);

  Canvas knob(24, 24);
  knob.circle(12, 12, 11, 0xFFFFFFFF);
  knob.circle(12, 12, 9, 0xFF101010);
  out.picture("Resource/画像/システム関連/オプション画面/サウンド黒玉.png", knob);

  out.picture("Resource/画像/システム関連/オプション画面/セーブ初期化.png",
              content::placeholder(220, 48, 0xFF404858, "RESET SAVE"));
  out.picture("Resource/画像/システム関連/オプション画面/セーブ初期化選択.png",
              content::placeholder(220, 48, 0xFFC06020, "RESET SAVE"));
}

// A castle of saturated colours, so the hue turns of the hard and nightmare
// backgrounds are plain to see.
Canvas castle() {
  Canvas c(800, 600, 0xFF3060C0);
  for (int y = 0; y < 600; ++y) {
    int v = 255 - y * 120 / 600;
    c.rect(0, y, 800, 1,
           0xFF000000u | (static_cast<uint32_t>(v / 3) << 16) | (static_cast<uint32_t>(v / 2) << 8) |
               static_cast<uint32_t>(v));
  }
  c.rect(0, 470, 800, 130, 0xFF30A040);
  c.rect(250, 230, 300, 240, 0xFFC0A060);
  c.rect(200, 170, 80, 300, 0xFFB08850);
  c.rect(520, 170, 80, 300, 0xFFB08850);
  c.rect(360, 330, 80, 140, 0xFF502810);
  for (int i = 0; i < 3; ++i) c.rect(290 + i * 80, 270, 40, 40, 0xFFFFE080);
  c.circle(660, 90, 40, 0xFFFFF0A0);
  c.label(20, 20, "CASTLE", 0xFFFFFFFF, 3);
  return c;
}

// Dark in the middle, light at the corners: the wipe opens from the centre.
Canvas rulePicture() {
  Canvas c(800, 600);
  const double maxR = std::sqrt(400.0 * 400.0 + 300.0 * 300.0);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      double r = std::sqrt((x - 400.0) * (x - 400.0) + (y - 300.0) * (y - 300.0));
      c.pixels[static_cast<size_t>(y) * 800 + x] = grey(static_cast<int>(r / maxR * 255.0));
    }
  }
  return c;
}

Canvas card(uint32_t colour, const std::string& label, const std::string& caption) {
  Canvas c = content::placeholder(400, 300, colour, "");
  c.label(24, 110, label, 0xFFFFFFFF, 5);
  c.label(24, 190, caption, 0xFFFFFFFF, 2);
  return c;
}

void stageSelectPictures(ContentWriter& out) {
  out.picture("Resource/画像/背景/城set.png", castle());
  Canvas sub = castle();
  sub.rect(0, 0, 800, 470, 0xFF402060);
  sub.label(20, 20, "SUB SCENARIO", 0xFFFFFFFF, 3);
  out.picture("Resource/画像/背景/サブシナリオ2背景.png", sub);
  out.picture("Resource/画像/背景/黒.png", Canvas(800, 600, 0xFF000000));
  out.picture("Resource/画像/背景/en2.png", rulePicture());

  static const char* const kCards[12] = {
      "Resource/画像/背景/第一章_ステージセレクト.png",
      "Resource/画像/背景/第二章_ステージセレクト.png",
      "Resource/画像/背景/第三章_ステージセレクト.png",
      "Resource/画像/背景/第四章_ステージセレクト.png",
      "Resource/画像/背景/第五章_ステージセレクト.png",
      "Resource/画像/背景/第六章_ステージセレクト.png",
      "Resource/画像/背景/第七章_ステージセレクト.png",
      "Resource/画像/背景/第八章_ステージセレクト.png",
      "Resource/画像/背景/第九章_ステージセレクト.png",
      "Resource/画像/背景/第十章_ステージセレクト.png",
      "Resource/画像/背景/第十章another_ステージセレクト.png",
      "Resource/画像/背景/最終章_ステージセレクト.png",
  };
  static const char* const kCaptions[12] = {
      "BEYOND THE FINALE",    "BEE CAREFUL", "TEA PARTY",  "TRACKER",
      "THE QUEEN OF HEART",   "ENEMY",       "PUNISHMENT", "BLACK KNIGHTS",
      "THE KING OF DARKNESS", "TIME SPIRAL", "OTHERWISE",  "BRINDLEWICK",
  };
  for (int i = 0; i < 12; ++i) {
    uint32_t colour = 0xFF000000u | (static_cast<uint32_t>(40 + i * 15) << 16) |
                      (static_cast<uint32_t>(160 - i * 10) << 8) | static_cast<uint32_t>(90 + i * 12);
    std::string label = i == 10 ? "CHAPTER 10B" : i == 11 ? "FINAL" : "CHAPTER " + std::to_string(i + 1);
    out.picture(kCards[i], card(colour, label, kCaptions[i]));
  }
  out.picture("Resource/画像/背景/サブシナリオ1.png", card(0xFF705090, "SUB 1", "PEMLIN AND TETRA"));
  out.picture("Resource/画像/背景/サブシナリオ2.png", card(0xFF503060, "SUB 2", "AWAKENING"));
  out.picture("Resource/画像/背景/？？？.png", card(0xFF505050, "???", "NO PICTURE"));

  out.picture("Resource/画像/システム関連/ノーマル.png", content::placeholder(300, 44, 0xFF3070C0, "NORMAL"));
  out.picture("Resource/画像/システム関連/ハード.png", content::placeholder(300, 44, 0xFFC07020, "HARD"));
  out.picture("Resource/画像/システム関連/ナイトメア.png",
              content::placeholder(300, 44, 0xFF801030, "NIGHTMARE"));
  out.picture("Resource/画像/システム関連/ストーリーモード.png",
              content::placeholder(300, 44, 0xFF307050, "STORY MODE"));
  out.picture("Resource/画像/システム関連/エクストラモード.png",
              content::placeholder(300, 44, 0xFF705030, "EXTRA MODE"));
  out.picture("Resource/画像/システム関連/サブシナリオモード.png",
              content::placeholder(300, 44, 0xFF503070, "SUB SCENARIO MODE"));
  out.picture("Resource/画像/システム関連/ステージクリア！.png",
              content::placeholder(200, 40, 0xFFD0A020, "STAGE CLEAR!"));

  // Cards of the extra stages sit beside their stage files.
  static const struct {
    const char* path;
    const char* label;
  } kExtraCards[] = {
      {"ExStageData/Ex森の小道.png", "EX FOREST"},        {"ExStageData/チュートリアル１.png", "TUTORIAL 1"},
      {"ExStageData/チュートリアル２.png", "TUTORIAL 2"}, {"ExStageData/チュートリアル３.png", "TUTORIAL 3"},
      {"ExStageData/チュートリアル４.png", "TUTORIAL 4"},
  };
  for (const auto& extra : kExtraCards) out.picture(extra.path, card(0xFF2F6F8F, extra.label, "EXTRA STAGE"));

  out.music("Resource/音響/BGM/旅路はいずこに.mp3", 12, 7);
}

void menuContent(ContentWriter& out) {
  optionPictures(out);
  stageSelectPictures(out);
}

const content::ContentPart kMenus("menus", menuContent);

}  // namespace
