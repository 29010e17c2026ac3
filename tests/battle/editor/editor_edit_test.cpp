// The stage editor's name lists of the stage's conditions, edited without a
// battle: five slots, filled from the front and emptied from the back.
#include "battle/editor/editor_edit.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

using Names = std::vector<std::string>;

TEST(EditorNames, FillFromTheFrontAndEmptyFromTheBack) {
  const struct {
    const char* what;
    Names before;
    std::string added;
    bool dropLast;
    Names after;
  } rows[] = {
      {"an untouched list gets its five slots", {}, "", false, {"", "", "", "", ""}},
      {"a name takes the first free slot", {"A", "", "C", "", ""}, "B", false, {"A", "B", "C", "", ""}},
      {"the fifth slot takes a name", {"A", "B", "C", "D", ""}, "E", false, {"A", "B", "C", "D", "E"}},
      {"a full list takes no more", {"A", "B", "C", "D", "E"}, "F", false, {"A", "B", "C", "D", "E"}},
      {"the last used slot empties", {"A", "", "C", "", ""}, "", true, {"A", "", "", "", ""}},
      {"an empty list stays empty", {}, "", true, {"", "", "", "", ""}},
      {"added then dropped in one frame", {"A", "", "", "", ""}, "B", true, {"A", "", "", "", ""}},
  };
  for (const auto& r : rows) {
    Names names = r.before;
    editNames(names, r.added, r.dropLast);
    EXPECT_EQ(names, r.after) << r.what;
  }
}

}  // namespace
