// The state of one battle. This holds the fields the map, the units and the
// stage data write; the battle scene extends it with the rest.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/map/map.h"
#include "battle/results/result_screen.h"
#include "battle/stage/stage_data.h"
#include "battle/units/unit.h"
#include "battle/units/unit_sheets.h"
#include "shell/scene.h"
#include "shell/system_data.h"

class Layer;
class WindowLayer;
class GameState;
class EnemyAI;
class SkillExecutor;
class SimEffectData;
class EditorWindow;

// Indices of SimSceneData::crystalRangeImages, in load order.
enum CrystalRangeImage {
  CRYSTAL_RANGE_1 = 0,
  CRYSTAL_RANGE_2,
  CRYSTAL_RANGE_3,
  CRYSTAL_RANGE_3_FRONT,
  CRYSTAL_RANGE_4,
  CRYSTAL_RANGE_4_FRONT,
  CRYSTAL_RANGE_5,
  CRYSTAL_RANGE_5_FRONT,
  CRYSTAL_RANGE_IMAGE_COUNT,
};

struct SimSceneData : SceneData {
  SimSceneData();
  ~SimSceneData();
  SimSceneData(const SimSceneData&) = delete;
  SimSceneData& operator=(const SimSceneData&) = delete;

  // Recomputes Map::occupancy: units (living or not), then crystals, then the
  // objects' footprints, each later one winning.
  void rebuildOccupancy();

