// The movie player on small generated movies, hostile movie files, and the
// content encoders' round trips.
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>  // needs FILE and size_t declared before it
// clang-format on

#include "platform/dx.h"
#include "platform/encode.h"
#include "platform/internal.h"
#include "platform/testing.h"
#include "support/headless.h"

namespace {

// At 10 frames a second, ten frames make one second of movie, one frame every 100 ms.
constexpr int kW = 64, kH = 48, kFps = 10, kFrames = 10;

// A file that cannot be opened gives an empty vector, because the stream iterator starts at its
// end.
std::vector<unsigned char> readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Truncates any existing file, so each crafted case replaces what was there before.
void writeAll(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Frame i is a flat grey of level 20 + 20 i.
uint32_t greyOf(int i) {
  // Frame 0 is level 20 and frame 9 is level 200, which stays within one byte.
  uint32_t v = static_cast<uint32_t>(20 + 20 * i);
  // The level is copied into all three colour bytes under full alpha, so frame 1 (level 40, 0x28)
  // is 0xFF282828.
  return 0xFF000000u | v << 16 | v << 8 | v;
}

bool writeMovie(const std::string& path, bool sound) {
  std::vector<int16_t> pcm;
  if (sound) {
    // 22050 samples at the rate of 22050 given below make one second, the same length as the
    // pictures.
    pcm.resize(22050);
    // A sawtooth of period 50 running from -10000 to 9600.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i % 50) * 400 - 10000);
  }
  // Each frame is filled with a flat grey. A silent movie passes a rate of 0 and an empty sample
  // buffer.
  return encode::writeOgv(
      path, kW, kH, kFps, kFrames,
      [](int i, std::vector<uint32_t>& rgba) { std::fill(rgba.begin(), rgba.end(), greyOf(i)); },
      sound ? 22050 : 0, pcm);
}

class MovieTest : public testsupport::PlatformTest {
 protected:
  // The base set-up runs first. Changing into the temporary directory lets the relative names used
  // by every test resolve there, and both movies are written before any test body runs.
  void SetUp() override {
    PlatformTest::SetUp();
    cd_ = std::make_unique<testsupport::ChangeDir>(dir_.path());
    ASSERT_TRUE(writeMovie("m.ogv", true));
    ASSERT_TRUE(writeMovie("silent.ogv", false));
  }
  // Movies are closed before the base tear-down runs. cd_ is reset last, which restores the
  // working directory.
  void TearDown() override {
    platform::movie::closeAll();
    PlatformTest::TearDown();
    cd_.reset();
  }

  // Plays by the virtual clock until the movie stops; returns the greys of
  // the pictures handed out. The step bound only guards against a hang.
  static std::vector<int> playThrough(int id, int& steps, int width = kW, int height = kH) {
    std::vector<int> greys;
    std::vector<uint32_t> rgba;
    // Each step moves the virtual clock 25 ms and sleeps 1 ms of real time for the decoder. The
    // bound of 5000 steps is 125 s of virtual time.
    for (steps = 0; steps < 5000 && platform::movie::state(id) != 0; ++steps) {
      int w = 0, h = 0;
      if (platform::movie::frame(id, w, h, rgba)) {
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_EQ(rgba.size(), static_cast<size_t>(width * height));
        // All three channels are equal, so the low byte of the middle pixel is its grey level.
        greys.push_back(static_cast<int>(rgba[rgba.size() / 2] & 0xFF));
      }
      dxtest::advanceClock(25);
      usleep(1000);
    }
    // The last picture may have come due in the same step as the end.
    int w = 0, h = 0;
    if (platform::movie::frame(id, w, h, rgba))
      greys.push_back(static_cast<int>(rgba[rgba.size() / 2] & 0xFF));
    return greys;
  }

  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::ChangeDir> cd_;
};

TEST_F(MovieTest, PlaysItsFramesInOrderAndStops) {
  for (const char* name : {"m.ogv", "silent.ogv"}) {
    int id = platform::movie::open(name);
    ASSERT_GT(id, 0) << name;
    int w = 0, h = 0;
    platform::movie::size(id, w, h);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    EXPECT_EQ(platform::movie::state(id), 0);  // not started yet
    platform::movie::play(id);
    EXPECT_EQ(platform::movie::state(id), 1);
    int steps = 0;
    std::vector<int> greys = playThrough(id, steps);
    EXPECT_EQ(platform::movie::state(id), 0) << name;
    ASSERT_GE(greys.size(), 3u) << name;
    // The greys must rise strictly: frames may be skipped but never shown twice or out of order.
    for (size_t i = 1; i < greys.size(); ++i) EXPECT_GT(greys[i], greys[i - 1]) << name;
    // The last grey must be near 20 + 20 * 9 = 200. The tolerance of 12 allows for lossy encoding.
    EXPECT_NEAR(greys.back(), 20 + 20 * (kFrames - 1), 12) << name;
    platform::movie::close(id);
    EXPECT_EQ(platform::movie::state(id), 0);
  }
}

TEST_F(MovieTest, OnTheTestClockEveryFrameComesDueInTurn) {
  // No pause between steps: on a test's clock the movie waits for its
  // decoder, so each step shows exactly the frame due, on any machine.
  const int id = platform::movie::open("m.ogv");
  ASSERT_GT(id, 0);
  platform::movie::play(id);
  std::vector<int> greys;
  std::vector<uint32_t> rgba;
  for (int k = 0; k < 100 && platform::movie::state(id) != 0; ++k) {
    int w = 0, h = 0;
    // Every step must hand out a new picture, because the clock moves by exactly one frame period.
    ASSERT_TRUE(platform::movie::frame(id, w, h, rgba)) << "step " << k;
    greys.push_back(static_cast<int>(rgba[rgba.size() / 2] & 0xFF));
    dxtest::advanceClock(1000 / kFps);
  }
  // Ten steps of 100 ms each, one per frame, and then the state reads 0.
  ASSERT_EQ(greys.size(), static_cast<size_t>(kFrames));
  for (int i = 0; i < kFrames; ++i) EXPECT_NEAR(greys[static_cast<size_t>(i)], 20 + 20 * i, 12) << i;
}

TEST_F(MovieTest, PictureHandleDrivesTheMovie) {
  // Loading the movie file as a picture gives a handle that is linked to a movie id.
  int handle = dxLoadImage("m.ogv", 0);
  ASSERT_GT(handle, 0);
  ASSERT_GT(platform::movieIdOfImage(handle), 0);
  EXPECT_EQ(dxPlayMovie(handle, PLAY_BACKGROUND, 0), 0);
  EXPECT_EQ(dxGetMovieState(handle), 1);
  for (int i = 0; i < 5000 && dxGetMovieState(handle) != 0; ++i) {
    dxtest::advanceClock(25);
    usleep(1000);
  }
  EXPECT_EQ(dxGetMovieState(handle), 0);
  // Once every picture is deleted, the dead handle still reads as stopped.
  dxDeleteAllImages(0);
  EXPECT_EQ(dxGetMovieState(handle), 0);
}

TEST_F(MovieTest, DeletingWhilePlayingStopsIt) {
  int id = platform::movie::open("m.ogv");
  ASSERT_GT(id, 0);
  platform::movie::play(id);
  dxtest::advanceClock(100);
  // Closing everything while a movie plays leaves it stopped.
  platform::movie::closeAll();
  EXPECT_EQ(platform::movie::state(id), 0);
  EXPECT_EQ(platform::audioQueueMovie(nullptr, 0), 0);
}

TEST_F(MovieTest, UnknownHandlesAreStopped) {
  // The same four kinds of bad handle used elsewhere: -1, 0, a number never handed out, and a bare
  // sound handle.
  const int handles[] = {-1, 0, 777, platform::newHandle(platform::HANDLE_SOUND)};
  for (int h : handles) {
    EXPECT_EQ(dxGetMovieState(h), 0) << h;
    EXPECT_EQ(dxPlayMovie(h, PLAY_BACKGROUND, 0), -1) << h;
  }
  EXPECT_EQ(platform::movie::state(12345), 0);
  EXPECT_EQ(platform::movie::open(nullptr), 0);
}

TEST_F(MovieTest, UnreadableMoviesAreStoppedAtOnce) {
  std::vector<unsigned char> good = readAll("m.ogv");
  ASSERT_GT(good.size(), 2000u);
  std::vector<unsigned char> garbage(20000);
  uint32_t seed = 99;
  for (auto& b : garbage) {
    // Noise from a linear congruential step with a fixed seed, so every run writes the same bytes.
    seed = seed * 1103515245u + 12345u;
    b = static_cast<unsigned char>(seed >> 24);
  }
  std::vector<unsigned char> oggGarbage(good.begin(), good.begin() + 4);  // "OggS" then noise
  oggGarbage.insert(oggGarbage.end(), garbage.begin(), garbage.end());
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  // Empty, pure noise, the Ogg capture pattern followed by noise, and the first 60 or 200 bytes of
  // a good movie. Every one must be refused when opened.
  const std::vector<Case> cases = {
      {"empty.ogv", {}},
      {"garbage.ogv", garbage},
      {"ogggarbage.ogv", oggGarbage},
      {"head.ogv", std::vector<unsigned char>(good.begin(), good.begin() + 60)},
      {"headers.ogv", std::vector<unsigned char>(good.begin(), good.begin() + 200)},
  };
  for (const Case& c : cases) {
    writeAll(c.name, c.bytes);
    EXPECT_EQ(platform::movie::open(c.name), 0) << c.name;
    // This handle may be a failed load or a live picture. Either way, playing it must fail and its
    // state must read as stopped.
    int handle = dxLoadImage(c.name, 0);
    EXPECT_EQ(dxPlayMovie(handle, PLAY_BACKGROUND, 0), -1) << c.name;
    EXPECT_EQ(dxGetMovieState(handle), 0) << c.name;
  }
  EXPECT_EQ(platform::movie::open("missing.ogv"), 0);
  EXPECT_EQ(dxGetMovieState(dxLoadImage("missing.ogv", 0)), 0);
}

TEST_F(MovieTest, DamagedMoviesEndWithoutHanging) {
  // Noisy pictures, so the picture data outweighs the headers by far.
  std::vector<int16_t> pcm(44100);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i * 7919) % 20000 - 10000);
  // 160 x 120 at 20 frames a second for 40 frames is two seconds, matching 44100 samples at 22050.
  ASSERT_TRUE(encode::writeOgv(
      "long.ogv", 160, 120, 20, 40,
      [](int f, std::vector<uint32_t>& rgba) {
        // Each frame gets its own seed, so no two frames repeat and the encoder cannot shrink
        // them.
        uint32_t seed = static_cast<uint32_t>(f) * 2654435761u + 1;
        for (auto& p : rgba) {
          seed = seed * 1103515245u + 12345u;
          p = 0xFF000000u | (seed >> 8);
        }
      },
      22050, pcm));
  std::vector<unsigned char> good = readAll("long.ogv");
  ASSERT_GT(good.size(), 60000u);
  int opened = 0;
  std::vector<unsigned char> flipped = good;
  // Every 97th byte from one third of the way in is flipped, so the headers at the front stay
  // intact.
  for (size_t i = good.size() / 3; i < good.size(); i += 97) flipped[i] ^= 0x5A;
  std::vector<unsigned char> holed = good;
  // 500 bytes are cut out of the middle, so the pages after the gap arrive out of step.
  holed.erase(holed.begin() + static_cast<ptrdiff_t>(good.size() / 2),
              holed.begin() + static_cast<ptrdiff_t>(good.size() / 2 + 500));
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  const std::vector<Case> cases = {
      {"half.ogv", std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2)},
      {"flipped.ogv", flipped},
      {"holed.ogv", holed},
  };
  for (const Case& c : cases) {
    writeAll(c.name, c.bytes);
    int id = platform::movie::open(c.name);
    if (id == 0) continue;  // refused outright: also stopped
    ++opened;
    platform::movie::play(id);
    int steps = 0;
    // Only ending matters here, since the step bound in playThrough stops a hang. The frames
    // themselves are not checked.
    playThrough(id, steps, 160, 120);
    EXPECT_EQ(platform::movie::state(id), 0) << c.name;
    platform::movie::close(id);
  }
  EXPECT_GE(opened, 2);  // the damage lies past the headers
}

