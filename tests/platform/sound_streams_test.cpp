// Every read stream a sound decode opens is closed again, whether the
// decode works or fails.
#include "platform/sound_streams.h"

#include <fstream>
#include <memory>
#include <string>

#include "platform/dx.h"
#include "support/headless.h"

namespace {

void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class SoundStreams : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    cd_ = std::make_unique<testsupport::ChangeDir>(dir_.path());
  }
  void TearDown() override {
    PlatformTest::TearDown();
    cd_.reset();
  }
  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::ChangeDir> cd_;
};

TEST_F(SoundStreams, FailedDecodesCloseTheirStreams) {
  std::string riffOnly("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"text.wav", "not a sound at all, only words"},
      {"riff.wav", riffOnly},
      {"noise.mp3", std::string(3000, '\x5A')},
      {"ogg.ogg", std::string("OggS", 4) + std::string(200, '\0')},
      {"cut.ogg", "OggSxxxxx"},  // a page cut short: its loader gives up without closing the stream
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeAll(c.name, c.bytes);
    EXPECT_EQ(dxLoadSound(c.name, 3, -1), -1);
    EXPECT_EQ(platform::audio::openReadStreams(), 0) << "a failed sound decode left its stream open";
  }
}

}  // namespace
