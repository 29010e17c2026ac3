// The stage editor as a developer uses it: debug mode from the title, a
// battle whose terrain and units are changed with keys, a typed file name,
// and the written stage played again as an extra stage in the next run.
#include <filesystem>
#include <string>

#include "app/app.h"
#include "battle/battle_state.h"
#include "battle/editor/editor_window.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/sim_scene_data.h"
#include "battle/units/unit.h"
#include "e2e/e2e.h"
#include "menus/stage_select/stage_select.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "shell/title_scene.h"

namespace {

namespace fs = std::filesystem;

class StageEditorRoad : public e2e::WholeGameTest {
 protected:
  void SetUp() override {
    WholeGameTest::SetUp();
    // The extra stages are shared, read-only content: this run writes into
    // a folder of its own that lists the same files.
    const fs::path extra = fs::path(folder()) / "ExStageData";
    const fs::path shared = fs::read_symlink(extra);
    fs::remove(extra);
    fs::create_directory(extra);
    for (const auto& entry : fs::directory_iterator(shared))
      fs::create_symlink(entry.path(), extra / entry.path().filename());
  }

  SimSceneController* battle() { return scene<SimSceneController>(); }
  SimSceneData& sim() { return *battle()->sim(); }

  // The next run of the game in the same folder, as a player starts it again.
  void restartGame() {
    game->shutDown();
    game->clearScenes();
    game.reset();
    dxtest::clearKeys();
    session().debugMode = false;
    session().overlayActive = false;
    session().logoVoicePlayed = false;
    session().activeFrameCount = 0;
    session().playMode = PLAY_STORY;
    session().difficulty = DIFFICULTY_NORMAL;
    startGameServices();
    game = std::make_unique<Game>();
    game->startUp();
    ended = dxProcessMessages() != 0;
  }

