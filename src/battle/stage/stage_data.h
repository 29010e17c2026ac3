// The settings of one battle that do not live in the map: music, cursor and
// scroll at the start, victory and defeat conditions, the cursor's map area
// and the per-stage scripts, pictures and rules.
#pragma once

#include <string>
#include <vector>

struct SimSceneData;
struct StageFile;

enum VictoryType {
  VICTORY_ALL_ENEMIES = 0,
  VICTORY_TARGETS = 1,
  VICTORY_SURVIVE_TURNS = 2,
  VICTORY_REACH_AREA = 3,
};

enum DefeatType {
  DEFEAT_DEFENDED_LOST = 0,
  DEFEAT_ALL_ALLIES = 1,
  DEFEAT_TURN_REACHED = 2,
};

// The cursor and scroll a battle starts with when the file sets no start cell.
constexpr int kDefaultCursorX = 21;
constexpr int kDefaultCursorY = 12;
constexpr int kDefaultScrollX = -96;
constexpr int kDefaultScrollY = -696;

class StageData {
 public:
  // Reads the stage of this name in the difficulty of the battle's record
  // (the global one when the battle has none) and sets the battle up with it.
  StageData(SimSceneData* sceneData, const std::string& stageName);
  // Sets the battle up with a stage already read (null: it was missing or
  // refused, and nothing of the battle is changed).
  StageData(SimSceneData* sceneData, const std::string& stageName, const StageFile* stage);
  // No stage read: every setting at its start value (tests and tools).
  StageData() = default;

  // Reads the stage file's units and settings, then applies the stage table.
  // A file missing or refused (reported) changes nothing of the battle.
  void setupStage(const std::string& stageName);
  void setupStage(const std::string& stageName, const StageFile* stage);
  // Takes the units and settings of a stage already read.
  void applyStageFile(const StageFile& stage);
  // The grid-line, range and overhead-cursor pictures.
  void loadRangeImages();
  // The condition texts, names and lists every stage starts with.
  void setDefaults();

  std::string bgmPath;
  int bgmVolume = 100;
  SimSceneData* sceneData = nullptr;
  short cursorStartX = 0, cursorStartY = 0;
  short scrollStartX = 0, scrollStartY = 0;
  int victoryType = 0;
  int defeatType = 0;
  std::vector<std::string> victoryTexts;
  std::vector<std::string> defeatTexts;
  int victoryTurn = 0;
  int defeatTurn = 0;
  int defeatCount = 0;
  int victoryCount = 0;
  int victoryArea[4] = {0, 0, 0, 0};
  int defeatArea[4] = {0, 0, 0, 0};
  int mapArea[4] = {0, 79, 0, 79};
  unsigned char areaEditing = 0;
  int areaEdge = 0;
  std::vector<std::string> defendedNames;
  std::vector<std::string> targetNames;
  std::vector<std::string> bgmNames;
  int bgmIndex = 0;

  // False when the stage file was missing or refused.
  bool fileLoaded = false;
};
