// The story scene in the real frame loop: pacing, advancing, fast-forward,
// waits, hand-overs, the mouse, the ending movie and the drawing.
#include <cstring>
#include <filesystem>
#include <tuple>

#include "platform/encode.h"
#include "shell/session.h"
#include "story_fixture.h"

using storytest::handOvers;
using storytest::StoryTest;

namespace {

class NovelSceneTest : public StoryTest {
 protected:
  ScriptReader& reader() { return *story()->scriptReader; }
  NovelSceneData& sceneData() { return *story()->novelData(); }
  std::string line(int k) { return sceneData().text[k]; }
  // Presses a key for one frame, then lets it go for one.
  void tap(int key) {
    dxtest::setKey(key, true);
    frames(1);
    dxtest::setKey(key, false);
    frames(1);
  }
};

// A new bottom scene is expected to have six portrait slots, all invisible at brightness 180, with
// slot index 1 (not 0) at x 400, and common switch 0 already on.
TEST_F(NovelSceneTest, FreshSceneHasSlotOneAt400AndTheOthersAt100) {
  script("t.txt", "ABC");
  openBottom("t.txt");
  frames(2);
  const auto& chars = sceneData().characters;
  ASSERT_EQ(chars.size(), 6u);
  for (size_t i = 0; i < chars.size(); ++i) {
    EXPECT_EQ(chars[i]->x, i == 1 ? 400 : 100) << i;
    EXPECT_EQ(chars[i]->alpha, 0) << i;
    // 180 is also the red value checked on drawn portraits while nobody speaks, the dimmed shade.
    EXPECT_EQ(chars[i]->brightness, 180);
  }
  EXPECT_EQ(sceneData().commonSwitches[0], 1);
  EXPECT_EQ(line(0), "AB");  // one unit per frame
}

// The frame a scene opens in draws nothing; drawing starts with its second frame.
TEST_F(NovelSceneTest, FirstFrameIsNotDrawn) {
  script("t.txt", "ABC");
  openBottom("t.txt");
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  frames(1);
  EXPECT_TRUE(dxtest::drawTrace().empty());
  frames(1);
  EXPECT_FALSE(dxtest::drawTrace().empty());
}

// A battle stand-in that draws one box a frame.
struct DrawingBelow : SceneController {
  struct Draw : SceneDraw {
    using SceneDraw::SceneDraw;
    void draw(int) override { dxDrawBox(1, 2, 3, 4, 0, 1); }
  };
  // The Draw is built from data, so data has to be created before it.
  explicit DrawingBelow(Game* g) {
    game = g;
    data = new SceneData();
    draw = new Draw(data);
  }
};

TEST_F(NovelSceneTest, AnOverlaysFirstFrameStillShowsTheSceneBelow) {
  game.changeScene(new DrawingBelow(&game), 1, 0);
  script("t.txt", "ABC");
  openOverlay("t.txt");
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  frames(1);
  // Exactly one call means the overlay's own first frame adds nothing, while the scene below still
  // draws its box.
  ASSERT_EQ(dxtest::drawTrace().size(), 1u);
  EXPECT_EQ(dxtest::drawTrace()[0].op, "box");
  EXPECT_EQ(dxtest::drawTrace()[0].x[0], 1);
  dxtest::clearTrace();
  frames(1);
  EXPECT_GT(dxtest::drawTrace().size(), 1u);
}

TEST_F(NovelSceneTest, RemoveLeavesABottomSceneInPlace) {
  script("t.txt", "A@ノベルシーン消去\r\nB");
  NovelSceneController* s = openBottom("t.txt");
  // Ten frames are enough to print A and run the remove command; the bottom scene must still be
  // the story and in slot 0 afterwards.
  frames(10);
  EXPECT_EQ(story(), s);
  EXPECT_EQ(game.sceneStack->slots[0], s);
  EXPECT_EQ(reader().endNovel, 1);
  EXPECT_EQ(line(0), "A");  // the script stays finished
  EXPECT_TRUE(handOvers().empty());
}

// Music survives an overlay's start and stops when it removes itself; a
// replacing scene stops it at once.
TEST_F(NovelSceneTest, MusicStopsOnReplaceAndWhenAnOverlayEnds) {
  script("t.txt", "A@ノベルシーン消去\r\n");
  dxtest::enableTrace(true);
  // Counts stopmusic calls in the sound trace since the last clear.
  auto stops = [] {
    int n = 0;
    for (const auto& call : dxtest::soundTrace()) n += call.op == "stopmusic";
    return n;
  };
  dxtest::clearTrace();
  openOverlay("t.txt");
  EXPECT_EQ(stops(), 0);
  frames(2);
  EXPECT_EQ(stops(), 0);
  frames(1);  // removed: overlayActive was cleared by the command
  EXPECT_EQ(story(), nullptr);
  EXPECT_EQ(stops(), 1);
  dxtest::clearTrace();
  openBottom("t.txt");
  // Opening a bottom scene counts its stop at once, before any frame runs.
  EXPECT_EQ(stops(), 1);
}

TEST_F(NovelSceneTest, AdvanceReleasesLineAndPageWaits) {
  script("t.txt", "AB@lCD@pEF");
  openBottom("t.txt");
  frames(6);
  EXPECT_EQ(line(0), "AB");
  EXPECT_EQ(reader().lineWait, 1);
  // The wait icon shows for a line wait as well as a page wait.
  EXPECT_EQ(sceneData().pageWaitIcon, 1);
  tap(DIK_Z);
  EXPECT_EQ(reader().lineWait, 0);
  frames(6);
  EXPECT_EQ(line(0), "ABCD");  // the same line goes on
  EXPECT_EQ(reader().pageWait, 1);
  // Space is held, not tapped: the page wait ends in the frame it is pressed, and the next unit
  // already lands on an emptied page.
  dxtest::setKey(DIK_SPACE, true);
  frames(1);
  EXPECT_EQ(reader().pageWait, 0);
  EXPECT_EQ(sceneData().pageWaitIcon, 0);
  EXPECT_EQ(line(0), "E");  // the page was emptied before the next character
  EXPECT_EQ(sceneData().line, 0);
}

TEST_F(NovelSceneTest, TwoAdvancesRunTheRestOfThePage) {
  script("t.txt", "ABCDEFGH@pIJ");
  openBottom("t.txt");
  frames(1);
  tap(DIK_Z);  // arms
  EXPECT_EQ(reader().skipLevel, SKIP_ARMED);
  // Arming does not hurry the text: the tap's two frames add one unit each, taking A to ABC.
  EXPECT_EQ(line(0), "ABC");
  // With skip armed, the second press runs every unit up to the page wait in one frame and drops
  // the skip level back to none.
  dxtest::setKey(DIK_Z, true);
  frames(1);
  EXPECT_EQ(line(0), "ABCDEFGH");
  EXPECT_EQ(reader().pageWait, 1);
  EXPECT_EQ(reader().skipLevel, SKIP_NONE);
}

TEST_F(NovelSceneTest, ControlHeldRunsToEachPageEnd) {
  script("t.txt", "AAA@pBBB@pCCC@p");
  openBottom("t.txt");
  dxtest::setKey(DIK_LCONTROL, true);
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    frames(1);
    seen.push_back(line(0));
  }
  // With control held the frames alternate: one frame shows only a page's first unit, the next
  // runs to that page's end.
  const std::vector<std::string> expected = {"A", "AAA", "B", "BBB", "C", "CCC"};
  EXPECT_EQ(seen, expected);
}

