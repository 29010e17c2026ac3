// Scripts written to hurt: long fast runs of commands that each cost
// something must cost a bounded amount per frame.
#include <string>

#include "platform/stream.h"
#include "story_fixture.h"

using storytest::ReaderRig;
using storytest::StoryTest;

namespace {

class HostileScript : public StoryTest {};

std::string lines(const std::string& line, int n) {
  std::string out;
  out.reserve(line.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

// Each change copies the layer as the outgoing picture; copying the queued
// fades too made a run of n changes cost n^2.
TEST_F(HostileScript, PortraitChangesInOneFastStepCopyNoQueuedFades) {
  constexpr int kChanges = 32000;
  script("t.txt", lines("@立ち絵 0 missing.png\r\n", kChanges));
  ReaderRig rig("t.txt");
  CharactorLayer* c = rig.data.characters[0];
  const size_t tracks = c->tracks.size();
  rig.reader.skipLevel = SKIP_FAST;
  rig.reader.step();
  EXPECT_EQ(rig.reader.pos, rig.reader.size);  // the whole script ran in the one step
  EXPECT_EQ(c->name, "missing.png");
  EXPECT_TRUE(c->subLayer->tracks.empty());
  EXPECT_EQ(c->tracks.size(), tracks + 1);  // one fade, not one per change
  EXPECT_EQ(c->subLayer->name, "missing.png");
}

TEST_F(HostileScript, SavesOfOneStepAreWrittenOnceAtItsEnd) {
  for (int16_t& f : systemData.flags) f = 0;
  script("t.txt", "@システムセーブ サブリナリオ2解放\r\n" + lines("@システムセーブ ほか\r\n", 2000) +
                      "@システムセーブ 十章アナザー解放\r\n");
  ReaderRig rig("t.txt");
  rig.reader.skipLevel = SKIP_FAST;
  const int before = savefile::writesSoFar();
  rig.reader.step();
  EXPECT_EQ(rig.reader.pos, rig.reader.size);
  EXPECT_EQ(savefile::writesSoFar(), before + 1);
  // The one write holds what every command of the step set.
  const auto bytes = testsupport::readFile("SYSTEM_DATA.bin");
  SystemData saved;
  savefile::decode(bytes.data(), bytes.size(), saved);
  EXPECT_EQ(saved.flags[SAVE_FLAG_SUB_SCENARIO2_UNLOCKED], 1);
  EXPECT_EQ(saved.flags[SAVE_FLAG_CHAPTER10_ANOTHER_UNLOCKED], 1);
  // At normal pace each command is its own step and writes its own save.
  ReaderRig slow("t.txt");
  slow.steps(3);
  EXPECT_EQ(savefile::writesSoFar(), before + 4);
}

}  // namespace

namespace {

int g_scriptOpens = 0;
StreamFunctionTable g_innerTable{};

// A script that jumps to itself: every step runs the jump as deep as jumps
// go. Read once per step, it costs one read a frame, not one per jump.
TEST_F(HostileScript, ScriptJumpingToItselfIsReadOncePerStep) {
  script("self.txt", "@ジャンプ self.txt\r\n" + lines("あいうえお", 50000));
  ReaderRig rig("self.txt");
  g_innerTable = *dxStreamFunctions();
  StreamFunctionTable counting = g_innerTable;
  counting.open = [](const char* path, int c, int u, int a) {
    if (std::string(path).find("self.txt") != std::string::npos) ++g_scriptOpens;
    return g_innerTable.open(path, c, u, a);
  };
  dxSetStreamFunctions(&counting);
  g_scriptOpens = 0;
  rig.steps(3);
  const int opens = g_scriptOpens;
  dxSetStreamFunctions(&g_innerTable);
  // One open for the file and one for its size, per step.
  EXPECT_LE(opens, 3 * 2);
  EXPECT_GT(opens, 0);
  EXPECT_EQ(rig.reader.size, static_cast<int>(std::string("@ジャンプ self.txt\r\n").size() + 500000));
}

// Scripts are bounded by what a script can be: one larger than 1 MiB is
// refused as a whole with one line, as if it were missing.
TEST_F(HostileScript, ScriptBeyondTheSizeLimitIsRefused) {
  const std::string head = "テスト\r\n";
  script("fits.txt", head + std::string((1 << 20) - head.size(), 'a'));
  script("big.txt", head + std::string((1 << 20) - head.size() + 1, 'a'));
  ReaderRig fits("fits.txt");
  EXPECT_EQ(fits.reader.size, 1 << 20);
  EXPECT_EQ(fits.reader.scriptMissing, 0);
  ::testing::internal::CaptureStderr();
  ReaderRig big("big.txt");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(big.reader.size, 0);
  EXPECT_EQ(big.reader.scriptMissing, 1);
  EXPECT_NE(err.find("too large"), std::string::npos) << err;
}

}  // namespace