// --- encoders ---------------------------------------------------------------

struct TempCwd {
  // dir is declared before cd, so it is built first and destroyed last, and the old directory is
  // restored before the temporary one is removed.
  testsupport::TempDir dir;
  testsupport::ChangeDir cd{dir.path()};
};

std::vector<uint32_t> pattern(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<size_t>(y) * w + x] =
          static_cast<uint32_t>((x * 4) << 24 | (x * 8) << 16 | (y * 8) << 8 | 0x40);
  return px;
}

TEST(Encoders, PngRoundTrip) {
  TempCwd t;
  const int w = 32, h = 20;
  std::vector<uint32_t> px = pattern(w, h);
  ASSERT_TRUE(encode::writePng("p.png", w, h, px));
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, "p.png"));
  EXPECT_EQ(image.width, static_cast<png_uint_32>(w));
  EXPECT_EQ(image.height, static_cast<png_uint_32>(h));
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in little-endian memory
  std::vector<uint32_t> back(static_cast<size_t>(w) * h);
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
  // PNG is lossless, so every pixel must come back unchanged, including alpha values below 0xFF.
  EXPECT_EQ(back, px);
  // Same pixels, same bytes.
  ASSERT_TRUE(encode::writePng("q.png", w, h, px));
  EXPECT_EQ(readAll("p.png"), readAll("q.png"));
  // Zero width is refused, and so is a height of 21 when the buffer holds only 32 x 20 pixels.
  EXPECT_FALSE(encode::writePng("r.png", 0, 5, px));
  EXPECT_FALSE(encode::writePng("s.png", w, h + 1, px));
}

