// Sound, music and the movie's sound: a small mixer of our own on SDL audio.
// SDL_mixer decodes WAV and MP3 and streams the music; its post-mix hook
// runs our voices, which need per-handle buffers, playback rates and the
// decibel volume curve that its channels do not offer.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/audio_mix.h"
#include "platform/dx.h"
#include "platform/internal.h"
#include "platform/sound_streams.h"

namespace platform {
namespace audio {
namespace {

struct Voice {
  uint64_t serial = 0;  // 0: idle
  double pos = 0;
  bool loop = false;
};

struct Sound {
  std::vector<int16_t> pcm;  // stereo at kMixRate
  size_t frames = 0;
  int nativeRate = kMixRate;
  int playHz = 0;  // 0: the file's own rate
  double gain = 1.0;
  std::vector<Voice> voices;
  bool pending = false;
  std::string path;  // Shift-JIS, for messages
};

struct Movie {
  std::vector<int16_t> ring = std::vector<int16_t>(static_cast<size_t>(kMixRate) * 2 * 4);
  size_t head = 0;   // next frame to play
  size_t count = 0;  // frames queued
};

// Everything the audio thread touches lives under mu. Never call SDL_mixer
// while holding it: SDL_mixer takes the device lock, which the audio thread
// holds while it waits for mu.
std::mutex mu;
std::map<int, std::unique_ptr<Sound>> sounds;
Movie movieSound;
uint64_t playSerial = 0;
std::atomic<bool> frozen{false};

// Main thread only.
bool mixerOpen = false;
bool sdlAudioUp = false;
int soundFileHandle = 0;
Mix_Music* music = nullptr;
std::vector<unsigned char> musicBytes;  // SDL_mixer streams from these
int musicVolume = 255;
std::mutex decodeMu;  // one decode at a time: the decoders share library state

// The rates a sound file may have.
constexpr uint32_t kMinSoundRate = 1000;
constexpr uint32_t kMaxSoundRate = 384000;

uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

unsigned le16(const std::vector<unsigned char>& b, size_t at) { return b[at] | b[at + 1] << 8; }

bool isWav(const std::vector<unsigned char>& b) {
  return b.size() >= 12 && std::equal(b.begin(), b.begin() + 4, "\x52\x49\x46\x46") &&  // "RIFF"
         std::equal(b.begin() + 8, b.begin() + 12, "\x57\x41\x56\x45");                 // "WAVE"
}

bool chunkIs(const std::vector<unsigned char>& b, size_t at, const char* id) {
  return std::equal(b.begin() + at, b.begin() + at + 4, id);
}

// Calls f(at, size) for each chunk header of a RIFF file, until f returns
// false or after a chunk whose body runs past the end of the file.
template <class F>
void forEachWavChunk(const std::vector<unsigned char>& b, F&& f) {
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const size_t size = le32(b, at + 4);
    if (!f(at, size) || size > b.size() - at - 8) return;
    at += 8 + size + (size & 1);
  }
}

// The file's own rate, read from its header (the decoder converts to 44100).
int nativeRateOf(const std::vector<unsigned char>& b) {
  if (isWav(b)) {
    int rate = kMixRate;
    forEachWavChunk(b, [&](size_t at, size_t size) {
      if (!chunkIs(b, at, "\x66\x6d\x74\x20")) return true;  // "fmt "
      if (at + 16 <= b.size() && size >= 8) {
        const uint32_t r = le32(b, at + 12);
        if (r >= kMinSoundRate && r <= kMaxSoundRate) rate = static_cast<int>(r);
      }
      return false;
    });
    return rate;
  }
  // MPEG audio: skip an ID3v2 tag, then the first frame header.
  size_t at = 0;
  if (b.size() >= 10 && b[0] == 0x49 && b[1] == 0x44 && b[2] == 0x33) {  // "ID3"
    size_t tag = (static_cast<size_t>(b[6] & 0x7F) << 21) | (static_cast<size_t>(b[7] & 0x7F) << 14) |
                 (static_cast<size_t>(b[8] & 0x7F) << 7) | (b[9] & 0x7F);
    at = 10 + tag;
  }
  for (size_t end = std::min(b.size(), at + 65536); at + 4 <= end; ++at) {
    if (b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0) continue;
    int version = (b[at + 1] >> 3) & 3;  // 3 MPEG1, 2 MPEG2, 0 MPEG2.5
    int index = (b[at + 2] >> 2) & 3;
    if (version == 1 || index == 3) continue;
    static const int rates[3] = {44100, 48000, 32000};
    int rate = rates[index];
    if (version == 2) rate /= 2;
    if (version == 0) rate /= 4;
    return rate;
  }
  return kMixRate;
}

// The game's sounds and music are WAV, Ogg Vorbis or MP3. Anything else is
// refused before the mixer guesses at it: its guess falls back to tracker
// and MIDI decoders the game never needs, and those are a hostile file's
// easiest way in.
bool knownSoundFormat(const std::vector<unsigned char>& b) {
  auto starts = [&b](size_t at, const char* magic, size_t n) {
    return b.size() >= at + n && std::equal(b.begin() + at, b.begin() + at + n, magic);
  };
  if (isWav(b)) return true;
  if (starts(0, "OggS", 4) || starts(0, "ID3", 3)) return true;
  // An MPEG layer III frame of any version (1, 2 or 2.5; not the reserved one).
  return b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x18) != 0x08 &&
         (b[1] & 0x06) == 0x02;
}

// Music is streamed, so a WAV is checked up front the way the sound loader
// checks it: a data chunk with sound in it that the file really holds. The
// music loader reads every chunk to the end of the file and takes the last
// format it meets, so a format after the data is checked as well.
bool wavWhole(const std::vector<unsigned char>& b) {
  if (b.size() < 12 || !std::equal(b.begin(), b.begin() + 4, "\x52\x49\x46\x46")) return true;
  bool sound = false;  // the first data chunk decides
  bool bad = false;
  forEachWavChunk(b, [&](size_t at, size_t size) {
    if (!sound && chunkIs(b, at, "\x64\x61\x74\x61")) {  // "data"
      bad = size == 0 || size > b.size() - at - 8;
      sound = !bad;
      if (bad) return false;
    }
    // SDL keeps the channel count in 8 bits and divides by the block size:
    // a format outside 1..8 channels or with a zero block or sample size
    // would reach a division by zero in its music loader.
    if (chunkIs(b, at, "\x66\x6d\x74\x20") && size >= 16 && at + 24 <= b.size()) {  // "fmt "
      const unsigned channels = le16(b, at + 10);
      bad = channels < 1 || channels > 8 || le16(b, at + 20) == 0 || le16(b, at + 22) == 0;
      if (bad) return false;
    }
    return true;  // a chunk cut short ends the walk: the loader stops reading there too
  });
  return sound && !bad;
}

// A sound is held whole, as stereo at the mixing rate, so a WAV's size on
// disk says little: a slow rate and narrow mono samples expand it 176 times
// at 1000 Hz, more below. The most a sound may take decoded: 25 minutes of
// CD-quality stereo, far past any sound played whole (music is streamed).
constexpr double kMaxDecodedSoundBytes = 256.0 * (1 << 20);

// Why a WAV is refused before it is decoded ("" when it is not, or when its
// header does not say: the decoder then decides). A compressed encoding
// counts its blocks, not its frames: it is let through on a lower figure
// than it takes.
std::string wavDecodeRefusal(const std::vector<unsigned char>& b) {
  if (!isWav(b)) return "";
  bool format = false;  // the decoder takes the first format chunk
  uint32_t rate = 0;
  unsigned blockAlign = 0;
  size_t data = 0;
  forEachWavChunk(b, [&](size_t at, size_t size) {
    if (!format && chunkIs(b, at, "\x66\x6d\x74\x20") && size >= 16 && at + 24 <= b.size()) {  // "fmt "
      format = true;
      rate = le32(b, at + 12);
      blockAlign = le16(b, at + 20);
    } else if (chunkIs(b, at, "\x64\x61\x74\x61") && data == 0) {  // "data"
      data = std::min(size, b.size() - at - 8);
    }
    return true;
  });
  if (rate == 0 || blockAlign == 0) return "";
  // No real sound is slower than 1000 Hz: below that a few bytes would
  // resample to hundreds of megabytes.
  if (rate < kMinSoundRate || rate > kMaxSoundRate) return "a WAV at " + std::to_string(rate) + " Hz";
  if (static_cast<double>(data / blockAlign) * kMixRate / rate * 4 > kMaxDecodedSoundBytes)
    return "a WAV larger than " + std::to_string(static_cast<int>(kMaxDecodedSoundBytes / (1 << 20))) +
           " MB once decoded";
  return "";
}

void postMix(void*, Uint8* stream, int len) {
  if (frozen.load(std::memory_order_relaxed)) return;
  mix(reinterpret_cast<int16_t*>(stream), len / 4);
}

// Opens SDL audio and SDL_mixer at 44100 Hz stereo S16 (SDL converts to the
// hardware). Without a usable device the dummy driver stands in, so loads,
// plays and states behave the same with no sound card.
bool ensureMixer() {
  if (mixerOpen) return true;
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "verystrict");
  auto tryOpen = [] {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sdlAudioUp = true;
    if (Mix_OpenAudioDevice(kMixRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      sdlAudioUp = false;
      return false;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&freq, &format, &channels) || freq != kMixRate || format != AUDIO_S16SYS ||
        channels != 2) {
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      sdlAudioUp = false;
      return false;
    }
    return true;
  };
  if (!tryOpen()) {
    warnOnce(std::string("audio: no device (") + SDL_GetError() + "); playing silently");
    // Override: the environment's SDL_AUDIODRIVER would win over a plain hint.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    bool ok = tryOpen();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!ok) {
      std::fprintf(stderr, "audio: cannot open even a silent device: %s\n", SDL_GetError());
      return false;
    }
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  Mix_SetPostMix(postMix, nullptr);
  Mix_VolumeMusic(static_cast<int>(std::lround(volumeGain(musicVolume) * MIX_MAX_VOLUME)));
  mixerOpen = true;
  return true;
}