TEST_F(NovelSceneTest, WaitsUnderControl) {
  struct Case {
    const char* wait;
    int framesUntilText;
  } cases[] = {{"-1 2000", 122}, {"2000", 4}};
  for (const Case& c : cases) {
    script("t.txt", std::string("@ウェイト ") + c.wait + "\r\nX");
    openBottom("t.txt");
    dxtest::setKey(DIK_RCONTROL, true);
    int n = 0;
    // The cap of 300 frames ends the loop if X never shows, so a stall fails the count instead of
    // hanging.
    while (n < 300 && line(0) != "X") {
      frames(1);
      ++n;
      if (n == 1) {
        // The wait is set on the first frame either way; only how long it holds differs.
        EXPECT_EQ(reader().waitFrames, 120) << c.wait;
      }
    }
    EXPECT_EQ(n, c.framesUntilText) << c.wait;
    dxtest::setKey(DIK_RCONTROL, false);
  }
}

TEST_F(NovelSceneTest, MessageSpeedPacesTheUnits) {
  struct Case {
    const char* command;
    int framesFor4Units;
  } cases[] = {{"", 4}, {"@メッセージスピードファスト\r\n", 1 + 2 * 4}};
  for (const Case& c : cases) {
    script("t.txt", std::string(c.command) + "ABCDEFGH");
    openBottom("t.txt");
    int n = 0;
    // The cap of 100 ends the loop if the line never reaches 4 bytes.
    while (n < 100 && line(0).size() < 4) {
      frames(1);
      ++n;
    }
    EXPECT_EQ(n, c.framesFor4Units) << c.command;
  }
}

