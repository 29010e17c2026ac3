// Placeholder content of the story scenes: the message and name windows, the
// page-feed cards, a background, two portraits, a music piece and an effect,
// and every story script under content/scripts/ (UTF-8 there, Shift-JIS with
// CR LF in the game's folder).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "content.h"
#include "platform/dx.h"
#include "stage_goals.h"

namespace {

using content::Canvas;
using content::ContentWriter;

void systemPictures(ContentWriter& out) {
  // 760 x 175 puts the window at y 413, so the window-layout text (80, 450 +
  // 30k) sits inside it and the name window lands at y 378.
  Canvas window(760, 175, 0xD0F4EEDC);
  window.frame(0, 0, 760, 175, 0xFF6A4A2A, 4);
  window.frame(8, 8, 744, 159, 0xFFB09060, 2);
  out.picture("Resource/画像/システム関連/メッセージウィンドウ.png", window);

  Canvas name(160, 40, 0xE0FFF8E8);
  name.frame(0, 0, 160, 40, 0xFF6A4A2A, 3);
  out.picture("Resource/画像/システム関連/ネームウィンドウ.png", name);

  // Never drawn: its presence switches the page-feed card on.
  out.picture("Resource/画像/システム関連/ページ送り.png", content::placeholder(32, 32, 0xFF806040, ">"));

  const char* cards[5] = {
      "Resource/画像/システム関連/トランプ/トランプ１.png",
      "Resource/画像/システム関連/トランプ/トランプ２.png",
      "Resource/画像/システム関連/トランプ/トランプ３.png",
      "Resource/画像/システム関連/トランプ/トランプ４.png",
      "Resource/画像/システム関連/トランプ/トランプ５.png",
  };
  for (int i = 0; i < 5; ++i) {
    // A card that turns: its face narrows and widens again over the frames.
    Canvas card(48, 64);
    int half = std::abs(2 - i) * 10 + 4;
    card.rect(24 - half, 2, 2 * half, 60, 0xFFFFFFFF);
    card.frame(24 - half, 2, 2 * half, 60, 0xFFB02020, 2);
    card.label(20, 26, std::to_string(i + 1), 0xFFB02020, 2);
    out.picture(cards[i], card);
  }
}

Canvas forest() {
  Canvas c(800, 600, 0xFF2A5A3A);
  for (int y = 0; y < 600; ++y) {
    uint32_t g = static_cast<uint32_t>(70 + y * 80 / 600);
    c.rect(0, y, 800, 1, 0xFF000000u | (20u << 16) | (g << 8) | 40u);
  }
  for (int i = 0; i < 9; ++i) {
    int x = 30 + i * 90;
    c.rect(x + 20, 300, 20, 220, 0xFF503018);
    c.circle(x + 30, 280, 55, 0xFF1E6A2E);
  }
  c.label(20, 20, "STORY BACKGROUND", 0xFFFFFFFF, 3);
  return c;
}

// A standing figure with a transparent surround, 300 x 560.
Canvas portrait(uint32_t dress, uint32_t hair, const std::string& label) {
  Canvas c(300, 560);
  c.circle(150, 120, 70, 0xFFF6D8C0);
  c.rect(85, 40, 130, 40, hair);
  c.rect(90, 190, 120, 300, dress);
  c.rect(60, 210, 30, 180, dress);
  c.rect(210, 210, 30, 180, dress);
  c.rect(110, 490, 30, 70, 0xFF402020);
  c.rect(160, 490, 30, 70, 0xFF402020);
  c.circle(125, 115, 8, 0xFF202020);
  c.circle(175, 115, 8, 0xFF202020);
  // The label sits on the right, so a mirrored portrait shows it reversed.
  c.label(100, 300, label, 0xFFFFFFFF, 3);
  c.rect(230, 60, 20, 20, 0xFFFF2020);
  return c;
}

void storyPictures(ContentWriter& out) {
  out.picture("Resource/画像/背景/ストーリー背景.png", forest());
  out.picture("Resource/画像/立ち絵/ペムリン.png", portrait(0xFF8040C0, 0xFF603010, "PEMLIN"));
  out.picture("Resource/画像/立ち絵/ミリア.png", portrait(0xFF3080C0, 0xFFE0C040, "MIRIA"));
}

void storySounds(ContentWriter& out) {
  out.music("Resource/音響/BGM/ストーリーデモ.mp3", 8, 2101);
  out.tone("Resource/音響/SE/ページめくり.wav", 880, 120);
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "make_content (story): %s\n", message.c_str());
  std::exit(1);
}

// The line a battle's start script holds where the goal of its stage is told.
const std::string kGoalMark = dxSjisToUtf8("%勝敗条件%");

// The script with its goal mark replaced by the goal of its stage: every
// story battle's start script must have the mark, and no other script.
std::string withGoal(const std::string& name, const std::string& utf8) {
  const content::StageGoal* goal = nullptr;
  for (const content::StageGoal& g : content::storyGoals())
    if (g.startScript == name) goal = &g;
  const size_t at = utf8.find(kGoalMark);
  if (goal == nullptr) {
    if (at != std::string::npos) fail("scripts/" + name + " tells a goal but opens no story battle");
    return utf8;
  }
  if (at == std::string::npos)
    fail("scripts/" + name + " opens " + goal->stage + " but has no " + kGoalMark + " line");
  size_t end = utf8.find('\n', at);
  end = end == std::string::npos ? utf8.size() : end + 1;
  return utf8.substr(0, at) + content::goalScriptLines(*goal) + utf8.substr(end);
}

// Every .txt under content/scripts/ becomes "Resource/スクリプト/<name>".
void storyScripts(ContentWriter& out) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(content::sourceDir()) / "scripts";
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    if (e.is_regular_file() && e.path().extension() == ".txt") names.push_back(e.path().filename().string());
  }
  if (ec) fail("cannot list " + folder.string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string utf8 = withGoal(name, content::readSourceFile("scripts/" + name));
    // A character without a Shift-JIS form would silently change the
    // script: refuse it here, where the author sees it.
    if (dxSjisToUtf8(dxUtf8ToSjis(utf8)) != utf8)
      fail("scripts/" + name + " holds text without a Shift-JIS form");
    std::string gamePath = "Resource/スクリプト/" + dxUtf8ToSjis(name);
    out.textFileSjis(gamePath.c_str(), utf8);
  }
}

void storyContent(ContentWriter& out) {
  systemPictures(out);
  storyPictures(out);
  storySounds(out);
  storyScripts(out);
}

const content::ContentPart kStory("story", storyContent);

}  // namespace
