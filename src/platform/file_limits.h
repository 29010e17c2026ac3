// How much of an outside file the platform will read, and the seams of the
// atomic write. Files may be short, corrupt or hostile: every whole-file read
// is bounded before its bytes are read, and by what the bytes say they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The largest file other than a picture read whole into memory. The biggest
// the game reads whole are music tracks (an MP3 of a few MB; even a
// six-minute CD-quality WAV fits).
constexpr uint64_t kMaxWholeFileBytes = uint64_t{64} << 20;
// The largest picture file: the biggest picture (4096 x 4096 RGBA, 64 MiB of
// pixels) stored without any compression, with its rows' filter bytes and
// chunk framing, fits well below this.
constexpr uint64_t kMaxPictureFileBytes = (uint64_t{4096} * 4096 * 4) + (uint64_t{1} << 20);
// The most a picture file of w x h pixels may hold: twice its RGBA pixels
// (a picture stored without compression, with room for chunk framing) and
// 1 MiB for the metadata real files carry (colour profiles, thumbnails).
constexpr uint64_t pictureFileBytesFor(long long w, long long h) {
  return 2 * static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 + (uint64_t{1} << 20);
}
// How far into a file a picture's header is looked for before the rest is
// read (a JPEG's size follows its tables and any embedded data).
constexpr size_t kPictureHeaderProbe = size_t{64} << 10;

// The bound of a file whose first bytes are `head` (n bytes) and whose
// whole size is `size`: empty when it may be read, else why it is refused.
std::string wholeFileRefusal(const unsigned char* head, size_t n, uint64_t size);

namespace testing {
// The temporary file name the next atomic write of that game path uses.
std::string nextAtomicTempPath(const char* path);
// Sees the atomic write's steps ("synced file", "renamed", "synced folder")
// with the native path concerned; null stops it.
void setAtomicWriteObserver(void (*observer)(const char* step, const std::string& nativePath));
}  // namespace testing

}  // namespace platform