// Read streams over memory, counted from their opening to their closing,
// whoever closes them (the decoders close some themselves).
std::mutex streamsMu;
std::set<SDL_RWops*> liveStreams;
int(SDLCALL* memoryClose)(SDL_RWops*) = nullptr;  // the same for every memory stream

int SDLCALL countedClose(SDL_RWops* rw) {
  {
    std::lock_guard<std::mutex> lock(streamsMu);
    liveStreams.erase(rw);
  }
  return memoryClose(rw);
}

SDL_RWops* openReadStream(const std::vector<unsigned char>& bytes) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  std::lock_guard<std::mutex> lock(streamsMu);
  memoryClose = rw->close;
  rw->close = countedClose;
  liveStreams.insert(rw);
  return rw;
}

// Decodes a whole file to stereo at the mixing rate. Any thread.
bool decode(const std::vector<unsigned char>& bytes, Sound& out) {
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return false;
  if (!knownSoundFormat(bytes)) {
    SDL_SetError("not a WAV, Ogg Vorbis or MP3 file");
    return false;
  }
  if (const std::string why = wavDecodeRefusal(bytes); !why.empty()) {
    SDL_SetError("%s", why.c_str());
    return false;
  }
  std::lock_guard<std::mutex> lock(decodeMu);
  SDL_RWops* rw = openReadStream(bytes);
  if (!rw) return false;
  // The stream stays ours: the decoder returns from some failures without
  // closing a stream it was asked to close.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
  SDL_RWclose(rw);
  if (!chunk) return false;
  size_t frames = chunk->alen / 4;
  if (frames > 0) {
    // Copied straight in: sizing the buffer first would write it twice.
    const auto* pcm = reinterpret_cast<const int16_t*>(chunk->abuf);
    out.pcm.assign(pcm, pcm + frames * 2);
  }
  Mix_FreeChunk(chunk);
  if (frames == 0) {
    SDL_SetError("no sound in the file");
    return false;
  }
  out.frames = frames;
  out.nativeRate = nativeRateOf(bytes);
  return true;
}

