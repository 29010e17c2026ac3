#include "story_fixture.h"

#include <filesystem>

#include "platform/encode.h"
#include "shell/session.h"

namespace storytest {

std::vector<HandOver>& handOvers() {
  static std::vector<HandOver> seen;
  return seen;
}

namespace {
SceneController* standInTitle(Game* g) {
  handOvers().push_back({"title", ""});
  return new StandInScene(g, "title");
}
SceneController* standInStageSelect(Game* g) {
  handOvers().push_back({"stageSelect", ""});
  return new StandInScene(g, "stageSelect");
}
SceneController* standInBattle(Game* g, const std::string& stage) {
  handOvers().push_back({"battle", stage});
  return new StandInScene(g, "battle");
}
}  // namespace

void StoryTest::SetUp() {
  testsupport::startHeadlessRun();
  testsupport::resetSession();
  handOvers().clear();
  for (int i = 0; i < 8; ++i) savedFlags[i] = systemData.flags[i];
  for (int16_t& f : systemData.flags) f = 0;
  dir = std::make_unique<testsupport::TempDir>();
  cd = std::make_unique<testsupport::ChangeDir>(dir->path());
  savedFactory = sceneFactory();
  sceneFactory() = SceneFactory();
  game.startUp();
  ASSERT_EQ(dxProcessMessages(), 0);
  registerStoryScenes();
  sceneFactory().title = &standInTitle;
  sceneFactory().stageSelect = &standInStageSelect;
  sceneFactory().battle = &standInBattle;
}

void StoryTest::TearDown() {
  game.clearScenes();
  game.shutDown();
  sceneFactory() = savedFactory;
  for (int i = 0; i < 8; ++i) systemData.flags[i] = savedFlags[i];
  cd.reset();
  dir.reset();
  dxtest::clearKeys();
  dxtest::setMouse(0, 0, 0);
  dxtest::enableTrace(false);
  dxtest::clearTrace();
  testsupport::resetSession();
}

void StoryTest::script(const std::string& name, const std::string& body) {
  dir->write(std::string("Resource/スクリプト/") + name, body);
}

void StoryTest::file(const std::string& gamePath, const std::vector<unsigned char>& bytes) {
  dir->write(gamePath, bytes);
}

void StoryTest::picture(const std::string& gamePath, int w, int h, uint32_t argb) {
  const std::filesystem::path full = std::filesystem::path(dir->path()) / dxNativePath(gamePath.c_str());
  std::filesystem::create_directories(full.parent_path());
  ASSERT_TRUE(encode::writePng(full.string(), w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, argb)));
}

NovelSceneController* StoryTest::openBottom(const std::string& name) {
  auto* c = new NovelSceneController(&game, name);
  game.changeScene(c, 1, 0);
  return c;
}

NovelSceneController* StoryTest::openOverlay(const std::string& name) {
  session().overlayActive = true;
  auto* c = new NovelSceneController(&game, name);
  game.pushOverlay(c, 0);
  return c;
}

void StoryTest::frames(int n) {
  for (int i = 0; i < n; ++i) ASSERT_TRUE(game.iterate());
}

SceneController* StoryTest::top() const {
  for (int i = SceneStack::kSlots - 1; i >= 0; --i) {
    if (game.sceneStack->slots[i]) return game.sceneStack->slots[i];
  }
  return nullptr;
}

NovelSceneController* StoryTest::story() const { return dynamic_cast<NovelSceneController*>(top()); }

}  // namespace storytest