TEST_F(NovelSceneTest, EndFlagWaitsForARunningWaitAndABattleStartDoesNot) {
  script("t.txt", "ABCDEFGHIJ");
  NovelSceneController* overlay = openOverlay("t.txt");
  // The end flag is set by hand while a 5-frame wait runs, so removal has to wait for the wait.
  overlay->scriptReader->endNovel = 1;
  overlay->scriptReader->waitFrames = 5;
  frames(5);
  EXPECT_EQ(story(), overlay);
  // The sixth frame removes the overlay; the scene left in slot 0 becomes the top and gets its
  // update flag set.
  frames(1);
  EXPECT_EQ(top(), game.sceneStack->slots[0]);
  EXPECT_EQ(game.sceneStack->slots[1], nullptr);
  EXPECT_EQ(game.sceneStack->slots[0]->updateFlag, 1);

  NovelSceneController* battleStart = openBottom("t.txt");
  battleStart->scriptReader->stageNumber = 3;
  // A stage number hands over to battle on the very next frame, despite the same 5-frame wait.
  battleStart->scriptReader->waitFrames = 5;
  frames(1);
  ASSERT_EQ(handOvers().size(), 1u);
  EXPECT_EQ(handOvers()[0].kind, "battle");
  EXPECT_EQ(handOvers()[0].arg, "STAGE3");
  EXPECT_EQ(story(), nullptr);
}

TEST_F(NovelSceneTest, HandOverCommands) {
  // Each script holds a single command, with the hand-over kind and argument it must make; the
  // battle argument is STAGE followed by the number, and シミュレーションシーン gives STAGE1.
  struct Case {
    const char* script;
    const char* kind;
    const char* arg;
  } cases[] = {
      {"@戦闘開始 12\r\n", "battle", "STAGE12"},    {"@シミュレーションシーン\r\n", "battle", "STAGE1"},
      {"@ステージセレクト\r\n", "stageSelect", ""}, {"@タイトルへ戻る\r\n", "title", ""},
      {"@ジャンプ b.txt\r\n", "stageSelect", ""},
  };
  // b.txt is the jump target; its own command makes the jump case end in a stage select.
  script("b.txt", "@ステージセレクト\r\n");
  for (const Case& c : cases) {
    handOvers().clear();
    script("t.txt", c.script);
    openBottom("t.txt");
    // Three frames let each one-command script run, and each must cause exactly one hand-over.
    frames(3);
    ASSERT_EQ(handOvers().size(), 1u) << c.script;
    EXPECT_EQ(handOvers()[0].kind, c.kind) << c.script;
    EXPECT_EQ(handOvers()[0].arg, c.arg) << c.script;
  }
}

TEST_F(NovelSceneTest, RemoveCommandEndsAnOverlayAndClearsOverlayActive) {
  script("t.txt", "A@ノベルシーン消去\r\n");
  openOverlay("t.txt");
  EXPECT_TRUE(session().overlayActive);
  frames(2);
  EXPECT_FALSE(session().overlayActive);
  // The flag clears a frame before the scene leaves: the command runs in frame 2 and the overlay
  // is gone in frame 3.
  EXPECT_NE(story(), nullptr);
  frames(1);
  EXPECT_EQ(story(), nullptr);
  EXPECT_EQ(game.sceneStack->slots[1], nullptr);
}

TEST_F(NovelSceneTest, ScriptThatCannotBeReadHandsOver) {
  script("empty.txt", "");
  // An empty script is treated like a missing one.
  for (const char* name : {"missing.txt", "empty.txt"}) {
    handOvers().clear();
    openBottom(name);
    frames(1);
    ASSERT_EQ(handOvers().size(), 1u) << name;
    EXPECT_EQ(handOvers()[0].kind, "title") << name;

    // As an overlay, the same script is simply removed after one frame, leaving its slot empty.
    openOverlay(name);
    frames(1);
    EXPECT_EQ(story(), nullptr) << name;
    EXPECT_EQ(game.sceneStack->slots[1], nullptr) << name;
  }
}

