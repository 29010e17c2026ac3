// Placeholder pictures and music of the collection gallery: the background,
// the book and its tab headers, bodies and bands laid out where the gallery
// draws its texts, the picture thumbnails and full-size pictures, the
// character portraits and the gallery's music tracks not already made for
// the title, the stage select or the battle.
#include <cstdint>
#include <string>

#include "content.h"

namespace {

using content::Canvas;
using content::ContentWriter;

const std::string kFolder = "Resource/画像/システム関連/コレクション画面/";
const std::string kBackgrounds = "Resource/画像/背景/";

std::string at(const std::string& folder, const char* name) { return folder + name; }

// The book and the tab bodies are 800 x 560 drawn at 0.95, bottom centred:
// screen (sx, sy) is canvas ((sx - 20) / 0.95, (sy - 68) / 0.95).
constexpr int kBookW = 800;
constexpr int kBookH = 560;
int bookX(int sx) { return static_cast<int>((sx - 20) / 0.95); }
int bookY(int sy) { return static_cast<int>((sy - 68) / 0.95); }

constexpr uint32_t kInk = 0xFF604020;
constexpr uint32_t kPage = 0xFFF4E8C8;

Canvas background() {
  Canvas c(800, 600, 0xFF302848);
  for (int y = 0; y < 600; y += 40) c.rect(0, y, 800, 2, 0xFF3C3458);
  for (int x = 60; x < 800; x += 140) c.rect(x, 0, 24, 600, 0xFF3A3050);
  c.label(20, 20, "PALACE", 0xFFA098C0, 3);
  return c;
}

Canvas book() {
  Canvas c(kBookW, kBookH);
  c.rect(0, 0, kBookW, kBookH, 0xFF6A4028);
  c.rect(16, 16, kBookW / 2 - 20, kBookH - 32, kPage);
  c.rect(kBookW / 2 + 4, 16, kBookW / 2 - 20, kBookH - 32, kPage);
  c.rect(kBookW / 2 - 4, 16, 8, kBookH - 32, 0xFFD8C8A0);
  return c;
}

// Drawn over the tab headers, hiding their lower part: only the book's top
// edge and spine.
Canvas bookCover() {
  Canvas c(kBookW, kBookH);
  c.rect(0, 0, kBookW, 28, 0xFF7A4C30);
  c.rect(kBookW / 2 - 2, 0, 4, kBookH, 0xFF7A4C30);
  return c;
}

Canvas tabHeader(const std::string& label, bool selected) {
  const uint32_t colour = selected ? 0xFFE0A040 : 0xFF8A6A50;
  Canvas c = content::placeholder(86, 44, colour, "");
  c.label(6, 3, label, selected ? 0xFF301800 : 0xFFF0E0D0, 2);
  return c;
}

// The labels beside the evaluation values of the four cards.
Canvas evaluationBody() {
  Canvas c(kBookW, kBookH);
  const int cardLeft[4] = {110, 110, 440, 440};
  const int valueTop[4] = {176, 394, 176, 394};
  const int valueOffsets[4] = {0, 24, 48, 84};
  const char* const names[4] = {"TURNS", "DEFENCE", "LOST", "MAGIC"};
  for (int k = 0; k < 4; ++k) {
    for (int v = 0; v < 4; ++v) {
      c.label(bookX(cardLeft[k] + 8), bookY(valueTop[k] + valueOffsets[v] + 4), names[v], kInk, 1);
    }
    c.label(bookX(cardLeft[k] + 150), bookY(valueTop[k] + 40), "RANK", kInk, 1);
    c.rect(bookX(cardLeft[k]), bookY(valueTop[k] - 10), bookX(cardLeft[k] + 260) - bookX(cardLeft[k]), 2,
           kInk);
  }
  return c;
}

// A rule under the title columns and over the conditions and comments.
Canvas titleBody() {
  Canvas c(kBookW, kBookH);
  c.rect(bookX(100), bookY(410), bookX(370) - bookX(100), 2, kInk);
  c.rect(bookX(450), bookY(410), bookX(720) - bookX(450), 2, kInk);
  return c;
}

// Frames round the portraits and rules under the names of the profiles.
Canvas profileBody() {
  Canvas c(kBookW, kBookH);
  for (int left : {100, 440}) {
    c.frame(bookX(left - 4), bookY(145), 150, 182, kInk, 1);
    c.rect(bookX(left), bookY(320), bookX(left + 280) - bookX(left), 1, kInk);
  }
  return c;
}

// Rules between the six music rows.
Canvas musicBody() {
  Canvas c(kBookW, kBookH);
  for (int r = 1; r < 6; ++r) c.rect(bookX(110), bookY(112 + 63 * r), bookX(380) - bookX(110), 1, kInk);
  return c;
}

// The bottom bands; the evaluation's holds the white difficulty line.
Canvas band(const std::string& label, bool darkLeft) {
  Canvas c(800, 90);
  if (darkLeft) c.rect(0, 16, 330, 74, 0xE0202030);
  c.rect(0, 80, 800, 10, 0xFF403028);
  c.label(700, 82, label, 0xFFE0D0C0, 1);
  return c;
}

// A full-size picture: 800 x 600, a scene number and name.
Canvas fullPicture(int k, const std::string& name, uint32_t colour) {
  Canvas c = content::placeholder(800, 600, colour, "");
  c.circle(400, 260, 150, 0xFF000000u | ((colour & 0xFEFEFE) >> 1));
  c.label(40, 480, "CG " + std::to_string(k), 0xFFFFFFFF, 6);
  c.label(40, 540, name, 0xFFFFFFFF, 3);
  return c;
}

Canvas thumbnail(int k, const std::string& name, uint32_t colour) {
  Canvas c = content::placeholder(200, 150, colour, "");
  c.label(10, 40, "CG " + std::to_string(k), 0xFFFFFFFF, 4);
  c.label(10, 100, name, 0xFFFFFFFF, 1);
  return c;
}

struct Picture {
  const char* thumbnail;
  const char* full;
  const char* label;
};
const Picture kPictures[15] = {
    {"水たまりに映るペムリン.png", "水たまりに映るペムリン.png", "PUDDLE"},
    {"1章.png", "ゲームオーバー第1章.png", "GAME OVER 1"},
    {"2章.png", "ゲームオーバー第2章.png", "GAME OVER 2"},
    {"3章.png", "ゲームオーバー第3章.png", "GAME OVER 3"},
    {"4章.png", "ゲームオーバー第4章.png", "GAME OVER 4"},
    {"5章.png", "ゲームオーバー第5章.png", "GAME OVER 5"},
    {"6章.png", "ゲームオーバー第6章.png", "GAME OVER 6"},
    {"ミリアとジャック.png", "miria_jack.png", "MIRIA AND JACK"},
    {"7章.png", "ゲームオーバー第7章.png", "GAME OVER 7"},
    {"8章.png", "ゲームオーバー第8章.png", "GAME OVER 8"},
    {"9章.png", "ゲームオーバー第9章.png", "GAME OVER 9"},
    {"10章.png", "ゲームオーバー第10章.png", "GAME OVER 10"},
    {"10章another.png", "ゲームオーバー第10章アナザー.png", "GAME OVER 10B"},
    {"最終章.png", "ゲームオーバー最終章.png", "GAME OVER FINAL"},
    {"エンディング.png", "エンディング.png", "ENDING"},
};

struct Character {
  const char* name;
  const char* label;
};
const Character kCharacters[16] = {
    {"ペムリン", "PEMLIN"},      {"ジャック", "JACK"},      {"骨ウサギ", "BONE RABBIT"},
    {"マシロ", "MASHIRO"},       {"ハチ", "BEE"},           {"マッドハッター", "MAD HATTER"},
    {"ハリネズミ", "HEDGEHOG"},  {"ミリア", "MIRIA"},       {"ハートの女王", "QUEEN"},
    {"ハートの兵士", "SOLDIER"}, {"ハートの精兵", "ELITE"}, {"黒のポーン", "PAWN"},
    {"黒のナイト", "KNIGHT"},    {"黒のキング", "KING"},    {"真ペムリン", "TRUE PEMLIN"},
    {"テトラ", "TETRA"},
};

Canvas portrait(int k, const char* label) {
  const uint32_t colour = 0xFF000000u | (static_cast<uint32_t>(60 + k * 11) << 16) |
                          (static_cast<uint32_t>(140 - k * 5) << 8) | static_cast<uint32_t>(90 + k * 9);
  Canvas c = content::placeholder(140, 170, colour, "");
  c.circle(70, 60, 34, 0xFFF0D8C0);
  c.rect(30, 100, 80, 60, 0xFFF0D8C0);
  c.label(6, 6, std::to_string(k), 0xFFFFFFFF, 2);
  c.label(6, 150, label, 0xFFFFFFFF, 1);
  return c;
}

// Tracks the title, the stage select and the battle do not already make.
const char* const kGalleryOnlyTracks[] = {
    "Pemlin without memory", "森のテーマ",       "青き小さな語り部", "お茶会への誘い", "迷い森の逃走劇",
    "女王の城にようこそ",    "鈍足のハート兵隊", "急ぐハート兵隊",   "忍び寄る足音",   "月映",
    "Dreamin' Pemlin",
};

void galleryContent(ContentWriter& out) {
  out.picture(at(kFolder, "ni_palace07c_b.jpg").c_str(), background());
  out.picture(at(kFolder, "コレクションモード.png").c_str(),
              content::placeholder(300, 40, 0xFF503070, "COLLECTION MODE"));
  out.picture(at(kFolder, "book.png").c_str(), book());
  out.picture(at(kFolder, "book2.png").c_str(), bookCover());

  static const struct {
    const char* header;
    const char* selected;
    const char* label;
  } kTabs[6] = {
      {"コレクション画面クリア評価.png", "コレクション画面クリア評価選択.png", "RESULT"},
      {"コレクション画面称号.png", "コレクション画面称号選択.png", "TITLE"},
      {"コレクション画面キャラクター.png", "コレクション画面キャラクター選択.png", "CHARA"},
      {"コレクション画面ゴーレム図鑑.png", "コレクション画面ゴーレム図鑑選択.png", "GOLEM"},
      {"コレクション画面CG.png", "コレクション画面CG選択.png", "CG"},
      {"コレクション画面BGM.png", "コレクション画面BGM選択.png", "BGM"},
  };
  for (const auto& tab : kTabs) {
    out.picture(at(kFolder, tab.header).c_str(), tabHeader(tab.label, false));
    out.picture(at(kFolder, tab.selected).c_str(), tabHeader(tab.label, true));
  }
  out.picture(at(kFolder, "コレクション画面クリア評価文字.png").c_str(), evaluationBody());
  out.picture(at(kFolder, "コレクション画面称号仕切り線.png").c_str(), titleBody());
  out.picture(at(kFolder, "コレクション画面ゴーレム図鑑・キャラクター.png").c_str(), profileBody());
  out.picture(at(kFolder, "BGM鑑賞仕切り線.png").c_str(), musicBody());
  out.picture(at(kFolder, "コレクション画面下帯(評価).png").c_str(), band("RESULT", true));
  out.picture(at(kFolder, "コレクション画面下帯(称号).png").c_str(), band("TITLE", false));
  out.picture(at(kFolder, "コレクション画面下帯(図鑑).png").c_str(), band("BOOK", false));
  out.picture(at(kFolder, "コレクション画面下帯(BGMなど).png").c_str(), band("CG BGM", false));

  // The selection frame shows 5 pixels round a 200 x 150 thumbnail.
  Canvas frame(210, 160, 0xFFE04030);
  frame.rect(5, 5, 200, 150, 0x00000000);
  out.picture(at(kFolder, "CG一覧(画像選択時).png").c_str(), frame);
  Canvas locked = content::placeholder(200, 150, 0xFF505050, "");
  locked.label(80, 40, "?", 0xFFFFFFFF, 10);
  out.picture(at(kFolder, "はてな.png").c_str(), locked);

  for (int k = 0; k < 15; ++k) {
    const uint32_t colour = 0xFF000000u | (static_cast<uint32_t>(50 + k * 12) << 16) |
                            (static_cast<uint32_t>(90 + k * 7) << 8) | static_cast<uint32_t>(170 - k * 8);
    out.picture(at(kFolder, kPictures[k].thumbnail).c_str(), thumbnail(k, kPictures[k].label, colour));
    out.picture(at(kBackgrounds, kPictures[k].full).c_str(), fullPicture(k, kPictures[k].label, colour));
  }
  for (int k = 0; k < 16; ++k) {
    out.picture((kFolder + kCharacters[k].name + ".png").c_str(), portrait(k, kCharacters[k].label));
  }

  int seed = 4120;
  for (const char* track : kGalleryOnlyTracks) {
    out.music(("Resource/音響/BGM/" + std::string(track) + ".mp3").c_str(), 8, seed++);
  }
}

const content::ContentPart part("gallery", galleryContent);

}  // namespace
