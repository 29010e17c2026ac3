/*
 * Builds and tears down everything the gallery shows. The constructor loads the fonts, cursor
 * frames and layers with their staggered entry fades. It also copies each table's texts into
 * parallel vectors, reads the unlock flags from the saved progress, and works out each tab's page
 * count. layers holds the background, book, cover, each tab's header pair and then the tab bodies,
 * in that order; the caption and band layers stay out of it. The destructor deletes every handle
 * loaded here, and closeViewer owns the single full-size picture the controller opens.
 */
#include "menus/gallery/collection_scene.h"
#include "platform/dx.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace {

const std::string kFolder = "Resource/画像/システム関連/コレクション画面/";
const std::string kBackgrounds = "Resource/画像/背景/";
const std::string kUnits = "Resource/画像/ユニット/";
const char kCursorSheet[] = "Resource/画像/システム関連/command_cursol.png";

// These three arrays are indexed by tab, in the same order as tabX.
const char* const kTabHeaders[kCollectionTabs] = {
    "コレクション画面クリア評価.png",   "コレクション画面称号.png", "コレクション画面キャラクター.png",
    "コレクション画面ゴーレム図鑑.png", "コレクション画面CG.png",   "コレクション画面BGM.png",
};
const char* const kSelectedTabHeaders[kCollectionTabs] = {
    "コレクション画面クリア評価選択.png",   "コレクション画面称号選択.png",
    "コレクション画面キャラクター選択.png", "コレクション画面ゴーレム図鑑選択.png",
    "コレクション画面CG選択.png",           "コレクション画面BGM選択.png",
};
// The pictures tab has no body picture: its layer only carries the fade.
const char* const kTabBodies[kCollectionTabs] = {
    "コレクション画面クリア評価文字.png",
    "コレクション画面称号仕切り線.png",
    "コレクション画面ゴーレム図鑑・キャラクター.png",
    "コレクション画面ゴーレム図鑑・キャラクター.png",
    nullptr,
    "BGM鑑賞仕切り線.png",
};
// There are only four band pictures for the six tabs.
const char* const kBands[4] = {
    "コレクション画面下帯(評価).png",
    "コレクション画面下帯(称号).png",
    "コレクション画面下帯(図鑑).png",
    "コレクション画面下帯(BGMなど).png",
};

// Header x: 95, 185, 275, 450, 550, 630.
int tabX(int tab) { return 90 * tab + 95 + (tab == 3 || tab == 5 ? 85 : tab == 4 ? 95 : 0); }

// The zoom has a duration of 0, so the layer's scale is already set when placeBottomCentre reads
// it.
void loadLayer(Layer& layer, const std::string& path, double scale) {
  layer.setImage(path);
  layer.zoomTo(scale, 0);
}

// Uses the scaled size to centre the layer on an 800-pixel width and rest it on the bottom of a
// 600-pixel height: a 600-wide picture at 0.95 gets x = (800 - 570) / 2 = 115.
void placeBottomCentre(Layer& layer) {
  layer.x = static_cast<int>((800 - layer.width * layer.scale) / 2);
  layer.y = static_cast<int>(600 - layer.height * layer.scale);
}

// The delay tween is queued first, so the fade starts only after delayMs.
void delayThenFadeIn(Layer& layer, int delayMs, int fadeMs) {
  layer.addTween(0, delayMs, TWEEN_DELAY);
  layer.fadeIn(fadeMs);
}

int loadPicture(const std::string& path) { return dxLoadImage(path.c_str(), 0); }

}  // namespace

