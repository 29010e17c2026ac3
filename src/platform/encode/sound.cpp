// WAV and MP3 writers for the content tools.
#include <lame/lame.h>

#include <cstdio>
#include <memory>

#include "platform/encode.h"

namespace encode {
namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// Little-endian, as WAV requires: put16(out, 0x1234) appends 34 12.
void put16(std::vector<unsigned char>& out, uint32_t v) {
  out.push_back(static_cast<unsigned char>(v));
  out.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(std::vector<unsigned char>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// Takes the four characters of a five-byte literal and leaves out its terminating NUL.
void putTag(std::vector<unsigned char>& out, const char (&tag)[5]) {
  // The tags are ASCII, the same in every execution character set.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

bool writeAll(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return false;
  return std::fflush(file.get()) == 0;
}

}  // namespace

bool writeWav(const std::string& path, int sampleRate, int channels, const std::vector<int16_t>& samples) {
  if (sampleRate <= 0 || (channels != 1 && channels != 2)) return false;
  // A trailing half frame is dropped: 5 stereo samples give 2 frames and 4 samples written.
  size_t frames = samples.size() / channels;
  uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
  std::vector<unsigned char> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  // The RIFF size counts everything after its own 8 bytes: 44 - 8 = 36 bytes of header plus the
  // data.
  put32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, static_cast<uint32_t>(channels));
  put32(out, static_cast<uint32_t>(sampleRate));
  // Byte rate, then block align: 44100 Hz stereo gives 176400 bytes per second and 4 bytes per
  // frame.
  put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
  put16(out, static_cast<uint32_t>(channels * 2));
  put16(out, 16);
  putTag(out, "data");
  put32(out, dataBytes);
  // The cast keeps the two's-complement bits, so -1 is written as FF FF.
  for (size_t i = 0; i < frames * channels; ++i) put16(out, static_cast<uint16_t>(samples[i]));
  return writeAll(path, out);
}

bool writeMp3(const std::string& path, int sampleRate, int channels, const std::vector<int16_t>& samples) {
  if (sampleRate <= 0 || (channels != 1 && channels != 2)) return false;
  lame_global_flags* gf = lame_init();
  if (!gf) return false;
  lame_set_in_samplerate(gf, sampleRate);
  lame_set_out_samplerate(gf, sampleRate);
  lame_set_num_channels(gf, channels);
  lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
  // Constant bit rate in kbps: 64 for mono, 128 for stereo.
  lame_set_brate(gf, channels == 1 ? 64 : 128);
  lame_set_quality(gf, 7);  // fast; placeholder music needs no finesse
  // No tag frames: nothing in the file depends on the encoder's version.
  lame_set_bWriteVbrTag(gf, 0);
  id3tag_init(gf);
  // With automatic tagging off, no ID3 tag is written at the start or end.
  lame_set_write_id3tag_automatic(gf, 0);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    return false;
  }
  int frames = static_cast<int>(samples.size() / channels);
  std::vector<unsigned char> out;
  const int chunk = 8192;
  // Room for LAME's worst case of 1.25 times the samples plus 7200 bytes: 10240 + 7200 = 17440.
  std::vector<unsigned char> buf(static_cast<size_t>(chunk * 5 / 4 + 7200));
  bool ok = true;
  for (int at = 0; at < frames && ok; at += chunk) {
    int n = frames - at < chunk ? frames - at : chunk;
    int written;
    if (channels == 2) {
      // Interleaved input holds two samples per frame, so frame at begins at sample at * 2.
      written = lame_encode_buffer_interleaved(gf, const_cast<short*>(&samples[static_cast<size_t>(at) * 2]),
                                               n, buf.data(), static_cast<int>(buf.size()));
    } else {
      // For mono the same buffer goes in as both channels; LAME reads only the left.
      written =
          lame_encode_buffer(gf, &samples[at], &samples[at], n, buf.data(), static_cast<int>(buf.size()));
    }
    if (written < 0)
      ok = false;
    else
      out.insert(out.end(), buf.begin(), buf.begin() + written);
  }
  if (ok) {
    // The flush emits the frames still held in LAME's buffers; it runs only if every chunk
    // succeeded.
    int written = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    if (written < 0)
      ok = false;
    else
      out.insert(out.end(), buf.begin(), buf.begin() + written);
  }
  lame_close(gf);
  return ok && writeAll(path, out);
}

}  // namespace encode
