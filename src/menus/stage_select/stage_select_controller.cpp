/*
 * Drives the stage select each frame. It keeps the music looping at the session volume, moves the
 * selection within the current mode's cards, cycles the difficulty and the play mode, and on Z
 * hands over to a story or a battle through the scene factory. A cleared story chapter first opens
 * a skip box, which takes all input until it is answered or closed. Every hand-over goes through
 * replaceWith, which deletes this controller, so each successful start returns at once.
 */
#include "menus/stage_select/stage_select.h"
#include "platform/dx.h"
#include "shell/game.h"
#include "shell/keys.h"
#include "shell/scene_factory.h"
#include "shell/session.h"
#include "shell/system_data.h"

// The chapter number is written in decimal, so chapter 3 gives STAGE3 from the function below.
std::string chapterScriptName(int chapter) { return "第" + intToString(chapter) + "章.txt"; }

std::string chapterStageName(int chapter) { return "STAGE" + intToString(chapter); }

Flip3DSceneController::Flip3DSceneController(Game* g) {
  game = g;
  session().mouseLeftLatch = 0;
  session().mouseRightLatch = 0;
  flip = new Flip3DSceneData();
  data = flip;
  draw = new Flip3DSceneDraw(flip);
  // Card flips settle with exponential easing while this screen exists.
  session().easingMode = EASE_EXPO;
}

// The constructor switches to exponential easing and this destructor restores linear, so the
// setting lasts only as long as the screen.
Flip3DSceneController::~Flip3DSceneController() { session().easingMode = EASE_LINEAR; }

void Flip3DSceneController::onMouse(int, int) {
  // The latches clear only after both buttons are released.
  if ((dxGetMouseButtons() & (MOUSE_LEFT | MOUSE_RIGHT)) == 0) {
    session().mouseLeftLatch = 0;
    session().mouseRightLatch = 0;
  }
}

bool Flip3DSceneController::replaceWith(SceneController* next) {
  if (!next) return false;
  // Only a call that touches no member of this controller may follow changeScene.
  game->changeScene(next, 1, 0);  // deletes this controller
  dxStopMusic();
  return true;
}

bool Flip3DSceneController::startStory(const std::string& script) {
  // An empty factory slot or a null controller leaves this screen running and yields false.
  return sceneFactory().story && replaceWith(sceneFactory().story(game, script));
}

bool Flip3DSceneController::startBattle(const std::string& stage) {
  return sceneFactory().battle && replaceWith(sceneFactory().battle(game, stage));
}

