// The system menu, the yes/no dialogs with their five questions, the guide
// window's line and the condition windows of extra stages.
#include <algorithm>
#include <string>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/rules/upkeep.h"
#include "battle/scene/help_windows.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/sim_scene_data.h"
#include "battle/units/skills.h"
#include "battle/units/statuses.h"
#include "gtest/gtest.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/game.h"
#include "shell/scene_factory.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "shell/window_layer.h"

namespace {

using namespace battletest;

class SystemMenu : public BattleScene {
 protected:
  void SetUp() override {
    BattleScene::SetUp();
    open();
    ASSERT_NO_FATAL_FAILURE(throughStartScript());
  }

  // Runs one of the menu's own steps as on a frame where Z is pressed.
  template <class F>
  int withZ(F f) {
    // Z is held only while f runs and is cleared at once, so a later call to the same step sees no
    // key; f's return value, the next mode, is passed through unchanged.
    game.keyCount[DIK_Z] = 1;
    const int next = f();
    game.keyCount[DIK_Z] = 0;
    return next;
  }

  // Linear search that returns the index of the first command with this name, or -1 when the unit
  // has none; tests use it to aim the menu cursor at a command without fixing its position.
  static int commandIndex(const Unit& u, const std::string& name) {
    for (size_t i = 0; i < u.commands.size(); ++i)
      if (u.commands[i]->name == name) return static_cast<int>(i);
    return -1;
  }

