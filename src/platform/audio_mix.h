// Internals of the sound mixer, visible to the platform's own tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::audio {

// The fixed mixing format: 44100 Hz, interleaved stereo, 16-bit.
constexpr int kMixRate = 44100;

// trunc(1000 * log10(v / 255)) hundredths of a decibel, v clamped to 0..255;
// INT32_MIN for 0 (silent).
int volumeToCentibels(int volume);
// Linear gain of a 0..255 volume (0 for 0).
double volumeGain(int volume);

struct SoundInfo {
  size_t frames = 0;   // length at the mixing rate
  int nativeRate = 0;  // the file's own sample rate
  double gain = 1.0;
  double step = 1.0;                   // source frames per output frame
  std::vector<uint64_t> voiceSerials;  // per buffer: play serial, 0 when idle
  std::vector<double> voicePositions;  // per buffer, in frames
  bool pending = false;                // still being decoded by an async load
};
// False for a handle that is not a live sound.
bool soundInfo(int handle, SoundInfo& out);

// Stops the device from advancing the voices, so a test can drive the mixer
// by hand with mix(); off again restores normal output.
void freezeOutput(bool frozen);
// Mixes frames of every playing voice and the movie's queued sound into
// stereo (added to what it holds, saturating).
void mix(int16_t* stereo, int frames);

}  // namespace platform::audio