  StageRecord* stageRecord = nullptr;          // owned
  std::unique_ptr<ResultScreen> resultScreen;  // shows stageRecord once the battle is won
  int bgmSound = -1;
  StageData* stageData = nullptr;  // owned
  Map* map = nullptr;              // owned
  int gridLineImage = -1;
  int moveRangeImage = -1;
  int attackRangeImage = -1;
  int crystalRangeImages[CRYSTAL_RANGE_IMAGE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int overheadCursorImage = -1;
  int backgroundImage = 0;
  int fogImage = 0;
  std::string startScript;
  std::string clearScript;
  std::string afterClearScript;
  std::string gameOverScript;
  double scrollX = 0.0, scrollY = 0.0;
  int cursorX = 0, cursorY = 0;
  std::vector<Unit*> units;  // owned, in creation order
  // The units' sprite sheets, shared by every unit that shows them.
  std::shared_ptr<UnitSheets> unitSheets = UnitSheets::forBattle();
  int selectedUnit = -1;

  // ---------------------------------------------------------- battle scene
  // Builds the whole battle for a stage: reads the stage file, then queues
  // every picture and sound the battle shows to the loading threads.
  explicit SimSceneData(const std::string& stageName);

  // The cursor: free within the stage's map area, limited to the cells of a
  // layer holding a value above 0, or placed on a cell with the scroll moved
  // so that it keeps its place on the screen.
  void moveCursorFree();
  void moveCursorInRange(const int* layer);
  void moveCursorTo(int x, int y);
  // One frame of the walk of the selected unit (state MOVEING).
  int updateUnitMove();
  // Index of the first unit standing on the cell, -1 when none.
  int unitAt(int x, int y) const;
  // Deletes a unit taken out of the list, with its statuses (also taken out
  // of areaStatuses, which must never point at a freed status).
  void deleteUnit(Unit* unit);
  // The guide-book pages the saved progress opens.
  void loadGuidePages();
  // The available commands of the unit menu; -1 when a kind is unknown.
  static int commandAvailable(const Unit& unit, const UnitCommand& command);

  // Crystals and golems (rules/crystals.cpp, crystal_states.cpp, golems.cpp).
  void markCrystalShiftLine(int facing);
  void createUnitAtCursor(const std::string& name);

  // The rules the states drive, each defined in its rule's own file.
  void updateUnits();
  // Every area status follows its unit again (applied = 0).
  void resetAreaStatuses();
  void updateGuideText();  // scene/help_windows.cpp, with buildConditionWindows
  void removeCrystal();
  void placeCrystal(int x, int y);
  int faceToward(int x, int y);  // the facing toward the cell; sets the aim
  void updateAttackAnimation();
  void castCrystalMagic();
  void buildConditionWindows();
  void awardTitles();  // results/award_titles.cpp
  // The system menu and the yes/no dialogs (scene/system_menu.cpp).
  void buildConfirmDialog(int type);
  // The player's units are ready again and the enemy phase begins.
  void endPlayerPhase();
  int updateEnemyTurn();
  int updateConfirmDialog(int type);
  int updateSystemMenu();
  int updateCrystalPlacement();
  int updateGolemCreation();
  int updateCrystalShiftChoice();
  // The stage editor's edit step of the open window (an EditorKind).
  void updateEditorWindow(int kind);

  int crystalFrames[4] = {-1, -1, -1, -1};
  std::unique_ptr<EnemyAI> enemyAI;
  std::vector<unsigned char> stageEventFlags;
  int golemCreateSound = -1;
  int loadingImage = -1;
  int guidePage = 0;
  int guideBookImage = -1;
  std::vector<int> guidePages;
  int playerWindowImage = -1, enemyWindowImage = -1, window2Image = -1, commandImage = -1;
  int panelFont = -1;
  int window3aImage = -1;
  int cursorFrames[4] = {-1, -1, -1, -1};
  unsigned char skillAttack = 0;
  std::vector<int> sceneSounds;
  WindowLayer* guideWindow = nullptr;                                        // owned
  GameState* gameStates[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};  // owned
  unsigned char optionRequested = 0;
  SkillExecutor* skillExecutor = nullptr;
  std::unique_ptr<SimEffectData> effectData;
  std::unique_ptr<EditorWindow> paletteWindow;
  std::unique_ptr<EditorWindow> unitDataWindow;
  std::unique_ptr<EditorWindow> stageDataWindow;
  int skillRangeImage = -1;
  std::vector<int> portraitImages;
  int conditionsShown = 0;
  double walkScrollX = 0.0, walkScrollY = 0.0;
  int cursorCrystal = -1;
  double aimCos = 0.0, aimSin = 0.0;
  int attackStartFrame = 0;
  int attackTarget = -1;
  int aiTargetUnit = -1, aiTargetCrystal = -1;
  int liftedCrystalX = -1, liftedCrystalY = -1;
  int defendedLost = 0, targetsDestroyed = 0;
  unsigned char crystalPreview = 0;
  int nextCrystalDurability = 3;
  int menuCursor = 0;
  int heartImages[6] = {-1, -1, -1, -1, -1, -1};
  int textInput = 0;
  std::string editorMessage;  // Shift-JIS: what the editor's last write did
  unsigned char enemyTurn = 0;
  int previewCrystalX = -1, previewCrystalY = -1;
  int paralysisFrames[2] = {-1, -1};
  int ignitionFrames[2] = {-1, -1};
  int attributeChartImage = -1;
  unsigned char effectFinished = 0;
  int dialogAnswer = -1;
  int dialogType = -1;                  // no dialog kind has this value
  WindowLayer* dialogWindow = nullptr;  // owned
  unsigned char aiReachable = 0;
  std::vector<UnitState*> areaStatuses;
  int crystalMagicStartFrame = 0, golemEffectStartFrame = 0, popupStartFrame = 0;
  int attackSpriteFrame = 0;
  std::vector<int> effectSounds;
  int markerImage = -1;
  WindowLayer* victoryWindow = nullptr;  // owned
  WindowLayer* defeatWindow = nullptr;   // owned
  Layer* battleStartLayer = nullptr;     // owned, in the layer list
  int specialMaterialPlaced = 0, specialGolemMade = 0;
  int magicCellX = -1, magicCellY = -1;
  int magicWaitUnit = -1;
  int hintImage = -1;

  // Per-battle counters that start fresh with every battle.
  int aiChoiceDelay = 0;       // frames the enemy's ATTACK_CHOICE has waited (it acts on the 20th)
  int jackSkillHoldTicks = 0;  // ticks of 5 frames Jack's skill sprite has held its picture 28
  // The cell at which the crystal preview last placed its crystal.
  int previewCursorX = 0, previewCursorY = 0;
  unsigned char previewPlaced = 0;
  // The result screen's fonts, made at the battle's first frame.
  int battleFontSmall = -1;
  int battleFontLarge = -1;

  // Releases what the battle scene adds, after the parts above are gone.
  struct SceneParts {
    SimSceneData* owner;
    ~SceneParts();
  } sceneParts{this};
};