  // Through the start script (fast-forwarded) and an extra stage's opening.
  void intoBattle() {
    ASSERT_TRUE(stepUntil([&] { return battle() != nullptr && battle()->started != 0; }, 600));
    dxtest::setKey(DIK_LCONTROL, true);
    const bool scriptEnded = stepUntil([&] { return game->sceneStack->slots[1] == nullptr; }, 3000);
    dxtest::setKey(DIK_LCONTROL, false);
    ASSERT_TRUE(scriptEnded);
    ASSERT_TRUE(step(2));
    if (battle()->mode == SHOW_CONDITIONS) {
      ASSERT_TRUE(tap(DIK_Z));
      ASSERT_TRUE(step(2));
      ASSERT_TRUE(tap(DIK_Z));
      ASSERT_TRUE(step(30));
    }
    ASSERT_EQ(battle()->mode, NATURAL);
  }
};

TEST_F(StageEditorRoad, EditWriteAndPlayTheStageAsAnExtraStage) {
  ASSERT_NO_FATAL_FAILURE(toTitleMenu());
  ASSERT_TRUE(tap(DIK_N));
  ASSERT_TRUE(session().debugMode);
  auto* titleData = static_cast<TitleSceneData*>(scene<TitleSceneController>()->data);
  while (titleData->cursor != MENU_OPTION) ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_TRUE(tap(DIK_1));  // the debug jump into chapter 1's battle
  ASSERT_NO_FATAL_FAILURE(intoBattle());
  SimSceneData& d = sim();

  // Walk the cursor to a free cell.
  for (int n = 0; n < 10 && (d.unitAt(d.cursorX, d.cursorY) != -1 ||
                             d.map->object[cellIndex(d.cursorX, d.cursorY)] != -1);
       ++n)
    ASSERT_TRUE(tap(DIK_RIGHT));
  const int x = d.cursorX, y = d.cursorY;
  ASSERT_EQ(d.unitAt(x, y), -1);

  // Terrain: Q opens the terrain palette, the arrows pick a chip, W paints.
  ASSERT_TRUE(tap(DIK_Q));
  ASSERT_EQ(battle()->mode, EDIT_PALETTE);
  ASSERT_TRUE(tap(DIK_RIGHT));
  ASSERT_TRUE(tap(DIK_RIGHT));
  ASSERT_TRUE(tap(DIK_DOWN));
  ASSERT_TRUE(tap(DIK_Q));
  ASSERT_EQ(battle()->mode, NATURAL);
  const int chip = d.paletteWindow->choices[EDITOR_TERRAIN] + 1;
  ASSERT_NE(d.map->terrain[cellIndex(x, y)], chip);
  ASSERT_TRUE(tap(DIK_W));
  ASSERT_EQ(d.map->terrain[cellIndex(x, y)], chip);

  // A unit: 1 opens the unit palette, the arrows pick one, 2 places it.
  ASSERT_TRUE(tap(DIK_1));
  ASSERT_EQ(battle()->mode, EDIT_PALETTE);
  ASSERT_TRUE(tap(DIK_RIGHT));
  ASSERT_TRUE(tap(DIK_1));
  ASSERT_EQ(battle()->mode, NATURAL);
  const std::string unitName = UNIT_PALETTE_NAMES[d.paletteWindow->choices[EDITOR_UNITS]];
  ASSERT_TRUE(tap(DIK_2));
  const int placed = d.unitAt(x, y);
  ASSERT_NE(placed, -1);
  ASSERT_EQ(d.units[static_cast<size_t>(placed)]->name, unitName);

  // Keys pressed into the prompt are the prompt's: N leaves debug mode as it
  // is, and Escape cancels the prompt instead of quitting with the edits.
  ASSERT_TRUE(tap(DIK_SPACE));
  ASSERT_EQ(dxGetTextInputState(d.textInput), TEXT_INPUT_EDITING);
  ASSERT_TRUE(tap(DIK_N));
  EXPECT_TRUE(session().debugMode);
  ASSERT_TRUE(tap(DIK_ESCAPE));
  ASSERT_TRUE(step(2));
  EXPECT_EQ(dxGetTextInputState(d.textInput), TEXT_INPUT_CANCELLED);
  EXPECT_EQ(d.unitAt(x, y), placed);

  // The file name: SPACE opens the prompt with "MAP_DATA", which the player
  // erases before typing the stage's name.
  ASSERT_TRUE(tap(DIK_SPACE));
  ASSERT_EQ(dxGetTextInputState(d.textInput), TEXT_INPUT_EDITING);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(tap(DIK_BACK));
  dxtest::typeText("ExEDITED");
  ASSERT_TRUE(tap(DIK_RETURN));
  ASSERT_TRUE(step(1));
  EXPECT_EQ(d.textInput, 0);
  ASSERT_TRUE(fs::exists(fs::path(folder()) / "ExStageData" / "ExEDITED.bin"))
      << dxSjisToUtf8(d.editorMessage);

  // The next run lists the stage among the extra stages ("Ex" names open
  // once the game has been finished) and plays it with the edits.
  systemData.flags[SAVE_FLAG_EXTRA_UNLOCKED] = 1;
  systemData.save(0);
  restartGame();
  ASSERT_NO_FATAL_FAILURE(toTitleMenu());
  ASSERT_TRUE(hold(DIK_Z, 3));  // start
  ASSERT_TRUE(stepUntil([&] { return scene<Flip3DSceneController>() != nullptr; }, 600));
  ASSERT_TRUE(step(20));
  auto& select = *static_cast<Flip3DSceneData*>(scene<Flip3DSceneController>()->data);
  ASSERT_TRUE(tap(DIK_UP));
  ASSERT_EQ(session().playMode, PLAY_EXTRA);
  int pick = -1;
  for (size_t i = 0; i < select.extraNames.size(); ++i)
    if (select.extraNames[i] == "ExEDITED") pick = static_cast<int>(i);
  ASSERT_NE(pick, -1) << "the written stage is not offered";
  for (int i = 0; i < pick; ++i) ASSERT_TRUE(tap(DIK_RIGHT));
  ASSERT_TRUE(tap(DIK_Z));
  ASSERT_NO_FATAL_FAILURE(intoBattle());
  EXPECT_EQ(battle()->stageName, "ExEDITED");
  SimSceneData& e = sim();
  EXPECT_EQ(e.map->terrain[cellIndex(x, y)], chip);
  const int back = e.unitAt(x, y);
  ASSERT_NE(back, -1);
  EXPECT_EQ(e.units[static_cast<size_t>(back)]->name, unitName);
}

}  // namespace
