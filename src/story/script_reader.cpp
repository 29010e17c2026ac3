#include "story/script_reader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/dx.h"
#include "shell/keys.h"
#include "shell/session.h"
#include "shell/system_data.h"
#include "story/novel_scene.h"

namespace {

// The words in the order they are tested; the index names the command.
enum Word {
  W_SWITCH_ON,
  W_SWITCH_OFF,
  W_SIMULATION,
  W_STAGE_SELECT,
  W_BACKGROUND,
  W_PORTRAIT,
  W_POSITION,
  W_EASING,
  W_SCALE,
  W_ZOOM,
  W_MOVE,
  W_MIRROR,
  W_WAIT,
  W_SPEED_SLOW,
  W_SPEED_FAST,
  W_FRAME_SHOW,
  W_FRAME_HIDE,
  W_FRAME_LOAD,
  W_MESSAGE_FADE_IN,
  W_MESSAGE_FADE_OUT,
  W_BACKGROUND_FADE,
  W_ADD_CHARACTERS,
  W_FONT,
  W_MUSIC,
  W_SOUND,
  W_SOUND_STOP,
  W_SOUNDS_DELETE,
  W_NAME,
  W_JUMP,
  W_ENDING,
  W_BATTLE,
  W_SYSTEM_SAVE,
  W_REMOVE_SCENE,
  W_TO_TITLE,
  W_COUNT
};

struct WordSpec {
  const char* word;
  bool takesArgs;
};

const WordSpec kWords[W_COUNT] = {
    {"コモンスイッチオン", true},
    {"コモンスイッチオフ", true},
    {"シミュレーションシーン", false},
    {"ステージセレクト", false},
    {"背景", true},
    {"立ち絵", true},
    {"キャラ位置", true},
    {"加速度", true},
    {"キャラ拡大率", true},
    {"キャラズーム", true},
    {"移動", true},
    {"反転", true},
    {"ウェイト", true},
    {"メッセージスピードスロー", false},
    {"メッセージスピードファスト", false},
    {"メッセージフレーム表示", false},
    {"メッセージフレーム非表示", false},
    {"フレームロード", false},
    {"メッセージフェードイン", true},
    {"メッセージフェードアウト", true},
    {"はいけい", true},
    {"キャラ追加", true},
    {"フォント", true},
    {"音楽", true},
    {"効果音", true},
    {"ＳＥ停止", false},
    {"音消去", false},
    {"名前", true},
    {"ジャンプ", true},
    {"エンディング", false},
    {"戦闘開始", true},
    {"システムセーブ", true},
    {"ノベルシーン消去", false},
    {"タイトルへ戻る", false},
};

const char* const kScriptFolder = "Resource/スクリプト/";
const char* const kUpdateFolder = "UPDATE/";
const char* const kPortraitFolder = "Resource/画像/立ち絵/";
const char* const kBackgroundFolder = "Resource/画像/背景/";
const char* const kMusicFolder = "Resource/音響/BGM/";
const char* const kSoundFolder = "Resource/音響/SE/";
const char* const kMessageWindowPicture = "Resource/画像/システム関連/メッセージウィンドウ.png";

// A script larger than this is not a script: the longest story scripts
// are a few tens of KB, and a whole chapter's text would be well under this.
constexpr long long kMaxScriptBytes = 1LL << 20;
// Script numbers are kept in a range that every later int conversion holds.
constexpr double kMaxScriptReal = 1e7;
// Nested jumps run their first unit at once only this deep; deeper ones
// wait for the next step (a script jumping to itself must not recurse).
constexpr int kMaxJumpDepth = 8;
// A hostile フォント size must not ask the font engine for a giant face.
constexpr int kMaxFontSize = 128;
// No command takes more than four arguments; a line of blanks must not
// become millions of empty ones.
constexpr size_t kMaxArgs = 16;

bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

int framesOf(int ms) { return static_cast<int>(ms / SCRIPT_FRAME_MS); }

}  // namespace

