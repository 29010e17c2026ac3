#include "shell/list_files.h"

#include <algorithm>
#include <cstdio>

#include "platform/dx.h"

std::vector<std::string> listFiles(const std::string& folder) {
  std::vector<std::string> names;
  if (!dxListFolder(folder.c_str(), names)) {
    std::printf("%s\n", dxSjisToUtf8("ファイル一覧を取得できませんでした").c_str());
    std::fflush(stdout);
    return {};
  }
  // The order decides the order of the extra-stage records in the save file,
  // so it must be the same on every machine whatever the platform returns.
  std::erase_if(names, [](const std::string& n) { return n.empty() || n[0] == '.'; });
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

bool sjisContains(const std::string& text, const std::string& needle) {
  if (needle.empty()) return true;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, needle.size(), needle) == 0) return true;
    i += (isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
  }
  return false;
}

bool extraStageName(const std::string& fileName, std::string& stageName) {
  const size_t dot = fileName.rfind('.');  // '.' is never a trail byte
  if (dot == std::string::npos) return false;
  if (fileName.compare(dot, std::string::npos, ".bin") != 0) return false;
  if (sjisContains(fileName, "_")) return false;
  stageName = fileName.substr(0, fileName.size() - 4);
  return true;
}
