// What the battle frame shows over the map: damage pop-ups, the unit and map
// panels, the attribute chart, the guide window and the system menu.
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "battle/scene/draw/battle_panels.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/scene/sim_scene_draw.h"
#include "battle/sim_scene_data.h"
#include "battle_fixture.h"
#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/globals.h"
#include "shell/system_data.h"
#include "shell/window_layer.h"

namespace {

using namespace battletest;

// Opens a battle and swaps the scene's window, chart, cursor and guide images for tiny loaded
// pictures, so draw calls can be matched by handle; stage records are global, so they are saved
// here and put back in TearDown.
class BattlePanels : public BattleScene {
 protected:
  void SetUp() override {
    BattleScene::SetUp();
    savedRecords = systemData.stageRecords;
    open();
    ASSERT_NO_FATAL_FAILURE(throughStartScript());
    // Asynchronous loading is switched off before the pictures are loaded.
    dxSetAsyncLoad(0);
    for (int* h : {&sim().attributeChartImage, &sim().window3aImage, &sim().window2Image,
                   &sim().playerWindowImage, &sim().enemyWindowImage})
      *h = picture();
    for (int& h : sim().cursorFrames) h = picture();
    sim().guideWindow->image = picture();
  }
  void TearDown() override {
    // Tracing is turned off here as well, in case a test stopped between enableTrace and its
    // reset.
    dxtest::enableTrace(false);
    systemData.stageRecords = savedRecords;
    BattleScene::TearDown();
  }

  int picture() {
    static int n = 0;
    const std::string path = "panel" + std::to_string(n++) + ".png";
    dir.write(path, kTinyPng);
    return dxLoadImage(path.c_str(), 0);
  }

  // Sets the clock to frame and returns the calls of one traced draw in the given state.
  std::vector<dxtest::DrawCall> drawAt(int state, uint32_t frame = 100) {
    activeFrameCount = frame;
    dxtest::enableTrace(true);
    dxtest::clearTrace();
    battle->draw->draw(state);
    dxtest::enableTrace(false);
    return dxtest::drawTrace();
  }

  // The texts drawn in their own colour (not the shadow under them).
  static std::vector<dxtest::DrawCall> texts(const std::vector<dxtest::DrawCall>& calls) {
    std::vector<dxtest::DrawCall> out;
    for (const auto& c : calls)
      if (c.op == "text" && !(c.colour == 0 && c.blendParam == 200)) out.push_back(c);
    return out;
  }
  // Returns the first visible text equal to text, or null; later duplicates in the frame are not
  // looked at.
  static const dxtest::DrawCall* textOf(const std::vector<dxtest::DrawCall>& calls, const std::string& text) {
    for (const auto& c : calls)
      if (c.op == "text" && c.text == text && !(c.colour == 0 && c.blendParam == 200)) return &c;
    return nullptr;
  }
  // Counts calls of any kind that use the handle.
  static int count(const std::vector<dxtest::DrawCall>& calls, int handle) {
    int n = 0;
    for (const auto& c : calls) n += c.handle == handle ? 1 : 0;
    return n;
  }

  std::vector<StageRecord> savedRecords;
};

TEST_F(BattlePanels, APopupShowsTheHitInRedAndAUnitsEntriesFollowOneAnother) {
  SimSceneData& d = sim();
  Unit& u = *d.units[0];
  // Entries are negative; each is shown as its absolute value, one at a time.
  u.damagePopups = {-7, -3};
  battle->simDraw()->popupBounce = 0;
  auto calls = drawAt(NATURAL, 100);
  const dxtest::DrawCall* seven = textOf(calls, "7");
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->colour, dxGetColor(255, 0, 0));
  // Screen position of the unit's cell on the isometric grid, the scroll truncated to int.
  const int px = 48 * (u.cellX - u.cellY) + static_cast<int>(d.scrollX);
  const int py = 29 * (u.cellX + u.cellY) + static_cast<int>(d.scrollY);
  EXPECT_EQ(seven->x[0], px + 36);
  EXPECT_EQ(seven->y[0], py - 8);  // the first step of the bounce, doubled
  // The first frame that draws the entry becomes its start.
  EXPECT_EQ(d.popupStartFrame, 100);

  calls = drawAt(NATURAL, 159);
  EXPECT_NE(textOf(calls, "7"), nullptr);
  calls = drawAt(NATURAL, 160);  // 60 frames: the entry leaves
  EXPECT_EQ(textOf(calls, "7"), nullptr);
  // At 100 + 60 = 160 the front entry is removed, and the bounce and start frame are cleared, so
  // −3 starts its own bounce at 161.
  EXPECT_EQ(u.damagePopups, std::vector<int>{-3});
  EXPECT_EQ(battle->simDraw()->popupBounce, 0);
  EXPECT_EQ(d.popupStartFrame, 0);
  calls = drawAt(NATURAL, 161);
  ASSERT_NE(textOf(calls, "3"), nullptr);
  EXPECT_EQ(textOf(calls, "3")->x[0], px + 36);  // from its own start
}

