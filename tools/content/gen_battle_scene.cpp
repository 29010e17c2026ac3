// Placeholder pictures and sounds of the battle scene: the loading picture,
// panels, windows, menu cursor, status sheets, hearts, the attribute chart,
// the guide book and the battle-start banner. (Markers, the crystal sheet and
// the palette's portraits come with the map and unit content.)
#include <cstdint>
#include <string>

#include "content.h"

namespace {

using content::Canvas;
using content::ContentWriter;

const std::string kSystem = "Resource/画像/システム関連/";
const std::string kBook = "Resource/画像/立ち絵/";

void panel(ContentWriter& out, const std::string& file, int w, int h, uint32_t colour, const char* label) {
  out.picture((kSystem + file).c_str(), content::placeholder(w, h, colour, label));
}

void battleScene(ContentWriter& out) {
  Canvas loading(800, 600, 0xFF101018);
  loading.label(560, 540, "NOW LOADING", 0xFFFFFFFF, 3);
  out.picture((kSystem + "NOWLOADING.png").c_str(), loading);

  panel(out, "p1_window1_player.png", 470, 190, 0xE0204080, "");
  panel(out, "p1_window1_enemy.png", 470, 190, 0xE0802020, "");
  panel(out, "p1_window2.png", 290, 190, 0xE0304030, "");
  panel(out, "p1a_command.png", 240, 220, 0xE0303050, "");
  panel(out, "p1_window3a.png", 280, 228, 0xE0303050, "");
  panel(out, "p1_window3.png", 230, 100, 0xE0303050, "");
  panel(out, "説明ウィンドウ.png", 800, 56, 0xC0202020, "");
  panel(out, "称号獲得メッセージ枠(4つまで).png", 550, 250, 0xE0403010, "TITLE");
  panel(out, "勝利条件.png", 463, 216, 0xE0204060, "VICTORY");
  panel(out, "敗北条件.png", 463, 216, 0xE0602020, "DEFEAT");
  panel(out, "ヒント2-2.png", 300, 80, 0xE0405020, "CRYSTAL PREVIEW");
  panel(out, "属性関係表示.png", 152, 150, 0xE0202020, "ATTR");

  Canvas cursor(240, 60);
  for (int i = 0; i < 4; ++i) {
    cursor.frame(i * 60 + 4 + i, 4 + i, 52 - 2 * i, 52 - 2 * i, 0xFFFFE060, 3);
  }
  out.picture((kSystem + "command_cursol.png").c_str(), cursor);

  for (int i = 1; i <= 6; ++i) {
    Canvas heart(24, 24);
    heart.circle(8, 9, 6, 0xFFE04070);
    heart.circle(16, 9, 6, 0xFFE04070);
    heart.diamond(2, 8, 20, 16 - (i % 3), 0xFFE04070);
    out.picture((kSystem + "ハート" + std::to_string(i) + ".png").c_str(), heart);
  }
  out.sheet((kSystem + "麻痺.png").c_str(), 2, 2, 64, 80, 0x80E0E020, "P");
  out.sheet((kSystem + "点火.png").c_str(), 2, 2, 32, 32, 0xC0FF6010, "F");

  Canvas start(800, 272, 0x00000000);
  start.rect(0, 96, 800, 80, 0xC0102040);
  start.centredLabel("BATTLE START", 0xFFFFFFFF, 6);
  out.picture("Resource/画像/背景/BATTLE_START.png", start);

  out.picture((kBook + "book.png").c_str(), content::placeholder(800, 600, 0xFF604020, ""));
  const char* const pages[] = {
      "tyu-to1.png", "クリスタルヘルプモード解説.png", "tyu-to2.png", "tyu-to3.png", "ジャックパート解説１.png",
      "ジャックパート解説２.png", "ジャックパート解説３.png", "ボンバーファイアー特技解説.png", "ミリア特技解説.png",
  };
  int n = 1;
  for (const char* page : pages) {
    Canvas c(800, 600, 0x00000000);
    c.rect(80, 60, 640, 480, 0xFFF0E8D0);
    c.label(120, 100, "GUIDE PAGE " + std::to_string(n++), 0xFF402010, 4);
    out.picture((kBook + page).c_str(), c);
  }

  out.tone("Resource/音響/SE/ゴーレム生成.wav", 660, 400);
}

const content::ContentPart part("battle scene", battleScene);

}  // namespace
