// What the packer compresses: everything but formats that are compressed
// already. Shared with the archive benchmarks, so they measure what the
// archives really hold.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace pack {

// Already-compressed formats gain nothing from another pass.
inline bool worthCompressing(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* skip : {".png", ".jpg", ".jpeg", ".mp3", ".ogg", ".ogv"}) {
    if (ext == skip) return false;
  }
  return true;
}

}  // namespace pack
