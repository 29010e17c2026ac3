/*
 * Shared helpers for the platform tests. A static object sets the SDL drivers to headless ones
 * when the binary loads, before any test can start SDL. Pictures are written through libpng and
 * libjpeg by turning 0xAARRGGBB pixels into each library's byte rows. Game paths are the Shift-JIS
 * form of native UTF-8 paths. The fixture starts the platform windowed before each test and resets
 * the test switches before ending it. flip() presents the frame and reads it back as 800 x 600
 * pixels, the row width pixelAt relies on.
 */
#include "fixtures.h"

#include <jpeglib.h>
#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
// Headless before anything touches SDL, so the binary also runs alone.
struct HeadlessEnv {
  HeadlessEnv() {
    // The last argument 0 keeps any value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
} headlessEnv;
}  // namespace

namespace fixtures {

std::string makeTempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp fills in the six X's in place, so the pattern is
  // copied into a writable buffer ending in zero.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/platform-test-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  // If no folder can be made, the shared "/tmp/" is returned, so callers still get a path ending
  // in '/'.
  if (!mkdtemp(buf.data())) return "/tmp/";
  return std::string(buf.data()) + "/";
}

bool writePng(const std::string& path, int w, int h, const std::vector<uint32_t>& argb) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, where the structs and the file are freed and false
  // is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(fp);
    return false;
  }
  png_init_io(png, fp);
  png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> row((size_t)w * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // For example, 0x80FF2010 becomes the RGBA bytes FF 20 10 80, because alpha moves from the
      // top byte to the last.
      const uint32_t p = argb[(size_t)y * w + x];
      row[(size_t)x * 4 + 0] = (unsigned char)(p >> 16);
      row[(size_t)x * 4 + 1] = (unsigned char)(p >> 8);
      row[(size_t)x * 4 + 2] = (unsigned char)p;
      row[(size_t)x * 4 + 3] = (unsigned char)(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(fp);
  return true;
}

bool writeJpeg(const std::string& path, int w, int h, const std::vector<uint32_t>& argb) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, fp);
  cinfo.image_width = (JDIMENSION)w;
  cinfo.image_height = (JDIMENSION)h;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // JPEG holds no alpha, so each pixel keeps only its three colour bytes.
  std::vector<unsigned char> row((size_t)w * 3);
  // next_scanline goes up by one with each jpeg_write_scanlines call, so it also serves as the row
  // index.
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = (int)cinfo.next_scanline;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = argb[(size_t)y * w + x];
      row[(size_t)x * 3 + 0] = (unsigned char)(p >> 16);
      row[(size_t)x * 3 + 1] = (unsigned char)(p >> 8);
      row[(size_t)x * 3 + 2] = (unsigned char)p;
    }
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&cinfo, &rp, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(fp);
  return true;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string game(const std::string& native) { return dxUtf8ToSjis(native); }

// at() throws when an index runs past the frame.
uint32_t pixelAt(const std::vector<uint32_t>& frame, int x, int y) { return frame.at((size_t)y * 800 + x); }

void PlatformTest::SetUp() {
  dir = makeTempDir();
  dxSetWindowMode(1);
  // Start, one message pass and a clear must each return 0, or the test stops here.
  ASSERT_EQ(dxStart(), 0);
  ASSERT_EQ(dxProcessMessages(), 0);
  ASSERT_EQ(dxClearScreen(), 0);
}

void PlatformTest::TearDown() {
  // The trace, its contents and the virtual clock are all switched off before dxEnd, so the next
  // test starts from the defaults.
  dxtest::enableTrace(false);
  dxtest::clearTrace();
  dxtest::useVirtualClock(false);
  dxEnd();
}

std::vector<uint32_t> PlatformTest::flip() {
  dxFlipScreen();
  std::vector<uint32_t> frame;
  EXPECT_TRUE(dxtest::readFrame(frame));
  EXPECT_EQ(frame.size(), 800u * 600u);
  return frame;
}

}  // namespace fixtures
