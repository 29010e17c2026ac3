/*
 * Runs one battle frame by frame: it waits for queued loads, keeps sound volumes in step with the
 * session, shows the start script, and on extra stages shows the condition windows and the
 * battle-start picture first. After that it updates units, checks victory and defeat, and hands
 * the battle over once the clear script ends. `mode` is the one state all of this shares.
 * `runBattleState` advances the state whose mode it holds, and each state returns the next mode.
 * `handleStateInput` then moves the cursor or the windows for that mode, but only when the state
 * step returned 1. Victory, defeat, restart and title exits write the save records and change the
 * scene.
 */
#include "battle/scene/sim_scene_controller.h"

#include <algorithm>
#include <cstdio>

#include "battle/battle_state.h"
#include "battle/editor/editor_window.h"
#include "battle/effects/attack_animation.h"
#include "battle/events/stage_events.h"
#include "battle/map/ranges.h"
#include "battle/results/titles.h"
#include "battle/rules/crystals.h"
#include "battle/rules/upkeep.h"
#include "battle/scene/editor_states.h"
#include "battle/scene/sim_scene_draw.h"
#include "battle/scene/states/state_steps.h"
#include "battle/sim_scene_data.h"
#include "platform/dx.h"
#include "shell/game.h"
#include "shell/keys.h"
#include "shell/layer.h"
#include "shell/scene_factory.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "shell/window_layer.h"

namespace {
// Scales a 0–100 percent setting to the 0–255 sound volume. For example, 50 gives 127.
int volumeOf(int percent) { return static_cast<int>(percent * 2.55); }
}  // namespace

SimSceneController::SimSceneController(Game* g, const std::string& name) {
  game = g;
  session().mouseLeftLatch = 0;
  session().mouseRightLatch = 0;
  mode = NATURAL;
  started = 0;
  battleOver = 0;
  // The scene data is kept both as the typed pointer this class uses and as the base class's data,
  // and the drawing the same way.
  simData = new SimSceneData(name);
  data = simData;
  simDrawing = new SimSceneDraw(simData);
  draw = simDrawing;
  stageName = name;
}

SimSceneController::~SimSceneController() = default;  // the base deletes data and draw

bool SimSceneController::leaveRefusedStage() {
  const SimSceneData& d = *simData;
  // The stage counts as loaded only when both the map and the stage data read their file.
  const bool loaded = d.map && d.map->fileLoaded && d.stageData && d.stageData->fileLoaded;
  if (loaded) return false;
  std::fprintf(stderr, "battle: stage \"%s\" could not be read; back to the stage select\n",
               dxSjisToUtf8(stageName).c_str());
  // Queued loading is switched off first, so the next scene's loads are not queued behind this
  // battle's.
  dxSetAsyncLoad(0);
  // The scene goes to the stage select if it can be made, and to the title otherwise. With
  // neither, the battle stays but does nothing more.
  SceneController* next = nullptr;
  if (sceneFactory().stageSelect)
    next = sceneFactory().stageSelect(game);
  else if (sceneFactory().title)
    next = sceneFactory().title(game);
  if (next) game->changeScene(next, 1, 0);
  return true;
}

