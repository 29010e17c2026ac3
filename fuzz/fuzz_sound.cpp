// Sound files on any bytes: loaded as a sound (decoded whole: WAV, MP3, Ogg
// Vorbis), played through the mixer for a moment, and started as music.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "platform/audio_mix.h"
#include "platform/dx.h"

int fuzz::sound(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    headless();
    workFolder();
    return true;
  }();
  (void)ready;
  if (!writeFile("fuzz.snd", data, size)) return 0;
  const int handle = dxLoadSound("fuzz.snd", 2);
  if (handle != -1) {
    platform::audio::SoundInfo info;
    check(platform::audio::soundInfo(handle, info), "sound: a loaded sound is not in the mixer");
    check(info.frames > 0, "sound: a loaded sound holds no sound");
    check(info.nativeRate >= 1000 && info.nativeRate <= 384000, "sound: a rate outside what plays");
    // The mixer runs the voices by hand for a moment: long enough to take a
    // short sound past its end at the higher rates. A longer mix only repeats
    // the same steps (it was three quarters of each run's time).
    platform::audio::freezeOutput(true);
    dxSetSoundFrequency(size > 0 ? 8000 + data[0] * 300 : 0, handle);
    dxPlaySound(handle, size > 1 && (data[1] & 1) ? PLAY_LOOP : PLAY_BACKGROUND, 1);
    std::vector<int16_t> out(2 * 512);
    for (int i = 0; i < 2; ++i) platform::audio::mix(out.data(), 512);
    platform::audio::freezeOutput(false);
    dxDeleteSound(handle);
  }
  dxPlayMusic("fuzz.snd", PLAY_BACKGROUND);
  dxStopMusic();
  return 0;
}
