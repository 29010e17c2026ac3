// The battle frame's barriers, dimmed units, walker and Jack's cursor, and the
// unit menu's upward skip.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/scene/sim_scene_draw.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/scene_factory.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "support/headless.h"

namespace {

using namespace battletest;

// The fixture opens a battle past its start script and gives every unit its own 1-pixel idle
// pictures, so a draw call can be matched to its unit by handle. It then turns on the draw trace,
// which TearDown turns off before the base teardown.
class BattleFrame : public BattleScene {
 protected:
  void SetUp() override {
    BattleScene::SetUp();
    open();
    ASSERT_NO_FATAL_FAILURE(throughStartScript());
    dxSetAsyncLoad(0);
    for (Unit* u : sim().units) {
      for (int& f : u->idleFrontFrames) f = picture();
      for (int& f : u->idleBackFrames) f = picture();
    }
    dxtest::enableTrace(true);
  }

  void TearDown() override {
    dxtest::enableTrace(false);
    BattleScene::TearDown();
  }

  int picture() {
    // The counter is static, so every call in the process writes a new file name, even across
    // tests.
    static int n = 0;
    const std::string path = "pic" + std::to_string(n++) + ".png";
    dir.write(path, kTinyPng);
    return dxLoadImage(path.c_str(), 0);
  }

  std::vector<dxtest::DrawCall> drawFrame(int state) {
    // The frame count is pinned at 0 so animations driven by it draw the same way on every call.
    session().activeFrameCount = 0;
    dxtest::clearTrace();
    battle->draw->draw(state);
    return dxtest::drawTrace();
  }