CollectionSceneData::CollectionSceneData() {
  using namespace gallery;
  // The cursor sheet is four 60x60 pieces in one row.
  dxLoadImageSheet(kCursorSheet, 4, 4, 1, 60, 60, cursorSprite, 0);
  largeFont = dxCreateFont("Cinecaption", 28, 2, FONT_ANTIALIAS, 0, -1, 1);
  mediumFont = dxCreateFont("Cinecaption", 24, 3, FONT_ANTIALIAS, 0, -1, 0);
  smallFont = dxCreateFont("Cinecaption", 16, 4, FONT_ANTIALIAS, 0, -1, 0);

  // Progress is read once here and feeds the chapter flags and every unlock list below.
  const ChapterProgress progress = chapterProgress(systemData);
  for (int c = 0; c < kChapterCount; ++c) {
    chapterCleared[c] = progress.cleared[static_cast<size_t>(c)];
    chapterGameOver[c] = progress.gameOver[static_cast<size_t>(c)];
  }

  loadLayer(backgroundLayer, kFolder + "ni_palace07c_b.jpg", 1);
  backgroundLayer.fadeIn(500);
  loadLayer(captionLayer, kFolder + "コレクションモード.png", 1);
  loadLayer(bookLayer, kFolder + "book.png", 0.95);
  placeBottomCentre(bookLayer);
  delayThenFadeIn(bookLayer, 300, 800);
  loadLayer(bookCoverLayer, kFolder + "book2.png", 0.95);
  placeBottomCentre(bookCoverLayer);
  delayThenFadeIn(bookCoverLayer, 300, 800);
  for (int i = 0; i < kCollectionTabs; ++i) {
    loadLayer(tabLayers[i], kFolder + kTabHeaders[i], 0.92);
    tabLayers[i].x = tabX(i);
    tabLayers[i].y = 54;
    // The headers fade in 80 ms apart: tab 0 starts at 800 ms and tab 5 at 1200 ms.
    delayThenFadeIn(tabLayers[i], 800 + 80 * i, 500);
    loadLayer(selectedTabLayers[i], kFolder + kSelectedTabHeaders[i], 0.92);
    selectedTabLayers[i].x = tabX(i);
    selectedTabLayers[i].y = 40;
    delayThenFadeIn(selectedTabLayers[i], 800 + 80 * i, 500);
  }
  for (int i = 0; i < kCollectionTabs; ++i) {
    // A tab without a body picture still gets its zoom and placement, so its layer can carry the
    // fade.
    if (kTabBodies[i]) loadLayer(tabBodyLayers[i], kFolder + kTabBodies[i], 0.95);
    tabBodyLayers[i].zoomTo(0.95, 0);
    placeBottomCentre(tabBodyLayers[i]);
  }
  // Only the first tab's body fades in on entry; the controller fades in the other bodies when
  // their tab is chosen.
  delayThenFadeIn(tabBodyLayers[TAB_EVALUATION], 1700, 200);
  for (int g = 0; g < 4; ++g) {
    loadLayer(bandLayers[g], kFolder + kBands[g], 1);
    placeBottomCentre(bandLayers[g]);
  }
  layers.push_back(&backgroundLayer);
  layers.push_back(&bookLayer);
  layers.push_back(&bookCoverLayer);
  for (int i = 0; i < kCollectionTabs; ++i) {
    layers.push_back(&tabLayers[i]);
    layers.push_back(&selectedTabLayers[i]);
  }
  for (Layer& body : tabBodyLayers) layers.push_back(&body);

  evaluationDifficulty = 0;
  for (const ChapterEntry& row : evaluationRows(systemData)) {
    chapterLabels.push_back(row.label);
    chapterSubtitles.push_back(row.subtitle);
  }

  for (const TitleEntry& title : titleTable()) {
    titleNames.push_back(title.name);
    titleConditions.push_back(title.conditions);
    titleComments.push_back(title.comments);
  }
  titlesWonCount = gallery::titlesWonCount(systemData);
  titleCompletion = gallery::titleCompletion(systemData);

  // The session's debug mode goes into the track unlocks along with the progress.
  trackUnlocked = trackUnlocks(progress, session().debugMode);
  for (const TrackEntry& track : trackTable()) {
    trackNames.push_back(track.name);
    trackPaths.push_back(trackPath(track));
    trackComposers.push_back(track.composer);
    trackComments.push_back(track.comments);
  }

  viewerOpen = false;
  cgSelectionFrame = loadPicture(kFolder + "CG一覧(画像選択時).png");
  lockedThumbnail = loadPicture(kFolder + "はてな.png");
  for (const PictureEntry& picture : pictureTable()) {
    cgThumbnails.push_back(loadPicture(kFolder + picture.thumbnail));
    // Thumbnails load now from the gallery folder; full pictures keep only their path under the
    // backgrounds folder and load when viewed.
    cgPaths.push_back(kBackgrounds + picture.picture);
  }
  cgUnlocked = pictureUnlocks(progress);

  characterUnlocked = characterUnlocks(progress);
  for (const CharacterEntry& character : characterTable()) {
    characterPictures.push_back(loadPicture(kFolder + character.name + ".png"));
    characterNames.push_back(character.name);
    characterProfiles.push_back(character.profile);
    characterTexts.push_back(character.texts);
  }

  for (const GolemEntry& golem : golemTable()) {
    // Each golem's picture comes from the units folder.
    golemPictures.push_back(loadPicture(kUnits + golem.name + "前.png"));
    golemNames.push_back(golem.name);
    golemStats.push_back(golem.stats);
    golemTexts.push_back(golem.texts);
  }

  // The per-page sizes are 16, 2, 2, 4 and 6, and the controller's cursor limits for titles,
  // pictures and tracks rely on the same sizes.
  tabPageCount[TAB_EVALUATION] = evaluationPageCount(static_cast<int>(chapterSubtitles.size()));
  tabPageCount[TAB_TITLES] = pageCount(static_cast<int>(titleNames.size()), 16);
  tabPageCount[TAB_CHARACTERS] = pageCount(static_cast<int>(characterNames.size()), 2);
  tabPageCount[TAB_GOLEMS] = pageCount(static_cast<int>(golemNames.size()), 2);
  tabPageCount[TAB_CG] = pageCount(static_cast<int>(cgPaths.size()), 4);
  tabPageCount[TAB_BGM] = pageCount(static_cast<int>(trackNames.size()), 6);
}

CollectionSceneData::~CollectionSceneData() {
  dxDeleteHandle(largeFont);
  dxDeleteHandle(mediumFont);
  dxDeleteHandle(smallFont);
  // The caption's image is deleted here too, though that layer is not in layers.
  for (Layer* layer : {&bookLayer, &bookCoverLayer, &backgroundLayer, &captionLayer})
    dxDeleteImage(layer->image);
  for (int i = 0; i < kCollectionTabs; ++i) {
    dxDeleteImage(tabLayers[i].image);
    dxDeleteImage(selectedTabLayers[i].image);
    dxDeleteImage(tabBodyLayers[i].image);
  }
  for (Layer& band : bandLayers) dxDeleteImage(band.image);
  for (int frame : cursorSprite) dxDeleteImage(frame);
  dxDeleteImage(lockedThumbnail);
  dxDeleteImage(cgSelectionFrame);
  for (int handle : cgThumbnails) dxDeleteImage(handle);
  for (int handle : characterPictures) dxDeleteImage(handle);
  for (int handle : golemPictures) dxDeleteImage(handle);
  // Frees the viewer picture if it is still open when the scene ends.
  closeViewer();
}

void CollectionSceneData::closeViewer() {
  viewerOpen = false;
  // Setting the handle back to -1 makes a repeated call, or the destructor's call, delete nothing.
  if (viewerPicture != -1) dxDeleteImage(viewerPicture);
  viewerPicture = -1;
}