void SimSceneController::update() {
  // The stage check runs only before the first frame. After that, started is 1.
  if (!started && leaveRefusedStage()) return;
  // 1-2. Nothing of the battle runs while its pictures and sounds load.
  if (dxGetAsyncLoadCount() != 0) return;
  dxSetAsyncLoad(0);
  SimSceneData& d = *simData;

  // 3-6. Volumes and music, also under the start script and the option screen.
  for (int h : d.sceneSounds) dxSetSoundVolume(volumeOf(session().seVolume), h);
  // The music is restarted whenever it is not playing, unless an overlay such as a script is up.
  if (dxIsSoundPlaying(d.bgmSound) == 0 && !session().overlayActive) {
    dxLogText("BGMスタートor変更\n");
    dxPlaySound(d.bgmSound, PLAY_LOOP, 1);
  }
  dxSetSoundVolume(volumeOf(session().bgmVolume), d.bgmSound);
  for (int h : d.effectSounds) dxSetSoundVolume(volumeOf(session().seVolume), h);

  // 7. First frame: fonts, result window, the start script over the battle.
  if (!started) {
    started = 1;
    // The start script runs as an overlay. While overlayActive is set, the battle below it stops
    // at the event step further down.
    session().overlayActive = true;
    d.battleFontSmall = dxCreateFont("りいポップ角 R", 20, 3, FONT_ANTIALIAS, -1, -1, 0, -1);
    d.battleFontLarge = dxCreateFont("りいポップ角 R", 26, 3, FONT_ANTIALIAS, -1, -1, 0, -1);
    d.resultScreen->createResultWindow();
    d.layers.push_back(d.resultScreen->resultWindow.get());
    if (sceneFactory().story)
      game->pushOverlay(sceneFactory().story(game, d.startScript), 0);
    else
      session().overlayActive = false;
    return;
  }

  runStageEvents();
  if (session().overlayActive) return;

  // 10. An extra stage first shows its conditions and the battle-start picture.
  if (d.stageRecord->playMode == PLAY_EXTRA) {
    // The conditions stay up until Z is pressed, with keyCount 1 meaning the first frame of the
    // press. The windows then fade out over 500, and the battle-start picture fades in on the next
    // frame.
    if (d.conditionsShown == 0) {
      mode = SHOW_CONDITIONS;
      if (d.victoryWindow->lines.empty()) d.buildConditionWindows();
      // The windows' texts are built only once, while the victory window still has no lines.
      if (keyCount(DIK_Z) != 1) return;
      d.conditionsShown = 1;
      for (WindowLayer* w : {d.victoryWindow.get(), d.defeatWindow.get()}) {
        w->alpha = 255;
        w->addTween(0, 500, TWEEN_ALPHA);
      }
      return;
    }
    if (mode == SHOW_CONDITIONS) {
      mode = SHOW_BATTLE_START;
      d.battleStartLayer->alpha = 0;
      d.battleStartLayer->addTween(255, 500, TWEEN_ALPHA);
      return;
    }
    if (mode == SHOW_BATTLE_START) {
      // A second Z press fades the picture out and hands the battle to the player.
      if (keyCount(DIK_Z) != 1) return;
      mode = NATURAL;
      d.battleStartLayer->alpha = 255;
      d.battleStartLayer->addTween(0, 500, TWEEN_ALPHA);
      return;
    }
  } else if (d.conditionsShown == 0) {
    // Other stages skip the conditions at once.
    d.conditionsShown = 1;
  }

  if (mode != EDIT_UNIT_DATA) updateUnits(d);
  d.rebuildOccupancy();
  // In debug mode the battle never ends by itself.
  if (!session().debugMode) checkVictoryDefeat();

  // 14. The clear script has ended: hand the battle over.
  if (battleOver == 1 && !session().overlayActive) {
    SceneController* next = nullptr;
    // Without a script to play after the clear, the overlay is popped and the game goes to the
    // stage select.
    if (d.afterClearScript.empty()) {
      game->popOverlay();
      if (sceneFactory().stageSelect) next = sceneFactory().stageSelect(game);
    } else if (sceneFactory().story) {
      next = sceneFactory().story(game, d.afterClearScript);
    }
    if (next) game->changeScene(next, 1, 0);
    return;
  }

  // 15. The stage editor's file-name field.
  const int text = dxGetTextInputState(d.textInput);
  // While the file-name field is being edited, the rest of the battle waits. A confirmed name
  // writes the stage file.
  if (d.textInput != 0 && text == TEXT_INPUT_EDITING) return;
  if (d.textInput != 0 && text == TEXT_INPUT_CONFIRMED) writeStageFile();

  // 16. The option screen over the battle, which keeps updating below it.
  if (d.optionRequested && !session().overlayActive) {
    session().overlayActive = true;
    d.optionRequested = 0;
    if (sceneFactory().option)
      game->pushOverlay(sceneFactory().option(game, 1), 1);
    else
      session().overlayActive = false;
    return;
  }

  d.updateGuideText();
  // The editor keys and the player's input run only when the state step returned 1, and never
  // during the enemy phase.
  if (runBattleState() == 0) return;
  handleEditorKeys();
  if (d.enemyTurn) return;
  if (d.crystalPreview) updateCrystalPreview();
  handleStateInput();
}

void SimSceneController::updateCrystalPreview() {
  SimSceneData& d = *simData;
  Map& m = *d.map;
  m.cursorOnCrystal = 0;
  if (d.cursorX != d.previewCursorX || d.cursorY != d.previewCursorY) d.previewPlaced = 0;
  if (d.previewCrystalX != -1) removeCursorCrystal(d);
  if (m.barrier[cellIndex(d.cursorX, d.cursorY)] != BARRIER_CRYSTAL_CELL) {
    placeCrystalAt(d, d.cursorX, d.cursorY);
    d.previewCursorX = d.cursorX;
    d.previewCursorY = d.cursorY;
    d.previewPlaced = 1;
  } else if (d.previewPlaced == 0) {
    m.cursorOnCrystal = 1;
  }
}