void Flip3DSceneController::update() {
  Flip3DSceneData& d = *flip;
  // The loop restarts whenever it has stopped. Volume 0..100 maps to 0..255, so 50 becomes 127.
  if (dxIsSoundPlaying(d.bgm) == 0) dxPlaySound(d.bgm, PLAY_LOOP, 1);
  dxSetSoundVolume(static_cast<int>(session().bgmVolume * 2.55), d.bgm);

  if (d.skipBoxOpen) {
    updateSkipConfirm();
    return;
  }
  // The mode indexes the card lists; nothing but this screen sets it, but a
  // stray value must not reach past them.
  if (session().playMode < PLAY_STORY || session().playMode > PLAY_SUB_SCENARIO)
    session().playMode = PLAY_STORY;
  // Fixed before up and down change the mode, so the selection and the normal-difficulty rule use
  // the mode the frame began in.
  const int modeAtStart = session().playMode;
  int& sel = d.selected[modeAtStart];
  const int last = static_cast<int>(d.cards[modeAtStart].size()) - 1;

  // After more than 20 counts of holding the key, flips shorten from 500 to 300 ms.
  if (keyRepeatSlow(DIK_RIGHT) && sel < last) {
    ++sel;
    d.flipMs = keyCount(DIK_RIGHT) <= 20 ? 500 : 300;
  } else if (keyRepeatSlow(DIK_LEFT) && sel > 0) {
    --sel;
    d.flipMs = keyCount(DIK_LEFT) <= 20 ? 500 : 300;
  }

  if (keyPressed(DIK_C)) {
    const bool nightmareOpen = systemData.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED] != 0 || session().debugMode;
    // Difficulty cycles from normal to hard, then to nightmare only when it is unlocked or in
    // debug mode, then back to normal.
    const int top = nightmareOpen ? DIFFICULTY_NIGHTMARE : DIFFICULTY_HARD;
    ++session().difficulty;
    if (session().difficulty > top) session().difficulty = DIFFICULTY_NORMAL;
  }
  // Extra stages and sub-scenarios are always played in normal difficulty.
  if (modeAtStart != PLAY_STORY) session().difficulty = DIFFICULTY_NORMAL;

  // A third mode exists only with the sub-scenario flag or in debug mode. Both directions wrap:
  // with two modes, down from 0 gives 1.
  const int modes = systemData.flags[SAVE_FLAG_SUB_SCENARIO_MODE] != 0 || session().debugMode ? 3 : 2;
  if (keyPressed(DIK_UP) && ++session().playMode >= modes) session().playMode = PLAY_STORY;
  if (keyPressed(DIK_DOWN) && --session().playMode < 0) session().playMode = modes - 1;

  if (keyPressed(DIK_X)) {
    if (sceneFactory().title && replaceWith(sceneFactory().title(game))) return;
  }

  if (keyPressed(DIK_Z)) {
    // Z reads the mode after this frame's up and down, unlike the selection code above.
    const std::vector<FlipChip*>& cards = d.cards[session().playMode];
    const int pick = d.selected[session().playMode];
    if (pick >= 0 && pick < static_cast<int>(cards.size())) {
      if (session().playMode == PLAY_STORY) {
        const int chapter = cards[static_cast<size_t>(pick)]->chapter;
        // Only a cleared chapter numbered 1..kChapterCount asks whether to skip; chapter 0 never
        // does.
        if (chapter >= 1 && chapter <= kChapterCount && d.chapterCleared[chapter - 1]) {
          d.skipBoxOpen = 1;
          return;
        }
        if (startStory(chapterScriptName(chapter))) return;
      } else if (session().playMode == PLAY_EXTRA) {
        if (pick < static_cast<int>(d.extraNames.size()) &&
            startBattle(d.extraNames[static_cast<size_t>(pick)])) {
          return;
        }
      } else {
        // Pick 0 plays the first sub-scenario script, and any other pick plays the second.
        if (startStory(pick == 0 ? "サブシナリオ1.txt" : "サブシナリオ2.txt")) return;
      }
    }
  }

  // Reached only when nothing started, so the carousel is laid out again for the current
  // selection.
  d.layoutCards();
}

void Flip3DSceneController::updateSkipConfirm() {
  Flip3DSceneData& d = *flip;
  // Both keys toggle; pressed together they land on "はい".
  if (keyPressed(DIK_UP)) ++d.skipCursor;
  if (keyPressed(DIK_DOWN)) ++d.skipCursor;
  // Since both keys only increment, the cursor wraps from 2 back to 0.
  if (d.skipCursor > 1) d.skipCursor = 0;
  if (keyPressed(DIK_Z)) {
    const std::vector<FlipChip*>& cards = d.cards[PLAY_STORY];
    const int pick = d.selected[PLAY_STORY];
    if (pick < 0 || pick >= static_cast<int>(cards.size())) return;
    const int chapter = cards[static_cast<size_t>(pick)]->chapter;
    // The battle adds the difficulty's suffix itself.
    if (d.skipCursor == 0) {
      // Cursor 0 starts the chapter's battle; any other value replays its story script.
      startBattle(chapterStageName(chapter));
    } else {
      startStory(chapterScriptName(chapter));
    }
    // Z returns even when the start failed, so the box stays open.
    return;
  }
  // X closes the box and leaves the selection untouched.
  if (keyPressed(DIK_X)) d.skipBoxOpen = 0;
}