// Removes a sound from the table; its memory is freed after the lock.
std::unique_ptr<Sound> takeSound(int handle) {
  std::lock_guard<std::mutex> lock(mu);
  auto it = sounds.find(handle);
  if (it == sounds.end()) return nullptr;
  std::unique_ptr<Sound> s = std::move(it->second);
  sounds.erase(it);
  forgetHandlePath(handle);
  return s;
}

int loadSound(const char* path, int buffers, bool allowAsync) {
  if (!path) return -1;
  if (!ensureMixer()) {
    warnOnce("dxLoadSound " + dxNativePath(path) + ": no audio");
    return -1;
  }
  auto sound = std::make_unique<Sound>();
  sound->voices.resize(static_cast<size_t>(std::clamp(buffers, 1, 32)));
  sound->path = path;
  int handle = newHandle(HANDLE_SOUND);
  if (allowAsync && asyncLoadEnabled()) {
    rememberHandlePath(handle, path);
    sound->pending = true;
    {
      std::lock_guard<std::mutex> lock(mu);
      sounds[handle] = std::move(sound);
    }
    auto decoded = std::make_shared<Sound>();
    auto ok = std::make_shared<bool>(false);
    std::string p = path;
    queueAsync(
        [decoded, ok, p] {
          std::vector<unsigned char> bytes;
          *ok = dxReadWholeFile(p.c_str(), bytes) && decode(bytes, *decoded);
          if (!*ok) warnOnce("dxLoadSound " + dxNativePath(p.c_str()) + ": " + SDL_GetError());
          // SDL keeps its error text per thread and never frees it for
          // threads it did not start.
          SDL_TLSCleanup();
        },
        [decoded, ok, handle] {
          std::unique_ptr<Sound> dropped;
          std::lock_guard<std::mutex> lock(mu);
          auto it = sounds.find(handle);
          if (it == sounds.end()) return;  // deleted while queued
          if (!*ok) {
            dropped = std::move(it->second);  // the handle now acts as deleted
            sounds.erase(it);
            forgetHandlePath(handle);
            return;
          }
          Sound& s = *it->second;
          s.pcm.swap(decoded->pcm);
          s.frames = decoded->frames;
          s.nativeRate = decoded->nativeRate;
          s.pending = false;
        });
    return handle;
  }
  std::vector<unsigned char> bytes;
  if (!dxReadWholeFile(path, bytes)) {
    warnOnce("dxLoadSound " + dxNativePath(path) + ": cannot open");
    return -1;
  }
  if (!decode(bytes, *sound)) {
    warnOnce("dxLoadSound " + dxNativePath(path) + ": " + SDL_GetError());
    return -1;
  }
  rememberHandlePath(handle, path);
  std::lock_guard<std::mutex> lock(mu);
  sounds[handle] = std::move(sound);
  return handle;
}

