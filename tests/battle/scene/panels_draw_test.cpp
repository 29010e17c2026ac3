// What the battle frame shows over the map: damage pop-ups, the unit and map
// panels, the attribute chart, the guide window and the system menu.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/scene/draw/battle_panels.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/scene/sim_scene_draw.h"
#include "battle/sim_scene_data.h"
#include "battle/units/statuses.h"
#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "shell/window_layer.h"

namespace {

using namespace battletest;

// Every panel picture is replaced by a tiny picture of its own, so a draw call can be matched to
// its panel by handle.
class BattlePanels : public BattleScene {
 protected:
  void SetUp() override {
    BattleScene::SetUp();
    // stageRecords is global and the chart test overwrites it, so it is saved here and put back in
    // TearDown.
    savedRecords = systemData.stageRecords;
    open();
    ASSERT_NO_FATAL_FAILURE(throughStartScript());
    // Asynchronous loading is turned off before the pictures below are loaded.
    dxSetAsyncLoad(0);
    for (int* h : {&sim().attributeChartImage, &sim().window3aImage, &sim().window2Image,
                   &sim().playerWindowImage, &sim().enemyWindowImage})
      *h = picture();
    for (int& h : sim().cursorFrames) h = picture();
    sim().guideWindow->image = picture();
  }
  void TearDown() override {
    dxtest::enableTrace(false);
    systemData.stageRecords = savedRecords;
    BattleScene::TearDown();
  }

  int picture() {
    // The counter is static, so every picture of the run gets its own file name.
    static int n = 0;
    const std::string path = "panel" + std::to_string(n++) + ".png";
    dir.write(path, kTinyPng);
    return dxLoadImage(path.c_str(), 0);
  }

  std::vector<dxtest::DrawCall> drawAt(int state, uint32_t frame = 100) {
    // activeFrameCount is the frame the pop-ups time themselves against.
    session().activeFrameCount = frame;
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
  static const dxtest::DrawCall* textOf(const std::vector<dxtest::DrawCall>& calls, const std::string& text) {
    for (const auto& c : calls)
      if (c.op == "text" && c.text == text && !(c.colour == 0 && c.blendParam == 200)) return &c;
    return nullptr;
  }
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
  // Of the two entries, only the first is shown until it leaves.
  u.damagePopups = {-7, -3};
  battle->simDraw()->popupBounce = 0;
  auto calls = drawAt(NATURAL, 100);
  const dxtest::DrawCall* seven = textOf(calls, "7");
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->colour, dxGetColor(255, 0, 0));
  // A cell sits 48 across per step of x - y and 29 down per step of x + y, plus the truncated
  // scroll. For example, cell (12, 9) lands 144 across and 609 down before the scroll.
  const int px = 48 * (u.cellX - u.cellY) + static_cast<int>(d.scrollX);
  const int py = 29 * (u.cellX + u.cellY) + static_cast<int>(d.scrollY);
  // The text sits 36 to the right of the cell's point, with no drift yet on the first frame.
  EXPECT_EQ(seven->x[0], px + 36);
  EXPECT_EQ(seven->y[0], py - 8);  // the first step of the bounce, doubled
  // The first draw stamps the frame the pop-up started on.
  EXPECT_EQ(d.popupStartFrame, 100);

