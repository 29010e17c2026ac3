// The script interpreter on its own: units, control letters, wrapping,
// arguments, commands, jumps and bad scripts.
#include <cstring>

#include "shell/session.h"
#include "story_fixture.h"

using storytest::ReaderRig;
using storytest::StoryTest;

namespace {

// Joins n copies of s; an n of 0 or less gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class ReaderTest : public StoryTest {};

TEST_F(ReaderTest, CommandWordsHaveTheirShiftJisLengths) {
  // One byte length per entry of the command table, in table order; the number of entries must
  // match too.
  const int expected[] = {18, 18, 22, 16, 4,  6, 10, 6, 12, 12, 4, 4, 8,  24, 26, 22, 24,
                          14, 22, 24, 8,  10, 8, 4,  6, 8,  6,  4, 8, 12, 8,  14, 16, 14};
  const auto& words = ScriptReader::commandWords();
  ASSERT_EQ(words.size(), std::size(expected));
  for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(static_cast<int>(words[i].size()), expected[i]) << i;
}

struct TextCase {
  const char* script;
  std::vector<std::string> lines;  // lines 0..line
  bool lineWait;
  bool pageWait;
};

TEST_F(ReaderTest, ControlLettersAndNewlines) {
  const TextCase cases[] = {
      {"AB@rCD", {"AB", "CD"}, false, false},    // new line
      {"AB@cCD", {"CD"}, false, false},          // clear
      {"AB@lCD", {"AB"}, true, false},           // line wait stops before CD
      {"AB@pCD", {"AB"}, false, true},           // page wait
      {"AB\r\nCD\nE", {"ABCDE"}, false, false},  // a newline is no text line
      {"@xyz", {"yz"}, false, false},            // unknown word: first byte is the control byte
      {"A@plainB", {"A"}, false, true},          // ... so a word beginning with p pages
      {"あい@rう", {"あい", "う"}, false, false},
  };
  for (const TextCase& c : cases) {
    script("t.txt", c.script);
    ReaderRig rig("t.txt");
    // 40 steps are more than any case needs; the expected waits hold the reader where it stopped.
    rig.steps(40);
    ASSERT_EQ(rig.data.line + 1, static_cast<int>(c.lines.size())) << c.script;
    for (size_t k = 0; k < c.lines.size(); ++k)
      EXPECT_EQ(rig.line(static_cast<int>(k)), c.lines[k]) << c.script;
    EXPECT_EQ(rig.reader.lineWait != 0, c.lineWait) << c.script;
    EXPECT_EQ(rig.reader.pageWait != 0, c.pageWait) << c.script;
    // The wait icon is expected exactly when either wait is set.
    EXPECT_EQ(rig.data.pageWaitIcon != 0, c.lineWait || c.pageWait) << c.script;
  }
}

TEST_F(ReaderTest, OneUnitPerStep) {
  script("t.txt", "[名]あB@r@cC");
  ReaderRig rig("t.txt");
  // The speaker bracket is a whole unit: the first step sets the name and prints nothing.
  rig.steps(1);
  EXPECT_STREQ(rig.data.speakerName, "名");
  EXPECT_EQ(rig.line(0), "");
  rig.steps(1);
  EXPECT_EQ(rig.line(0), "あ");
  rig.steps(1);
  EXPECT_EQ(rig.line(0), "あB");
  rig.steps(1);
  EXPECT_EQ(rig.data.line, 1);
  rig.steps(2);
  EXPECT_EQ(rig.data.line, 0);
  EXPECT_EQ(rig.line(0), "C");
}

TEST_F(ReaderTest, WrapsBeforeThe27thDoubleAndThe52ndSingleByteCharacter) {
  struct Case {
    std::string unit;
    int perLine;
  } cases[] = {{"あ", 26}, {"a", 51}};
  for (const Case& c : cases) {
    script("t.txt", repeat(c.unit, c.perLine + 1));
    ReaderRig rig("t.txt");
    rig.steps(c.perLine);
    EXPECT_EQ(rig.data.line, c.unit == "a" ? 0 : 1) << c.unit;  // a double-byte wraps after it is written
    rig.steps(1);
    EXPECT_EQ(rig.data.line, 1);
    EXPECT_EQ(rig.line(0), repeat(c.unit, c.perLine));
    EXPECT_EQ(rig.line(1), c.unit);
  }
}

TEST_F(ReaderTest, TextPastLine19StartsAFreshPage) {
  script("t.txt", repeat("x@r", 19) + "y@rz" + repeat("あ", 30));
  ReaderRig rig("t.txt");
  rig.steps(19 * 2 + 1);
  EXPECT_EQ(rig.data.line, 19);
  EXPECT_EQ(rig.line(19), "y");
  rig.steps(2);
  EXPECT_EQ(rig.data.line, 0);
  EXPECT_EQ(rig.line(0), "z");
  // Wrapping off the last line also turns the page.
  script("w.txt", repeat("x@r", 19) + repeat("あ", 27));
  ReaderRig wrap("w.txt");
  wrap.steps(19 * 2 + 27);
  EXPECT_EQ(wrap.data.line, 0);
  EXPECT_EQ(wrap.line(0), "あ");
}

TEST_F(ReaderTest, SpeakerBracketSetsNameAndSpeakers) {
  script("t.txt", "@名前 0 ペムリン\r\n@名前 1 ミリア\r\n[ペムリン]A[]B[" + std::string(40, 'n') + "]C");
  ReaderRig rig("t.txt");
  // The two 名前 commands and the bracket take the three steps.
  rig.steps(3);
  EXPECT_STREQ(rig.data.speakerName, "ペムリン");
  EXPECT_TRUE(rig.data.characters[0]->speaking);
  EXPECT_FALSE(rig.data.characters[1]->speaking);
  EXPECT_FALSE(rig.data.characters[2]->speaking);
  rig.steps(2);  // A, then the empty bracket
  EXPECT_STREQ(rig.data.speakerName, "");
  EXPECT_FALSE(rig.data.characters[0]->speaking);
  EXPECT_TRUE(rig.data.characters[2]->speaking);  // no name counts as speaking
  rig.steps(2);  // B, then the long bracket: 31 bytes kept, consumed up to "]"
  EXPECT_EQ(std::string(rig.data.speakerName), std::string(31, 'n'));
  rig.steps(1);
  EXPECT_EQ(rig.line(0), "ABC");
}

TEST_F(ReaderTest, ArgumentsSplitOnSingleBlanksAndStopBeforeTheCr) {
  struct Case {
    std::string text;
    std::vector<std::string> args;
    int endPos;
  } cases[] = {
      {" a b c\r\nX", {"a", "b", "c"}, 6},
      {" a  b\r\n", {"a", "", "b"}, 5},
      {" abc", {"abc"}, 4},
      {" \r\n", {""}, 1},
      {" a\nb c", {""}, 1},  // LF only: the byte before the LF is taken for the CR
  };
  script("t.txt", "x");
  ReaderRig rig("t.txt");
  for (const Case& c : cases) {
    // The text is set straight into the reader, with no file, and each case restarts at 0.
    rig.reader.text = c.text;
    rig.reader.size = static_cast<int>(c.text.size());
    rig.reader.pos = 0;
    rig.reader.args.clear();
    // parseArgs returns how many arguments it pushed and leaves pos on the CR: in " a b c\r\nX"
    // the CR is at index 6.
    EXPECT_EQ(rig.reader.parseArgs(), static_cast<int>(c.args.size())) << c.text;
    EXPECT_EQ(rig.reader.args, c.args) << c.text;
    EXPECT_EQ(rig.reader.pos, c.endPos) << c.text;
  }
}

TEST_F(ReaderTest, ZeroByteEndsTheTextAndBlankRunsStayCheap) {
  script("z.txt", std::string("AB\0CD", 5));
  ReaderRig zero("z.txt");
  // The size counts only the bytes before the zero byte.
  EXPECT_EQ(zero.reader.size, 2);
  zero.steps(5);
  EXPECT_EQ(zero.line(0), "AB");

  script("b.txt", "@背景" + std::string(1000000, ' ') + "\r\nX");
  ReaderRig blanks("b.txt");
  // Two steps must reach X, one for the command with its million blanks and one for X.
  blanks.steps(2);
  EXPECT_EQ(blanks.line(0), "X");
}

TEST_F(ReaderTest, CommandsChangeTheScene) {
  script("t.txt",
         "@コモンスイッチオン 1\r\n@コモンスイッチオン 7\r\n@コモンスイッチオフ 0\r\n"
         "@キャラ位置 2 30 40\r\n@キャラ拡大率 3 1.5\r\n@キャラズーム 4 0.5 0\r\n@反転 5\r\n"
         "@加速度 2\r\n@メッセージスピードスロー\r\n@メッセージフレーム表示\r\n@キャラ追加 8\r\n"
         "@名前 7 ミリア\r\n@戦闘開始 4\r\n@ステージセレクト\r\n");
  ReaderRig rig("t.txt");
  // One step per command line: the 14 lines take 14 steps.
  rig.steps(14);
  EXPECT_EQ(rig.data.commonSwitches[1], 1);
  EXPECT_EQ(rig.data.commonSwitches[7], 1);
  EXPECT_EQ(rig.data.commonSwitches[0], 0);
  EXPECT_EQ(rig.data.characters[2]->x, 30);
  EXPECT_EQ(rig.data.characters[2]->y, 40);
  EXPECT_DOUBLE_EQ(rig.data.characters[3]->scale, 1.5);
  EXPECT_DOUBLE_EQ(rig.data.characters[4]->scale, 0.5);
  EXPECT_EQ(rig.data.characters[5]->mirror, 1);
  // 加速度 2 is expected to select EASE_EXPO, which is read from the session, not from a slot.
  EXPECT_EQ(session().easingMode, EASE_EXPO);
  EXPECT_EQ(rig.reader.msPerStep, MESSAGE_SPEED_SLOW_MS);
  EXPECT_EQ(rig.data.messageWindow->alpha, 255);
  EXPECT_EQ(rig.data.nameWindow->alpha, 255);
  // キャラ追加 8 grows the slots to eight; the out-of-range test shows a huge count stopping at
  // kStoryMaxCharacters.
  ASSERT_EQ(rig.data.characters.size(), 8u);
  // The added character also becomes the last of the layers.
  EXPECT_EQ(rig.data.layers.back(), rig.data.characters[7]);
  EXPECT_EQ(rig.data.characters[7]->getName(), "ミリア");
  EXPECT_EQ(rig.reader.stageNumber, 4);
  EXPECT_EQ(rig.reader.toStageSelect, 1);
  EXPECT_EQ(rig.line(0), "");  // commands leave no text behind
}

// 移動 slot dx dy ms: the slot's x and y tweened by dx and dy from where the
// slot stands, over ms truncated; a fast run moves it at once.
TEST_F(ReaderTest, MoveTweensTheCharacterFromWhereItStands) {
  struct Case {
    const char* command;
    int skipLevel;
    double x, y;
    int ms;
  };
  // Starting from (30, 40), 15 and -25 give (45, 15); -40.5 and 8 give (-10.5, 48), with 250.9 ms
  // truncated to 250; a fast run keeps the targets at 0 ms; a zero move still queues both tracks.
  const Case cases[] = {
      {"@移動 2 15 -25 300", SKIP_NONE, 45, 15, 300},
      {"@移動 2 -40.5 8 250.9", SKIP_NONE, -10.5, 48, 250},
      {"@移動 2 15 -25 300", SKIP_FAST, 45, 15, 0},
      {"@移動 2 0 0 0", SKIP_NONE, 30, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    script("t.txt", std::string("@キャラ位置 2 30 40\r\n") + c.command + "\r\nX");
    ReaderRig rig("t.txt");
    // The first step places slot 2, and the skip level is set only for the move's step.
    rig.steps(1);
    const CharactorLayer& layer = *rig.data.characters[2];
    const size_t before = layer.tracks.size();
    const size_t otherBefore = rig.data.characters[1]->tracks.size();
    rig.reader.skipLevel = c.skipLevel;
    rig.steps(1);
    // Two tracks each time, one per axis; a duration of -1 marks the axis a track leaves alone.
    ASSERT_EQ(layer.tracks.size(), before + 2);
    const TweenTrack& tx = *layer.tracks[before];
    const TweenTrack& ty = *layer.tracks[before + 1];
    EXPECT_DOUBLE_EQ(tx.target[TWEEN_X], c.x);
    EXPECT_EQ(tx.durationMs[TWEEN_X], c.ms);
    EXPECT_EQ(tx.durationMs[TWEEN_Y], -1);
    EXPECT_DOUBLE_EQ(ty.target[TWEEN_Y], c.y);
    EXPECT_EQ(ty.durationMs[TWEEN_Y], c.ms);
    EXPECT_EQ(ty.durationMs[TWEEN_X], -1);
    // Only that slot moves.
    EXPECT_EQ(rig.data.characters[1]->tracks.size(), otherBefore);
  }
}

TEST_F(ReaderTest, WordsBackToBackRunInTableOrder) {
  script("t.txt", "@ステージセレクトシミュレーションシーン\r\nX");
  ReaderRig rig("t.txt");
  rig.steps(1);
  // Table order: シミュレーションシーン is tested before ステージセレクト,
  // so after ステージセレクト it no longer matches and prints as text.
  EXPECT_EQ(rig.reader.toStageSelect, 1);
  EXPECT_EQ(rig.reader.stageNumber, 0);
  script("u.txt", "@シミュレーションシーンステージセレクト\r\n");
  ReaderRig both("u.txt");
  both.steps(1);
  EXPECT_EQ(both.reader.stageNumber, 1);
  EXPECT_EQ(both.reader.toStageSelect, 1);
}

TEST_F(ReaderTest, PortraitWithTheSameNameKeepsItsAlpha) {
  // The third line gives two names, and only the first, b.png, is used.
  script("t.txt", "@立ち絵 0 a.png\r\n@立ち絵 0 a.png\r\n@立ち絵 0 b.png c.png\r\n");
  ReaderRig rig("t.txt");
  CharactorLayer* c = rig.data.characters[0];
  rig.steps(1);
  EXPECT_EQ(c->alpha, 0);
  EXPECT_EQ(c->name, "a.png");
  // Set by hand, so that a kept alpha can be told from a reset one.
  c->alpha = 200;
  size_t tracks = c->tracks.size();
  rig.steps(1);
  EXPECT_EQ(c->alpha, 200);
  // Repeating a name queues one more track, yet neither resets the alpha nor makes an outgoing
  // copy.
  EXPECT_EQ(c->tracks.size(), tracks + 1);  // the fade to 255 is still queued
  rig.steps(1);
  EXPECT_EQ(c->alpha, 0);
  EXPECT_EQ(c->name, "b.png");
  EXPECT_EQ(c->subLayer->alpha, 200);  // the outgoing copy
  EXPECT_EQ(c->subLayer->name, "a.png");
}

TEST_F(ReaderTest, JumpGivesTheNextScriptsFirstCommandItsOwnArguments) {
  script("a.txt", "@ジャンプ b.txt\r\nNOT SHOWN");
  script("b.txt", "@キャラ位置 2 30 40\r\nB");
  ReaderRig rig("a.txt");
  // A speaker name set before the jump is expected to be cleared by it.
  rig.data.speakerName[0] = 'x';
  // One step runs the jump and b.txt's first command together, with b.txt's own arguments; NOT
  // SHOWN never prints.
  rig.steps(1);
  EXPECT_EQ(rig.data.characters[2]->x, 30);
  EXPECT_EQ(rig.data.characters[2]->y, 40);
  EXPECT_TRUE(rig.reader.args.empty());
  EXPECT_STREQ(rig.data.speakerName, "");
  EXPECT_EQ(rig.reader.text.substr(0, 1), "@");
  rig.steps(1);
  EXPECT_EQ(rig.line(0), "B");
}

TEST_F(ReaderTest, UpdateFolderWinsForTheOpenedScriptButNotForJumps) {
  dir->write("UPDATE/a.txt", std::string("U@ジャンプ b.txt\r\n"));
  script("a.txt", "R");
  dir->write("UPDATE/b.txt", std::string("UB"));
  script("b.txt", "RB");
  ReaderRig rig("a.txt");
  rig.steps(1);
  EXPECT_EQ(rig.line(0), "U");
  rig.steps(2);
  EXPECT_EQ(rig.line(0), "RB");
}

TEST_F(ReaderTest, WaitsAndFastRuns) {
  struct Case {
    const char* script;
    int skipLevel;
    int waitFrames;
    bool unskippable;
  } cases[] = {
      {"@ウェイト 1000\r\nX", SKIP_NONE, 60, false},
      {"@ウェイト 1000\r\nX", SKIP_FAST, 0, false},  // no wait in a fast run
      {"@ウェイト -1 2000\r\nX", SKIP_FAST, 120, true},
      {"@ウェイト -1\r\nX", SKIP_NONE, 0, true},
      {"@ウェイト\r\nX", SKIP_NONE, 0, false},
  };
  for (const auto& c : cases) {
    script("t.txt", c.script);
    ReaderRig rig("t.txt");
    rig.reader.skipLevel = c.skipLevel;
    rig.steps(1);
    // 1000 ms becomes 60 frames; a leading -1 marks the wait unskippable and the next argument is
    // its length, so even a fast run keeps all 120 frames of 2000 ms.
    EXPECT_EQ(rig.reader.waitFrames, c.waitFrames) << c.script;
    EXPECT_EQ(rig.reader.unskippable != 0, c.unskippable) << c.script;
    EXPECT_EQ(rig.reader.skipLevel, SKIP_NONE) << c.script;  // a wait ends a fast run
    EXPECT_EQ(rig.line(0), "") << c.script;
  }
}

TEST_F(ReaderTest, FastRunStopsAtPageWaitAndResetsTheSkipLevel) {
  script("t.txt", "ABC@lDEF@pGHI");
  ReaderRig rig("t.txt");
  rig.reader.skipLevel = SKIP_FAST;
  rig.steps(1);
  EXPECT_EQ(rig.line(0), "ABC");
  EXPECT_EQ(rig.reader.skipLevel, SKIP_FAST);  // a line wait keeps it
  // Cleared by hand, as an advance would clear it in the scene.
  rig.reader.lineWait = 0;
  rig.steps(1);
  EXPECT_EQ(rig.line(0), "ABCDEF");
  EXPECT_EQ(rig.reader.pageWait, 1);
  EXPECT_EQ(rig.reader.skipLevel, SKIP_NONE);
}

TEST_F(ReaderTest, SystemSaveSetsItsFlagAndAlwaysSaves) {
  struct Case {
    const char* word;
    int flag;  // -1 none
  } cases[] = {{"サブリナリオ2解放", SAVE_FLAG_SUB_SCENARIO2_UNLOCKED},
               {"十章アナザー解放", SAVE_FLAG_CHAPTER10_ANOTHER_UNLOCKED},
               {"ほかの言葉", -1}};
  for (const Case& c : cases) {
    for (int16_t& f : systemData.flags) f = 0;
    // The file is removed first, so its presence proves that this step wrote it.
    std::remove("SYSTEM_DATA.bin");
    script("t.txt", std::string("@システムセーブ ") + c.word + "\r\n");
    ReaderRig rig("t.txt");
    rig.steps(1);
    // Only the first eight flags are checked; the unknown word sets none of them but still saves.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(systemData.flags[i], i == c.flag ? 1 : 0) << c.word << i;
    EXPECT_TRUE(testsupport::fileExists("SYSTEM_DATA.bin")) << c.word;
  }
}

TEST_F(ReaderTest, SoundAndMusicCommandsCallThePlatform) {
  session().seVolume = 40;
  session().bgmVolume = 60;
  script("t.txt", "@音楽 m.mp3\r\n@効果音 s.wav\r\n@ＳＥ停止\r\n@音消去\r\n");
  ReaderRig rig("t.txt");
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  rig.steps(4);
  std::vector<std::string> ops;
  for (const auto& call : dxtest::soundTrace()) ops.push_back(call.op);
  // 音楽 stops the current music before it plays, then sets the volume; 効果音 loads, sets the volume,
  // then plays.
  const std::vector<std::string> expected = {"stopmusic", "music", "musicvolume", "load",
                                             "volume",    "play",  "stop",        "deleteall"};
  EXPECT_EQ(ops, expected);
  for (const auto& call : dxtest::soundTrace()) {
    if (call.op == "music") {
      EXPECT_EQ(call.path, "Resource/音響/BGM/m.mp3");
    } else if (call.op == "musicvolume") {
      // bgmVolume 60 on a 0 to 255 scale: 60 * 255 / 100 = 153.
      EXPECT_EQ(call.arg, 153);
    } else if (call.op == "load") {
      EXPECT_EQ(call.path, "Resource/音響/SE/s.wav");
    } else if (call.op == "volume") {
      // seVolume 40: 40 * 255 / 100 = 102.
      EXPECT_EQ(call.arg, 102);
    }
  }
  EXPECT_EQ(rig.line(0), "");
  // Both volumes are set back to 75 for the tests after this one.
  session().seVolume = session().bgmVolume = 75;
}

TEST_F(ReaderTest, HoldingAMovesEveryLayerTenPixelsPerCommand) {
  script("t.txt", "@コモンスイッチオン 3\r\n@ウェイト 10\r\nX");
  ReaderRig rig("t.txt");
  // Holding A is faked through keyCount, since the rig steps the reader without the frame loop.
  theGame->keyCount[DIK_A] = 1;
  std::vector<size_t> before;
  for (BaseLayer* l : rig.data.layers) before.push_back(l->tracks.size());
  rig.steps(1);
  for (size_t i = 0; i < rig.data.layers.size(); ++i) {
    ASSERT_EQ(rig.data.layers[i]->tracks.size(), before[i] + 1);
    // Each layer gets one track, to its own x + 10.
    EXPECT_EQ(rig.data.layers[i]->tracks.back()->target[TWEEN_X], rig.data.layers[i]->x + 10);
  }
  rig.steps(1);  // the wait does not move them
  for (size_t i = 0; i < rig.data.layers.size(); ++i)
    EXPECT_EQ(rig.data.layers[i]->tracks.size(), before[i] + 1);
  theGame->keyCount[DIK_A] = 0;
}

TEST_F(ReaderTest, OutOfRangeArgumentsDoNothing) {
  script("t.txt",
         "@コモンスイッチオン 100\r\n@コモンスイッチオン -1\r\n@コモンスイッチオフ x\r\n@キャラ位置 6 1 1\r\n"
         "@キャラ位置 -1 1 1\r\n@キャラ位置 0 1\r\n@立ち絵 9 a.png\r\n@立ち絵 0\r\n@反転\r\n@戦闘開始 x\r\n"
         "@キャラ追加 2000000000\r\n@移動 0 1e308 1e999 5\r\n@キャラ拡大率 1 nan\r\nZ");
  ReaderRig rig("t.txt");
  rig.steps(40);
  // Switch 0 keeps the 1 a fresh scene starts with; 100, -1 and x switch nothing.
  EXPECT_EQ(rig.data.commonSwitches[0], 1);
  EXPECT_EQ(rig.reader.stageNumber, 0);
  // The huge キャラ追加 count is the exception: it fills the slots up to kStoryMaxCharacters.
  EXPECT_EQ(rig.data.characters.size(), static_cast<size_t>(kStoryMaxCharacters));
  EXPECT_EQ(rig.data.characters[0]->name, "");
  // Slot 0 is still at x 100 after the bad position lines and the move with 1e308 and 1e999.
  EXPECT_EQ(rig.data.characters[0]->x, 100);
  // nan is refused as a scale, and slot 1 keeps 1.0.
  EXPECT_EQ(rig.data.characters[1]->scale, 1.0);
  EXPECT_EQ(rig.line(0), "Z");
}

}  // namespace