TEST_F(NovelSceneTest, ClicksActOnReleaseLeftAsSpaceRightAsM) {
  script("t.txt", "ABCDEFGHIJKLMNOP");
  openBottom("t.txt");
  frames(2);
  MessageLayer* window = sceneData().messageWindow;
  ASSERT_GT(window->alpha, 0);

  // Pressing does nothing; both buttons act on the frame they are let go.
  dxtest::setMouse(10, 10, MOUSE_LEFT);
  frames(1);
  EXPECT_EQ(reader().skipLevel, SKIP_NONE);
  dxtest::setMouse(10, 10, 0);
  frames(1);
  EXPECT_EQ(reader().skipLevel, SKIP_ARMED);

  // A right release queues one more track on the window, a fade to alpha 0; 15 frames later the
  // window and the name window are hidden, and tapping M brings the window back to 255.
  size_t tracks = window->tracks.size();
  dxtest::setMouse(10, 10, MOUSE_RIGHT);
  frames(1);
  EXPECT_EQ(window->tracks.size(), tracks);
  dxtest::setMouse(10, 10, 0);
  frames(1);
  ASSERT_EQ(window->tracks.size(), tracks + 1);
  EXPECT_EQ(window->tracks.back()->target[TWEEN_ALPHA], 0);
  frames(15);
  EXPECT_EQ(window->alpha, 0);
  EXPECT_EQ(sceneData().nameWindow->alpha, 0);
  tap(DIK_M);
  frames(15);
  EXPECT_EQ(window->alpha, 255);
}

TEST_F(NovelSceneTest, EndingWithoutAMovieStillHandsOverAndSaves) {
  script("t.txt", "@エンディング\r\n");
  script("解放メッセージ.txt", "解放");
  openBottom("t.txt");
  frames(2);
  // With no movie file, two frames are enough for the ending to save the seen flag and switch to
  // the release message script.
  ASSERT_NE(story(), nullptr);
  EXPECT_EQ(story()->scriptName, "解放メッセージ.txt");
  EXPECT_EQ(systemData.flags[SAVE_FLAG_ENDING_SEEN], 1);
  EXPECT_TRUE(testsupport::fileExists("SYSTEM_DATA.bin"));
}

class EndingMovieTest : public NovelSceneTest {
 protected:
  void SetUp() override {
    NovelSceneTest::SetUp();
    // A movie of the test's own, three seconds long: it runs through every
    // frame of these tests.
    const std::filesystem::path movie = std::filesystem::path(dir->path()) / dxNativePath(kEndingMovie);
    std::filesystem::create_directories(movie.parent_path());
    ASSERT_TRUE(encode::writeOgv(
        movie.string(), 64, 48, 10, 30,
        [](int i, std::vector<uint32_t>& rgba) {
          // Each frame is filled with one colour that changes with the frame index i, so frames
          // differ.
          rgba.assign(64 * 48, 0xFF000000u | static_cast<uint32_t>(i * 8));
        },
        22050, std::vector<int16_t>(22050 * 3, 0)));
    script("t.txt", "@エンディング\r\n");
    script("解放メッセージ.txt", "解放");
  }
};

TEST_F(EndingMovieTest, FirstViewingCannotBeSkipped) {
  openBottom("t.txt");
  dxtest::enableTrace(true);
  frames(2);
  // The movie's current frame is drawn from the update, over the whole screen.
  bool drawn = false;
  for (const auto& call : dxtest::drawTrace()) {
    // Only an image call with the movie's handle, placed at (0, 0), counts.
    drawn = drawn ||
            (call.op == "image" && call.handle == story()->movieHandle && call.x[0] == 0 && call.y[0] == 0);
  }
  EXPECT_TRUE(drawn);
  EXPECT_GT(story()->movieHandle, 0);
  // Neither key may end a first viewing: the scene stays on t.txt with ending still set.
  for (int key : {DIK_Z, DIK_X}) {
    tap(key);
    ASSERT_NE(story(), nullptr);
    EXPECT_EQ(story()->scriptName, "t.txt");
    EXPECT_EQ(reader().ending, 1);
  }
  // The seen flag stays clear while the movie still plays.
  EXPECT_EQ(systemData.flags[SAVE_FLAG_ENDING_SEEN], 0);
}