  calls = drawAt(NATURAL, 159);
  EXPECT_NE(textOf(calls, "7"), nullptr);
  calls = drawAt(NATURAL, 160);  // 60 frames: the entry leaves
  EXPECT_EQ(textOf(calls, "7"), nullptr);
  // The first entry is removed, and the bounce and start frame reset for the next entry.
  EXPECT_EQ(u.damagePopups, std::vector<int>{-3});
  EXPECT_EQ(battle->simDraw()->popupBounce, 0);
  EXPECT_EQ(d.popupStartFrame, 0);
  calls = drawAt(NATURAL, 161);
  ASSERT_NE(textOf(calls, "3"), nullptr);
  EXPECT_EQ(textOf(calls, "3")->x[0], px + 36);  // from its own start
}

TEST_F(BattlePanels, APopupFollowsItsBounceDriftAndFadeFrameByFrame) {
  // One bounce step per frame for frames 0 to 50, each doubled in the drawn offset.
  const int bounce[51] = {-4, -6, -8, -4, -3, -3, -3, -2, -2, -1, -1, -1, -1, -1, 0,  0,  0,
                          1,  1,  2,  2,  2,  3,  3,  4,  4,  5,  5,  -3, -3, -2, -1, -1, 0,
                          1,  2,  3,  5,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0};
  SimSceneData& d = sim();
  Unit& u = *d.units[0];
  u.damagePopups = {-12};
  battle->simDraw()->popupBounce = 0;
  const int px = 48 * (u.cellX - u.cellY) + static_cast<int>(d.scrollX);
  const int py = 29 * (u.cellX + u.cellY) + static_cast<int>(d.scrollY);
  int offset = 0;
  for (int t = 0; t < 60; ++t) {
    if (t <= 50) offset += 2 * bounce[t];
    const auto calls = drawAt(NATURAL, static_cast<uint32_t>(500 + t));
    const dxtest::DrawCall* c = textOf(calls, "12");
    ASSERT_NE(c, nullptr) << t;
    // The text drifts one pixel right per frame, up to 40.
    EXPECT_EQ(c->x[0], px + 36 + std::min(t, 40)) << t;
    EXPECT_EQ(c->y[0], py + offset) << t;
    // Alpha rises 10 per frame and holds at 255 from frame 26. From frame 50 it falls 30 a frame:
    // 1755 - 30 × 58 = 15, and at frame 59 the -15 clamps to 0.
    const int alpha = t < 50 ? 10 * t : 1755 - 30 * t;
    EXPECT_EQ(c->blendParam, std::clamp(alpha, 0, 255)) << t;
  }
  EXPECT_EQ(offset, -14);  // it comes to rest a little above where it began
  // Frame 560 is 60 frames after the start, so the entry is gone.
  EXPECT_EQ(textOf(drawAt(NATURAL, 560), "12"), nullptr);
  EXPECT_TRUE(u.damagePopups.empty());
}

TEST_F(BattlePanels, MapPanelDescribesTheCursorCell) {
  SimSceneData& d = sim();
  Map& m = *d.map;
  const int cell = cellIndex(d.cursorX, d.cursorY);
  // A crystal's own cell shows ∞.
  m.barrier[cell] = BARRIER_CRYSTAL_CELL;
  EXPECT_NE(textOf(drawAt(MOVE_CHOICE), "結界力　　 ∞"), nullptr);
  m.barrier[cell] = 5;
  auto calls = drawAt(MOVE_CHOICE);
  EXPECT_NE(textOf(calls, "結界力　　 7"), nullptr);
  EXPECT_NE(textOf(calls, "進入　　　　　×"), nullptr);  // the heroine stands there

  // A corpse is a material for revival, not for a golem.
  d.cursorX = d.cursorY = 15;
  ASSERT_GE(m.objectTable.size(), 21u);
  for (int o : {1, 20}) {
    // Both objects are flagged as materials, yet only object 1 gives ○; corpse 20 does not.
    m.objectTable[o]->isMaterial = 1;
    m.object[cellIndex(15, 15)] = o;
    calls = drawAt(MOVE_CHOICE);
    EXPECT_NE(textOf(calls, o == 1 ? "ゴーレム生成　○" : "ゴーレム生成　×"), nullptr) << o;
  }
  // With the object cleared and occupancy rebuilt, the empty cell shows entry as open.
  m.object[cellIndex(15, 15)] = -1;
  d.rebuildOccupancy();
  EXPECT_NE(textOf(drawAt(MOVE_CHOICE), "進入　　　　　○"), nullptr);
  // Not in the free cursor's state before the battle has begun.
  d.conditionsShown = 0;
  EXPECT_EQ(textOf(drawAt(NATURAL), "MAP DATA"), nullptr);
}

TEST_F(BattlePanels, MapPanelGolemLineForEveryCorpseAndMaterial) {
  SimSceneData& d = sim();
  Map& m = *d.map;
  d.cursorX = d.cursorY = 15;
  struct Case {
    int object;
    bool golem;
  };
  // The four card rabbits' corpses revive rabbits but make no golem; the
  // joker's corpse is not among them.
  const Case cases[] = {{19, false}, {20, false}, {21, false}, {22, false}, {46, true},  {1, true},
                        {11, true},  {23, true},  {27, true},  {48, true},  {18, false}, {-1, false}};
  // Object 18 is no material and -1 is empty, so both give ×. The joker's corpse, 46, gives ○.
  for (const Case& c : cases) {
    m.object[cellIndex(15, 15)] = c.object;
    d.rebuildOccupancy();
    const auto calls = drawAt(MOVE_CHOICE);
    EXPECT_NE(textOf(calls, c.golem ? "ゴーレム生成　○" : "ゴーレム生成　×"), nullptr) << c.object;
    // The opposite line must be absent too, so exactly one of the two shows.
    EXPECT_EQ(textOf(calls, c.golem ? "ゴーレム生成　×" : "ゴーレム生成　○"), nullptr) << c.object;
  }
}

TEST_F(BattlePanels, UnitPanelFollowsTheAimingCursorOntoEnemies) {
  SimSceneData& d = sim();
  d.selectedUnit = 0;
  // With the cursor on the heroine herself, the panel shows her.
  auto calls = drawAt(ATTACK_CHOICE);
  EXPECT_NE(textOf(calls, "名前 ペムリン"), nullptr);
  EXPECT_NE(textOf(calls, "状態　通常"), nullptr);
  // The player window is drawn once; an enemy under the cursor gets the enemy window instead.
  EXPECT_EQ(count(calls, d.playerWindowImage), 1);
  d.cursorX = 14;  // the bone rabbit
  calls = drawAt(ATTACK_CHOICE);
  EXPECT_NE(textOf(calls, "名前 骨兎クラブ"), nullptr);
  EXPECT_NE(textOf(calls, " 結晶破壊力   1"), nullptr);
  EXPECT_EQ(count(calls, d.enemyWindowImage), 1);
  d.cursorX = 15;  // nobody: back to the attacker
  EXPECT_NE(textOf(drawAt(ATTACK_CHOICE), "名前 ペムリン"), nullptr);
}

TEST_F(BattlePanels, UnitPanelLinesShowTheUnitsOwnValuesInPlace) {
  SimSceneData& d = sim();
  d.selectedUnit = 1;
  Unit& jack = *d.units[1];
  jack.hp = 23;
  jack.attack = 7;
  jack.move = 4;
  jack.range = 3;
  // The status replaces 通常 in the state line, and its turns, 2, are drawn on their own at x 110.
  jack.statuses.push_back(new UnitState("麻痺", 4, 2, 0));
  struct Line {
    const char* text;
    int x, y;
  };
  const Line lines[] = {
      {"UNIT DATA", 200, 412},       {"名前 ジャック", 70, 430},
      {"状態　麻痺", 70, 456},       {"      (2)", 110, 456},  // after the name's four bytes
      {"　　 ＨＰ　　 23", 70, 484}, {"　　 攻撃力　 7", 70, 524},
      {"　　 移動力　 4", 270, 484}, {"　　 攻撃範囲 3", 270, 524},
  };
  // Each line is found by its exact text, then checked for position.
  const auto calls = drawAt(NATURAL);
  for (const Line& l : lines) {
    const dxtest::DrawCall* c = textOf(calls, l.text);
    ASSERT_NE(c, nullptr) << l.text;
    EXPECT_EQ(c->x[0], l.x) << l.text;
    EXPECT_EQ(c->y[0], l.y) << l.text;
  }
}

TEST_F(BattlePanels, AttributeChartOnlyOnceTheFourthChapterIsOpen) {
  SimSceneData& d = sim();
  d.selectedUnit = 2;  // the bone rabbit
  // With twelve locked records there is no chart, even with the bone rabbit selected.
  systemData.stageRecords.assign(12, StageRecord("STAGE"));
  EXPECT_EQ(count(drawAt(NATURAL), d.attributeChartImage), 0);
  systemData.stageRecords[11].unlocked = 1;  // STAGE4_NIGHTMARE
  EXPECT_EQ(count(drawAt(NATURAL), d.attributeChartImage), 1);
  // Unlocking record 11 showed the chart for the bone rabbit, but the heroine gets none.
  d.selectedUnit = 0;
  EXPECT_EQ(count(drawAt(NATURAL), d.attributeChartImage), 0);
}

TEST_F(BattlePanels, ARestartedBattleStartsItsPopupsAndCountersAfresh) {
  // A battle left in the middle of a pop-up's bounce, an enemy's wait and a
  // crystal preview.
  sim().units[0]->damagePopups = {-7};
  // Eleven frames into the pop-up, its bounce is left mid-way.
  for (uint32_t f = 100; f <= 110; ++f) drawAt(NATURAL, f);
  ASSERT_NE(battle->simDraw()->popupBounce, 0);
  sim().aiChoiceDelay = 12;
  sim().jackSkillHoldTicks = 9;
  sim().previewPlaced = 1;
  sim().map->walkTileCount = 1;
  // One frame handles the restart and replaces the controller, so slot 0 is fetched anew.
  battle->mode = RESTART_STAGE;
  ASSERT_TRUE(game.iterate());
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
  // y - 8 is the same first step as in the first pop-up test, so the bounce began again.
  EXPECT_EQ(four->y[0], py - 8);  // the first step of its own bounce
}

TEST_F(BattlePanels, GuideWindowFadesInOnAMaterialOrInTheUnitMenu) {
  SimSceneData& d = sim();
  d.selectedUnit = 0;
  battle->simDraw()->guideWindowAlpha = 0;
  // Each MENU draw raises the alpha by 55. A NATURAL or VICTORY draw drops it to 0.
  drawAt(MENU);
  EXPECT_EQ(battle->simDraw()->guideWindowAlpha, 55);
  auto calls = drawAt(MENU);
  EXPECT_EQ(battle->simDraw()->guideWindowAlpha, 110);
  bool windowAt110 = false;
  // The window itself is drawn at that frame's alpha.
  for (const auto& c : calls) windowAt110 |= c.handle == d.guideWindow->image && c.blendParam == 110;
  EXPECT_TRUE(windowAt110);
  drawAt(NATURAL);
  EXPECT_EQ(battle->simDraw()->guideWindowAlpha, 0);
  drawAt(VICTORY);
  EXPECT_EQ(battle->simDraw()->guideWindowAlpha, 0);
}

TEST_F(BattlePanels, UnitMenuGreysWhatTheUnitCannotUseNow) {
  struct Case {
    const char* what;
    unsigned char moved, acted, crystalUsed;
    int hp;
    std::set<std::string> grey;
  };
  // Revival is greyed once HP falls to 3 and stays open at 4. Having acted greys attack, skill and
  // revival together.
  const Case cases[] = {
      {"fresh", 0, 0, 0, 10, {}},
      {"moved", 1, 0, 0, 10, {"移動"}},
      {"acted", 0, 1, 0, 10, {"攻撃", "特技", "再生"}},
      {"crystal action used", 0, 0, 1, 10, {"結晶飛ばし"}},
      {"four HP: revival still open", 0, 0, 0, 4, {}},
      {"three HP: revival closed", 0, 0, 0, 3, {"再生"}},
      {"everything done", 1, 1, 1, 2, {"移動", "攻撃", "特技", "再生", "結晶飛ばし"}},
  };
  SimSceneData& d = sim();
  d.selectedUnit = 1;  // ジャック: move, attack, skill, revival, crystal shift, wait
  d.menuCursor = 0;
  Unit& jack = *d.units[1];
  for (const Case& c : cases) {
    jack.hasMoved = c.moved;
    jack.hasActed = c.acted;
    jack.crystalActionUsed = c.crystalUsed;
    jack.hp = c.hp;
    std::set<std::string> grey, shown;
    for (const auto& call : drawAt(MENU)) {
      // Menu labels are the texts at x 120, and a red of 96 marks an entry as grey.
      if (call.op != "text" || call.x[0] != 120) continue;
      shown.insert(call.text);
      if (call.r == 96) grey.insert(call.text);
    }
    // All six entries are shown in every case; only their colour changes.
    EXPECT_EQ(shown, (std::set<std::string>{"移動", "攻撃", "特技", "再生", "結晶飛ばし", "待機"})) << c.what;
    EXPECT_EQ(grey, c.grey) << c.what;
  }
}

TEST_F(BattlePanels, SystemMenuLightsTheEntryUnderTheCursor) {
  SimSceneData& d = sim();
  d.menuCursor = 2;
  auto calls = drawAt(SIM_MENU);
  EXPECT_EQ(count(calls, d.window3aImage), 1);
  const char* labels[] = {"ターン終了", "タイトルに戻る", "ステージリセット",
                          "オプション", "ガイドブック",   "ゲームに戻る"};
  // Entries step 30 down from y 50, so entry 2 sits at y 110 and is the only one with red 255.
  for (int i = 0; i < 6; ++i) {
    const dxtest::DrawCall* c = textOf(calls, labels[i]);
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(c->x[0], 528);
    EXPECT_EQ(c->y[0], 50 + 30 * i);
    EXPECT_EQ(c->r, i == 2 ? 255 : 96) << i;
  }
}

TEST_F(BattlePanels, DialogAndGuideBookDrawAboveEverything) {
  SimSceneData& d = sim();
  d.updateConfirmDialog(CONFIRM_RESTART);
  d.menuCursor = 1;
  auto calls = drawAt(CONFIRM);
  ASSERT_FALSE(calls.empty());
  // The dialog's cursor is the very last draw call, so it is drawn above everything else.
  const dxtest::DrawCall& cursor = calls.back();
  EXPECT_EQ(cursor.x[0], 295);
  EXPECT_EQ(cursor.y[0], 215 + 55);
  EXPECT_NE(textOf(calls, "このステージをやり直しますか？"), nullptr);
  // guidePage counts from 0, so page 1 is shown as 2.
  d.guidePage = 1;
  calls = drawAt(GUIDE_BOOK);
  const std::string pages = "2 / " + std::to_string(d.guidePages.size());
  ASSERT_NE(textOf(calls, pages), nullptr);
  EXPECT_EQ(textOf(calls, pages)->x[0], 700);
}

}  // namespace
