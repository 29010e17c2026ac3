// A battle's pictures live as long as the battle: a restart or a hand-over
// leaves no picture of the battle before it, and units of one kind share
// their sheets.
#include <unistd.h>

#include <string>

#include "battle/battle_fixture.h"
#include "battle/battle_state.h"
#include "battle/scene/sim_scene_controller.h"
#include "battle/sim_scene_data.h"
#include "gtest/gtest.h"
#include "platform/dx.h"
#include "shell/game.h"

using namespace battletest;

namespace {

class BattlePictures : public BattleTestBase {
 protected:
  void SetUp() override {
    BattleTestBase::SetUp();
    // The generated content, seen from a folder of the test's own.
    ASSERT_EQ(symlink((std::string(CONTENT_DIR) + "/Resource").c_str(), (dir.path() + "/Resource").c_str()),
              0);
    ASSERT_NO_FATAL_FAILURE(startGame());
  }

  // Pictures alive now. Picture handles carry their type (1) above a serial
  // shared by every handle of the run, so every one made so far is asked.
  int livePictures() {
    dir.write("probe.png", kTinyPng);
    const int probe = dxLoadImage("probe.png", 0);
    const int last = probe & 0xFFFFFF;
    dxDeleteImage(probe, 0);
    int alive = 0;
    for (int serial = 1; serial < last; ++serial)
      alive += dxGetImageSize((1 << 24) | serial, nullptr, nullptr) == 0;
    return alive;
  }

  void startBattle() {
    opened.stories.clear();
    ASSERT_NO_FATAL_FAILURE(throughStartScript());
  }

  void restart() {
    battle->mode = RESTART_STAGE;
    ASSERT_TRUE(game.iterate());
    battle = dynamic_cast<SimSceneController*>(game.sceneStack->slots[0]);
    ASSERT_NE(battle, nullptr);
    ASSERT_NO_FATAL_FAILURE(startBattle());
  }
};

TEST_F(BattlePictures, RestartsAndHandOversLeaveNoPictureBehind) {
  const int before = livePictures();
  open("STAGE2");
  ASSERT_NO_FATAL_FAILURE(startBattle());
  const int inBattle = livePictures();
  ASSERT_GT(inBattle, before + 100);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NO_FATAL_FAILURE(restart());
    EXPECT_EQ(livePictures(), inBattle) << "after restart " << i + 1;
  }
  game.changeScene(makeQuietScene(&game), 1, 0);
  battle = nullptr;
  EXPECT_EQ(livePictures(), before);
}

TEST_F(BattlePictures, UnitsOfOneKindShowTheSamePieces) {
  open("STAGE2");
  ASSERT_NO_FATAL_FAILURE(startBattle());
  const SimSceneData& d = sim();
  int pairs = 0;
  for (size_t i = 0; i < d.units.size(); ++i) {
    for (size_t j = i + 1; j < d.units.size(); ++j) {
      const Unit& a = *d.units[i];
      const Unit& b = *d.units[j];
      if (a.name != b.name) continue;
      ++pairs;
      for (int k = 0; k < ANIM_KIND_COUNT; ++k)
        for (int f = 0; f < UNIT_FRAME_SLOTS; ++f) ASSERT_EQ(a.framesOf(k)[f], b.framesOf(k)[f]);
    }
  }
  ASSERT_GT(pairs, 0);
  EXPECT_NE(d.units[0]->idleFrontFrames[0], -1);
}

}  // namespace
