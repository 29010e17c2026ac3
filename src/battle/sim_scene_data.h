// One battle: its model, its assets and its screen state, each the owner of
// its own part (battle_model.h, battle_assets.h, battle_screen.h), and the
// operations the battle's states run on them.
#pragma once

#include <string>

#include "battle/battle_assets.h"
#include "battle/battle_model.h"
#include "battle/battle_screen.h"
#include "battle/results/result_screen.h"
#include "shell/scene.h"

struct SimSceneData : SceneData, BattleModel, BattleAssets, BattleScreen {
  SimSceneData();
  ~SimSceneData() override;
  SimSceneData(const SimSceneData&) = delete;
  SimSceneData& operator=(const SimSceneData&) = delete;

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
  // The guide-book pages the saved progress opens.
  void loadGuidePages();
  // The available commands of the unit menu; -1 when a kind is unknown.
  static int commandAvailable(const Unit& unit, const UnitCommand& command);

  // The rules the states drive, each defined in its rule's own file.
  void updateGuideText();  // scene/help_windows.cpp, with buildConditionWindows
  void buildConditionWindows();
  // The system menu and the yes/no dialogs (scene/system_menu.cpp).
  void buildConfirmDialog(int type);
  int updateConfirmDialog(int type);
  int updateSystemMenu();
};
