// Placeholder pictures and sounds of the battle scene: the loading picture,
// panels, windows, menu cursor, status sheets, hearts, the attribute chart,
// the guide book, the battle-start banner and the battle music. (Markers,
// the crystal sheet and the palette's portraits come with the map and unit
// content.)
#include <cstdint>
#include <string>
#include <tuple>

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
  // Tall enough for both lines of a yes/no question at their text size.
  panel(out, "p1_window3.png", 230, 130, 0xE0303050, "");
  panel(out, "説明ウィンドウ.png", 800, 56, 0xC0202020, "");
  panel(out, "称号獲得メッセージ枠(4つまで).png", 550, 250, 0xE0403010, "");  // titles are written over it
  // The condition lines start 120 px down: the heading keeps above them.
  for (const auto& [file, colour, heading] : {std::tuple{"勝利条件.png", 0xE0204060u, "VICTORY"},
                                              std::tuple{"敗北条件.png", 0xE0602020u, "DEFEAT"}}) {
    Canvas c = content::placeholder(463, 216, colour, "");
    c.label(24, 40, heading, 0xFFFFFFFF, 4);
    out.picture((kSystem + file).c_str(), c);
  }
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
  // The paralysis mark floats above the unit's head: a small sign at the
  // top of each 64 x 80 piece, the rest see-through.
  Canvas paralysis(128, 80);
  for (int i = 0; i < 2; ++i) {
    paralysis.diamond(i * 64 + 20 + i * 2, 2, 24 - i * 4, 24, 0xFFF0E020);
    paralysis.label(i * 64 + 29, 10, "P", 0xFF403000, 1);
  }
  out.picture((kSystem + "麻痺.png").c_str(), paralysis);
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

  // Stage backgrounds (stretched to the screen) and the drifting fog.
  Canvas forest(800, 600, 0xFF0C2414);
  for (int y = 0; y < 600; y += 40) forest.rect(0, y, 800, 20, 0xFF10301A);
  for (int i = 0; i < 40; ++i) forest.circle((i * 137) % 800, (i * 71) % 600, 18 + i % 5 * 4, 0xFF183C20);
  out.picture("Resource/画像/マップチップ/森背景.jpg", forest);
  Canvas dark(800, 600, 0xFF05040C);
  for (int i = 0; i < 30; ++i) dark.circle((i * 211) % 800, (i * 97) % 600, 6 + i % 4 * 6, 0xFF140C24);
  out.picture("Resource/画像/背景/黒い闇の中.png", dark);
  Canvas fog(800, 600);
  for (int i = 0; i < 24; ++i) fog.circle((i * 173) % 800, (i * 89) % 600, 40 + i % 3 * 20, 0x28E0E8F0);
  out.picture("Resource/画像/効果/pipo-fog014.png", fog);

  // The battle music, by the stage file's BGM index 0..8.
  const char* const music[] = {
      "戦いは突然に", "決死戦",   "黒き月の護り人", "黒月の溜息", "進撃の刻",
      "麗しき寵愛の女王", "月とトランプ達の演舞", "臨戦態勢", "最終決戦",
  };
  int seed = 3101;
  for (const char* name : music) {
    out.music(("Resource/音響/BGM/" + std::string(name) + ".mp3").c_str(), 12, seed++);
  }
}

const content::ContentPart part("battle scene", battleScene);

}  // namespace