int playSound(int handle, int playType, int restart) {
  std::lock_guard<std::mutex> lock(mu);
  auto it = sounds.find(handle);
  if (it == sounds.end() || it->second->pending) return -1;
  Sound& s = *it->second;
  bool anyPlaying = false;
  for (auto& v : s.voices) anyPlaying = anyPlaying || v.serial != 0;
  if (!restart && anyPlaying) return 0;
  // A free buffer if there is one, else the one started longest ago.
  Voice* pick = &s.voices[0];
  for (auto& v : s.voices) {
    if (v.serial == 0) {
      pick = &v;
      break;
    }
    if (v.serial < pick->serial) pick = &v;
  }
  pick->serial = ++playSerial;
  pick->pos = 0;
  pick->loop = playType == PLAY_LOOP;
  return 0;
}

// Deletes every sound, the sound-file one included.
void deleteAllNow() {
  std::map<int, std::unique_ptr<Sound>> gone;
  {
    std::lock_guard<std::mutex> lock(mu);
    gone.swap(sounds);
  }
  forgetHandlePaths(HANDLE_SOUND);
  soundFileHandle = 0;
}  // the sounds' memory is freed here, outside the lock

void stopMusicNow() {
  if (music) {
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    music = nullptr;
  }
  musicBytes.clear();
}

}  // namespace

int openReadStreams() {
  std::lock_guard<std::mutex> lock(streamsMu);
  return static_cast<int>(liveStreams.size());
}

int volumeToCentibels(int volume) {
  volume = std::clamp(volume, 0, 255);
  if (volume == 0) return INT32_MIN;
  return static_cast<int>(1000.0 * std::log10(volume / 255.0));  // truncates toward 0
}

double volumeGain(int volume) {
  int cb = volumeToCentibels(volume);
  if (cb == INT32_MIN) return 0.0;
  return std::pow(10.0, cb / 2000.0);
}

bool soundInfo(int handle, SoundInfo& out) {
  std::lock_guard<std::mutex> lock(mu);
  auto it = sounds.find(handle);
  if (it == sounds.end()) return false;
  const Sound& s = *it->second;
  out.frames = s.frames;
  out.nativeRate = s.nativeRate;
  out.gain = s.gain;
  out.step = s.playHz > 0 ? static_cast<double>(s.playHz) / s.nativeRate : 1.0;
  out.voiceSerials.clear();
  out.voicePositions.clear();
  for (auto& v : s.voices) {
    out.voiceSerials.push_back(v.serial);
    out.voicePositions.push_back(v.pos);
  }
  out.pending = s.pending;
  return true;
}

