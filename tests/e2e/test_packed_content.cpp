// The game plays from the packed "Resource.dat" exactly as from loose files.
#include <filesystem>

#include "e2e/e2e.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/title_scene.h"

namespace {

class PackedTitle : public e2e::WholeGameTest {
 protected:
  std::string contentDir() const override { return CONTENT_PACKED_DIR; }
};

TEST_F(PackedTitle, TitleShowsItsPicturesFromTheArchive) {
  ASSERT_TRUE(std::filesystem::exists(folder() + "/Resource.dat"));
  ASSERT_FALSE(std::filesystem::exists(folder() + "/Resource"));
  auto* title = scene<TitleSceneController>();
  ASSERT_NE(title, nullptr);
  auto* data = static_cast<TitleSceneData*>(title->data);
  EXPECT_GT(data->titleImage, 0);
  EXPECT_GT(data->logoImage, 0);
  EXPECT_GT(data->bgm, 0);
  int w = 0, h = 0;
  dxGetImageSize(data->titleImage, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);

  ASSERT_TRUE(tap(DIK_SPACE));
  ASSERT_TRUE(stepUntil([&] { return title->mode == TITLE_MENU; }, 600));
  // Something is on screen: the frame is not all black.
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(dxtest::readFrame(pixels));
  size_t lit = 0;
  for (uint32_t p : pixels) lit += (p & 0x00FFFFFF) != 0;
  EXPECT_GT(lit, pixels.size() / 2);
}

}  // namespace
