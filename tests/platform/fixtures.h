// Helpers of the platform tests: a headless platform per test, temp folders
// and tiny PNG / JPEG files written with libpng / libjpeg directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dx.h"
#include "platform/testing.h"

namespace fixtures {

// A fresh folder under the system temp folder (native UTF-8 path, ends '/').
std::string makeTempDir();
// Writes pixels (0xAARRGGBB) as PNG / JPEG at a native path.
bool writePng(const std::string& path, int w, int h, const std::vector<uint32_t>& argb);
bool writeJpeg(const std::string& path, int w, int h, const std::vector<uint32_t>& argb);
void writeBytes(const std::string& path, const std::string& bytes);
std::string readBytes(const std::string& path);

// A u8"" literal as a std::string (UTF-8 bytes, for native names).
inline std::string utf8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// Shift-JIS game path of a native (UTF-8) path.
std::string game(const std::string& native);

// Pixel of the last shown frame.
uint32_t pixelAt(const std::vector<uint32_t>& frame, int x, int y);
inline int red(uint32_t p) { return (int)((p >> 16) & 0xFF); }
inline int green(uint32_t p) { return (int)((p >> 8) & 0xFF); }
inline int blue(uint32_t p) { return (int)(p & 0xFF); }

// Starts the platform headless before each test and ends it after.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Shows the frame and reads it back.
  std::vector<uint32_t> flip();
  std::string dir;
};

}  // namespace fixtures