const std::vector<std::string>& ScriptReader::commandWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w;
    for (const WordSpec& spec : kWords) w.emplace_back(spec.word);
    return w;
  }();
  return words;
}

ScriptReader::ScriptReader(NovelSceneData* d) : data(d) {
  data->speakerName[0] = 0;
  data->text[0][0] = 0;
  data->line = 0;
  data->column = 0;
  loadScript({kUpdateFolder + data->scriptName, kScriptFolder + data->scriptName}, data->scriptName);
}

bool ScriptReader::loadScript(const std::vector<std::string>& paths, const std::string& name) {
  text.clear();
  size = 0;
  // A script read earlier in this step is not read again: a script that
  // jumps to itself costs one read a frame, however deep the jumps go.
  if (stepScriptValid_ && paths.size() == 1 && paths[0] == stepScriptPath_) {
    text = stepScriptText_;
    size = static_cast<int>(text.size());
    return size > 0;
  }
  std::string path;
  for (const std::string& candidate : paths) {
    fileHandle = dxOpenFile(candidate.c_str(), 0);
    if (fileHandle != 0) {
      path = candidate;
      break;
    }
  }
  if (fileHandle == 0) {
    std::fprintf(stderr, "story: cannot open the script \"%s\"\n", dxSjisToUtf8(name).c_str());
    scriptMissing = 1;
    return false;
  }
  long long fileSize = dxGetFileSize(path.c_str());
  if (fileSize > kMaxScriptBytes) {
    std::fprintf(stderr, "story: the script \"%s\" is too large (%lld bytes)\n", dxSjisToUtf8(name).c_str(),
                 fileSize);
    fileSize = 0;
  }
  if (fileSize > 0) {
    char* buffer = static_cast<char*>(dxAllocZeroed(static_cast<size_t>(fileSize)));
    if (buffer) {
      long long got = dxReadFile(buffer, fileSize, fileHandle);
      got = std::clamp(got, 0LL, fileSize);
      // A zero byte ends the text.
      size_t length = strnlen(buffer, static_cast<size_t>(got));
      text.assign(buffer, length);
      dxFree(buffer);
    }
  }
  dxDeleteHandle(fileHandle);
  fileHandle = 0;
  size = static_cast<int>(text.size());
  if (stepDepth_ > 0 && size > 0) {
    stepScriptPath_ = path;
    stepScriptText_ = text;
    stepScriptValid_ = true;
  }
  if (size == 0) {
    std::fprintf(stderr, "story: the script \"%s\" is empty\n", dxSjisToUtf8(name).c_str());
    scriptMissing = 1;
    return false;
  }
  return true;
}

void ScriptReader::step() {
  ++stepDepth_;
  // Fast continuation is a loop, so a long fast run never nests.
  for (;;) {
    if (lineWait || pageWait || pos >= size) break;
    if (runUnit() == UnitEnd::EndStep) break;
    if (skipLevel != SKIP_FAST) break;
  }
  if (--stepDepth_ == 0) {
    // The next frame reads scripts anew (a file changed on disk shows).
    stepScriptValid_ = false;
    stepScriptPath_.clear();
    std::string().swap(stepScriptText_);
  }
  loadPendingPortraits();
  // The saves a step asked for are written once, at its end: a fast run
  // through many システムセーブ lines costs one file write, not one each.
  if (saveRequested_) {
    saveRequested_ = false;
    systemData.save(0);
  }
}

