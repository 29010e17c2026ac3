// The controller of one battle: the loading wait, the start script, the
// player and enemy phases and the hand-over to the next scene.
#pragma once

#include <string>

#include "shell/scene.h"

class Game;
class GameState;
struct SimSceneData;
class SimSceneDraw;

class SimSceneController : public SceneController {
 public:
  SimSceneController(Game* game, const std::string& stageName);
  ~SimSceneController() override;

  void update() override;

  // The state driver: runs the current state for one frame. 0 ends the frame.
  int runBattleState();
  // The cursor and keys of the state the driver left.
  void handleStateInput();

  // The stage's scripted events (may push a story scene over the battle).
  void runStageEvents();
  // Sets VICTORY or DEFEAT when the stage's conditions say so. Virtual so
  // that a test can see whether a frame asks it.
  virtual void checkVictoryDefeat();
  // Later parts of the battle hook in here; each does nothing yet.
  void handleEditorKeys();
  void writeStageFile();

  SimSceneData* sim() const { return simData; }
  SimSceneDraw* simDraw() const { return simDrawing; }

  unsigned char started = 0;
  unsigned char battleOver = 0;
  std::string stageName;
  GameState* currentGameState = nullptr;  // not owned

 private:
  // A stage whose file was refused: back to the stage select.
  bool leaveRefusedStage();
  int runVictory();
  void runDefeat();
  void returnToTitle();
  void restartStage();
  void runCrystalMagic();
  void updateCrystalPreview();

  SimSceneData* simData;     // the same object as data
  SimSceneDraw* simDrawing;  // the same object as draw
};

// Sets the battle's entry of the scene factory.
void registerBattleScenes();
