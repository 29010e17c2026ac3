// The result screen's timed sequence and what it draws at each step.
#include "battle/results/result_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/sim_scene_data.h"
#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/layer.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {

using namespace battletest;

// The fixture's record meets every criterion, so the total grade is S. frame and alphaOf step the
// sequence to a chosen frame and read back what one draw produced.
class ResultSequence : public BattleScene {
 protected:
  void SetUp() override {
    BattleScene::SetUp();
    record.targets[0] = 5;
    record.turn = 5;  // every criterion met: S
    screen.createResultWindow();
    session().activeFrameCount = 1000;
    font = dxCreateFont(nullptr, 20, 3, FONT_ANTIALIAS, -1, -1, 0, -1);
  }
  // Tracing is switched off before the base teardown, so an assertion that fails mid-trace does
  // not leave it on for later tests.
  void TearDown() override {
    dxtest::enableTrace(false);
    BattleScene::TearDown();
  }

  // One frame of the sequence at frame t of it, with Z pressed or not.
  int frame(int t, bool z = false) {
    // Frame t of the sequence is the base count of 1000 set in SetUp, plus t.
    session().activeFrameCount = static_cast<uint32_t>(1000 + t);
    // Z is held only for this one update and released afterwards, so the next call sees it up
    // unless asked again.
    game.keyCount[DIK_Z] = z ? 1 : 0;
    const int done = screen.updateResult();
    game.keyCount[DIK_Z] = 0;
    return done;
  }

  // Blend alpha of the texts drawn with this text (-1 when not drawn).
  int alphaOf(const std::string& text) {
    // Returns the blend parameter of the first text call that matches exactly, so a string drawn
    // twice reports its first drawing.
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    screen.drawResult(font, font);
    dxtest::enableTrace(false);
    for (const auto& c : dxtest::drawTrace())
      if (c.op == "text" && c.text == text) return c.blendParam;
    return -1;
  }

  int font = -1;
  // record is declared before screen, so it is already constructed when screen is given its
  // address.
  StageRecord record{"STAGE2"};
  ResultScreen screen{&record};
};

TEST_F(ResultSequence, LinesFadeInAndTheTotalGradeWaitsForFrame300) {
  EXPECT_EQ(frame(0), 0);
  EXPECT_EQ(record.grades[4], GRADE_S);  // evaluated when the sequence began
  EXPECT_EQ(frame(100), 0);
  EXPECT_EQ(alphaOf("総合評価"), 0);  // 10 * 100 - 2000 clamps to 0
  EXPECT_EQ(alphaOf("リーダーユニット"), 0);
  // The stored line alpha is not capped at 255.
  EXPECT_EQ(screen.lineAlphas[0], 800);
  EXPECT_EQ(frame(299), 0);
  // 10 * 299 - 2000 = 990 by the same rule, so the label is fully shown.
  EXPECT_GE(alphaOf("総合評価"), 255);
  EXPECT_EQ(alphaOf("S"), 0);  // the letter: not before frame 300
  EXPECT_EQ(frame(300), 0);
  EXPECT_EQ(alphaOf("S"), 255);
}

TEST_F(ResultSequence, TheTotalGradeLetterShakesForItsFirstFourFrames) {
  struct Case {
    int t, offset;
  };
  // Begun on frame 1001: odd frames push the letter one pixel until t = 304.
  const Case cases[] = {{300, 1}, {301, 0}, {302, 1}, {303, 0}, {304, 0}, {305, 0}, {306, 0}, {334, 0}};
  // Frame t here is 1001 + t. So t = 300 and 302 land on odd frames 1301 and 1303 and shake. t =
  // 304 is also odd, but it falls past the four-frame window.
  session().activeFrameCount = 1001;
  screen.updateResult();
  for (const Case& c : cases) {
    session().activeFrameCount = static_cast<uint32_t>(1001 + c.t);
    screen.updateResult();
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    screen.drawResult(font, font);
    dxtest::enableTrace(false);
    const auto& calls = dxtest::drawTrace();
    const auto it = std::find_if(calls.begin(), calls.end(),
                                 [](const dxtest::DrawCall& d) { return d.op == "text" && d.text == "S"; });
    ASSERT_NE(it, calls.end()) << c.t;
    // Both coordinates take the same offset from the resting position (460, 430).
    EXPECT_EQ(it->x[0], 460 + c.offset) << c.t;
    EXPECT_EQ(it->y[0], 430 + c.offset) << c.t;
  }
}

TEST_F(ResultSequence, ZBeforeFrame341DoesNothingThenNoTitleEndsOnTheNextFrame) {
  frame(0);
  // Z before frame 341 is ignored: the phase stays on the lines, and the saved message is not
  // drawn yet.
  EXPECT_EQ(frame(340, true), 0);
  EXPECT_EQ(screen.resultPhase, RESULT_LINES);
  EXPECT_EQ(alphaOf("セーブデータを保存しました。"), -1);
  EXPECT_EQ(frame(341), 0);
  EXPECT_EQ(alphaOf("セーブデータを保存しました。"), 255);
  // Z after the message shows moves to RESULT_TITLES and clears every line alpha. With no titles
  // won, the very next frame returns 1.
  EXPECT_EQ(frame(342, true), 0);
  EXPECT_EQ(screen.resultPhase, RESULT_TITLES);
  for (int a : screen.lineAlphas) EXPECT_EQ(a, 0);
  EXPECT_EQ(frame(343), 1);
}

