// Test helpers that need only the platform.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dx.h"
#include "platform/testing.h"
#include "support/headless.h"

namespace testsupport {

void useHeadlessDrivers() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

void startHeadlessRun() {
  useHeadlessDrivers();
  dxtest::useVirtualClock(true);
  dxtest::setClock(1000);
  dxtest::clearKeys();
  dxtest::setJoypad(0);
  dxtest::setMouse(0, 0, 0);
  dxtest::setWindowActive(true);
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bwtest-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const char* made = mkdtemp(buf.data());
  path_ = made ? made : std::string();
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& rel, const std::vector<unsigned char>& bytes) const {
  std::filesystem::path full = std::filesystem::path(path_) / dxNativePath(rel.c_str());
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void TempDir::write(const std::string& rel, const std::string& bytes) const {
  write(rel, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

ChangeDir::ChangeDir(const std::string& path) {
  old_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path);
}

ChangeDir::~ChangeDir() {
  std::error_code ec;
  std::filesystem::current_path(old_, ec);
}

std::vector<unsigned char> readFile(const std::string& nativePath) {
  std::ifstream in(nativePath, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& nativePath) { return std::filesystem::exists(nativePath); }

}  // namespace testsupport
