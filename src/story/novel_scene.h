// The story scene: background, portraits, message window, speaker name,
// page-feed card and the text of one story script, and the ending movie.
#pragma once

#include <string>
#include <vector>

#include "shell/layer.h"
#include "shell/scene.h"

class Game;
class ScriptReader;

constexpr int SPEAKER_NAME_CAPACITY = 32;
constexpr int STORY_TEXT_LINES = 20;
constexpr int STORY_LINE_CAPACITY = 512;
constexpr int kStoryInitialCharacters = 6;
// キャラ追加 grows the slots up to this many; a hostile count must not eat
// the memory.
constexpr int kStoryMaxCharacters = 100;
constexpr int kStorySwitches = 100;

class CharactorLayer : public Layer {
 public:
  CharactorLayer();

  std::string getName() const { return characterName; }
  void setName(const std::string& name) { characterName = name; }

  bool speaking = false;
  std::string characterName;
};

class BackGroundLayer : public Layer {};
class MessageLayer : public Layer {};

class NovelSceneData : public SceneData {
 public:
  explicit NovelSceneData(const std::string& scriptName);
  ~NovelSceneData() override;
  NovelSceneData(const NovelSceneData&) = delete;
  NovelSceneData& operator=(const NovelSceneData&) = delete;

  // Appends a character slot (to the list and to the scene's layers).
  CharactorLayer* addCharacter();

  unsigned char commonSwitches[kStorySwitches] = {};
  std::vector<CharactorLayer*> characters;  // owned
  BackGroundLayer* background = nullptr;    // owned
  MessageLayer* messageWindow = nullptr;    // owned
  MessageLayer* nameWindow = nullptr;       // owned
  MessageLayer* pageFeed = nullptr;         // owned
  int cardImages[5] = {-1, -1, -1, -1, -1};
  int textFont = -1;
  int nameFont = -1;
  std::string scriptName;
  char speakerName[SPEAKER_NAME_CAPACITY] = {};
  char text[STORY_TEXT_LINES][STORY_LINE_CAPACITY] = {};
  int line = 0;
  int column = 0;
  unsigned char pageWaitIcon = 0;
};

class NovelSceneDraw : public SceneDraw {
 public:
  explicit NovelSceneDraw(NovelSceneData* data);
  void draw(int mode) override;

  NovelSceneData* novel;

 private:
  void drawPortrait(const BaseLayer& geometry, const CharactorLayer& owner, int blend);
};

class NovelSceneController : public SceneController {
 public:
  NovelSceneController(Game* game, const std::string& scriptName);
  ~NovelSceneController() override;

  void update() override;
  void onMouse(int x, int y) override;

  ScriptReader* scriptReader = nullptr;  // owned
  std::string scriptName;
  int movieHandle = 0;

  NovelSceneData* novelData() const { return static_cast<NovelSceneData*>(data); }

 private:
  void playEnding();
  void handOverMissingScript();
  int key(int code) const;
};

// The script played after the ending movie.
extern const char* const kReleaseMessageScript;
extern const char* const kEndingMovie;

// Registers the story scene in the scene factory.
void registerStoryScenes();
