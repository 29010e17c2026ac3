// Names typed into the editor's prompt that would make a file the game never
// lists are refused with a reason.
#include "battle/editor/stage_file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dx.h"

namespace {

TEST(StageEditorFileNameDots, NamesBeginningWithADotAreRefused) {
  const struct {
    const char* name;
    bool accepted;
  } cases[] = {
      {".", false},   {".hidden", false}, {".bin", false}, {"..x", false},
      {"v1.2", true}, {"名前.", true},    {"a.b.c", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path, why;
    EXPECT_EQ(editorStagePath(c.name, path, why), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(path, std::string("ExStageData/") + c.name + ".bin");
    } else {
      EXPECT_TRUE(path.empty());
      EXPECT_FALSE(why.empty());
    }
  }
}

}  // namespace
