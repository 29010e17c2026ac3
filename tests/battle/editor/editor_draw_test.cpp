// The editor's windows as drawn: palette cells, the data windows' rows and
// arrow, and the file-name field.
#include <functional>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/editor/editor_window.h"
#include "battle/sim_scene_data.h"
#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/encode.h"
#include "platform/testing.h"
#include "shell/session.h"

namespace {

using namespace battletest;

class EditorDraw : public BattleScene {
 protected:
  // Each test starts with the battle open past its start script, with asynchronous loading off and
  // draw calls traced.
  void SetUp() override {
    BattleScene::SetUp();
    open();
    ASSERT_NO_FATAL_FAILURE(throughStartScript());
    dxSetAsyncLoad(0);
    dxtest::enableTrace(true);
  }
  void TearDown() override {
    dxtest::enableTrace(false);
    BattleScene::TearDown();
  }

  // Writes a w-by-h picture of one colour into the temporary folder, then loads it by its relative
  // name, since the fixture runs with that folder as its working directory.
  int picture(const std::string& name, int w, int h) {
    EXPECT_TRUE(encode::writePng(dir.path() + "/" + name, w, h,
                                 std::vector<uint32_t>(static_cast<size_t>(w * h), 0xFF808080)));
    return dxLoadImage(name.c_str(), 0);
  }

  // Draws a single frame in the given state straight through the scene's draw object, without
  // running game.iterate, and returns only that frame's calls.
  std::vector<dxtest::DrawCall> drawFrame(int state) {
    dxtest::clearTrace();
    battle->draw->draw(state);
    return dxtest::drawTrace();
  }

  // Returns the first call that drew the handle, or nullptr if none did.
  static const dxtest::DrawCall* find(const std::vector<dxtest::DrawCall>& calls, int handle) {
    for (const auto& c : calls)
      if (c.handle == handle) return &c;
    return nullptr;
  }
  static const dxtest::DrawCall* findText(const std::vector<dxtest::DrawCall>& calls,
                                          const std::string& text) {
    for (const auto& c : calls)
      if (c.op == "text" && c.text == text) return &c;
    return nullptr;
  }
};

// Worked numbers: cells are 64 by 80 and step 94 from x = 130, so the small 20 by 30 picture in
// cell 2 is centred at x = 130 + 188 + 22 = 340 and y = 130 + 25 = 155.
TEST_F(EditorDraw, PaletteFillsCellsWithLargePicturesAndCentresSmallOnes) {
  EditorWindow& w = *sim().paletteWindow;
  const int full = picture("full.png", 64, 80);
  const int wide = picture("wide.png", 70, 10);  // too wide: stretched too
  const int small = picture("small.png", 20, 30);
  w.items = {full, wide, small};
  w.column = 1;
  w.row = 0;
  const auto calls = drawFrame(EDIT_PALETTE);
  // Cells start at left + 30 and step by the cell width + 30.
  const auto* a = find(calls, full);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->op, "stretched");
  EXPECT_EQ(a->x[0], 130);
  EXPECT_EQ(a->y[0], 130);
  EXPECT_EQ(a->x[2], 194);  // corners: top-left, top-right, bottom-right, bottom-left
  EXPECT_EQ(a->y[2], 210);
  const auto* b = find(calls, wide);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->op, "stretched");
  const auto* c = find(calls, small);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->op, "image");
  EXPECT_EQ(c->x[0], 130 + 2 * 94 + (64 - 20) / 2);
  EXPECT_EQ(c->y[0], 130 + (80 - 30) / 2);
  // The chosen cell's red outline, 5 pixels out.
  bool outlined = false;
  // Cell 1 starts at x = 224, so its outline runs from (219,125) to (293,215).
  for (const auto& call : calls)
    outlined = outlined ||
               (call.op == "box" && call.x[0] == 130 + 94 - 5 && call.y[0] == 125 &&
                call.x[2] == 130 + 94 + 64 + 5 && call.y[2] == 215 && call.colour == dxGetColor(255, 20, 20));
  EXPECT_TRUE(outlined);
}

// Rows are 30 pixels apart from y = 130; with row 2 chosen the arrow stands at y = 190, 15 pixels
// left of the text at x = 130.
TEST_F(EditorDraw, UnitDataRowsWithTheArrowOnTheChosenRow) {
  sim().unitDataWindow->row = 2;
  const auto calls = drawFrame(EDIT_UNIT_DATA);
  const auto* hp = findText(calls, "ＨＰ");
  ASSERT_NE(hp, nullptr);
  EXPECT_EQ(hp->x[0], 130);
  EXPECT_EQ(hp->y[0], 160);
  const auto* arrow = findText(calls, "→");
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->x[0], 115);
  EXPECT_EQ(arrow->y[0], 190);
}