  static std::vector<dxtest::DrawCall> callsOf(const std::vector<dxtest::DrawCall>& calls, int handle) {
    std::vector<dxtest::DrawCall> out;
    for (const auto& c : calls)
      if (c.handle == handle) out.push_back(c);
    return out;
  }
};

// The barrier value on one cell picks the band picture: 1 and 2 give band 1, 3 and 5 give band 2,
// 6 gives band 3, 9 gives band 4, and 12 and 9999 give band 5. The crystal cell value gives band
// 1. Bands 3 to 5 add a front part drawn at the same point, 70 pixels above the cell.
TEST_F(BattleFrame, BarriersPickTheirBandPictureAlphaAndFrontPart) {
  SimSceneData& d = sim();
  for (int& f : d.crystalRangeImages) f = picture();
  const int x = d.cursorX, y = d.cursorY - 1;  // on screen
  // Cell (x, y) projects to 48·(x−y) and 29·(x+y) on screen, plus the scroll truncated to int. The
  // same projection recurs throughout these tests.
  const int px = 48 * (x - y) + static_cast<int>(d.scrollX), py = 29 * (x + y) + static_cast<int>(d.scrollY);
  struct Case {
    int v, back, front;  // front -1: no front part
  };
  const Case cases[] = {
      {1, CRYSTAL_RANGE_1, -1},
      {2, CRYSTAL_RANGE_1, -1},
      {3, CRYSTAL_RANGE_2, -1},
      {5, CRYSTAL_RANGE_2, -1},
      {6, CRYSTAL_RANGE_3, CRYSTAL_RANGE_3_FRONT},
      {9, CRYSTAL_RANGE_4, CRYSTAL_RANGE_4_FRONT},
      {12, CRYSTAL_RANGE_5, CRYSTAL_RANGE_5_FRONT},
      {9999, CRYSTAL_RANGE_5, CRYSTAL_RANGE_5_FRONT},
      {BARRIER_CRYSTAL_CELL, CRYSTAL_RANGE_1, -1},
  };
  for (const Case& c : cases) {
    d.map->barrier[cellIndex(x, y)] = c.v;
    battle->simDraw()->markerPulsePhase = 0.3;  // the frame adds 0.02 before drawing
    const auto calls = drawFrame(NATURAL);
    // Worked alpha at phase 0.32: |sin 0.32|·100 ≈ 31.46. Value 1 gives int(31.46 + 20 + 3) = 54,
    // value 9 gives 78, and value 12 gives 87, capped to 80. The crystal cell adds nothing and
    // gives 51.
    const int a = c.v < BARRIER_CRYSTAL_CELL ? std::min(3 * c.v, 90) : 0;
    const int alpha = std::min(static_cast<int>(std::fabs(std::sin(0.32) * 100) + 20 + a), 80);
    int drawn = 0;
    for (int k = 0; k < CRYSTAL_RANGE_IMAGE_COUNT; ++k) {
      const auto hits = callsOf(calls, d.crystalRangeImages[k]);
      if (k != c.back && k != c.front) {
        EXPECT_TRUE(hits.empty()) << c.v << " picture " << k;
        continue;
      }
      ASSERT_EQ(hits.size(), 1u) << c.v << " picture " << k;
      EXPECT_EQ(hits[0].x[0], px);
      EXPECT_EQ(hits[0].y[0], py - 70);
      EXPECT_EQ(hits[0].blendMode, BLEND_ALPHA);
      EXPECT_EQ(hits[0].blendParam, alpha) << c.v;
      ++drawn;
    }
    // Only the expected one or two band pictures are drawn; every other band picture is absent.
    EXPECT_EQ(drawn, c.front == -1 ? 1 : 2) << c.v;
  }
  // The cell is reset so later draws see no barrier there.
  d.map->barrier[cellIndex(x, y)] = 0;
}

// At map brightness 100, a finished unit draws at that brightness (red 100) unless it is selected
// or targeted. An unfinished unit draws at 255.
TEST_F(BattleFrame, FinishedUnitsFollowADarkMapUnlessSelectedOrTargeted) {
  SimSceneData& d = sim();
  Unit& a = *d.units[0];
  Unit& b = *d.units[1];
  a.finished = b.finished = 1;
  d.map->brightness = 100;
  d.selectedUnit = 0;
  auto brightnessOf = [&](const Unit& u) {
    const auto calls = drawFrame(ATTACK);
    const auto hits = callsOf(calls, u.idleFrontFrames[0]);
    EXPECT_EQ(hits.size(), 1u);
    // −1 marks a missing draw, which the size check has already reported.
    return hits.empty() ? -1 : hits[0].r;
  };
  EXPECT_EQ(brightnessOf(a), 255);  // the selected unit
  EXPECT_EQ(brightnessOf(b), 100);
  b.targeted = 1;
  EXPECT_EQ(brightnessOf(b), 255);
  b.finished = 0;
  b.targeted = 0;
  EXPECT_EQ(brightnessOf(b), 255);  // unfinished units stay lit
  d.map->brightness = 255;
  a.finished = 0;
}

// A walking unit is drawn at its walk start plus one step, against the scroll saved for the walk.
// Neither its current cell nor the current scroll is used.
TEST_F(BattleFrame, WalkerKeepsItsScreenPlaceNudgedByOneStep) {
  SimSceneData& d = sim();
  Unit& u = *d.units[0];
  u.walking = 1;
  u.walkStart = MapCell{10, 10};
  u.cellX = 12;  // two tiles on already
  u.cellY = 10;
  u.stepX = 1.0f / 7.0f;
  u.stepY = 0.0f;
  u.facing = FACING_X_PLUS;
  for (int& f : u.walkFrontFrames) f = picture();
  d.walkScrollX = 300.5;
  d.walkScrollY = -20.25;
  // The current scroll is set away from the walk scroll, so a draw that used it would land
  // elsewhere.
  d.scrollX = 300.5 - 2 * 48 - 3 * 48.0 / 7.0;  // the map slid on
  d.scrollY = -20.25 - 2 * 29 - 3 * 29.0 / 7.0;
  const auto calls = drawFrame(MOVEING);
  const auto hits = callsOf(calls, u.walkFrontFrames[0]);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].op, "mirrored");  // facing x + 1
  const double X = 10 + 1.0f / 7.0f, Y = 10;
  // Worked: X − Y = 1/7, so 48·(1/7) ≈ 6.86 truncates to 6 and x = 300 + 6 + 8 = 314 plus offsetX.
  // Likewise y = −20 + int(29·20.14) + 8 = −20 + 584 + 8 = 572 plus offsetY.
  EXPECT_EQ(hits[0].x[0], 300 + static_cast<int>(48 * (X - Y)) + 8 + u.offsetX);
  EXPECT_EQ(hits[0].y[0], -20 + static_cast<int>(29 * (X + Y)) + 8 + u.offsetY);
  u.walking = 0;
  u.cellX = 10;
  u.stepX = 0;
}

