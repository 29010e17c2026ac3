// Placeholder pictures and sounds of the battle scene: the loading picture,
// panels, windows, menu cursor, status sheets, hearts, the attribute chart,
// the guide book, the battle-start banner and the battle music. (Markers,
// the crystal sheet and the palette's portraits come with the map and unit
// content.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "content.h"
#include "platform/dx.h"
#include "stage_goals.h"

namespace {

using content::Canvas;
using content::ContentWriter;

const std::string kSystem = "Resource/画像/システム関連/";
const std::string kBook = "Resource/画像/立ち絵/";

void panel(ContentWriter& out, const std::string& file, int w, int h, uint32_t colour, const char* label) {
  out.picture((kSystem + file).c_str(), content::placeholder(w, h, colour, label));
}

// ------------------------------------------------------------ guide book

// A guide page being written: a sheet of paper on the book, text flowing down.
struct GuidePage {
  static constexpr int kLeft = 110, kTop = 84, kWidth = 580, kBottom = 532;
  Canvas canvas{800, 600, 0x00000000};
  int y = kTop;
  bool started = false;  // a goal written

  GuidePage() { canvas.rect(80, 60, 640, 480, 0xFFF0E8D0); }

  // Headings and paragraphs are this file's literals, compiled as Shift-JIS.
  void heading(const char* sjis) {
    if (y > kTop) y += 8;
    canvas.text(kLeft, y, dxSjisToUtf8(sjis), 0xFF6A2A10, 28);
    y += 34;
    canvas.rect(kLeft, y, kWidth, 2, 0xFFB09060);
    y += 10;
  }
  // A paragraph wrapped to the page's width, indented by indent pixels.
  void paragraph(const char* sjis, int px = 20, int indent = 0, uint32_t colour = 0xFF302010) {
    const std::string text = dxSjisToUtf8(sjis);
    std::string line;
    size_t i = 0;
    while (i <= text.size()) {
      size_t next = i;
      if (i < text.size()) {
        next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
      }
      const std::string ch = text.substr(i, next - i);
      if (i == text.size() || content::textWidth(line + ch, px) > kWidth - indent) {
        canvas.text(kLeft + indent, y, line, colour, px);
        y += px + px / 3;
        line.clear();
        if (i == text.size()) break;
      }
      line += ch;
      i = next;
    }
  }
  // A stage's goal: its title, then each condition line.
  static int goalHeight(const content::StageGoal& g) {
    return 24 + 20 * static_cast<int>(g.victory.size() + g.defeat.size()) + 4;
  }
  void goal(const content::StageGoal& g) {
    canvas.text(kLeft, y, g.title, 0xFF203060, 20);
    y += 24;
    for (const auto* lines : {&g.victory, &g.defeat})
      for (const std::string& l : *lines) {
        canvas.text(kLeft + 24, y, l, 0xFF302010, 17);
        y += 20;
      }
    y += 4;
  }
  bool fits(int height) const { return y + height <= kBottom; }
};

// The nine pages in the order the book lists them: the keys, crystals and
// barriers, the other rules, every story battle's goal, and the two skills'
// pages.
std::vector<Canvas> guidePages() {
  std::vector<Canvas> pages;
  GuidePage keys;
  keys.heading("操作のしかた");
  for (const char* line : {
           "矢印キー：カーソル・メニューの移動",
           "Z／Return：決定　　X：取り消し・閉じる　　C：切り替え",
           "味方の上でZ：コマンドメニューを開く",
           "敵の上でZ：その敵が動ける範囲を見る",
           "何もないマスでZ：システムメニュー（ターン終了、やり直し、ガイドブックなど）",
           "B：カーソルのマスに印を付ける",
           "V：クリスタルを置く場所を見る",
           "Space・左クリック：会話を進める　　Ctrl：早送り",
           "M・右クリック：メッセージウィンドウを隠す",
           "Escape：ゲームを終える",
       })
    keys.paragraph(line);
  pages.push_back(keys.canvas);

  GuidePage crystals;
  crystals.heading("クリスタルと結界");
  for (const char* line : {
           "コマンド「クリスタル」で、ユニットの隣のマスにクリスタルを置きます。",
           "同じ列・行・斜めに並んだクリスタルは、間に何があっても結び付き、その線と囲まれたマスに結界を張り"
           "ます。",
           "ペムリンが立っているクリスタルの上に重ねて置くと、結び付いたクリスタルが全て砕けて結晶魔法が発動"
           "し、結界の中の敵を攻撃します。",
           "「結晶飛ばし」：クリスタルを持ち上げ、光る線に沿って飛ばします。",
           "V：クリスタルを置く場所と結界の形を先に見られます。",
       })
    crystals.paragraph(line);
  pages.push_back(crystals.canvas);

  GuidePage rules;
  rules.heading("移動と攻撃");
  rules.paragraph("「移動」：光るマスを選んでZで移動します。移動した味方の上でXを押すと元に戻せます。");
  rules.paragraph("「攻撃」：攻撃範囲の敵を選んで攻撃します。");
  rules.paragraph("「待機」：行動を終えて待機します。");
  rules.heading("ゴーレム");
  rules.paragraph(
      "「ゴーレム生成」：ペムリンの隣にある素材（花、キノコ、岩、羽など）を選ぶと、ゴーレムに変わって味方にな"
      "ります。");
  rules.paragraph("「結晶化」：ゴーレムをクリスタルに変えます。");
  rules.heading("ターンの終わり");
  rules.paragraph(
      "何もないマスでZを押してシステムメニューを開き、「ターン終了」を選ぶと味方のターンが終わり、敵のターン"
      "になります。");
  pages.push_back(rules.canvas);

  // The goals flow in play order over the fourth page and the three that
  // open with STAGE5 (Jack's skill first there).
  std::vector<GuidePage> goalPages(4);
  goalPages[0].heading("勝利条件と敗北条件");
  goalPages[1].heading("ジャックの特技");
  goalPages[1].paragraph("範囲内の敵にダメージを与えます。残りHPの20％を消費します。");
  size_t at = 0;
  for (const content::StageGoal& g : content::storyGoals()) {
    while (at < goalPages.size() && !goalPages[at].fits(GuidePage::goalHeight(g))) ++at;
    if (at == goalPages.size()) {
      std::fprintf(stderr, "make_content: the guide book has no room for the goal of %s\n", g.stage.c_str());
      std::exit(1);
    }
    if (at > 0 && !goalPages[at].started) goalPages[at].heading("勝利条件と敗北条件（続き）");
    goalPages[at].started = true;
    goalPages[at].goal(g);
  }
  for (const GuidePage& p : goalPages) pages.push_back(p.canvas);

  GuidePage bomber;
  bomber.heading("ボンバーファイアー");
  bomber.paragraph("ファイアーゴーレムの特技：ボンバーゴーレムに火をつけ、次のターンに自爆させます。");
  pages.push_back(bomber.canvas);

  GuidePage miria;
  miria.heading("ミリアの特技");
  miria.paragraph("ゴーレム生成用の素材を設置します。ペムリンはその素材からゴーレムを生成できます。");
  pages.push_back(miria.canvas);
  return pages;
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
      "tyu-to1.png",
      "クリスタルヘルプモード解説.png",
      "tyu-to2.png",
      "tyu-to3.png",
      "ジャックパート解説１.png",
      "ジャックパート解説２.png",
      "ジャックパート解説３.png",
      "ボンバーファイアー特技解説.png",
      "ミリア特技解説.png",
  };
  const std::vector<Canvas> written = guidePages();
  for (size_t i = 0; i < written.size() && i < std::size(pages); ++i)
    out.picture((kBook + pages[i]).c_str(), written[i]);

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
      "戦いは突然に",         "決死戦",   "黒き月の護り人", "黒月の溜息", "進撃の刻", "麗しき寵愛の女王",
      "月とトランプ達の演舞", "臨戦態勢", "最終決戦",
  };
  int seed = 3101;
  for (const char* name : music) {
    out.music(("Resource/音響/BGM/" + std::string(name) + ".mp3").c_str(), 12, seed++);
  }
}

const content::ContentPart part("battle scene", battleScene);

}  // namespace
