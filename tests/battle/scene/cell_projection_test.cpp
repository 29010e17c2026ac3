// Where a cell lands on screen while the scroll has a fraction (during
// walks): the cursor at the cell's point, the scroll truncated toward zero
// on its own; the range marks at the exact point, the sum truncated.
#include <algorithm>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/map/map.h"
#include "battle/sim_scene_data.h"
#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/testing.h"

namespace {

using namespace battletest;

class CellProjection : public BattleScene {
 protected:
  void SetUp() override {
    BattleScene::SetUp();
    open();
    ASSERT_NO_FATAL_FAILURE(throughStartScript());
    dxSetAsyncLoad(0);
    dir.write("mark.png", kTinyPng);
  }
  void TearDown() override {
    dxtest::enableTrace(false);
    BattleScene::TearDown();
  }
  static const dxtest::DrawCall* find(const std::vector<dxtest::DrawCall>& calls, int handle) {
    for (const auto& c : calls)
      if (c.handle == handle) return &c;
    return nullptr;
  }
};

struct ProjectionCase {
  double scrollX, scrollY;
  int cursorX, cursorY;  // the cell's point
  int markX, markY;      // the exact point
};

TEST_F(CellProjection, ScrollFractionsTruncateTowardZero) {
  SimSceneData& d = sim();
  d.gridLineImage = dxLoadImage("mark.png", 0);
  d.moveRangeImage = dxLoadImage("mark.png", 0);
  // Cell (12, 9): 48 x 3 = 144 across, 29 x 21 = 609 down before the scroll.
  d.cursorX = 12;
  d.cursorY = 9;
  std::fill(std::begin(d.map->moveRange), std::end(d.map->moveRange), 0);
  d.map->moveRange[cellIndex(12, 9)] = 1;
  const ProjectionCase cases[] = {
      {-96.0, -300.0, 48, 309, 48, 309}, {-96.6, -300.4, 48, 309, 47, 308}, {-96.4, -300.6, 48, 309, 47, 308},
      {0.5, -299.5, 144, 310, 144, 309}, {-144.5, -609.5, 0, 0, 0, 0},      {-143.5, -608.5, 1, 1, 0, 0},
      {-145.5, -610.5, -1, -1, -1, -1},
  };
  for (const ProjectionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "scroll " << c.scrollX << ", " << c.scrollY);
    d.scrollX = c.scrollX;
    d.scrollY = c.scrollY;
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    battle->draw->draw(NATURAL);
    const std::vector<dxtest::DrawCall> calls = dxtest::drawTrace();
    dxtest::enableTrace(false);
    const dxtest::DrawCall* cursor = find(calls, d.gridLineImage);
    const dxtest::DrawCall* mark = find(calls, d.moveRangeImage);
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(cursor->x[0], c.cursorX);
    EXPECT_EQ(cursor->y[0], c.cursorY);
    EXPECT_EQ(mark->x[0], c.markX);
    EXPECT_EQ(mark->y[0], c.markY);
  }
}

}  // namespace
