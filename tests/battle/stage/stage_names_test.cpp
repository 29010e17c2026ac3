// Names in a stage file are cut to a length a name can have on reading, so
// a hostile name of kilobytes never reaches the text drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/stage/stage_file.h"

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(StageFileNames, LongNamesAreCutOnACharacterBoundary) {
  StageFile s;
  const std::string longest = "骨兎ジョーカー";  // the longest name of the unit table
  struct Case {
    std::string name;
    std::string read;
  } cases[] = {
      {"骨兎" + repeat("あ", 9000), "骨兎" + repeat("あ", 30)},  // 18,004 bytes
      {"a" + repeat("あ", 100), "a" + repeat("あ", 31)},         // 63: a character is never split
      {repeat("b", 65), repeat("b", 64)},
      {longest, longest},
  };
  for (const Case& c : cases) s.units.push_back({c.name, 20, 1, 1, 3, 5, 5, 0, 1, 3, 2, 1});
  s.settings.targetNames[2] = repeat("い", 200);
  s.settings.defendedNames[4] = repeat("c", 300);
  std::vector<unsigned char> bytes;
  std::string fault;
  ASSERT_TRUE(encodeStageFile(s, bytes, fault)) << fault;

  StageFile back;
  ASSERT_TRUE(parseStageFile(bytes.data(), bytes.size(), back, fault)) << fault;
  ASSERT_EQ(back.units.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(back.units[k].name, cases[k].read) << k;
    EXPECT_EQ(back.units[k].hp, 5) << "the record after the name is read where it lies";
  }
  EXPECT_EQ(back.settings.targetNames[2], repeat("い", 32));
  EXPECT_EQ(back.settings.defendedNames[4], repeat("c", 64));
  EXPECT_EQ(back.settings.bgmIndex, 0);
  EXPECT_NE(back.adjusted.find("unit 0 name of 18004 bytes cut to 64"), std::string::npos) << back.adjusted;
  EXPECT_NE(back.adjusted.find("target 2 name of 400 bytes cut to 64"), std::string::npos) << back.adjusted;
}

}  // namespace
