/*
 * Handles the gallery scene's input on each frame. The constructor creates the shared scene data
 * and its drawer and starts the opening track. update sends a key first to closing the viewer or
 * leaving for the title, then to the tab switch, then to the current tab's handler. The handlers
 * only change the page and cursor values kept in CollectionSceneData, which the drawer reads; only
 * the CG and BGM tabs also load a picture or start a track.
 */
#include "menus/gallery/collection_scene.h"
#include "platform/dx.h"
#include "shell/game.h"
#include "shell/keys.h"
#include "shell/scene_factory.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {

constexpr int kTabFadeMs = 200;

unsigned asUnsigned(int v) { return static_cast<unsigned>(v); }

}  // namespace

CollectionSceneController::CollectionSceneController(Game* g) {
  game = g;
  session().mouseLeftLatch = 0;
  session().mouseRightLatch = 0;
  collection = new CollectionSceneData();
  // data, draw and collection all refer to this one object.
  data = collection;
  draw = new CollectionSceneDraw(collection);
  // The volume settings do not act in the gallery.
  const std::string opening = std::string("Resource/音響/BGM/") + kOpeningTrack + ".mp3";
  dxPlaySoundFile(opening.c_str(), PLAY_LOOP);
  collection->nowPlaying = kOpeningTrack;
}

void CollectionSceneController::update() {
  CollectionSceneData& d = *collection;
  if (keyPressed(DIK_X)) {
    if (d.viewerOpen) {
      d.closeViewer();
      return;
    }
    // X leaves only when a title factory is set; otherwise the key falls through to the tab
    // handling below.
    if (sceneFactory().title) {
      Game* g = game;
      // changeScene deletes this controller, so the game pointer is copied first, and nothing
      // after this line touches a member.
      g->changeScene(sceneFactory().title(g), 1, 0);  // deletes this controller
      dxStopMusic();
      return;
    }
  }
  if (d.viewerOpen) {
    // While the viewer is up only Z or X act, and both close it.
    if (keyPressed(DIK_Z)) d.closeViewer();
    return;
  }

  if (keyRepeatSlow(DIK_C)) {
    // C steps to the next tab and wraps from the BGM tab back to the evaluation tab; the new tab's
    // body fades from 0 to 255 over 200 ms.
    d.currentTab = d.currentTab == TAB_BGM ? TAB_EVALUATION : d.currentTab + 1;
    Layer& body = d.tabBodyLayers[d.currentTab];
    body.alpha = 0;
    body.addTween(255.0, kTabFadeMs, TWEEN_ALPHA);
  }

  switch (d.currentTab) {
    case TAB_EVALUATION:
      updateEvaluationTab();
      break;
    case TAB_TITLES:
      updateTitleTab();
      break;
    case TAB_CHARACTERS:
      updateCharacterTab();
      break;
    case TAB_GOLEMS:
      updateGolemTab();
      break;
    case TAB_CG:
      updateCgTab();
      break;
    case TAB_BGM:
      updateBgmTab();
      break;
    default:
      break;
  }
}

void CollectionSceneController::turnPages() {
  CollectionSceneData& d = *collection;
  // page is a reference into the data, and both keys keep it within 0 to pageCount - 1.
  int& page = d.tabPage[d.currentTab];
  if (keyRepeat(DIK_LEFT) && page > 0) --page;
  if (keyRepeat(DIK_RIGHT) && page + 1 < d.tabPageCount[d.currentTab]) ++page;
}

void CollectionSceneController::updateEvaluationTab() {
  CollectionSceneData& d = *collection;
  turnPages();
  const int highest =
      systemData.flags[SAVE_FLAG_NIGHTMARE_UNLOCKED] != 0 ? DIFFICULTY_NIGHTMARE : DIFFICULTY_HARD;
  // The difficulty wraps both ways between 0 and the highest one open: without the nightmare flag,
  // UP from 0 gives DIFFICULTY_HARD.
  if (keyPressed(DIK_UP) && --d.evaluationDifficulty < 0) d.evaluationDifficulty = highest;
  if (keyPressed(DIK_DOWN) && ++d.evaluationDifficulty > highest) d.evaluationDifficulty = 0;
}