TEST_F(BattlePanels, MapPanelDescribesTheCursorCell) {
  SimSceneData& d = sim();
  Map& m = *d.map;
  const int cell = cellIndex(d.cursorX, d.cursorY);
  // The crystal-cell barrier value shows as ∞ in place of a number.
  m.barrier[cell] = BARRIER_CRYSTAL_CELL;
  EXPECT_NE(textOf(drawAt(MOVE_CHOICE), "結界力　　 ∞"), nullptr);
  m.barrier[cell] = 5;
  auto calls = drawAt(MOVE_CHOICE);
  EXPECT_NE(textOf(calls, "結界力　　 7"), nullptr);
  EXPECT_NE(textOf(calls, "進入　　　　　×"), nullptr);  // the heroine stands there

  // A corpse is a material for revival, not for a golem.
  d.cursorX = d.cursorY = 15;
  // Guards indexing objectTable at 20 below.
  ASSERT_GE(m.objectTable.size(), 21u);
  // Both objects are marked as materials, yet only object 1 allows a golem.
  for (int o : {1, 20}) {
    m.objectTable[o]->isMaterial = 1;
    m.object[cellIndex(15, 15)] = o;
    calls = drawAt(MOVE_CHOICE);
    EXPECT_NE(textOf(calls, o == 1 ? "ゴーレム生成　○" : "ゴーレム生成　×"), nullptr) << o;
  }
  m.object[cellIndex(15, 15)] = -1;
  // Occupancy is rebuilt after the object is removed, so the entry check at (15, 15) sees an empty
  // cell.
  d.rebuildOccupancy();
  EXPECT_NE(textOf(drawAt(MOVE_CHOICE), "進入　　　　　○"), nullptr);
  // Not in the free cursor's state before the battle has begun.
  d.conditionsShown = 0;
  EXPECT_EQ(textOf(drawAt(NATURAL), "MAP DATA"), nullptr);
}

TEST_F(BattlePanels, UnitPanelFollowsTheAimingCursorOntoEnemies) {
  SimSceneData& d = sim();
  d.selectedUnit = 0;
  auto calls = drawAt(ATTACK_CHOICE);
  EXPECT_NE(textOf(calls, "名前 ペムリン"), nullptr);
  EXPECT_NE(textOf(calls, "状態　通常"), nullptr);
  // The player window is drawn once for an ally; an enemy under the cursor switches to the enemy
  // window.
  EXPECT_EQ(count(calls, d.playerWindowImage), 1);
  d.cursorX = 14;  // the bone rabbit
  calls = drawAt(ATTACK_CHOICE);
  EXPECT_NE(textOf(calls, "名前 骨兎クラブ"), nullptr);
  EXPECT_NE(textOf(calls, " 結晶破壊力   1"), nullptr);
  EXPECT_EQ(count(calls, d.enemyWindowImage), 1);
  d.cursorX = 15;  // nobody: back to the attacker
  EXPECT_NE(textOf(drawAt(ATTACK_CHOICE), "名前 ペムリン"), nullptr);
}

TEST_F(BattlePanels, AttributeChartOnlyOnceTheFourthChapterIsOpen) {
  SimSceneData& d = sim();
  d.selectedUnit = 2;  // the bone rabbit
  // Twelve records, all still locked.
  systemData.stageRecords.assign(12, StageRecord("STAGE"));
  EXPECT_EQ(count(drawAt(NATURAL), d.attributeChartImage), 0);
  systemData.stageRecords[11].unlocked = 1;  // STAGE4_NIGHTMARE
  // Unlocking record 11 shows the chart once for the selected rabbit; with unit 0 selected it is
  // not drawn.
  EXPECT_EQ(count(drawAt(NATURAL), d.attributeChartImage), 1);
  d.selectedUnit = 0;
  EXPECT_EQ(count(drawAt(NATURAL), d.attributeChartImage), 0);
}

