// The game plays from the packed "Resource.dat" exactly as from loose files.
#include <filesystem>

#include "e2e/e2e.h"
#include "platform/dx.h"
#include "platform/testing.h"
#include "shell/title_scene.h"

namespace {

// Fixture that runs the whole game against the packed content folder instead of the loose one.
class PackedTitle : public e2e::WholeGameTest {
 protected:
  // The test below checks that this folder holds Resource.dat and no Resource directory, so every
  // load has to go through the archive.
  std::string contentDir() const override { return CONTENT_PACKED_DIR; }
};

TEST_F(PackedTitle, TitleShowsItsPicturesFromTheArchive) {
  ASSERT_TRUE(std::filesystem::exists(folder() + "/Resource.dat"));
  // With no loose folder beside it, any picture that loads can only have come from the archive.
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

  // Space skips the logo, and the menu must then open within 600 frames.
  ASSERT_TRUE(tap(DIK_SPACE));
  ASSERT_TRUE(stepUntil([&] { return title->mode == TITLE_MENU; }, 600));
}

// The same bytes and the same pixels as the loose files the archive was
// packed from.
TEST_F(PackedTitle, FilesAndPicturesMatchTheLooseOnesExactly) {
  const std::string loose = std::string(CONTENT_DIR) + "/";
  for (const char* path : {"Resource/スクリプト/サブシナリオ1スタート.txt", "Resource/画像/背景/title.png",
                           "Resource/音響/SE/cursol01.wav"}) {
    SCOPED_TRACE(path);
    std::vector<unsigned char> packed, original;
    // A bare game path goes through the archive, and the same path under loose names the original
    // file.
    ASSERT_TRUE(dxReadWholeFile(path, packed));
    ASSERT_TRUE(dxReadWholeFile((loose + path).c_str(), original));
    // Without this check, two reads that both came back empty would still compare equal.
    EXPECT_FALSE(packed.empty());
    EXPECT_TRUE(packed == original);
  }
  for (const char* path : {"Resource/画像/背景/title.png", "Resource/画像/背景/circle_logo.png",
                           "Resource/画像/システム関連/up_light.png"}) {
    SCOPED_TRACE(path);
    // Draws one picture alone at the origin with blending off, reads back the whole frame and
    // frees the image; the handle is returned only to check that loading succeeded.
    auto frameOf = [](const std::string& picture) {
      const int h = dxLoadImage(picture.c_str(), 0);
      dxClearScreen();
      dxSetBlendMode(BLEND_NONE, 255);
      dxDrawImage(0, 0, h, 1);
      dxFlipScreen();
      std::vector<uint32_t> pixels;
      dxtest::readFrame(pixels);
      dxDeleteImage(h);
      return std::make_pair(h, pixels);
    };
    const auto packed = frameOf(path);
    const auto original = frameOf(loose + path);
    ASSERT_GT(packed.first, 0);
    ASSERT_GT(original.first, 0);
    ASSERT_EQ(packed.second.size(), original.second.size());
    size_t differing = 0, lit = 0;
    for (size_t i = 0; i < packed.second.size(); ++i) {
      differing += packed.second[i] != original.second[i];
      // Ignores the alpha byte, so 0xFF000000 counts as unlit black; at least one lit pixel shows
      // that the frames compared were not both blank.
      lit += (packed.second[i] & 0x00FFFFFF) != 0;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(lit, 0u);
  }
}

}  // namespace
