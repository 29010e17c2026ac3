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
#include "shell/session.h"
#include "shell/layer.h"
#include "shell/system_data.h"

namespace {

using namespace battletest;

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
  void TearDown() override {
    dxtest::enableTrace(false);
    BattleScene::TearDown();
  }

  // One frame of the sequence at frame t of it, with Z pressed or not.
  int frame(int t, bool z = false) {
    session().activeFrameCount = static_cast<uint32_t>(1000 + t);
    game.keyCount[DIK_Z] = z ? 1 : 0;
    const int done = screen.updateResult();
    game.keyCount[DIK_Z] = 0;
    return done;
  }

  // Blend alpha of the texts drawn with this text (-1 when not drawn).
  int alphaOf(const std::string& text) {
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    screen.drawResult(font, font);
    dxtest::enableTrace(false);
    for (const auto& c : dxtest::drawTrace())
      if (c.op == "text" && c.text == text) return c.blendParam;
    return -1;
  }

  int font = -1;
  StageRecord record{"STAGE2"};
  ResultScreen screen{&record};
};

TEST_F(ResultSequence, LinesFadeInAndTheTotalGradeWaitsForFrame300) {
  EXPECT_EQ(frame(0), 0);
  EXPECT_EQ(record.grades[4], GRADE_S);  // evaluated when the sequence began
  EXPECT_EQ(frame(100), 0);
  EXPECT_EQ(alphaOf("総合評価"), 0);  // 10 * 100 - 2000 clamps to 0
  EXPECT_EQ(alphaOf("リーダーユニット"), 0);
  EXPECT_EQ(screen.lineAlphas[0], 800);
  EXPECT_EQ(frame(299), 0);
  EXPECT_GE(alphaOf("総合評価"), 255);
  EXPECT_EQ(alphaOf("S"), 0);  // the letter: not before frame 300
  EXPECT_EQ(frame(300), 0);
  EXPECT_EQ(alphaOf("S"), 255);
}

TEST_F(ResultSequence, ZBeforeFrame341DoesNothingThenNoTitleEndsOnTheNextFrame) {
  frame(0);
  EXPECT_EQ(frame(340, true), 0);
  EXPECT_EQ(screen.resultPhase, RESULT_LINES);
  EXPECT_EQ(alphaOf("セーブデータを保存しました。"), -1);
  EXPECT_EQ(frame(341), 0);
  EXPECT_EQ(alphaOf("セーブデータを保存しました。"), 255);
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
  EXPECT_TRUE(dxtest::drawTrace().empty());
}

TEST_F(ResultSequence, TitlesFadeInOneAfterAnotherAndZEndsOnlyOnceAllShow) {
  screen.titlesWon = {"ひとりでできるもん", "クリスタルマスター"};
  frame(0);
  frame(341, true);
  EXPECT_EQ(frame(342), 0);
  ASSERT_EQ(screen.titleAlphas.size(), 2u);
  EXPECT_EQ(screen.titleYs, (std::vector<int>{248, 278}));
  EXPECT_EQ(screen.titleXs, (std::vector<int>{200, 200}));
  EXPECT_EQ(screen.titleAlphas, (std::vector<int>{5, 0}));
  EXPECT_EQ(alphaOf("新たな称号を獲得しました。"), 255);
  int t = 343;
  while (screen.titleAlphas[0] < 255) frame(t++);
  EXPECT_EQ(screen.titleAlphas[1], 0);
  EXPECT_EQ(frame(t++, true), 0);  // the second title still fades in
  EXPECT_EQ(alphaOf("セーブデータを保存しました。"), -1);
  while (screen.titleAlphas[1] < 255) frame(t++);
  EXPECT_EQ(alphaOf("・クリスタルマスター"), 255);
  EXPECT_EQ(alphaOf("セーブデータを保存しました。"), 255);
  EXPECT_EQ(frame(t++, true), 1);
  EXPECT_EQ(screen.resultPhase, RESULT_DONE);
}

TEST_F(ResultSequence, TheWindowFadesInAtTheStartAndOutWhenDismissed) {
  ASSERT_NE(screen.resultWindow, nullptr);
  EXPECT_EQ(screen.resultWindow->alpha, 0);
  EXPECT_EQ(screen.resultWindow->x, 200);
  EXPECT_EQ(screen.resultWindow->y, 100);
  frame(0);
  const size_t tracks = screen.resultWindow->tracks.size();
  EXPECT_GE(tracks, 1u);
  frame(341, true);
  EXPECT_EQ(screen.resultWindow->tracks.size(), tracks + 1);
}

}  // namespace