// Choosing a target for Jack's skill marks five cells, in this order: the cursor, its left and
// right neighbours, then y+1 and y−1. In plain ATTACK, or with skillAttack off, only one grid cell
// is drawn.
TEST_F(BattleFrame, JacksSkillChoiceMarksFiveCells) {
  SimSceneData& d = sim();
  d.gridLineImage = picture();
  d.selectedUnit = 1;
  ASSERT_EQ(d.units[1]->name, "ジャック");
  d.skillAttack = 1;
  const int cx = d.cursorX, cy = d.cursorY;
  auto at = [&](int x, int y) {
    return std::pair<int, int>{48 * (x - y) + static_cast<int>(d.scrollX),
                               29 * (x + y) + static_cast<int>(d.scrollY)};
  };
  const auto hits = callsOf(drawFrame(ATTACK_CHOICE), d.gridLineImage);
  const std::pair<int, int> expected[] = {at(cx, cy), at(cx - 1, cy), at(cx + 1, cy), at(cx, cy + 1),
                                          at(cx, cy - 1)};
  ASSERT_EQ(hits.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(hits[i].x[0], expected[i].first) << i;
    EXPECT_EQ(hits[i].y[0], expected[i].second) << i;
  }
  EXPECT_EQ(callsOf(drawFrame(ATTACK), d.gridLineImage).size(), 1u);
  d.skillAttack = 0;
  EXPECT_EQ(callsOf(drawFrame(ATTACK_CHOICE), d.gridLineImage).size(), 1u);
}

TEST_F(BattleFrame, MenuSkipsUnavailableCommandsUpwardAfterUp) {
  SimSceneData& d = sim();
  Unit& u = *d.units[0];
  d.selectedUnit = 0;
  int move = -1, wait = -1;
  // move takes the first move command and wait takes the last wait command. A wait line must exist
  // for the upward search in the check below to stop on.
  for (size_t i = 0; i < u.commands.size(); ++i) {
    if (u.commands[i]->kind == CMD_MOVE && move < 0) move = static_cast<int>(i);
    if (u.commands[i]->kind == CMD_WAIT) wait = static_cast<int>(i);
  }
  ASSERT_GE(move, 0);
  ASSERT_GE(wait, 0);
  const int n = static_cast<int>(u.commands.size());
  u.hasMoved = 1;
  // From the line after the move command, UP lands on it and must go on upward.
  d.menuCursor = (move + 1) % n;
  dxtest::clearKeys();
  dxtest::setKey(DIK_UP, true);
  battle->mode = MENU;
  ASSERT_TRUE(game.iterate());
  dxtest::clearKeys();
  // The expected line is found the way the menu should find it: step up with wrap-around until
  // commandAvailable returns 1.
  int expected = (move + n - 1) % n;
  while (SimSceneData::commandAvailable(u, *u.commands[expected]) != 1) expected = (expected + n - 1) % n;
  EXPECT_EQ(d.menuCursor, expected);
  EXPECT_EQ(battle->mode, MENU);
  u.hasMoved = 0;
}

}  // namespace