// ------------------------------------------------------------ state driver

int SimSceneController::runBattleState() {
  SimSceneData& d = *simData;
  // During the enemy phase the whole free-cursor state is replaced by the enemy's turn, which sets
  // the next mode itself.
  if (d.enemyTurn && mode == NATURAL) {
    mode = updateEnemyTurn(d);
    return 0;
  }
  switch (mode) {
    case EDIT_PALETTE:
    case EDIT_UNIT_DATA:
    case EDIT_STAGE_DATA:
      return 1;
    case CONFIRM:
      mode = d.updateConfirmDialog(d.dialogType);
      return 1;
    case RESTART_STAGE:
      restartStage();
      return 0;
    default:
      break;
  }
  // Only these five modes have a state object. For the others, `currentGameState` keeps whatever
  // it held before and is not used.
  switch (mode) {
    case NATURAL:
      currentGameState = d.gameStates[STATE_SLOT_NATURAL].get();
      break;
    case MOVE_CHOICE:
      currentGameState = d.gameStates[STATE_SLOT_MOVE_CHOICE].get();
      break;
    case MENU:
      currentGameState = d.gameStates[STATE_SLOT_UNIT_MENU].get();
      break;
    case ATTACK_CHOICE:
      currentGameState = d.gameStates[STATE_SLOT_ATTACK_CHOICE].get();
      break;
    case ATTACK:
      currentGameState = d.gameStates[STATE_SLOT_ATTACK].get();
      break;
    default:
      break;
  }
  switch (mode) {
    case NATURAL:
    case MOVE_CHOICE:
    case ATTACK_CHOICE:
      mode = currentGameState->update();
      return 1;
    case MOVEING:
      mode = d.updateUnitMove();
      return 0;
    case MENU:
      // MENU and SIM_MENU are remembered, so cancelling a confirm dialog with X goes back to the
      // menu that opened it.
      returnState = MENU;
      mode = currentGameState->update();
      return 0;
    case ATTACK:
      mode = currentGameState->update();
      updateAttackAnimation(d, d.attackSpriteFrame);
      return 0;
    case CRYSTAL_PLACE:
      mode = updateCrystalPlacement(d);
      return 1;
    case GOLEM_CREATE:
      mode = updateGolemCreation(d);
      return 1;
    case CRYSTAL_SHIFT:
      mode = updateCrystalShiftChoice(d);
      return 1;
    case GOLEM_EFFECT:
      // The golem effect holds the battle until the effect reports it has finished.
      if (d.effectFinished) {
        d.effectFinished = 0;
        mode = NATURAL;
      }
      return 0;
    case SIM_MENU:
      returnState = SIM_MENU;
      mode = d.updateSystemMenu();
      return 0;
    case CRYSTAL_MAGIC:
      runCrystalMagic();
      return 0;
    case VICTORY:
      // Input follows only while the result screen is still shown.
      return runVictory();
    case DEFEAT:
      runDefeat();
      return 0;
    case RETURN_TITLE:
      returnToTitle();
      return 0;
    case GUIDE_BOOK:
      return 1;
    default:
      return 1;
  }
}

void SimSceneController::runCrystalMagic() {
  SimSceneData& d = *simData;
  Unit* actor = d.selectedUnit >= 0 && d.selectedUnit < static_cast<int>(d.units.size())
                    ? d.units[d.selectedUnit]
                    : nullptr;
  // Ending the magic uses up the action and clears the undo cell, so the actor cannot walk back.
  auto finish = [&]() {
    if (actor) {
      actor->hasActed = 1;
      actor->undoCell.x = actor->undoCell.y = 0;
    }
  };
  // Phase one: when the effect finishes, the unit on the magic cell is noted and the magic is
  // cast. If no unit stood there, the magic ends at once.
  if (d.effectFinished) {
    d.magicWaitUnit = -1;
    for (size_t i = 0; i < d.units.size(); ++i) {
      if (d.units[i]->cellX == d.cursorX && d.units[i]->cellY == d.cursorY)
        d.magicWaitUnit = static_cast<int>(i);
    }
    castCrystalMagic(d, d.cursorX, d.cursorY);
    d.previewCrystalX = d.previewCrystalY = -1;
    d.effectFinished = 0;
    if (d.magicWaitUnit == -1) {
      d.magicCellX = d.magicCellY = 0;
      finish();
      if (actor) {
        d.cursorX = actor->cellX;
        d.cursorY = actor->cellY;
      }
      d.magicWaitUnit = -1;
      mode = NATURAL;
    }
    return;
  }
  // Phase two: the magic waits while the struck unit still shows damage popups. Then the view is
  // scrolled to the magic cell, and the cursor itself is set back on the actor.
  if (d.magicWaitUnit == -1) return;
  if (d.magicWaitUnit >= 0 && d.magicWaitUnit < static_cast<int>(d.units.size()) &&
      !d.units[d.magicWaitUnit]->damagePopups.empty())
    return;
  finish();
  d.moveCursorTo(d.magicCellX, d.magicCellY);
  d.magicCellX = d.magicCellY = 0;
  if (actor) {
    d.cursorX = actor->cellX;
    d.cursorY = actor->cellY;
  }
  d.magicWaitUnit = -1;
  mode = NATURAL;
}

