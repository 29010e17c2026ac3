// The collection gallery: six tabs (clear evaluation, titles, characters,
// golems, pictures, music) over a book, opened from the title. It shows what
// the save data has unlocked and changes nothing in it.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "menus/gallery/gallery_tables.h"
#include "shell/layer.h"
#include "shell/scene.h"

class Game;

// In the order the C key cycles them.
enum CollectionTab {
  TAB_EVALUATION = 0,
  TAB_TITLES = 1,
  TAB_CHARACTERS = 2,
  TAB_GOLEMS = 3,
  TAB_CG = 4,
  TAB_BGM = 5,
};
constexpr int kCollectionTabs = 6;

class CollectionSceneData : public SceneData {
 public:
  CollectionSceneData();
  ~CollectionSceneData() override;

  // Closes the viewer and releases its picture.
  void closeViewer();

  int largeFont = -1;
  int mediumFont = -1;
  int smallFont = -1;
  int currentTab = TAB_EVALUATION;
  int titleCursor = 0;  // 0..7 left column, 8..15 right column
  int cgCursor = 0;     // 0 top left, 1 bottom left, 2 top right, 3 bottom right
  int bgmCursor = 0;    // row 0..5
  int tabPageCount[kCollectionTabs] = {};
  int cursorSprite[4] = {-1, -1, -1, -1};
  bool chapterCleared[kChapterCount] = {};
  bool chapterGameOver[kChapterCount] = {};
  Layer bookLayer;
  Layer bookCoverLayer;
  Layer backgroundLayer;
  Layer captionLayer;
  Layer tabLayers[kCollectionTabs];
  Layer selectedTabLayers[kCollectionTabs];
  Layer tabBodyLayers[kCollectionTabs];
  Layer bandLayers[4];
  int tabPage[kCollectionTabs] = {};
  std::vector<std::string> chapterLabels;
  std::vector<std::string> chapterSubtitles;  // its size is the number of rows
  int evaluationDifficulty = 0;               // 0 normal, 1 hard, 2 nightmare
  std::vector<std::string> titleNames;
  std::vector<gallery::Lines> titleConditions;
  std::vector<gallery::Lines> titleComments;
  int titlesWonCount = 0;
  int titleCompletion = 0;
  std::vector<std::string> trackNames;
  std::vector<std::string> trackPaths;
  std::string nowPlaying;
  std::vector<std::string> trackComposers;
  std::vector<gallery::Lines> trackComments;
  std::array<bool, gallery::kTrackCount> trackUnlocked{};
  int lockedThumbnail = -1;
  std::vector<int> cgThumbnails;
  std::vector<std::string> cgPaths;
  int cgSelectionFrame = -1;
  bool viewerOpen = false;
  int viewerPicture = -1;
  std::array<int, gallery::kPictureCount> cgUnlocked{};
  std::vector<int> characterPictures;
  std::vector<std::string> characterNames;
  std::vector<gallery::Lines> characterProfiles;
  std::vector<gallery::Lines> characterTexts;
  std::array<bool, gallery::kCharacterCount> characterUnlocked{};
  std::vector<int> golemPictures;
  std::vector<std::string> golemNames;
  std::vector<gallery::Lines> golemStats;
  std::vector<gallery::Lines> golemTexts;
};

class CollectionSceneDraw : public SceneDraw {
 public:
  explicit CollectionSceneDraw(CollectionSceneData* d);
  ~CollectionSceneDraw() override;
  void draw(int mode) override;

  int whiteColour;
  int blackColour;

 private:
  void drawEvaluationTab();
  void drawTitleTab();
  void drawCharacterTab();
  void drawGolemTab();
  void drawCgTab();
  void drawBgmTab();
  // Texts of the tabs, in the data's fonts.
  void text(int x, int y, const std::string& s, int font);
  // The cursor's animation frame.
  int cursorFrame() const;

  CollectionSceneData* collection;
};

class CollectionSceneController : public SceneController {
 public:
  explicit CollectionSceneController(Game* g);
  void update() override;

  // The gallery's own tune, played when it opens.
  static constexpr const char* kOpeningTrack = "青き小さな語り部";

 private:
  void updateEvaluationTab();
  void updateTitleTab();
  void updateCharacterTab();
  void updateGolemTab();
  void updateCgTab();
  void updateBgmTab();
  // LEFT and RIGHT turn the pages of a tab without a cursor.
  void turnPages();

  CollectionSceneData* collection;
};
