// The settings of one battle that do not live in the map: music, cursor and
// scroll at the start, victory and defeat conditions, the cursor's map area;
// the stage's units; and the stage table of per-stage scripts, pictures and
// rules. The battle is set up with them by scene/stage_setup.h.
#pragma once

#include <string>
#include <vector>

class Map;
struct StageFile;
struct Unit;
class UnitSheets;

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
  // Every setting at its start value; setDefaults() adds the texts and lists.
  StageData() = default;

  // Takes the settings of a stage already read.
  void takeSettings(const StageFile& stage);
  // The condition texts, names and lists every stage starts with.
  void setDefaults();

  std::string bgmPath;
  int bgmVolume = 100;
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

// The units of a stage already read, added to the list in the file's order.
void addStageUnits(const StageFile& stage, UnitSheets& sheets, std::vector<Unit*>& units);

// What the stage table gives a stage by its name: its scripts, its
// background and fog pictures and the map's brightness.
struct StageTableRow {
  std::string startScript;
  std::string clearScript;
  std::string gameOverScript;
  std::string afterClearScript;
  const char* background = nullptr;  // null: none loaded
  const char* fog = nullptr;         // null: none loaded
  int brightness = 0;                // 0: the map keeps 255
};
StageTableRow stageTableRow(const std::string& stageName);

// The rules a few stages have of their own, on their map and units.
void applyStageRules(const std::string& stageName, Map* map, std::vector<Unit*>& units);