int SimSceneController::runVictory() {
  SimSceneData& d = *simData;
  StageRecord& record = *d.stageRecord;
  // Story titles, the unlock flags and the result screen update every frame until the result
  // screen returns 1.
  if (record.playMode == PLAY_STORY) awardTitles(record, d.resultScreen.get());
  if (record.name == "STAGE12") systemData.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED] = 1;
  if (record.name == "STAGE10" || record.name == "STAGE10_HARD")
    systemData.flags[SAVE_FLAG_SUB_SCENARIO_MODE] = 1;
  if (d.resultScreen->updateResult() != 1) return 1;  // the result screen still shows
  session().overlayActive = true;
  // battleOver makes the records and saves below happen only once, even though the mode stays
  // VICTORY.
  if (battleOver) return 0;
  battleOver = 1;
  std::vector<StageRecord>& list = systemData.stageRecords;
  const int count = static_cast<int>(list.size());
  for (int i = 0; i < count; ++i) {
    StageRecord& saved = list[i];
    // Every cleared record is unlocked. Once all `kChapterCount` chapters are cleared, every
    // record that is not a chapter record is unlocked as well.
    if (saved.cleared) saved.unlocked = 1;
    if (!isChapterRecord(i) && systemData.chapterCleared(kChapterCount)) saved.unlocked = 1;
    if (saved.name != record.name) continue;
    saved.cleared = 1;
    saved.unlocked = 1;
    // The saved grades and scores are replaced when the new fifth score is at least the saved one,
    // so a tie also replaces them. The clear count goes up either way.
    if (saved.scores[4] <= record.scores[4]) {
      std::copy(std::begin(record.grades), std::end(record.grades), std::begin(saved.grades));
      std::copy(std::begin(record.scores), std::end(record.scores), std::begin(saved.scores));
      saved.turn = record.turn;
      saved.alliesLost = record.alliesLost;
      saved.defendedDamage = record.defendedDamage;
      saved.maxMagicDamage = record.maxMagicDamage;
      saved.difficulty = record.difficulty;
      saved.playMode = record.playMode;
    }
    saved.clears += 1;
    if (isChapterRecord(i)) {
      // A cleared chapter unlocks the next chapter's record at every difficulty, for each index
      // that exists in the list.
      for (int d = 0; d < kDifficultyCount; ++d) {
        const int next = chapterRecordIndex(recordChapter(i) + 1, d);
        if (next < count) list[next].unlocked = 1;
      }
    }
  }
  // Both save slots get the new records.
  systemData.save(0);
  systemData.save(1);
  if (sceneFactory().story)
    game->pushOverlay(sceneFactory().story(game, d.clearScript), 0);
  else
    session().overlayActive = false;
  // The clear script now runs as an overlay. When it has ended, the hand-over step in update takes
  // the battle on.
  return 0;
}

void SimSceneController::runDefeat() {
  SimSceneData& d = *simData;
  dxStopSound(d.bgmSound);
  session().overlayActive = true;
  battleOver = 1;
  for (StageRecord& saved : systemData.stageRecords) {
    // Only the record with the same name and the same difficulty counts the game over.
    if (saved.name == d.stageRecord->name && saved.difficulty == d.stageRecord->difficulty)
      saved.gameOvers += 1;
  }
  systemData.save(0);
  // The game-over script replaces the battle scene, and with it this controller.
  if (sceneFactory().story) game->changeScene(sceneFactory().story(game, d.gameOverScript), 1, 1);
}

void SimSceneController::returnToTitle() {
  // Every loaded picture is released before the title scene is made.
  dxDeleteAllImages();
  if (sceneFactory().title) game->changeScene(sceneFactory().title(game), 1, 0);
  dxStopMusic();
}