void freezeOutput(bool on) { frozen = on; }

void mix(int16_t* stereo, int frames) {
  if (frames <= 0) return;
  // Reused between calls: the audio thread should not allocate every buffer.
  thread_local std::vector<int32_t> acc;
  acc.assign(stereo, stereo + static_cast<size_t>(frames) * 2);
  std::lock_guard<std::mutex> lock(mu);
  for (auto& [handle, sp] : sounds) {
    Sound& s = *sp;
    if (s.pending || s.frames == 0) continue;
    double step = s.playHz > 0 ? static_cast<double>(s.playHz) / s.nativeRate : 1.0;
    double len = static_cast<double>(s.frames);
    const int16_t* pcm = s.pcm.data();
    for (auto& v : s.voices) {
      if (v.serial == 0) continue;
      if (s.gain <= 0.0) {
        // Silent, but it still runs its course.
        v.pos += step * frames;
      } else {
        for (int i = 0; i < frames; ++i) {
          if (v.pos >= len) break;
          size_t at = static_cast<size_t>(v.pos);
          double frac = v.pos - static_cast<double>(at);
          size_t next = at + 1 < s.frames ? at + 1 : (v.loop ? 0 : at);
          double l = pcm[at * 2] + (pcm[next * 2] - pcm[at * 2]) * frac;
          double r = pcm[at * 2 + 1] + (pcm[next * 2 + 1] - pcm[at * 2 + 1]) * frac;
          acc[static_cast<size_t>(i) * 2] += static_cast<int32_t>(l * s.gain);
          acc[static_cast<size_t>(i) * 2 + 1] += static_cast<int32_t>(r * s.gain);
          v.pos += step;
          if (v.pos >= len && v.loop) v.pos = std::fmod(v.pos, len);
        }
      }
      if (v.pos >= len) {
        if (v.loop)
          v.pos = std::fmod(v.pos, len);
        else
          v.serial = 0;
      }
    }
  }
  Movie& m = movieSound;
  size_t cap = m.ring.size() / 2;
  size_t n = std::min(m.count, static_cast<size_t>(frames));
  for (size_t i = 0; i < n; ++i) {
    size_t at = (m.head + i) % cap;
    acc[i * 2] += m.ring[at * 2];
    acc[i * 2 + 1] += m.ring[at * 2 + 1];
  }
  m.head = (m.head + n) % cap;
  m.count -= n;
  for (size_t i = 0; i < acc.size(); ++i) stereo[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
}

}  // namespace audio

using namespace audio;

// --- seams of internal.h -----------------------------------------------------

void audioStart() { ensureMixer(); }

void audioStop() {
  deleteAllNow();
  stopMusicNow();
  audioClearMovie();
  if (mixerOpen) {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    mixerOpen = false;
  }
  if (sdlAudioUp) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioUp = false;
  }
}

int audioQueueMovie(const int16_t* stereo, int frames) {
  std::lock_guard<std::mutex> lock(mu);
  Movie& m = movieSound;
  if (!mixerOpen) return 0;  // nowhere to play it: dropped
  size_t cap = m.ring.size() / 2;
  size_t n = stereo && frames > 0 ? std::min(static_cast<size_t>(frames), cap - m.count) : 0;
  for (size_t i = 0; i < n; ++i) {
    size_t at = (m.head + m.count + i) % cap;
    m.ring[at * 2] = stereo[i * 2];
    m.ring[at * 2 + 1] = stereo[i * 2 + 1];
  }
  m.count += n;
  return static_cast<int>(m.count);
}

void audioClearMovie() {
  std::lock_guard<std::mutex> lock(mu);
  movieSound.head = 0;
  movieSound.count = 0;
}

int audioDeviceRate() { return kMixRate; }

}  // namespace platform

using namespace platform;

// --- the dx operations -------------------------------------------------------

int dxLoadSound(const char* path, int buffers, int) {
  int handle = audio::loadSound(path, buffers, true);
  traceSound("load", handle, buffers, path ? path : "");
  return handle;
}

int dxPlaySound(int handle, int playType, int restart) {
  traceSound("play", handle, playType, "");
  return audio::playSound(handle, playType, restart);
}

int dxStopSound(int handle) {
  traceSound("stop", handle, 0, "");
  std::lock_guard<std::mutex> lock(audio::mu);
  auto it = audio::sounds.find(handle);
  if (it == audio::sounds.end()) return -1;
  for (auto& v : it->second->voices) v.serial = 0;
  return 0;
}