TEST_F(EndingMovieTest, SeenEndingSkipsOnOnePressSavesAndOpensTheReleaseMessage) {
  // The flag is set beforehand, so this viewing counts as a repeat, which a single held X ends.
  systemData.flags[SAVE_FLAG_ENDING_SEEN] = 1;
  openBottom("t.txt");
  frames(3);
  EXPECT_EQ(story()->scriptName, "t.txt");
  EXPECT_EQ(reader().ending, 1);
  dxtest::setKey(DIK_X, true);
  frames(1);
  ASSERT_NE(story(), nullptr);
  EXPECT_EQ(story()->scriptName, "解放メッセージ.txt");
  EXPECT_TRUE(testsupport::fileExists("SYSTEM_DATA.bin"));
}

TEST_F(NovelSceneTest, DebugKeysPlayTheEndingAndReload) {
  script("t.txt", "ABCDEF");
  script("解放メッセージ.txt", "解放");
  openBottom("t.txt");
  frames(3);
  // With debugMode set, R restarts t.txt from its first unit, and E runs the ending, which with no
  // movie here goes straight to the release message.
  session().debugMode = true;
  tap(DIK_R);
  EXPECT_EQ(story()->scriptName, "t.txt");
  EXPECT_EQ(line(0), "A");  // started over
  tap(DIK_E);
  EXPECT_EQ(story()->scriptName, "解放メッセージ.txt");
}

// Returns the first call with that op, or nullptr; the pointer refers to an element of the trace,
// so it is read before the trace is cleared.
const dxtest::DrawCall* findDraw(const std::string& op) {
  for (const auto& call : dxtest::drawTrace()) {
    if (call.op == op) return &call;
  }
  return nullptr;
}