void SimSceneController::restartStage() {
  Game* g = game;
  const std::string name = stageName;
  // The overlay is popped first, and the new controller loads the same stage from its file again.
  g->popOverlay();
  // The new battle is built whole before this one goes.
  g->changeScene(new SimSceneController(g, name), 1, 1);
}

// ------------------------------------------------------------- state input

void SimSceneController::handleStateInput() {
  SimSceneData& d = *simData;
  Map& m = *d.map;
  switch (mode) {
    case MOVE_CHOICE:
      d.moveCursorInRange(m.moveRange);
      return;
    case ATTACK_CHOICE:
      d.moveCursorInRange(m.attackRange);
      return;
    case GOLEM_CREATE:
    case CRYSTAL_SHIFT: {
      // The target cells are rebuilt every frame from the selected unit's cell and its four
      // neighbours, limited to the grid, so the cursor cannot leave them.
      std::fill(m.targetCells, m.targetCells + kMapCells, -1);
      if (d.selectedUnit >= 0 && d.selectedUnit < static_cast<int>(d.units.size())) {
        const Unit& u = *d.units[d.selectedUnit];
        const int around[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& a : around) {
          if (cellInGrid(u.cellX + a[0], u.cellY + a[1]))
            m.targetCells[cellIndex(u.cellX + a[0], u.cellY + a[1])] = 1;
        }
      }
      d.moveCursorInRange(m.targetCells);
      return;
    }
    case CRYSTAL_PLACE:
      d.moveCursorInRange(m.targetCells);
      return;
    case EDIT_PALETTE:
      updateEditorWindow(d, d.paletteWindow ? d.paletteWindow->kind : -1);
      return;
    case EDIT_UNIT_DATA:
      updateEditorWindow(d, EDITOR_UNIT_DATA);
      return;
    case EDIT_STAGE_DATA:
      updateEditorWindow(d, EDITOR_STAGE_DATA);
      return;
    case CONFIRM:
      // With two answers, either key moves the cursor from 0 to 1, or from 1 past 1 and back to 0.
      if (keyPressed(DIK_UP)) d.menuCursor += 1;
      if (keyPressed(DIK_DOWN)) d.menuCursor += 1;
      if (d.menuCursor > 1) d.menuCursor = 0;
      if (keyPressed(DIK_Z)) {
        d.dialogAnswer = d.menuCursor;
        mode = d.updateConfirmDialog(d.dialogType);
      }
      if (keyPressed(DIK_X)) {
        d.menuCursor = 0;
        // X leaves the dialog without an answer and goes back to the menu that opened it.
        mode = returnState;
      }
      return;
    case GUIDE_BOOK: {
      const int pages = static_cast<int>(d.guidePages.size());
      if (keyPressed(DIK_RIGHT)) d.guidePage += 1;
      if (keyPressed(DIK_LEFT)) d.guidePage -= 1;
      // With no pages, the page stays at 0.
      d.guidePage = std::clamp(d.guidePage, 0, std::max(0, pages - 1));
      if (keyPressed(DIK_Z) || keyPressed(DIK_X)) mode = NATURAL;
      return;
    }
    default:
      // The free cursor does not move while Z is held down.
      if (keyCount(DIK_Z) == 0) d.moveCursorFree();
      return;
  }
}

void SimSceneController::runStageEvents() {
  // The events see the battle through this scene: its state, its wait timer,
  // its pushes and its cursor.
  struct Host : StageEventHost {
    SimSceneController& scene;
    explicit Host(SimSceneController& s) : scene(s) {}
    int battleState() const override { return scene.mode; }
    bool waitMs(unsigned ms) override { return scene.waitMs(ms); }
    void pushScript(const std::string& script) override {
      if (sceneFactory().story)
        scene.game->pushOverlay(sceneFactory().story(scene.game, script), 0);
      else
        session().overlayActive = false;
    }
    void moveCursorTo(int x, int y) override { scene.simData->moveCursorTo(x, y); }
  } host(*this);
  ::runStageEvents(*simData, *simData, host);
}

// The victory and defeat rules return the mode to continue with. When nothing has been decided,
// they return the current mode.
void SimSceneController::checkVictoryDefeat() { mode = victoryDefeatState(*simData, mode); }

void registerBattleScenes() {
  // Registers how the scene factory builds a battle for a stage name.
  sceneFactory().battle = [](Game* g, const std::string& name) -> SceneController* {
    return new SimSceneController(g, name);
  };
}