ScriptReader::UnitEnd ScriptReader::runUnit() {
  // Newlines cost no step and never start a text line.
  while (pos < size && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
  if (pos >= size) return UnitEnd::EndStep;
  unsigned char b = static_cast<unsigned char>(text[pos++]);
  current[0] = b;
  current[1] = 0;
  if (isLeadByte(b)) {
    if (pos >= size) return UnitEnd::Continue;  // a lead byte cut off by the end
    unsigned char trail = static_cast<unsigned char>(text[pos++]);
    current[1] = trail;
    putDoubleByte(b, trail);
  } else if (b == '@') {
    return runCommand();
  } else if (b == '[') {
    speakerBracket();
  } else {
    putByte(b);
  }
  return UnitEnd::Continue;
}

void ScriptReader::putDoubleByte(unsigned char lead, unsigned char trail) {
  if (data->line < 0 || data->line >= STORY_TEXT_LINES) clearPage();
  if (data->column < 0 || data->column > STORY_LINE_CAPACITY - 3) newLine();
  char* l = data->text[data->line];
  l[data->column] = static_cast<char>(lead);
  l[data->column + 1] = static_cast<char>(trail);
  data->column += 2;
  l[data->column] = 0;
  if (data->column > STORY_WRAP_COLUMN) newLine();
}

void ScriptReader::putByte(unsigned char b) {
  if (data->line < 0 || data->line >= STORY_TEXT_LINES) clearPage();
  if (data->column < 0 || data->column > STORY_WRAP_COLUMN) newLine();
  char* l = data->text[data->line];
  l[data->column] = static_cast<char>(b);
  data->column += 1;
  l[data->column] = 0;
}

void ScriptReader::newLine() {
  // Past the last line the text starts a fresh page.
  if (data->line + 1 >= STORY_TEXT_LINES || data->line < 0) {
    clearPage();
    return;
  }
  data->line += 1;
  data->column = 0;
  data->text[data->line][0] = 0;
}

void ScriptReader::clearPage() {
  data->line = 0;
  data->column = 0;
  data->text[0][0] = 0;
}

void ScriptReader::speakerBracket() {
  int n = 0;
  while (pos < size) {
    unsigned char b = static_cast<unsigned char>(text[pos++]);
    if (b == 0x5D) break;
    if (n < SPEAKER_NAME_CAPACITY - 1) data->speakerName[n++] = static_cast<char>(b);
  }
  data->speakerName[n] = 0;
  for (CharactorLayer* c : data->characters) c->speaking = c->characterName == data->speakerName;
}

ScriptReader::UnitEnd ScriptReader::runCommand() {
  bool waitMatched = false;
  bool endStep = false;
  for (int i = 0; i < W_COUNT && !endStep; ++i) {
    size_t length = std::strlen(kWords[i].word);
    if (pos > size || static_cast<size_t>(size - pos) < length) continue;
    if (text.compare(static_cast<size_t>(pos), length, kWords[i].word) != 0) continue;
    pos += static_cast<int>(length);
    if (kWords[i].takesArgs) parseArgs();
    if (i == W_WAIT) waitMatched = true;
    endStep = runWord(i);
  }
  // A debug aid of the scene writers: A held slides the scene to the right.
  if (!waitMatched && keyCount(DIK_A) >= 1) {
    for (BaseLayer* layer : data->layers) layer->addTween(layer->x + 10, 100, TWEEN_X);
  }
  if (endStep) return UnitEnd::EndStep;
  if (pos < size) {
    unsigned char control = static_cast<unsigned char>(text[pos++]);
    controlByte(control);
  }
  args.clear();
  return UnitEnd::Continue;
}

void ScriptReader::controlByte(unsigned char byte) {
  switch (byte) {
    case 'p':
      pageWait = 1;
      data->pageWaitIcon = 1;
      skipLevel = SKIP_NONE;
      break;
    case 'l':
      lineWait = 1;
      data->pageWaitIcon = 1;
      break;
    case 'r':
      newLine();
      break;
    case 'c':
      clearPage();
      break;
    default:
      break;
  }
}

int ScriptReader::parseArgs() {
  pos += 1;  // the blank after the word
  for (;;) {
    size_t from = static_cast<size_t>(std::min(pos, size));
    size_t lf = text.find('\n', from);
    if (args.size() >= kMaxArgs) {
      pos = lf == std::string::npos ? size : static_cast<int>(lf) - 1;
      break;
    }
    // Only this line is searched for the blank.
    size_t lineEnd = lf == std::string::npos ? text.size() : lf;
    size_t blank = static_cast<size_t>(std::find(text.begin() + static_cast<std::ptrdiff_t>(from),
                                                 text.begin() + static_cast<std::ptrdiff_t>(lineEnd), ' ') -
                                       text.begin());
    if (lf != std::string::npos && blank >= lf) {
      // The last argument stops before the byte before the LF (the CR).
      size_t end = std::max(from, lf - 1);
      args.push_back(text.substr(from, end - from));
      pos = static_cast<int>(lf) - 1;
      break;
    }
    if (blank >= lineEnd) {
      args.push_back(text.substr(from));
      pos = size;
      break;
    }
    args.push_back(text.substr(from, blank - from));
    pos = static_cast<int>(blank) + 1;
  }
  return static_cast<int>(args.size());
}

bool ScriptReader::argInt(size_t index, int& out) const {
  if (index >= args.size()) return false;
  // As a decimal stream extraction reads it (leading blanks, a sign, the
  // digits up to the first other byte; none or out of range fails), without
  // the cost of building a stream for every number of a long fast run.
  const char* text = args[index].c_str();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

bool ScriptReader::argReal(size_t index, double& out) const {
  if (index >= args.size()) return false;
  std::istringstream in(args[index]);
  double value = 0;
  in >> value;
  if (in.fail() || !std::isfinite(value)) return false;
  out = std::clamp(value, -kMaxScriptReal, kMaxScriptReal);
  return true;
}

CharactorLayer* ScriptReader::slotLayer(int slot) const {
  if (slot < 0 || static_cast<size_t>(slot) >= data->characters.size()) return nullptr;
  return data->characters[static_cast<size_t>(slot)];
}

// Runs one matched word; a missing or unreadable argument makes the command
// do nothing. True when the word ends the step.
bool ScriptReader::runWord(int index) {
  int n = 0, slot = 0;
  double a = 0, b = 0, c = 0;
  switch (index) {
    case W_SWITCH_ON:
    case W_SWITCH_OFF:
      if (argInt(0, n) && n >= 0 && n < kStorySwitches)
        data->commonSwitches[n] = index == W_SWITCH_ON ? 1 : 0;
      break;
    case W_SIMULATION:
      stageNumber = 1;
      break;
    case W_STAGE_SELECT:
      toStageSelect = 1;
      break;
    case W_BACKGROUND:
      showBackground();
      break;
    case W_PORTRAIT:
      showPortrait();
      break;
    case W_POSITION: {
      int x = 0, y = 0;
      if (argInt(0, slot) && argInt(1, x) && argInt(2, y)) {
        if (CharactorLayer* layer = slotLayer(slot)) {
          layer->x = x;
          layer->y = y;
        }
      }
      break;
    }
    case W_EASING:
      if (argInt(0, n)) session().easingMode = n;
      break;
    case W_SCALE:
      if (argInt(0, slot) && argReal(1, a)) {
        if (CharactorLayer* layer = slotLayer(slot)) layer->scale = a;
      }
      break;
    case W_ZOOM:
      if (argInt(0, slot) && argReal(1, a) && argReal(2, b)) {
        if (CharactorLayer* layer = slotLayer(slot)) layer->zoomTo(a, static_cast<int>(b));
      }
      break;
    case W_MOVE:
      if (argInt(0, slot) && argReal(1, a) && argReal(2, b) && argReal(3, c)) {
        if (CharactorLayer* layer = slotLayer(slot)) {
          int ms = skipLevel == SKIP_FAST ? 0 : static_cast<int>(c);
          layer->addTween(layer->x + a, ms, TWEEN_X);
          layer->addTween(layer->y + b, ms, TWEEN_Y);
        }
      }
      break;
    case W_MIRROR:
      if (argInt(0, slot)) {
        if (CharactorLayer* layer = slotLayer(slot)) layer->mirror = layer->mirror ? 0 : 1;
      }
      break;
    case W_WAIT: {
      int ms = 0;
      if (argInt(0, ms)) {
        if (ms == -1) {
          int ms2 = 0;
          if (!argInt(1, ms2)) ms2 = 0;
          unskippable = 1;
          waitFrames = framesOf(ms2);
        } else if (skipLevel != SKIP_FAST) {
          waitFrames = framesOf(ms);
        }
      }
      args.clear();
      skipLevel = SKIP_NONE;
      return true;
    }
    case W_SPEED_SLOW:
      msPerStep = MESSAGE_SPEED_SLOW_MS;
      break;
    case W_SPEED_FAST:
      msPerStep = MESSAGE_SPEED_FAST_MS;
      break;
    case W_FRAME_SHOW:
      data->messageWindow->alpha = 255;
      data->nameWindow->alpha = 255;
      break;
    case W_FRAME_HIDE:
      data->messageWindow->alpha = 0;
      data->nameWindow->alpha = 0;
      break;
    case W_FRAME_LOAD:
      if (data->messageWindow->images.empty()) data->messageWindow->addImage(kMessageWindowPicture);
      break;
    case W_MESSAGE_FADE_IN:
      if (argInt(0, n)) data->messageWindow->fadeTo(255, n);
      break;
    case W_MESSAGE_FADE_OUT:
      if (argInt(0, n)) data->messageWindow->fadeTo(0, n);
      break;
    case W_BACKGROUND_FADE:
      if (argInt(0, n)) data->background->fadeTo(0, skipLevel == SKIP_FAST ? 0 : n);
      break;
    case W_ADD_CHARACTERS:
      if (argInt(0, n)) {
        n = std::min(n, kStoryMaxCharacters);
        while (static_cast<int>(data->characters.size()) < n) data->addCharacter();
      }
      break;
    case W_FONT:
      if (argInt(0, n)) {
        dxSetDefaultFontFace("ＭＳ ゴシック", -1);
        dxSetDefaultFontSize(std::clamp(n, 1, kMaxFontSize));
      }
      break;
    case W_MUSIC:
      if (!args.empty()) {
        dxStopMusic();
        dxPlayMusic((kMusicFolder + args[0]).c_str(), PLAY_LOOP);
        dxSetMusicVolume(static_cast<int>(session().bgmVolume * 2.55));
      }
      break;
    case W_SOUND:
      if (!args.empty()) {
        seHandle = dxLoadSound((kSoundFolder + args[0]).c_str(), 3, -1);
        dxSetSoundVolume(static_cast<int>(session().seVolume * 2.55), seHandle);
        dxPlaySound(seHandle, PLAY_BACKGROUND, 1);
      }
      break;
    case W_SOUND_STOP:
      dxStopSound(seHandle);
      break;
    case W_SOUNDS_DELETE:
      dxDeleteAllSounds(0);
      break;
    case W_NAME:
      if (argInt(0, slot) && args.size() >= 2) {
        if (CharactorLayer* layer = slotLayer(slot)) layer->setName(args[1]);
      }
      break;
    case W_JUMP:
      if (!args.empty()) jump();
      skipLevel = SKIP_NONE;
      args.clear();
      return true;
    case W_ENDING:
      ending = 1;
      return true;
    case W_BATTLE:
      if (argInt(0, n)) stageNumber = n;
      break;
    case W_SYSTEM_SAVE:
      if (!args.empty()) {
        if (args[0] == "サブリナリオ2解放") {
          systemData.flags[SAVE_FLAG_SUB_SCENARIO2_UNLOCKED] = 1;
        } else if (args[0] == "十章アナザー解放") {
          systemData.flags[SAVE_FLAG_CHAPTER10_ANOTHER_UNLOCKED] = 1;
        }
        saveRequested_ = true;
      }
      break;
    case W_REMOVE_SCENE:
      session().overlayActive = false;
      endNovel = 1;
      break;
    case W_TO_TITLE:
      session().overlayActive = false;
      toTitle = 1;
      break;
    default:
      break;
  }
  return false;
}

void ScriptReader::showBackground() {
  if (args.empty()) return;
  BackGroundLayer* bg = data->background;
  for (int handle : bg->images) dxDeleteImage(handle);
  bg->images.clear();
  bg->addImage(kBackgroundFolder + args[0]);
  bg->alpha = 0;
  bg->addTween(255, skipLevel == SKIP_FAST ? 0 : 400, TWEEN_ALPHA);
  args.clear();
}

void ScriptReader::showPortrait() {
  int slot = 0;
  CharactorLayer* layer = nullptr;
  if (argInt(0, slot) && args.size() >= 2) layer = slotLayer(slot);
  if (!layer) {
    args.clear();
    return;
  }
  const std::string file = args[1];
  // The outgoing picture of the previous change is never shown again: free it
  // rather than keep one texture per change for the life of the scene.
  for (int handle : layer->subLayer->images) {
    if (std::find(layer->images.begin(), layer->images.end(), handle) == layer->images.end())
      dxDeleteImage(handle);
  }
  // The outgoing picture: the layer as it shows now, faded out by the scene.
  // Its queued tweens are not copied: nothing steps the outgoing picture, and
  // copying them made a run of changes cost the square of their count.
  layer->subLayer->copyPicture(*layer);
  layer->images.clear();
  // The pictures are loaded when the step ends: a fast run through many
  // changes shows only the last one and its predecessor, so only those two
  // are read, not one file per change.
  auto it = std::find_if(pendingPortraits_.begin(), pendingPortraits_.end(),
                         [&](const PendingPortrait& p) { return p.layer == layer; });
  if (it == pendingPortraits_.end())
    it = pendingPortraits_.insert(it, PendingPortrait{layer, {}, {}, 0, nullptr});
  PendingPortrait& pending = *it;
  pending.before = std::move(pending.now);
  pending.now.assign(args.begin() + 1, args.begin() + (args.size() >= 3 ? 3 : 2));
  ++pending.changes;
  // The same picture again keeps its alpha: no fade.
  if (layer->name != file) layer->alpha = 0;
  layer->name = file;
  // Within one step no frame passes: a fade this step already queued on the
  // layer has not started, and a second one would move the alpha exactly
  // alike, so one is kept rather than one per change.
  if (pending.fade == nullptr || layer->tracks.empty() || layer->tracks.back() != pending.fade) {
    layer->addTween(255, 400, TWEEN_ALPHA);
    pending.fade = layer->tracks.back();
  }
  args.clear();
}

namespace {

// A portrait's picture: "UPDATE/" first, then the portrait folder; a second
// file is drawn over it with the same geometry.
void loadPortrait(BaseLayer& layer, const std::vector<std::string>& files) {
  if (files.empty()) return;
  if (layer.addImage(kUpdateFolder + files[0]) == -1) layer.addImage(kPortraitFolder + files[0]);
  if (files.size() >= 2) layer.addImage(kPortraitFolder + files[1]);
}

}  // namespace

void ScriptReader::loadPendingPortraits() {
  for (const PendingPortrait& pending : pendingPortraits_) {
    loadPortrait(*pending.layer, pending.now);
    // After two or more changes the outgoing copy was taken before its own
    // pictures were read.
    if (pending.changes >= 2) loadPortrait(*pending.layer->subLayer, pending.before);
  }
  pendingPortraits_.clear();
}

void ScriptReader::jump() {
  const std::string file = args[0];
  loadScript({kScriptFolder + file}, file);
  args.clear();
  current[0] = current[1] = 0;
  data->speakerName[0] = 0;
  data->text[0][0] = 0;
  data->line = 0;
  data->column = 0;
  pos = 0;
  fileHandle = 0;
  if (jumpDepth_ >= kMaxJumpDepth) return;
  ++jumpDepth_;
  step();
  --jumpDepth_;
}