// Shows the defeat turn 12, not the victory turn, inside the victory-turn wording.
TEST_F(EditorDraw, StageDataShowsTheDefeatTurnInTheVictoryTurnsWords) {
  StageData& s = *sim().stageData;
  s.defeatType = DEFEAT_TURN_REACHED;
  s.defeatTurn = 12;
  s.victoryType = VICTORY_REACH_AREA;
  s.victoryArea[0] = 3;
  s.victoryArea[1] = 4;
  s.victoryArea[2] = 5;
  s.victoryArea[3] = 6;
  s.bgmIndex = 2;
  const auto calls = drawFrame(EDIT_STAGE_DATA);
  const auto* turn = findText(calls, "　詳細条件:12ターン目に到達時クリア");
  ASSERT_NE(turn, nullptr);
  // Row 10 sits at 100 + 30 × 11 = 430.
  EXPECT_EQ(turn->y[0], 100 + 30 * 11);  // row 10
  EXPECT_NE(findText(calls, "　詳細条件:X座標 3 ～ 4 , Y座標 5 ～ 6"), nullptr);
  EXPECT_NE(findText(calls, "BGM：黒き月の護り人"), nullptr);
  EXPECT_NE(findText(calls, "敗北条件:← 2.指定ターンに到達する"), nullptr);
  // The stage-data frame reaches 150 pixels further right.
  bool wide = false;
  for (const auto& c : calls) wide = wide || (c.op == "box" && c.x[2] == 750 && c.y[2] == 570);
  EXPECT_TRUE(wide);
}

// What each row of the stage-data window says for the settings it shows,
// at its row's height.
TEST_F(EditorDraw, StageDataRowsSayWhatTheSettingsHold) {
  struct Case {
    int row;
    std::function<void(SimSceneData&)> set;
    const char* text;
  };
  const Case cases[] = {
      {0, [](SimSceneData& d) { d.stageRecord->targets[0] = 5; }, "クリアターン数= 5"},
      {1, [](SimSceneData& d) { d.stageRecord->targets[1] = 2; }, "味方戦闘不能数= 2"},
      {2, [](SimSceneData& d) { d.stageRecord->targets[2] = 30; }, "リーダー被ダメージ= 30"},
      {3, [](SimSceneData& d) { d.stageRecord->targets[3] = -4; }, "クリスタルダメージ= -4"},
      {4,
       [](SimSceneData& d) {
         d.stageData->cursorStartX = 12;
         d.stageData->cursorStartY = 7;
       },
       "カーソル初期位置をここにする。(現初期位置：X=12, Y=7）"},
      {5, [](SimSceneData& d) { d.stageData->victoryType = 1; }, "勝利条件:← 1.ターゲットを撃破する"},
      {5, [](SimSceneData& d) { d.stageData->victoryType = 3; }, "勝利条件:← 3.味方が指定エリアに到達する"},
      {6,
       [](SimSceneData& d) {
         d.stageData->targetNames = {"骨兎クラブ", "", "ジャック", "", ""};
       },
       "　ターゲット:← 骨兎クラブ  ジャック   →"},
      {7, [](SimSceneData& d) { d.stageData->victoryType = 0; }, "　詳細条件:なし"},
      {7,
       [](SimSceneData& d) {
         d.stageData->victoryType = 1;
         d.stageData->victoryCount = 0;
       },
       "　詳細条件:全てのターゲットを撃破する"},
      {7,
       [](SimSceneData& d) {
         d.stageData->victoryType = 1;
         d.stageData->victoryCount = 3;
       },
       "　詳細条件:ターゲットを3体以上撃破する"},
      {7,
       [](SimSceneData& d) {
         d.stageData->victoryType = 1;
         d.stageData->victoryCount = -1;
       },
       "　詳細条件:全てのターゲットを撃破、またはターゲット以外を全て撃破する"},
      {7,
       [](SimSceneData& d) {
         d.stageData->victoryType = 2;
         d.stageData->victoryTurn = 8;
       },
       "　詳細条件:8ターン目に到達時クリア"},
      {8, [](SimSceneData& d) { d.stageData->defeatType = 0; }, "敗北条件:← 0.防衛対象が撃破される"},
      {8, [](SimSceneData& d) { d.stageData->defeatType = 1; }, "敗北条件:← 1.味方が全滅する"},
      {9,
       [](SimSceneData& d) {
         d.stageData->defendedNames = {"ペムリン", "", "", "", ""};
       },
       "　防衛対象:← ペムリン     →"},
      {10, [](SimSceneData& d) { d.stageData->defeatType = 1; }, "　詳細条件:なし"},
      {10,
       [](SimSceneData& d) {
         d.stageData->defeatType = 0;
         d.stageData->defeatCount = 0;
       },
       "　詳細条件:全ての防衛対象が撃破される"},
      {10,
       [](SimSceneData& d) {
         d.stageData->defeatType = 0;
         d.stageData->defeatCount = 2;
       },
       "　詳細条件:防衛対象を2体以上撃破される"},
      {10,
       [](SimSceneData& d) {
         d.stageData->defeatType = 0;
         d.stageData->defeatCount = -1;
       },
       "　詳細条件:全防衛対象の撃破、または防衛対象以外をすべて撃破される"},
      {11,
       [](SimSceneData& d) {
         int* a = d.stageData->mapArea;
         a[0] = 1;
         a[1] = 70;
         a[2] = 2;
         a[3] = 60;
       },
       "マップエリア：X座標 1 ～ 70 , Y座標 2 ～ 60 "},
      {12, [](SimSceneData& d) { d.stageData->bgmIndex = 8; }, "BGM：最終決戦"},
  };
  // The setters are never undone, so each case draws on top of all the settings earlier cases
  // left.
  for (const Case& c : cases) {
    SCOPED_TRACE(dxSjisToUtf8(c.text));
    c.set(sim());
    const auto calls = drawFrame(EDIT_STAGE_DATA);
    const auto* line = findText(calls, c.text);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->x[0], 130);
    // Row r is drawn at y = 100 + 30 × (r + 1): row 0 at 130, row 12 at 490.
    EXPECT_EQ(line->y[0], 100 + 30 * (c.row + 1));
  }
}