void CollectionSceneController::updateTitleTab() {
  CollectionSceneData& d = *collection;
  int& page = d.tabPage[TAB_TITLES];
  int& cursor = d.titleCursor;
  const int n = static_cast<int>(d.titleNames.size());
  // Titles sit 16 to a page, so the cursor runs from 0 to 15. last is the cursor slot of the final
  // title: 20 titles on page 1 give 3.
  const unsigned last = asUnsigned(n - 16 * page - 1);  // the page's last title

  if (keyRepeat(DIK_UP) && cursor > 0) --cursor;
  if (keyRepeat(DIK_DOWN)) {
    if (cursor < 15) ++cursor;
    if (asUnsigned(cursor) > last) cursor = static_cast<int>(last);
  }
  if (keyRepeat(DIK_LEFT)) {
    // Left moves back 8 slots. When that goes below 0 on a later page, the cursor wraps to the
    // previous page: cursor 3 on page 1 becomes -5, then 11 on page 0.
    cursor -= 8;
    if (cursor < 0) {
      if (page > 0) {
        cursor += 16;
        --page;
      } else {
        cursor = 0;
      }
    }
  }
  if (keyRepeat(DIK_RIGHT)) {
    cursor += 8;
    // Right moves forward 8 slots and may wrap to the next page: cursor 10 on page 0 becomes 2 on
    // page 1. The return skips the clamp, because last still belongs to the page just left.
    if (cursor >= 16 && page + 1 < d.tabPageCount[TAB_TITLES]) {
      cursor -= 16;
      ++page;
      return;
    }
    if (asUnsigned(cursor) > last) cursor = static_cast<int>(last);
  }
}

void CollectionSceneController::updateCharacterTab() { turnPages(); }

void CollectionSceneController::updateGolemTab() { turnPages(); }

void CollectionSceneController::updateCgTab() {
  CollectionSceneData& d = *collection;
  int& page = d.tabPage[TAB_CG];
  int& cursor = d.cgCursor;
  const int n = static_cast<int>(d.cgPaths.size());

  // Pictures sit 4 to a page. UP and DOWN move between slots 0 and 1 or between 2 and 3, and LEFT
  // and RIGHT jump 2 slots. Z opens only an unlocked picture, and it closes the previous viewer
  // picture first.
  const int index = 4 * page + cursor;
  if (keyPressed(DIK_Z) && index >= 0 && index < n && d.cgUnlocked[static_cast<size_t>(index)]) {
    // At most one viewer picture is held.
    d.closeViewer();
    d.viewerPicture = dxLoadImage(d.cgPaths[static_cast<size_t>(index)].c_str(), 0);
    d.viewerOpen = true;
    return;
  }
  if (keyPressed(DIK_UP) && (cursor == 1 || cursor == 3)) --cursor;
  if (keyPressed(DIK_DOWN) && (cursor == 0 || cursor == 2)) ++cursor;
  if (keyRepeat(DIK_LEFT)) cursor -= 2;
  if (keyRepeat(DIK_RIGHT)) cursor += 2;
  // Moving past either edge wraps to the neighbouring page when there is one: cursor 1 with LEFT
  // gives -1, then slot 3 of the previous page.
  if (cursor < 0) {
    if (page > 0) {
      cursor += 4;
      --page;
    } else {
      cursor = 0;
    }
  }
  if (cursor > 3) {
    if (page + 1 < d.tabPageCount[TAB_CG]) {
      cursor -= 4;
      ++page;
    } else {
      cursor = 3;
    }
  }
  // A slot beyond the last picture moves back to that picture's slot: with 10 pictures, (9 & 3)
  // gives slot 1.
  if (asUnsigned(4 * page + cursor) >= asUnsigned(n)) cursor = (n - 1) & 3;
}

void CollectionSceneController::updateBgmTab() {
  CollectionSceneData& d = *collection;
  int& page = d.tabPage[TAB_BGM];
  int& cursor = d.bgmCursor;
  const int n = static_cast<int>(d.trackNames.size());

  if (keyRepeat(DIK_UP)) --cursor;
  // Tracks sit 6 to a page. DOWN stops at slot 5 or at the page's last track: with 14 tracks on
  // page 2, n - 12 - 1 = 1 caps the cursor at 1.
  if (keyRepeat(DIK_DOWN) && cursor < 5 && asUnsigned(cursor) < asUnsigned(n - 6 * page - 1)) ++cursor;
  if (cursor < 0) cursor = 0;
  // Earlier pages are always full, so the cursor stays where it is.
  if (keyRepeat(DIK_LEFT) && page > 0) --page;
  // RIGHT turns the page only when a track lies beyond it, then pulls the cursor back onto a real
  // track: with 14 tracks, cursor 4 on page 2 becomes 13 % 6 = 1.
  if (keyRepeat(DIK_RIGHT)) {
    if (6 * page + 6 < n) ++page;
    if (asUnsigned(6 * page + cursor) > asUnsigned(n - 1)) cursor = (n - 1) % 6;
  }
  if (keyPressed(DIK_Z)) {
    const int index = 6 * page + cursor;
    // Only an unlocked track plays. It loops, and its name is recorded for the drawer.
    if (index >= 0 && index < n && d.trackUnlocked[static_cast<size_t>(index)]) {
      dxPlaySoundFile(d.trackPaths[static_cast<size_t>(index)].c_str(), PLAY_LOOP);
      d.nowPlaying = d.trackNames[static_cast<size_t>(index)];
    }
  }
}