TEST_F(NovelSceneTest, NarrationBandFollowsTheWindowUpTo80ThenStays) {
  script("t.txt", "AB@p");
  // The window starts at alpha 40, below the band's cap, before any frame runs.
  openBottom("t.txt")->novelData()->messageWindow->alpha = 40;
  frames(4);
  dxtest::enableTrace(true);
  struct Step {
    double windowAlpha;
    int band;
    int switch5;
  } steps[] = {{40, 40, 0}, {200, 80, 1}, {0, 80, 1}};
  for (const Step& s : steps) {
    sceneData().messageWindow->alpha = s.windowAlpha;
    dxtest::clearTrace();
    frames(1);
    const dxtest::DrawCall* box = findDraw("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->blendParam, s.band) << s.windowAlpha;
    EXPECT_EQ(box->y[0], 150);
    EXPECT_EQ(sceneData().commonSwitches[5], s.switch5);
    const dxtest::DrawCall* text = findDraw("text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->x[0], 120);
    EXPECT_EQ(text->y[0], 200);
    // The text itself fades with the window's own alpha, not with the capped band.
    EXPECT_EQ(text->blendParam, static_cast<int>(s.windowAlpha));
    EXPECT_EQ(text->text, "AB");
  }
}

TEST_F(NovelSceneTest, WindowLayoutAndSpeakerName) {
  script("t.txt", "@コモンスイッチオン 1\r\n[AB]X@rY@p");
  openBottom("t.txt");
  frames(8);
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  frames(1);
  std::vector<std::tuple<std::string, int, int>> texts;
  for (const auto& call : dxtest::drawTrace()) {
    if (call.op == "text") texts.emplace_back(call.text, call.x[0], call.y[0]);
  }
  // Without a window picture the window is 0 x 0 at (400, 588): name at 440 + 80 - 9.6 - 5.
  const std::vector<std::tuple<std::string, int, int>> expected = {
      {"AB", 505, 385}, {"X", 80, 450}, {"Y", 80, 480}};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(findDraw("box"), nullptr);
}

TEST_F(NovelSceneTest, AnEmptySpeakerBracketHidesTheNameWindowAndTheName) {
  picture("Resource/画像/システム関連/ネームウィンドウ.png", 160, 40);
  script("t.txt", "@コモンスイッチオン 1\r\n[AB]X@p[]Y@p");
  openBottom("t.txt");
  for (int n = 0; n < 20 && !reader().pageWait; ++n) frames(1);
  const int nameWindow = sceneData().nameWindow->images.at(0);
  auto shown = [&] {
    dxtest::clearTrace();
    frames(1);
    int pictures = 0, names = 0;
    for (const auto& call : dxtest::drawTrace()) {
      pictures += call.op == "image" && call.handle == nameWindow;
      // y 385 is where the speaker name is drawn, as in the layout test.
      names += call.op == "text" && call.y[0] == 385;
    }
    return std::make_pair(pictures, names);
  };
  dxtest::enableTrace(true);
  EXPECT_EQ(shown(), std::make_pair(1, 1));
  // Z is held until the second page shows Y, which comes after the empty bracket.
  dxtest::setKey(DIK_Z, true);
  for (int n = 0; n < 20 && line(0) != "Y"; ++n) frames(1);
  dxtest::setKey(DIK_Z, false);
  ASSERT_EQ(line(0), "Y");
  EXPECT_EQ(shown(), std::make_pair(0, 0));
}

TEST_F(NovelSceneTest, PortraitsCrossFadeInTheFirstFiveSlotsOnly) {
  // The test's own pictures, and every step waits for the state it needs
  // rather than counting frames.
  picture("Resource/画像/立ち絵/ペムリン.png", 300, 560);
  picture("Resource/画像/立ち絵/ミリア.png", 300, 560, 0xFF3080C0);
  // Slots 0 and 5 each get two portraits before the first page wait, so each has an outgoing copy
  // in its sub-layer; the page after it changes slot 0 a third time.
  script("t.txt",
         "@キャラ追加 7\r\n@立ち絵 0 ペムリン.png\r\n@立ち絵 0 ミリア.png\r\n"
         "@立ち絵 5 ペムリン.png\r\n@立ち絵 5 ミリア.png\r\n@p@立ち絵 0 ペムリン.png\r\n@p");
  openBottom("t.txt");
  for (int n = 0; n < 20 && !reader().pageWait; ++n) ASSERT_NO_FATAL_FAILURE(frames(1));
  ASSERT_EQ(reader().pageWait, 1);
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  ASSERT_NO_FATAL_FAILURE(frames(1));
  const auto& chars = sceneData().characters;
  ASSERT_EQ(chars[0]->images.size(), 1u);
  ASSERT_EQ(chars[0]->subLayer->images.size(), 1u);
  struct Expect {
    int handle;
    int blend;
    bool drawn;
  } expects[] = {
      {chars[0]->images[0], static_cast<int>(chars[0]->alpha), true},
      {chars[0]->subLayer->images[0], 255 - static_cast<int>(chars[0]->alpha), true},
      {chars[5]->images[0], static_cast<int>(chars[5]->alpha), true},
      {chars[5]->subLayer->images[0], 0, false},
  };
  for (const Expect& e : expects) {
    const dxtest::DrawCall* found = nullptr;
    for (const auto& call : dxtest::drawTrace()) {
      // If a handle is drawn more than once, the last rotated call is the one checked.
      if (call.op == "rotated" && call.handle == e.handle) found = &call;
    }
    // Slot 5's outgoing copy must not be drawn at all, since only the first five slots cross-fade.
    ASSERT_EQ(found != nullptr, e.drawn) << e.handle;
    if (!found) continue;
    // Slot 0's two halves blend as alpha and 255 - alpha; at alpha 100, for example, they blend as
    // 100 and 155.
    EXPECT_EQ(found->blendParam, e.blend);
    EXPECT_EQ(found->r, 180);  // nobody speaks yet: dimmed
    EXPECT_EQ(found->x[0], 100);
    EXPECT_EQ(found->y[0], 0);
  }
  EXPECT_GT(chars[0]->alpha, 0);
  EXPECT_LT(chars[0]->alpha, 255);

  // The advance releases the page and runs the third change in the same
  // frame; it frees the picture that went out with the second.
  const int firstOut = chars[0]->subLayer->images[0];
  const int secondOut = chars[0]->images[0];
  dxtest::setKey(DIK_Z, true);
  ASSERT_NO_FATAL_FAILURE(frames(1));
  dxtest::setKey(DIK_Z, false);
  EXPECT_EQ(chars[0]->name, "ペムリン.png");
  int w = 0, h = 0;
  // A width of 0 is taken as the sign that the first outgoing picture was freed.
  dxGetImageSize(firstOut, &w, &h);
  EXPECT_EQ(w, 0);
  ASSERT_EQ(chars[0]->subLayer->images.size(), 1u);
  EXPECT_EQ(chars[0]->subLayer->images[0], secondOut);
  dxGetImageSize(secondOut, &w, &h);
  EXPECT_EQ(w, 300);
}

TEST_F(NovelSceneTest, MessageWindowSitsCentredAboveTheBottomEdge) {
  picture("Resource/画像/システム関連/メッセージウィンドウ.png", 760, 175);
  // The window picture is loaded twice, yet the layer must still hold a single image.
  script("t.txt", "@フレームロード\r\n@フレームロード\r\nA");
  openBottom("t.txt");
  frames(3);
  MessageLayer* window = sceneData().messageWindow;
  int w = 0, h = 0;
  ASSERT_EQ(window->images.size(), 1u);  // loaded once
  dxGetImageSize(window->images[0], &w, &h);
  ASSERT_EQ(w, 760);
  // Centred on an 800-pixel screen: (800 - 760) / 2 = 20; with the bottom edge at 588, y = 588 -
  // 175 = 413.
  EXPECT_EQ(window->x, (800 - 760) / 2);
  EXPECT_EQ(window->y, 588 - 175);
}

// Bad scripts: none may crash or write outside the scene's arrays.
TEST_F(NovelSceneTest, MalformedScriptsRunWithoutACrash) {
  const std::string cases[] = {
      "@",
      "@@@@",
      "[",
      std::string("[").append(300, 'n'),
      "[" + std::string(300, 'n') + "]after",
      std::string("\x82"),
      std::string("AB\x82"),
      std::string("AB\0CD", 5),
      std::string(2000, '\xe0'),
      std::string(3000, 'a'),
      "@立ち絵",
      "@立ち絵 ",
      "@立ち絵\n",
      "@ウェイト",
      "@ウェイト -1",
      "@ジャンプ",
      "@ジャンプ ",
      "@ジャンプ loop.txt\r\n",
      "@ジャンプ missing.txt\r\n",
      "@キャラ追加 99999999999\r\n@キャラ追加 -5\r\n",
      "@移動 0 1e300 -1e300 1e300\r\n@移動 0 1e300 -1e300 1e300\r\n@キャラズーム 1 1e300 1e300\r\n",
      "@キャラ位置 0 2147483647 -2147483648\r\n@移動 0 1000000 1000000 0\r\n",
      "@コモンスイッチオン 99999999999999999999\r\n",
      std::string("@名前 0 ").append(5000, 'x').append("\r\n"),
      "@フォント 100000000\r\n",
      "@背景 \r\n@背景\r\n@効果音\r\n@音楽\r\n",
      "@加速度 77\r\n@移動 0 5 5 100\r\nAB",
      "@メッセージフェードイン -1\r\n@はいけい -7\r\n",
  };
  // loop.txt jumps to itself, so the jump case that names it loops on every step.
  script("loop.txt", "@ジャンプ loop.txt\r\n");
  int run = 0;
  for (const std::string& body : cases) {
    // run is raised before the test, so the 2nd, 4th and further cases get x@r before the 40 y and
    // the closing @r@p.
    script("bad.txt", body + std::string(++run % 2 ? "" : "x@r") + std::string(40, 'y') + "@r@p");
    openBottom("bad.txt");
    for (int i = 0; i < 40; ++i) {
      // Control is held on two frames of every three, and Z is pressed on every other frame, so
      // waits, skips and advances all mix.
      dxtest::setKey(DIK_LCONTROL, i % 3 != 0);
      dxtest::setKey(DIK_Z, i % 2 == 0);
      frames(1);
      NovelSceneController* s = story();
      // A case that hands over leaves no story scene, and the checks end there.
      if (!s) break;
      const NovelSceneData& d = *s->novelData();
      ASSERT_GE(d.line, 0);
      ASSERT_LT(d.line, STORY_TEXT_LINES);
      ASSERT_LT(std::strlen(d.text[d.line]), 60u);
      ASSERT_LT(std::strlen(d.speakerName), static_cast<size_t>(SPEAKER_NAME_CAPACITY));
    }
    // Keys are cleared so that no held key carries into the next case.
    dxtest::clearKeys();
  }
}

}  // namespace