  // The scene's first two units serve as the two allies in every test; heroine is units[0] and
  // jack is units[1].
  Unit& heroine() { return *sim().units[0]; }
  Unit& jack() { return *sim().units[1]; }
};

TEST_F(SystemMenu, EndTurnAsksOnlyWhileAnAllyHasNeitherMovedNorActed) {
  struct Case {
    const char* what;
    unsigned char heroineMoved, heroineActed, jackMoved, jackActed;
    bool asks;
  };
  // Only the last case leaves an ally with both flags at zero, and it is the only one expected to
  // ask.
  const Case cases[] = {
      {"every ally has moved", 1, 0, 1, 0, false},
      {"one has acted, one has moved", 0, 1, 1, 0, false},
      {"one has done neither", 1, 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    SimSceneData& d = sim();
    // The scene is shared by all cases, and a case that ends the phase leaves enemyTurn at 1, so
    // these fields are reset on each pass.
    d.enemyTurn = 0;
    d.dialogType = -1;
    d.stageRecord->turn = 3;
    heroine().hasMoved = c.heroineMoved;
    heroine().hasActed = c.heroineActed;
    jack().hasMoved = c.jackMoved;
    jack().hasActed = c.jackActed;
    d.menuCursor = 0;
    const int next = withZ([&] { return d.updateSystemMenu(); });
    if (c.asks) {
      EXPECT_EQ(next, CONFIRM) << c.what;
      EXPECT_EQ(d.menuCursor, 1) << c.what;  // on "いいえ"
      EXPECT_EQ(d.dialogType, CONFIRM_END_TURN) << c.what;
      EXPECT_EQ(d.dialogWindow->title, "未行動のユニットが居ますが、ターン終了してよろしいですか？")
          << c.what;
      EXPECT_EQ(d.dialogWindow->lines, (std::vector<std::string>{"はい", "いいえ"})) << c.what;
      EXPECT_EQ(d.enemyTurn, 0) << c.what;
    } else {
      EXPECT_EQ(next, NATURAL) << c.what;
      EXPECT_EQ(d.enemyTurn, 1) << c.what;
      EXPECT_EQ(d.stageRecord->turn, 4) << c.what;
      EXPECT_EQ(heroine().hasMoved + heroine().hasActed + jack().hasMoved + jack().hasActed, 0) << c.what;
    }
  }
}

TEST_F(SystemMenu, EveryEntryOnZ) {
  struct Case {
    int line;
    int next, cursorAfter, dialogType;
    unsigned char optionRequested, enemyTurn;
  };
  const Case cases[] = {
      {0, NATURAL, 0, -1, 0, 1},                    // every ally has moved: the phase ends
      {1, CONFIRM, 1, CONFIRM_RETURN_TITLE, 0, 0},  // opens on "いいえ"
      {2, CONFIRM, 1, CONFIRM_RESTART, 0, 0},
      {3, SIM_MENU, 3, -1, 1, 0},  // the option screen opens over the menu
      {4, GUIDE_BOOK, 4, -1, 0, 0},
      {5, NATURAL, 0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SimSceneData& d = sim();
    d.enemyTurn = 0;
    d.optionRequested = 0;
    d.dialogType = -1;
    d.dialogAnswer = -1;
    heroine().hasMoved = jack().hasMoved = 1;
    d.menuCursor = c.line;
    // With no key held the step must keep the mode at SIM_MENU and leave the cursor where it was.
    EXPECT_EQ(d.updateSystemMenu(), SIM_MENU) << c.line;  // nothing pressed
    EXPECT_EQ(d.menuCursor, c.line);
    EXPECT_EQ(withZ([&] { return d.updateSystemMenu(); }), c.next) << c.line;
    EXPECT_EQ(d.menuCursor, c.cursorAfter) << c.line;
    EXPECT_EQ(d.dialogType, c.dialogType) << c.line;
    EXPECT_EQ(d.optionRequested, c.optionRequested) << c.line;
    EXPECT_EQ(d.enemyTurn, c.enemyTurn) << c.line;
  }
}

TEST_F(SystemMenu, EndingThePhaseLetsTheUpkeepApplyPassingStatusesAgain) {
  SimSceneData& d = sim();
  auto* passing = new Paralyze();
  passing->applied = 1;
  auto* lasting = new Paralyze();
  lasting->applied = 1;
  lasting->persistent = 1;
  // Both statuses start applied; only the one without persistent is expected to be cleared, so the
  // upkeep can apply it again. The finished and crystal-action flags are cleared as well.
  heroine().statuses = {passing, lasting};
  heroine().finished = 1;
  heroine().crystalActionUsed = 1;
  endPlayerPhase(d);
  EXPECT_EQ(passing->applied, 0);
  EXPECT_EQ(lasting->applied, 1);
  EXPECT_EQ(heroine().finished, 0);
  EXPECT_EQ(heroine().crystalActionUsed, 0);
}

TEST_F(SystemMenu, EachAnswerOfTheFiveQuestions) {
  struct Case {
    int type;
    const char* question;
    int yes, no;
  };
  const Case cases[] = {
      {CONFIRM_END_TURN, "未行動のユニットが居ますが、ターン終了してよろしいですか？", NATURAL, SIM_MENU},
      {CONFIRM_CRYSTALLIZE, "このゴーレムをクリスタル化しますか？", NATURAL, MENU},
      {CONFIRM_END_ACTION, "行動を終了してよろしいですか？", NATURAL, MENU},
      {CONFIRM_RETURN_TITLE, "タイトルに戻りますがよろしいですか？", RETURN_TITLE, SIM_MENU},
      {CONFIRM_RESTART, "このステージをやり直しますか？", RESTART_STAGE, SIM_MENU},
  };
  SimSceneData& d = sim();
  // A golem to crystallise, standing next to the heroine.
  Unit* golem = new Unit("キノゴーレム");
  golem->cellX = 10;
  golem->cellY = 11;
  d.units.push_back(golem);
  d.rebuildOccupancy();
  for (const Case& c : cases) {
    // Answer 1 is "no" and answer 0 is "yes", as the expected mode below shows. "No" is tried
    // first, so the golem is still present when "yes" crystallises it.
    for (int answer : {1, 0}) {
      const bool crystallise = c.type == CONFIRM_CRYSTALLIZE;
      // For the crystallise question the golem, the last unit pushed, is selected and the cursor
      // is put on its cell; every other question selects jack, whose finished flag is reset so the
      // end-action check sees it go from 0 to 1.
      d.selectedUnit = crystallise ? static_cast<int>(d.units.size()) - 1 : 1;
      jack().finished = 0;
      if (crystallise) {
        d.cursorX = golem->cellX;
        d.cursorY = golem->cellY;
      }
      d.menuCursor = 1;
      // The first call opens the dialog and stays pending; a second call with dialogAnswer still
      // unset must also stay pending.
      EXPECT_EQ(d.updateConfirmDialog(c.type), CONFIRM) << c.question;  // opens, pending
      EXPECT_EQ(d.dialogWindow->title, c.question);
      EXPECT_EQ(d.updateConfirmDialog(c.type), CONFIRM) << "still pending";
      d.dialogAnswer = answer;
      const size_t unitsBefore = d.units.size();
      EXPECT_EQ(d.updateConfirmDialog(c.type), answer == 0 ? c.yes : c.no) << c.question << " " << answer;
      // After "no", and after any "yes" that leads to NATURAL, the answer is reset to -1 and the
      // cursor to 0. The "yes" answers that return to the title or restart the stage are not
      // checked for this.
      if (answer == 1 || c.yes == NATURAL) {
        EXPECT_EQ(d.dialogAnswer, -1) << c.question;
        EXPECT_EQ(d.menuCursor, 0) << c.question;
      }
      if (answer == 1) continue;
      if (c.type == CONFIRM_END_TURN) {
        EXPECT_EQ(d.enemyTurn, 1);
      }
      if (c.type == CONFIRM_END_ACTION) {
        EXPECT_EQ(jack().finished, 1);
      }
      if (c.type == CONFIRM_CRYSTALLIZE) {
        // The upkeep takes the crystallised unit away at once, not counted as lost.
        EXPECT_EQ(d.units.size(), unitsBefore - 1);
        EXPECT_EQ(std::count(d.units.begin(), d.units.end(), golem), 0);
        // The golem's cell (10, 11) is left marked as a crystal, and the selection is cleared to
        // -1 because the selected unit is gone.
        EXPECT_EQ(d.map->occupancy[cellIndex(10, 11)], OCC_CRYSTAL);
        EXPECT_EQ(d.stageRecord->alliesLost, 0);
        EXPECT_EQ(d.selectedUnit, -1);
      }
    }
  }
}

TEST_F(SystemMenu, NoReopensTheMenuTheQuestionCameFrom) {
  SimSceneData& d = sim();
  // The system menu's "to the title": the question opens on "いいえ".
  battle->mode = SIM_MENU;
  d.menuCursor = 1;
  press({DIK_Z});
  ASSERT_EQ(battle->mode, CONFIRM);
  EXPECT_EQ(d.menuCursor, 1);
  press({DIK_Z});
  EXPECT_EQ(battle->mode, SIM_MENU);
  EXPECT_EQ(d.menuCursor, 0);
  EXPECT_EQ(d.dialogAnswer, -1);

  // The unit menu's "待機" before the unit is done: back to the unit menu.
  d.selectedUnit = 0;
  battle->mode = MENU;
  d.menuCursor = commandIndex(heroine(), "待機");
  press({DIK_Z});
  ASSERT_EQ(battle->mode, CONFIRM);
  EXPECT_EQ(d.dialogWindow->title, "行動を終了してよろしいですか？");
  EXPECT_EQ(d.menuCursor, 0);  // a cursor left beyond the two lines starts on "はい"
  press({DIK_DOWN});
  press({DIK_Z});
  EXPECT_EQ(battle->mode, MENU);
  EXPECT_EQ(heroine().finished, 0);

  // X closes a question the same way.
  d.menuCursor = commandIndex(heroine(), "待機");
  press({DIK_Z});
  ASSERT_EQ(battle->mode, CONFIRM);
  press({DIK_X});
  EXPECT_EQ(battle->mode, MENU);
}

TEST_F(SystemMenu, CursorWrapsAndXGoesBack) {
  SimSceneData& d = sim();
  battle->mode = SIM_MENU;
  d.menuCursor = 0;
  // There are six lines, 0 to 5: UP from 0 wraps to 5 and DOWN from 5 wraps back to 0.
  press({DIK_UP});
  EXPECT_EQ(d.menuCursor, 5);
  press({DIK_DOWN});
  EXPECT_EQ(d.menuCursor, 0);
  d.menuCursor = 4;
  press({DIK_Z});
  EXPECT_EQ(battle->mode, GUIDE_BOOK);
  press({DIK_X});
  // The mode is set by hand after X in the guide book, so what X does there does not affect this
  // check.
  battle->mode = SIM_MENU;
  d.menuCursor = 3;
  press({DIK_X});
  EXPECT_EQ(battle->mode, NATURAL);
  EXPECT_EQ(d.menuCursor, 0);
}

TEST_F(SystemMenu, OptionsOpenOverTheMenuWhichIsStillThereAfterwards) {
  // The option screen is built by makeQuietScene, so the test can open and close it on its own
  // terms.
  sceneFactory().option = [](Game* g, int) { return makeQuietScene(g); };
  SimSceneData& d = sim();
  battle->mode = SIM_MENU;
  d.menuCursor = 3;
  press({DIK_Z});
  // Within the same press the option screen takes slot 1 of the scene stack, the battle stays in
  // SIM_MENU, and optionRequested is already back to 0.
  ASSERT_NE(game.sceneStack->slots[1], nullptr);  // the option screen
  EXPECT_EQ(battle->mode, SIM_MENU);
  EXPECT_EQ(d.optionRequested, 0);
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(battle->mode, SIM_MENU);
  opened.closeStory = true;
  ASSERT_TRUE(game.iterate());
  opened.closeStory = false;
  ASSERT_EQ(game.sceneStack->slots[1], nullptr);
  ASSERT_TRUE(game.iterate());
  EXPECT_EQ(battle->mode, SIM_MENU);
  EXPECT_EQ(d.menuCursor, 3);
  press({DIK_X});
  EXPECT_EQ(battle->mode, NATURAL);
}

TEST_F(SystemMenu, GuideLineForACorpseWhateverUnitIsSelected) {
  SimSceneData& d = sim();
  // Object 20 is placed on cell (12, 12), and the occupancy is rebuilt so the scene sees it there.
  d.map->object[cellIndex(12, 12)] = 20;
  d.rebuildOccupancy();
  d.cursorX = d.cursorY = 12;
  // With the cursor on the object, the guide line is the same for no selection, unit 0 and unit 1.
  for (int unit : {-1, 0, 1}) {
    d.selectedUnit = unit;
    d.menuCursor = 0;
    d.updateGuideText();
    ASSERT_EQ(d.guideWindow->lines.size(), 1u) << unit;
    EXPECT_EQ(d.guideWindow->lines[0], "骨兎の死骸。骨兎（ハート）を再生できる。") << unit;
  }
  // Off the object, the command under the menu cursor speaks.
  d.cursorX = d.cursorY = 10;
  d.selectedUnit = 0;
  d.menuCursor = commandIndex(heroine(), "クリスタル");
  d.updateGuideText();
  EXPECT_EQ(d.guideWindow->lines,
            std::vector<std::string>{"クリスタルを配置します。重ねると結晶魔法が発動します。"});
  // With no unit selected and no object under the cursor, the guide window is left without lines.
  d.selectedUnit = -1;
  d.updateGuideText();
  EXPECT_TRUE(d.guideWindow->lines.empty());
}

TEST_F(SystemMenu, JacksSkillLineFollowsHisCurrentValues) {
  SimSceneData& d = sim();
  d.selectedUnit = 1;
  d.menuCursor = commandIndex(jack(), "特技");
  ASSERT_GE(d.menuCursor, 0);
  jack().attack = 5;
  jack().hp = 50;
  d.updateGuideText();
  // The expected numbers match the attack times 1.5 and 20% of the HP, each rounded down: an
  // attack of 5 gives 7 and an HP of 50 gives 10; below, 3 gives 4 and 44 gives 8.
  EXPECT_EQ(d.guideWindow->lines,
            std::vector<std::string>{"範囲内の敵に7ダメージ与えます。残りHPを20％(10)消費します。"});
  jack().hp = 44;
  jack().attack = 3;
  d.updateGuideText();
  EXPECT_EQ(d.guideWindow->lines,
            std::vector<std::string>{"範囲内の敵に4ダメージ与えます。残りHPを20％(8)消費します。"});
  // Jack's crystal command has its own line, unlike the heroine's, and object value 2 gives an
  // empty line.
  EXPECT_EQ(commandGuideLine(jack(), "クリスタル"), "クリスタルを配置します。結晶魔法は使えません。");
  EXPECT_EQ(objectGuideLine(2), "");
}

TEST_F(SystemMenu, ConditionTexts) {
  StageData& s = *sim().stageData;
  s.targetNames = {"黒のキング", "", "シャドウ", "", ""};
  s.defendedNames = {"ミリア", "", "", "", ""};
  struct Case {
    int victoryType, victoryCount, defeatType, defeatCount;
    std::vector<std::string> victory, defeat;
  };
  // Each of the five name slots is followed by one space, empty ones included: "黒のキング" + " ", then
  // "" + " ", then "シャドウ" + " ", then two more single spaces give two spaces between the names and
  // three at the end. The defended line is "ミリア" followed by five spaces.
  const std::string targets = "ターゲット:黒のキング  シャドウ   ";
  const std::string defended = "防衛対象:ミリア     ";
  // With target and defended types the count picks the second line: 1, 0, -1 and larger values
  // each give different wording. Types without names give a single line.
  const Case cases[] = {
      {VICTORY_TARGETS,
       1,
       DEFEAT_DEFENDED_LOST,
       1,
       {targets, "ターゲットを1体以上撃破する"},
       {defended, "防衛対象が撃破される"}},
      {VICTORY_TARGETS,
       0,
       DEFEAT_DEFENDED_LOST,
       0,
       {targets, "全てのターゲットを撃破する"},
       {defended, "防衛対象が全て撃破される"}},
      {VICTORY_TARGETS,
       -1,
       DEFEAT_DEFENDED_LOST,
       -1,
       {targets, "ターゲットorそれ以外を全て撃破"},
       {defended, "防衛対象or味方の全滅"}},
      {VICTORY_TARGETS,
       3,
       DEFEAT_DEFENDED_LOST,
       2,
       {targets, "ターゲットを3体以上撃破する"},
       {defended, "防衛対象が2体以上撃破される"}},
      {VICTORY_ALL_ENEMIES, 0, DEFEAT_ALL_ALLIES, 0, {"敵を全滅させる"}, {"味方が全滅する"}},
      {VICTORY_SURVIVE_TURNS, 0, DEFEAT_TURN_REACHED, 0, {"10ターンに到達する"}, {"15ターンに到達する"}},
      {VICTORY_REACH_AREA, 0, DEFEAT_ALL_ALLIES, 0, {"指定エリアに到達する"}, {"味方が全滅する"}},
  };
  // These two turn numbers are the ones that appear in the survive-turns and turn-reached lines.
  s.victoryTurn = 10;
  s.defeatTurn = 15;
  for (const Case& c : cases) {
    s.victoryType = c.victoryType;
    s.victoryCount = c.victoryCount;
    s.defeatType = c.defeatType;
    s.defeatCount = c.defeatCount;
    EXPECT_EQ(victoryConditionLines(s), c.victory) << c.victoryType << " " << c.victoryCount;
    EXPECT_EQ(defeatConditionLines(s), c.defeat) << c.defeatType << " " << c.defeatCount;
  }
}

TEST_F(SystemMenu, ConditionWindowsStandInOppositeCornersAndFadeIn) {
  SimSceneData& d = sim();
  d.buildConditionWindows();
  EXPECT_EQ(d.victoryWindow->x, 0);
  EXPECT_EQ(d.victoryWindow->y, 0);
  // The victory window starts at the origin, and the defeat window starts at 800 - 463 and 600 -
  // 216, toward the opposite corner.
  EXPECT_EQ(d.defeatWindow->x, 800 - 463);
  EXPECT_EQ(d.defeatWindow->y, 600 - 216);
  for (WindowLayer* w : {d.victoryWindow.get(), d.defeatWindow.get()}) {
    EXPECT_FALSE(w->lines.empty());
    EXPECT_EQ(w->lineTop, 120);
    EXPECT_EQ(w->lineSpacing, 32);
    // Both windows start at alpha 0 so they can fade in, and each is registered exactly once in
    // the scene's layers.
    EXPECT_EQ(w->alpha, 0);
    EXPECT_EQ(std::count(d.layers.begin(), d.layers.end(), w), 1);
  }
}

}  // namespace