int dxIsSoundPlaying(int handle) {
  std::lock_guard<std::mutex> lock(audio::mu);
  auto it = audio::sounds.find(handle);
  if (it == audio::sounds.end()) return 0;
  for (auto& v : it->second->voices)
    if (v.serial != 0) return 1;
  return 0;
}

int dxSetSoundVolume(int volume, int handle) {
  traceSound("volume", handle, volume, "");
  std::lock_guard<std::mutex> lock(audio::mu);
  auto it = audio::sounds.find(handle);
  if (it == audio::sounds.end()) return -1;
  it->second->gain = audio::volumeGain(volume);
  return 0;
}

int dxSetSoundFrequency(int hz, int handle) {
  traceSound("frequency", handle, hz, "");
  std::lock_guard<std::mutex> lock(audio::mu);
  auto it = audio::sounds.find(handle);
  if (it == audio::sounds.end()) return -1;
  // 0 or less: back to the file's own rate.
  it->second->playHz = hz > 0 ? std::min(hz, 1000000) : 0;
  return 0;
}

int dxDeleteSound(int handle) {
  traceSound("delete", handle, 0, "");
  std::unique_ptr<audio::Sound> gone = audio::takeSound(handle);
  if (handle == audio::soundFileHandle) audio::soundFileHandle = 0;
  return gone ? 0 : -1;
}

int dxDeleteAllSounds(int flag) {
  traceSound("deleteall", 0, flag, "");
  audio::deleteAllNow();
  return 0;
}

int dxPlaySoundFile(const char* path, int playType) {
  if (audio::soundFileHandle) {
    audio::takeSound(audio::soundFileHandle);
    audio::soundFileHandle = 0;
  }
  int handle = audio::loadSound(path, 1, false);
  traceSound("soundfile", handle, playType, path ? path : "");
  if (handle == -1) return -1;
  audio::soundFileHandle = handle;
  audio::playSound(handle, playType, 1);
  return 0;
}

int dxPlayMusic(const char* path, int playType) {
  traceSound("music", 0, playType, path ? path : "");
  audio::stopMusicNow();
  if (!path || !audio::ensureMixer()) return -1;
  if (!dxReadWholeFile(path, audio::musicBytes) || audio::musicBytes.empty() ||
      audio::musicBytes.size() > 0x7FFFFFFF) {
    warnOnce("dxPlayMusic " + dxNativePath(path) + ": cannot open");
    audio::musicBytes.clear();
    return -1;
  }
  if (!audio::knownSoundFormat(audio::musicBytes)) {
    warnOnce("dxPlayMusic " + dxNativePath(path) + ": not a WAV, Ogg Vorbis or MP3 file");
    audio::musicBytes.clear();
    return -1;
  }
  if (!audio::wavWhole(audio::musicBytes)) {
    warnOnce("dxPlayMusic " + dxNativePath(path) + ": truncated or empty WAV");
    audio::musicBytes.clear();
    return -1;
  }
  {
    std::lock_guard<std::mutex> lock(audio::decodeMu);
    SDL_RWops* rw = SDL_RWFromConstMem(audio::musicBytes.data(), static_cast<int>(audio::musicBytes.size()));
    audio::music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
  }
  if (!audio::music) {
    warnOnce("dxPlayMusic " + dxNativePath(path) + ": " + SDL_GetError());
    audio::musicBytes.clear();
    return -1;
  }
  if (Mix_PlayMusic(audio::music, playType == PLAY_LOOP ? -1 : 1) != 0) {
    warnOnce("dxPlayMusic " + dxNativePath(path) + ": " + SDL_GetError());
    audio::stopMusicNow();
    return -1;
  }
  return 0;
}

int dxStopMusic() {
  traceSound("stopmusic", 0, 0, "");
  audio::stopMusicNow();
  return 0;
}

int dxIsMusicPlaying() {
  if (!audio::music || !audio::mixerOpen) return 0;
  return Mix_PlayingMusic() ? 1 : 0;
}

int dxSetMusicVolume(int volume) {
  traceSound("musicvolume", 0, volume, "");
  audio::musicVolume = std::clamp(volume, 0, 255);
  if (audio::mixerOpen)
    Mix_VolumeMusic(static_cast<int>(std::lround(audio::volumeGain(audio::musicVolume) * MIX_MAX_VOLUME)));
  return 0;
}