TEST_F(ResultSequence, DismissedWithNoTitleNothingMoreIsDrawn) {
  frame(0);
  frame(341, true);
  ASSERT_EQ(screen.resultPhase, RESULT_TITLES);
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  screen.drawResult(font, font);
  dxtest::enableTrace(false);
  // Once dismissed without titles, a draw issues no calls at all.
  EXPECT_TRUE(dxtest::drawTrace().empty());
}

TEST_F(ResultSequence, TitlesFadeInOneAfterAnotherAndZEndsOnlyOnceAllShow) {
  screen.titlesWon = {"ひとりでできるもん", "クリスタルマスター"};
  frame(0);
  frame(341, true);
  EXPECT_EQ(frame(342), 0);
  ASSERT_EQ(screen.titleAlphas.size(), 2u);
  // Titles stack from y = 248 in steps of 30, all at x = 200.
  EXPECT_EQ(screen.titleYs, (std::vector<int>{248, 278}));
  EXPECT_EQ(screen.titleXs, (std::vector<int>{200, 200}));
  // After one frame the first title is at 5 and the second waits at 0; the second starts only once
  // the first reaches 255.
  EXPECT_EQ(screen.titleAlphas, (std::vector<int>{5, 0}));
  EXPECT_EQ(alphaOf("新たな称号を獲得しました。"), 255);
  int t = 343;
  while (screen.titleAlphas[0] < 255) frame(t++);
  EXPECT_EQ(screen.titleAlphas[1], 0);
  // Z is refused while any title is still fading, and the saved message stays hidden until both
  // are full.
  EXPECT_EQ(frame(t++, true), 0);  // the second title still fades in
  EXPECT_EQ(alphaOf("セーブデータを保存しました。"), -1);
  while (screen.titleAlphas[1] < 255) frame(t++);
  // Each title is drawn with a leading ・ before its name.
  EXPECT_EQ(alphaOf("・クリスタルマスター"), 255);
  EXPECT_EQ(alphaOf("セーブデータを保存しました。"), 255);
  EXPECT_EQ(frame(t++, true), 1);
  EXPECT_EQ(screen.resultPhase, RESULT_DONE);
}

// Each line compares one record value with its target: turn 6 against 5, two allies lost against
// 0, 14 damage taken against 10, and a best magic of 12 against 30.
TEST_F(ResultSequence, EveryLineShowsItsCountAndGradeInPlace) {
  record.targets[0] = 5;
  record.turn = 6;  // one over: A
  record.targets[1] = 0;
  record.alliesLost = 2;  // B
  record.targets[2] = 10;
  record.defendedDamage = 14;  // C
  record.targets[3] = 30;
  record.maxMagicDamage = 12;  // far short: D
  frame(0);
  // By frame 330 every line and the total are at full alpha, and the letter's shake is over, so it
  // rests at (460, 430).
  frame(330);
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  screen.drawResult(font, font);
  dxtest::enableTrace(false);
  struct Line {
    const char* text;
    int x, y;
  };
  // 12 + 4 + 2 + 0 = 18: a C total.
  const Line lines[] = {
      {"クリアターン数　　　6　[A]", 240, 180},
      {"味方戦闘不能数　　　2　[B]", 240, 220},
      {"リーダーユニット", 240, 260},
      {"　　　被ダメージ　　14　[C]", 240, 280},
      {"結晶魔法", 240, 320},
      {"　　最大ダメージ　　12　[D]", 240, 340},
      {"総合評価", 280, 430},
      {"C", 460, 430},
  };
  // Each string is matched whole, full-width spaces included, so the count and bracketed grade are
  // part of the checked text.
  const auto& calls = dxtest::drawTrace();
  for (const Line& l : lines) {
    const auto it = std::find_if(calls.begin(), calls.end(), [&](const dxtest::DrawCall& c) {
      return c.op == "text" && c.text == l.text;
    });
    ASSERT_NE(it, calls.end()) << l.text;
    EXPECT_EQ(it->x[0], l.x) << l.text;
    EXPECT_EQ(it->y[0], l.y) << l.text;
    EXPECT_EQ(it->blendParam, 255) << l.text;
  }
}

TEST_F(ResultSequence, TheWindowFadesInAtTheStartAndOutWhenDismissed) {
  ASSERT_NE(screen.resultWindow, nullptr);
  // The window starts invisible at (200, 100).
  EXPECT_EQ(screen.resultWindow->alpha, 0);
  EXPECT_EQ(screen.resultWindow->x, 200);
  EXPECT_EQ(screen.resultWindow->y, 100);
  frame(0);
  // Starting the sequence adds at least one track to the window, and dismissal adds exactly one
  // more.
  const size_t tracks = screen.resultWindow->tracks.size();
  EXPECT_GE(tracks, 1u);
  frame(341, true);
  EXPECT_EQ(screen.resultWindow->tracks.size(), tracks + 1);
}

}  // namespace
