// The shared set-up of the battle scene tests: a headless game in a temporary
// folder, a small stage file, and stand-in story and stage-select screens
// that record their hand-overs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "battle/scene/sim_scene_controller.h"
#include "battle/sim_scene_data.h"
#include "battle/stage/stage_file.h"
#include "gtest/gtest.h"
#include "shell/game.h"
#include "shell/scene_factory.h"
#include "support/headless.h"

namespace battletest {

// What the stand-in story and stage-select scenes saw.
struct Opened {
  std::vector<std::string> stories;
  int loadsPendingAtStory = -1;
  int musicPlayingAtStory = -1;
  int stageSelects = 0;
  bool closeStory = false;  // the stand-in story removes itself when set
  int bgm = -1;             // sound whose playing state a story records
};
extern Opened opened;

// A 1 x 1 picture and a short silent WAV, so loads get real handles.
extern const std::vector<unsigned char> kTinyPng;
std::vector<unsigned char> silentWav();

// A screen that does nothing but remove itself once opened.closeStory is set.
SceneController* makeQuietScene(Game* g);

StageUnitRecord unitRecord(const char* name, int side, int x, int y);

class BattleTestBase : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void writeStage(const StageFile& stage, const std::string& name = "STAGE1");
  // Enters the folder, starts the game and puts the stand-ins in place.
  void startGame();
  SimSceneController* open(const std::string& name = "STAGE1");
  // Loading threads run on real time, whatever the test's clock says: frames
  // alone may outrun them on a busy machine.
  static void waitForLoads();
  // Runs frames until the start script has been pushed and has ended.
  void throughStartScript();
  // One frame with exactly these keys down, then one with none.
  void press(std::initializer_list<int> keys);
  SimSceneData& sim() { return *battle->sim(); }
  // Plays a won battle's result screen to its end as a player would, with
  // its clock moved on: Z once the lines may go, Z again once the titles show.
  void finishResult();

  testsupport::TempDir dir;
  std::unique_ptr<testsupport::ChangeDir> cd;
  Game game;
  SceneFactory saved;
  SimSceneController* battle = nullptr;
};

// Grass everywhere; ペムリン and ジャック against a bone rabbit; the cursor on
// ペムリン; a test music file and the loading picture.
class BattleScene : public BattleTestBase {
 protected:
  void SetUp() override;
};

}  // namespace battletest
