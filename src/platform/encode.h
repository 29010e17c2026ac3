// Encoders for the content tools: they write the placeholder pictures,
// sounds, music and movie. Never linked into the game itself.
// Paths are native (UTF-8) file-system paths.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace encode {

// rgba: width * height pixels, 0xAARRGGBB.
bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& rgba);
bool writeJpeg(const std::string& path, int width, int height, const std::vector<uint32_t>& rgba,
               int quality = 90);
// 16-bit PCM, interleaved when channels is 2.
bool writeWav(const std::string& path, int sampleRate, int channels, const std::vector<int16_t>& samples);
bool writeMp3(const std::string& path, int sampleRate, int channels, const std::vector<int16_t>& samples);
// Ogg Theora video with Vorbis sound. frame(i, rgba) fills frame i (width *
// height pixels); audio is 16-bit PCM at sampleRate, mono.
bool writeOgv(const std::string& path, int width, int height, int fps, int frameCount,
              const std::function<void(int, std::vector<uint32_t>&)>& frame, int sampleRate,
              const std::vector<int16_t>& audio);

}  // namespace encode
