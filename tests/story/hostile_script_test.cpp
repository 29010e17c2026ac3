// Scripts written to hurt: long fast runs of commands that each cost
// something must cost a bounded amount per frame.
#include <string>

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
