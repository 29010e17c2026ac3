// The demo story scripts of content/scripts/: every command line names a
// known word, the demo uses all of them, and it plays through to the ending
// and the title.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "story_fixture.h"

using storytest::handOvers;
using storytest::StoryTest;

namespace {

namespace fs = std::filesystem;

// SOURCE_DIR is a compile-time macro, and the scripts are read from content/scripts beneath it.
fs::path scriptSources() { return fs::path(SOURCE_DIR) / "content" / "scripts"; }

std::string readUtf8(const fs::path& p) {
  // Binary mode keeps CR bytes as they are in the file. toGameScript then drops them and adds them
  // back.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The script as the generator writes it: Shift-JIS with CR LF.
std::string toGameScript(const std::string& utf8) {
  std::string sjis = dxUtf8ToSjis(utf8);
  std::string out;
  for (char c : sjis) {
    // Existing CRs are dropped and one is put before each LF, so both "a\r\nb\n" and "a\nb\n"
    // become "a\r\nb\r\n".
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::vector<std::string> lines(const std::string& sjis) {
  std::vector<std::string> out;
  std::stringstream in(sjis);
  std::string l;
  while (std::getline(in, l)) {
    // getline splits on LF only, so the CR of each CR LF is removed here. A final newline adds no
    // empty line.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// The words a command line runs, in the reader's table order; "" marks a
// line whose command the reader would not know.
std::vector<std::string> wordsOf(const std::string& line) {
  std::vector<std::string> found;
  // Position 1 skips the leading @.
  size_t pos = 1;
  // Each word is tried once, in table order, and consumed when it matches at pos, so the words of
  // a line must appear in that order. pos only grows by matched lengths, so it never passes the
  // end of the line.
  for (const std::string& w : ScriptReader::commandWords()) {
    if (line.compare(pos, w.size(), w) == 0) {
      found.push_back(w);
      pos += w.size();
    }
  }
  // After the words the line must end, continue with a space, or end with exactly one of p, l, r
  // or c. Anything else marks the line with "".
  bool rest =
      pos >= line.size() || line[pos] == ' ' || (pos + 1 == line.size() && std::strchr("plrc", line[pos]));
  if (!rest) found.push_back("");
  return found;
}

class DemoContentTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    for (const fs::directory_entry& e : fs::directory_iterator(scriptSources())) {
      if (e.path().extension() != ".txt") continue;
      // Each .txt file is converted to the game's form and registered with the fixture under its
      // Shift-JIS name, and it is kept in scripts for scanning.
      std::string name = dxUtf8ToSjis(e.path().filename().string());
      scripts[name] = toGameScript(readUtf8(e.path()));
      script(name, scripts[name]);
    }
  }
  std::map<std::string, std::string> scripts;
};

TEST_F(DemoContentTest, EveryCommandLineIsKnownAndTheDemoUsesEveryWord) {
  ASSERT_FALSE(scripts.empty());
  for (const auto& [name, body] : scripts) {
    for (const std::string& l : lines(body)) {
      // Only lines that start with @ are command lines. Text lines are skipped.
      if (l.empty() || l[0] != '@') continue;
      std::vector<std::string> words = wordsOf(l);
      EXPECT_EQ(std::count(words.begin(), words.end(), ""), 0)
          << dxSjisToUtf8(name) << ": " << dxSjisToUtf8(l);
    }
  }
  std::set<std::string> used;
  for (const char* name :
       {"ストーリーデモ.txt", "ストーリーデモ続き.txt", "解放メッセージ.txt", "ストーリーデモ割り込み.txt"}) {
    ASSERT_TRUE(scripts.count(name)) << dxSjisToUtf8(name);
    for (const std::string& l : lines(scripts[name])) {
      if (!l.empty() && l[0] == '@') {
        for (const std::string& w : wordsOf(l)) used.insert(w);
      }
    }
  }
  // Every word in the reader's table must appear in at least one of the four demo scripts.
  for (const std::string& w : ScriptReader::commandWords()) EXPECT_TRUE(used.count(w)) << dxSjisToUtf8(w);
}

TEST_F(DemoContentTest, DemoPlaysThroughTheEndingToTheTitle) {
  openBottom("ストーリーデモ.txt");
  bool jumped = false, released = false;
  int n = 0;
  // Runs at most 2000 frames and stops at the first hand-over. Left Control is set down before
  // every frame.
  for (; n < 2000 && handOvers().empty(); ++n) {
    dxtest::setKey(DIK_LCONTROL, true);
    frames(1);
    if (NovelSceneController* s = story()) {
      // Records that seven characters were present at some frame.
      if (s->novelData()->characters.size() == 7) jumped = true;
      // Records that the story was running that script at some frame.
      if (s->scriptName == "解放メッセージ.txt") released = true;
    }
  }
  EXPECT_TRUE(jumped);
  EXPECT_TRUE(released);
  ASSERT_EQ(handOvers().size(), 1u);
  EXPECT_EQ(handOvers()[0].kind, "title");
  // Reaching the title this way also sets the ending flag in the system data.
  EXPECT_EQ(systemData.flags[SAVE_FLAG_ENDING_SEEN], 1);
}

TEST_F(DemoContentTest, OverlayDemoRemovesItself) {
  openOverlay("ストーリーデモ割り込み.txt");
  // Runs up to 200 frames and stops as soon as no story scene is found.
  for (int n = 0; n < 200 && story(); ++n) {
    dxtest::setKey(DIK_LCONTROL, true);
    frames(1);
  }
  EXPECT_EQ(story(), nullptr);
  // Slot 1, where the overlay ran, is empty afterwards.
  EXPECT_EQ(game.sceneStack->slots[1], nullptr);
}

}  // namespace
