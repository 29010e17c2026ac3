// The story-script interpreter: reads one Shift-JIS script and runs it unit
// by unit (a character, a speaker bracket or a command) into the story
// scene's data. The story scene paces it and acts on its hand-over flags.
#pragma once

#include <string>
#include <vector>

class NovelSceneData;
class CharactorLayer;
struct TweenTrack;

enum SkipLevel { SKIP_NONE = 0, SKIP_ARMED = 1, SKIP_FAST = 2 };

constexpr int MESSAGE_SPEED_SLOW_MS = 80;
constexpr int MESSAGE_SPEED_FAST_MS = 1;
// A wait's milliseconds become update frames at this rate (truncated).
constexpr double SCRIPT_FRAME_MS = 16.66666;
// A line wraps once its byte column passes this.
constexpr int STORY_WRAP_COLUMN = 50;

class ScriptReader {
 public:
  explicit ScriptReader(NovelSceneData* data);
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  // Runs one unit, or at SKIP_FAST every unit up to the next stop.
  void step();
  // Reads the arguments after the word just passed; returns how many there are.
  int parseArgs();
  void showBackground();
  void showPortrait();
  void jump();

  NovelSceneData* data;
  int size = 0;
  int pos = 0;
  int fileHandle = 0;
  std::string text;
  unsigned char current[2] = {0, 0};
  int seHandle = 0;
  int waitFrames = 0;
  unsigned char lineWait = 0;
  unsigned char pageWait = 0;
  int skipLevel = SKIP_NONE;
  unsigned char unskippable = 0;
  int msPerStep = 0;
  int stageNumber = 0;
  std::vector<std::string> args;
  unsigned char endNovel = 0;
  unsigned char toTitle = 0;
  unsigned char toStageSelect = 0;
  int ending = 0;

  // Set when a script could not be read or was empty: the scene then hands
  // over as if the script had ended. Cleared by the scene.
  unsigned char scriptMissing = 0;

  // The command words, in the order they are tested.
  static const std::vector<std::string>& commandWords();

 private:
  enum class UnitEnd { Continue, EndStep };
  UnitEnd runUnit();
  UnitEnd runCommand();
  // Runs the command of table entry index; true when it ends the step.
  bool runWord(int index);
  void controlByte(unsigned char byte);
  void putByte(unsigned char byte);
  void putDoubleByte(unsigned char lead, unsigned char trail);
  void newLine();
  void clearPage();
  void speakerBracket();
  bool loadScript(const std::vector<std::string>& paths, const std::string& name);

  bool argInt(size_t index, int& out) const;
  bool argReal(size_t index, double& out) const;
  CharactorLayer* slotLayer(int slot) const;

  // Loads the pictures of the portrait changes made in this step.
  void loadPendingPortraits();

  int jumpDepth_ = 0;
  // Steps running (a jump's step runs inside the step that jumped), and the
  // last script read while one runs, with its path.
  int stepDepth_ = 0;
  bool stepScriptValid_ = false;
  std::string stepScriptPath_;
  std::string stepScriptText_;
  // Portrait changes of this step whose pictures are not read yet: the files
  // of the last change and of the one before it, per layer.
  struct PendingPortrait {
    CharactorLayer* layer = nullptr;
    std::vector<std::string> now, before;
    int changes = 0;
    const TweenTrack* fade = nullptr;  // the fade this step queued last
  };
  std::vector<PendingPortrait> pendingPortraits_;  // in the order of their first change
  // A システムセーブ ran in this step: the save is written when it ends.
  bool saveRequested_ = false;
};