TEST(Encoders, JpegRoundTrip) {
  TempCwd t;
  const int w = 40, h = 24;
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0xFF3080C0);
  ASSERT_TRUE(encode::writeJpeg("p.jpg", w, h, px, 95));
  FILE* f = std::fopen("p.jpg", "rb");
  ASSERT_NE(f, nullptr);
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
  // Asks libjpeg for RGB output, so each pixel is three bytes in red, green, blue order.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  EXPECT_EQ(cinfo.output_width, static_cast<JDIMENSION>(w));
  EXPECT_EQ(cinfo.output_height, static_cast<JDIMENSION>(h));
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < w; ++x) {
      // Each channel must stay within 4 of the flat input colour 0x30, 0x80, 0xC0.
      EXPECT_NEAR(row[x * 3], 0x30, 4);
      EXPECT_NEAR(row[x * 3 + 1], 0x80, 4);
      EXPECT_NEAR(row[x * 3 + 2], 0xC0, 4);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
}

TEST(Encoders, WavHeaderAndSamples) {
  TempCwd t;
  std::vector<int16_t> s = {0, 1000, -1000, 32767, -32768, 5};
  ASSERT_TRUE(encode::writeWav("w.wav", 22050, 2, s));
  std::vector<unsigned char> b = readAll("w.wav");
  // The standard 44-byte WAV header plus six 16-bit samples, so 44 + 12 = 56 bytes.
  ASSERT_EQ(b.size(), 44u + s.size() * 2);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE");
  // Reads n bytes at offset at as a little-endian number, shifting in from the highest byte down.
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
  };
  EXPECT_EQ(le(22, 2), 2u);      // channels
  EXPECT_EQ(le(24, 4), 22050u);  // rate
  EXPECT_EQ(le(34, 2), 16u);     // bits
  // The data size is counted in bytes, not samples: 6 * 2 = 12.
  EXPECT_EQ(le(40, 4), s.size() * 2);
  for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(static_cast<int16_t>(le(44 + i * 2, 2)), s[i]);
  // Three channels are refused.
  EXPECT_FALSE(encode::writeWav("x.wav", 22050, 3, s));
}

TEST(Encoders, Mp3AndOgvAreDeterministic) {
  TempCwd t;
  std::vector<int16_t> s(44100);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i % 100) * 300 - 15000);
  ASSERT_TRUE(encode::writeMp3("a.mp3", 44100, 1, s));
  ASSERT_TRUE(encode::writeMp3("b.mp3", 44100, 1, s));
  std::vector<unsigned char> a = readAll("a.mp3");
  ASSERT_GT(a.size(), 1000u);
  EXPECT_EQ(a[0], 0xFF);  // a frame header first: no tag
  // The top three bits of the second byte complete the eleven set sync bits of an MP3 frame
  // header.
  EXPECT_EQ(a[1] & 0xE0, 0xE0);
  EXPECT_EQ(a, readAll("b.mp3"));
  ASSERT_TRUE(writeMovie("a.ogv", true));
  ASSERT_TRUE(writeMovie("b.ogv", true));
  std::vector<unsigned char> m = readAll("a.ogv");
  ASSERT_GT(m.size(), 100u);
  // An Ogg stream begins with the capture pattern "OggS".
  EXPECT_EQ(std::string(m.begin(), m.begin() + 4), "OggS");
  EXPECT_EQ(m, readAll("b.ogv"));
}

}  // namespace