// The field appears only after Space is pressed in debug mode, drawn at (100,300).
TEST_F(EditorDraw, FileNameFieldShowsOnlyWhileTheNameIsAsked) {
  session().debugMode = true;
  EXPECT_EQ(findText(drawFrame(NATURAL), "MAP_DATA"), nullptr);
  press({DIK_SPACE});
  const auto calls = drawFrame(NATURAL);
  const auto* field = findText(calls, "MAP_DATA");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->x[0], 100);
  EXPECT_EQ(field->y[0], 300);
}

TEST_F(EditorDraw, FileNameFieldLiesOverTheSystemMenu) {
  session().debugMode = true;
  press({DIK_SPACE});
  const auto calls = drawFrame(SIM_MENU);
  int menu = -1, field = -1;
  for (size_t i = 0; i < calls.size(); ++i) {
    // The menu is found by its text at (528,50); the field must be drawn after it, so it lies on
    // top.
    if (calls[i].op == "text" && calls[i].x[0] == 528 && calls[i].y[0] == 50) menu = static_cast<int>(i);
    if (calls[i].op == "text" && calls[i].text == "MAP_DATA") field = static_cast<int>(i);
  }
  ASSERT_GE(menu, 0);
  ASSERT_GE(field, 0);
  EXPECT_GT(field, menu);
}

// The chosen unit's portrait shows at (700,200) only in debug mode, and an index equal to the
// list's size draws nothing there.
TEST_F(EditorDraw, DebugModePreviewsThePaletteChoicesThatExist) {
  SimSceneData& d = sim();
  const int portrait = picture("portrait.png", 20, 30);
  d.portraitImages[2] = portrait;
  d.paletteWindow->choices[EDITOR_UNITS] = 2;
  EXPECT_EQ(find(drawFrame(NATURAL), portrait), nullptr) << "only in debug mode";
  session().debugMode = true;
  const auto calls = drawFrame(NATURAL);
  const auto* shown = find(calls, portrait);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->x[0], 700);
  EXPECT_EQ(shown->y[0], 200);
  d.paletteWindow->choices[EDITOR_UNITS] = static_cast<int>(d.portraitImages.size());
  for (const auto& c : drawFrame(NATURAL)) EXPECT_FALSE(c.x[0] == 700 && c.y[0] == 200);
}

}  // namespace