TEST_F(BattlePanels, ARestartedBattleStartsItsPopupsAndCountersAfresh) {
  // A battle left in the middle of a pop-up's bounce, an enemy's wait and a
  // crystal preview.
  sim().units[0]->damagePopups = {-7};
  // Drawing frames 100 to 110 leaves the pop-up mid-bounce.
  for (uint32_t f = 100; f <= 110; ++f) drawAt(NATURAL, f);
  ASSERT_NE(battle->simDraw()->popupBounce, 0);
  sim().aiChoiceDelay = 12;
  sim().jackSkillHoldTicks = 9;
  sim().previewPlaced = 1;
  sim().map->walkTileCount = 1;
  battle->mode = RESTART_STAGE;
  ASSERT_TRUE(game.iterate());
  // The controller is read again from slot 0 after the iteration, so the checks below look at the
  // restarted scene.
  battle = dynamic_cast<SimSceneController*>(game.sceneStack->slots[0]);
  ASSERT_NE(battle, nullptr);
  ASSERT_NO_FATAL_FAILURE(throughStartScript());
  SimSceneData& d = sim();
  EXPECT_EQ(d.aiChoiceDelay, 0);
  EXPECT_EQ(d.jackSkillHoldTicks, 0);
  EXPECT_EQ(d.previewPlaced, 0);
  EXPECT_EQ(d.map->walkTileCount, 0);
  EXPECT_EQ(battle->simDraw()->guideWindowAlpha, 0);

  Unit& u = *d.units[0];
  u.damagePopups = {-4};
  const auto calls = drawAt(NATURAL, 500);
  const dxtest::DrawCall* four = textOf(calls, "4");
  ASSERT_NE(four, nullptr);
  const int py = 29 * (u.cellX + u.cellY) + static_cast<int>(d.scrollY);
  // The new entry at frame 500 starts its own bounce rather than resuming the old one.
  EXPECT_EQ(four->y[0], py - 8);  // the first step of its own bounce
}

TEST_F(BattlePanels, GuideWindowFadesInOnAMaterialOrInTheUnitMenu) {
  SimSceneData& d = sim();
  d.selectedUnit = 0;
  battle->simDraw()->guideWindowAlpha = 0;
  drawAt(MENU);
  // The alpha rises 55 per draw in the menu state.
  EXPECT_EQ(battle->simDraw()->guideWindowAlpha, 55);
  auto calls = drawAt(MENU);
  EXPECT_EQ(battle->simDraw()->guideWindowAlpha, 110);
  bool windowAt110 = false;
  // The guide window is drawn with the current alpha as its blend parameter.
  for (const auto& c : calls) windowAt110 |= c.handle == d.guideWindow->image && c.blendParam == 110;
  EXPECT_TRUE(windowAt110);
  drawAt(NATURAL);
  // Other states put the alpha straight back to 0.
  EXPECT_EQ(battle->simDraw()->guideWindowAlpha, 0);
  drawAt(VICTORY);
  EXPECT_EQ(battle->simDraw()->guideWindowAlpha, 0);
}

TEST_F(BattlePanels, SystemMenuLightsTheEntryUnderTheCursor) {
  SimSceneData& d = sim();
  d.menuCursor = 2;
  auto calls = drawAt(SIM_MENU);
  EXPECT_EQ(count(calls, d.window3aImage), 1);
  const char* labels[] = {"ターン終了", "タイトルに戻る", "ステージリセット",
                          "オプション", "ガイドブック",   "ゲームに戻る"};
  for (int i = 0; i < 6; ++i) {
    const dxtest::DrawCall* c = textOf(calls, labels[i]);
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(c->x[0], 528);
    // Entries sit 30 pixels apart from y = 50, so entry 2 is at 110.
    EXPECT_EQ(c->y[0], 50 + 30 * i);
    // Only the entry under menuCursor is drawn with red 255.
    EXPECT_EQ(c->r, i == 2 ? 255 : 96) << i;
  }
}

TEST_F(BattlePanels, DialogAndGuideBookDrawAboveEverything) {
  SimSceneData& d = sim();
  d.updateConfirmDialog(CONFIRM_RESTART);
  d.menuCursor = 1;
  auto calls = drawAt(CONFIRM);
  ASSERT_FALSE(calls.empty());
  // The dialog cursor is the last call of the frame, so it lies above everything; option 1 sits at
  // 215 + 55.
  const dxtest::DrawCall& cursor = calls.back();
  EXPECT_EQ(cursor.x[0], 295);
  EXPECT_EQ(cursor.y[0], 215 + 55);
  EXPECT_NE(textOf(calls, "このステージをやり直しますか？"), nullptr);
  d.guidePage = 1;
  calls = drawAt(GUIDE_BOOK);
  // Page 1 is shown as 2, out of the number of guide pages.
  const std::string pages = "2 / " + std::to_string(d.guidePages.size());
  ASSERT_NE(textOf(calls, pages), nullptr);
  EXPECT_EQ(textOf(calls, pages)->x[0], 700);
}

}  // namespace
