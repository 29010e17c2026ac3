#include "battle/battle_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/session.h"
#include "shell/system_data.h"

namespace battletest {

// One record for the whole process; SetUp replaces it, so no test sees an earlier test's stories.
Opened opened;

namespace {

class FakeScene : public SceneController {
 public:
  explicit FakeScene(Game* g) {
    game = g;
    data = new SceneData();
    draw = new SceneDraw(data);
  }
  // Pops itself on every frame the flag is set, so callers set it for one frame only.
  void update() override {
    if (opened.closeStory) game->popOverlay();  // last act: this scene is gone
  }
};

SceneController* makeFakeStory(Game* g, const std::string& script) {
  opened.stories.push_back(script);
  // Records how many asynchronous loads were still pending and whether opened.bgm was playing when
  // the story opened.
  opened.loadsPendingAtStory = dxGetAsyncLoadCount();
  opened.musicPlayingAtStory = dxIsSoundPlaying(opened.bgm);
  return new FakeScene(g);
}

SceneController* makeFakeStageSelect(Game* g) {
  ++opened.stageSelects;
  return new FakeScene(g);
}

}  // namespace

SceneController* makeQuietScene(Game* g) { return new FakeScene(g); }

const std::vector<unsigned char> kTinyPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0xda, 0x63, 0x64, 0x60, 0xf8, 0x5f, 0x0f, 0x00, 0x02, 0x87, 0x01, 0x80, 0xeb, 0x47,
    0xba, 0x92, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Builds a standard PCM WAV: a 36-byte header count plus the data, a 16-byte fmt chunk (format 1,
// one channel, 22050 Hz, 44100 bytes per second, 2-byte blocks, 16 bits), then 22050 zero samples,
// which is one second of silence.
std::vector<unsigned char> silentWav() {
  const int samples = 22050;
  std::vector<unsigned char> w;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    for (int i = 0; i < 2; ++i) w.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  for (char c : std::string("RIFF")) w.push_back(static_cast<unsigned char>(c));
  u32(36 + samples * 2);
  for (char c : std::string("WAVEfmt ")) w.push_back(static_cast<unsigned char>(c));
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  for (char c : std::string("data")) w.push_back(static_cast<unsigned char>(c));
  u32(samples * 2);
  w.resize(w.size() + samples * 2, 0);
  return w;
}

// Every unit gets the same stats: 10 HP, move 5, attack 3, range 2 and break power 1.
StageUnitRecord unitRecord(const char* name, int side, int x, int y) {
  StageUnitRecord u;
  u.name = name;
  u.side = side;
  u.x = x;
  u.y = y;
  u.maxHP = u.hp = 10;
  u.move = 5;
  u.attack = 3;
  u.range = 2;
  u.breakPower = 1;
  return u;
}

void BattleTestBase::SetUp() {
  testsupport::startHeadlessRun();
  testsupport::resetSession();
  opened = Opened();
  saved = sceneFactory();
  // Titles are won once per process of the game: every test starts without.
  std::fill(std::begin(systemData.titleFlags), std::end(systemData.titleFlags), 0);
}

void BattleTestBase::TearDown() {
  game.shutDown();
  game.clearScenes();
  sceneFactory() = saved;
  testsupport::resetSession();
  std::fill(std::begin(systemData.titleFlags), std::end(systemData.titleFlags), 0);
}

void BattleTestBase::writeStage(const StageFile& stage, const std::string& name) {
  std::vector<unsigned char> bytes;
  std::string fault;
  ASSERT_TRUE(encodeStageFile(stage, bytes, fault)) << fault;
  // Written under the temporary folder as Resource/マップデータ/<name>.bin, the name that open takes.
  dir.write("Resource/マップデータ/" + name + ".bin", bytes);
}

void BattleTestBase::startGame() {
  // The member keeps the folder as the working directory for the rest of the test.
  cd = std::make_unique<testsupport::ChangeDir>(dir.path());
  game.startUp();
  ASSERT_EQ(dxProcessMessages(), 0);
  sceneFactory().story = makeFakeStory;
  sceneFactory().stageSelect = makeFakeStageSelect;
}

SimSceneController* BattleTestBase::open(const std::string& name) {
  battle = new SimSceneController(&game, name);
  game.changeScene(battle, 1, 0);
  return battle;
}

void BattleTestBase::waitForLoads() {
  // Up to 60000 sleeps of 1 ms, about a minute, before giving up.
  for (int i = 0; i < 60000 && dxGetAsyncLoadCount() != 0; ++i) usleep(1000);
}

void BattleTestBase::throughStartScript() {
  waitForLoads();
  // At most 200 frames for the start story to appear; exactly one must have opened.
  for (int i = 0; i < 200 && opened.stories.empty(); ++i) ASSERT_TRUE(game.iterate());
  ASSERT_EQ(opened.stories.size(), 1u);
  opened.closeStory = true;
  ASSERT_TRUE(game.iterate());
  opened.closeStory = false;
  ASSERT_FALSE(session().overlayActive);
}

void BattleTestBase::press(std::initializer_list<int> keys) {
  dxtest::clearKeys();
  for (int k : keys) dxtest::setKey(k, true);
  ASSERT_TRUE(game.iterate());
  dxtest::clearKeys();
  ASSERT_TRUE(game.iterate());
}

void BattleTestBase::finishResult() {
  // At most 20 presses of Z before the battle must be over.
  for (int i = 0; i < 20 && battle->battleOver == 0; ++i) {
    ResultScreen& r = *sim().resultScreen;
    const int now = static_cast<int>(session().activeFrameCount);
    // If the result screen started 340 frames ago or less, its start is moved back so that 341
    // frames have passed; 0 is never written, because a start of 0 is skipped by this check.
    if (r.resultStartFrame != 0 && now - r.resultStartFrame <= 340)
      r.resultStartFrame = now - 341 == 0 ? -1 : now - 341;
    // Titles at full alpha, so the press that needs them shown is not held back.
    for (int& a : r.titleAlphas) a = 255;
    ASSERT_NO_FATAL_FAILURE(press({DIK_Z}));
  }
  ASSERT_EQ(battle->battleOver, 1);
}

// The allies stand at (10,10) and (11,10), with the enemy three cells from the nearer one at
// (14,10).
void BattleScene::SetUp() {
  BattleTestBase::SetUp();
  StageFile stage;
  std::fill(std::begin(stage.terrain), std::end(stage.terrain), 1);  // grass
  stage.units.push_back(unitRecord("ペムリン", SIDE_ALLY, 10, 10));
  stage.units.push_back(unitRecord("ジャック", SIDE_ALLY, 11, 10));
  stage.units.push_back(unitRecord("骨兎クラブ", SIDE_ENEMY, 14, 10));
  stage.settings.cursorStartX = 10;
  stage.settings.cursorStartY = 10;
  stage.settings.defeatType = DEFEAT_ALL_ALLIES;  // no defended names: that would lose at once
  ASSERT_NO_FATAL_FAILURE(writeStage(stage));
  dir.write("Resource/音響/BGM/test.wav", silentWav());
  dir.write("Resource/画像/システム関連/NOWLOADING.png", kTinyPng);
  ASSERT_NO_FATAL_FAILURE(startGame());
}

}  // namespace battletest
