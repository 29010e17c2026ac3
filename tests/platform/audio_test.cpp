// Sound and music: the volume curve, playback buffers, rates, the single
// sound-file slot, the music stream and hostile sound files.
#include <unistd.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_mix.h"
#include "platform/dx.h"
#include "platform/encode.h"
#include "platform/internal.h"
#include "platform/testing.h"
#include "support/headless.h"

namespace {

using platform::audio::SoundInfo;

// Builds interleaved 16-bit PCM with the same sine sample in every channel of a frame. The frame
// count is rate times seconds, truncated, so tone(44100, 2, 1.0, 660) gives 44100 frames, or 88200
// values. The 12000 amplitude stays well inside the int16 range.
std::vector<int16_t> tone(int rate, int channels, double seconds, double hz) {
  size_t frames = static_cast<size_t>(rate * seconds);
  std::vector<int16_t> out(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out[i * channels + c] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * i / rate));
  return out;
}

// Reads the whole file as raw bytes so that a test can cut or patch a real encoded file and write
// it back under a new name.
std::vector<unsigned char> readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Truncates before writing, so the crafted cases that reuse one name never keep bytes left over
// from a longer earlier case.
void writeAll(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// On an unknown handle this records a failure but does not abort the test, and it returns a
// default-constructed SoundInfo.
SoundInfo info(int handle) {
  SoundInfo i;
  EXPECT_TRUE(platform::audio::soundInfo(handle, i)) << handle;
  return i;
}

// The tests run in a private temporary folder, so the relative names "a.wav", "b.wav" and "c.mp3"
// resolve there. Voice positions are asserted as exact frame counts mixed by hand, so output is
// frozen for the whole test and released in TearDown.
class AudioTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    cd_ = std::make_unique<testsupport::ChangeDir>(dir_.path());
    // 1 s at 22050 Hz mono, 1 s at 44100 Hz stereo, 2 s MP3 at 44100 Hz.
    ASSERT_TRUE(encode::writeWav("a.wav", 22050, 1, tone(22050, 1, 1.0, 440)));
    ASSERT_TRUE(encode::writeWav("b.wav", 44100, 2, tone(44100, 2, 1.0, 660)));
    ASSERT_TRUE(encode::writeMp3("c.mp3", 44100, 1, tone(44100, 1, 2.0, 330)));
    platform::audio::freezeOutput(true);
  }
  // Undoes SetUp in reverse: output is unfrozen first, then the base fixture tears down, and only
  // then is the working folder restored.
  void TearDown() override {
    platform::audio::freezeOutput(false);
    PlatformTest::TearDown();
    cd_.reset();
  }
  // Runs the mixer by hand for the given number of frames.
  static void mixFrames(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    platform::audio::mix(out.data(), frames);
  }

  // dir_ is declared before cd_, so cd_ is destroyed first and leaves the folder before dir_
  // removes it.
  testsupport::TempDir dir_;
  std::unique_ptr<testsupport::ChangeDir> cd_;
};

// 255 maps to 0 cB and 128 to -299 cB. Values above 255 clamp to 0, while 0 and negative values
// give INT_MIN, which stands for silence. The gain is 10^(cB/2000), so volume 128 gives
// 10^-0.1495, about 0.709, and volume 0 gives exactly 0.
TEST(AudioCurve, VolumeToCentibels) {
  struct Case {
    int volume;
    int centibels;
  };
  const Case cases[] = {{255, 0}, {128, -299}, {1, -2406}, {254, -1}, {300, 0}, {0, INT_MIN}, {-7, INT_MIN}};
  for (const Case& c : cases)
    EXPECT_EQ(platform::audio::volumeToCentibels(c.volume), c.centibels) << c.volume;
  EXPECT_DOUBLE_EQ(platform::audio::volumeGain(255), 1.0);
  EXPECT_NEAR(platform::audio::volumeGain(128), std::pow(10.0, -299 / 2000.0), 1e-12);
  EXPECT_EQ(platform::audio::volumeGain(0), 0.0);
}

// The third argument asks for three playback buffers, which is why three voice serials are
// checked. Each sound keeps its file's own rate as nativeRate, while its frame count is measured
// at the 44100 Hz mixing rate.
TEST_F(AudioTest, LoadsWavAndMp3WithTheirOwnRates) {
  int a = dxLoadSound("a.wav", 3, -1);
  int b = dxLoadSound("b.wav", 3, -1);
  int c = dxLoadSound("c.mp3", 3, -1);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_GT(c, 0);
  EXPECT_EQ(platform::handleType(a), platform::HANDLE_SOUND);
  EXPECT_EQ(info(a).nativeRate, 22050);
  EXPECT_EQ(info(b).nativeRate, 44100);
  EXPECT_EQ(info(c).nativeRate, 44100);
  // Everything is held at the mixing rate: 1 s is 44100 frames.
  EXPECT_NEAR(static_cast<double>(info(a).frames), 44100, 50);
  EXPECT_EQ(info(b).frames, 44100u);
  EXPECT_NEAR(static_cast<double>(info(c).frames), 88200, 4000);  // encoder padding
  EXPECT_EQ(info(a).voiceSerials.size(), 3u);
}

// Each volume is checked against volumeGain, and the last one set is 0. The sound then plays
// silently: 1000 mixed frames, or 2000 values, are all zero, yet it is still playing after 1000 of
// its 44100 frames.
TEST_F(AudioTest, VolumeFollowsTheCurve) {
  int h = dxLoadSound("b.wav", 3, -1);
  ASSERT_GT(h, 0);
  const int volumes[] = {255, 128, 1, 0};
  for (int v : volumes) {
    EXPECT_EQ(dxSetSoundVolume(v, h), 0);
    EXPECT_DOUBLE_EQ(info(h).gain, platform::audio::volumeGain(v)) << v;
  }
  // Silent: plays and ends like any other, adding nothing.
  dxPlaySound(h, PLAY_BACKGROUND, 1);
  std::vector<int16_t> out(2000, 0);
  platform::audio::mix(out.data(), 1000);
  for (int16_t s : out) ASSERT_EQ(s, 0);
  EXPECT_EQ(dxIsSoundPlaying(h), 1);
}

// The output must match the regenerated tone to within 1, which holds only at unity gain and with
// no rate conversion.
TEST_F(AudioTest, APlayedSoundIsHeardAsTheFileHoldsIt) {
  int h = dxLoadSound("b.wav", 3, -1);  // already at the mixing rate: no resampling
  ASSERT_GT(h, 0);
  ASSERT_EQ(dxPlaySound(h, PLAY_BACKGROUND, 1), 0);
  std::vector<int16_t> out(2000, 0);
  platform::audio::mix(out.data(), 1000);
  const std::vector<int16_t> file = tone(44100, 2, 1.0, 660);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], file[i], 1) << i;
}

// Each play is followed by 100 mixed frames, so the first voice has run 300 frames, the second 200
// and the third 100. With all three busy, a fourth play takes voice 0, the oldest. It gets a
// serial above every earlier one and restarts at 0, and the other two voices are left untouched.
TEST_F(AudioTest, ThreeBuffersOverlapAndAFourthPlayRestartsTheOldest) {
  int h = dxLoadSound("b.wav", 3, -1);
  ASSERT_GT(h, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dxPlaySound(h, PLAY_BACKGROUND, 1), 0);
    mixFrames(100);
  }
  SoundInfo three = info(h);
  for (uint64_t s : three.voiceSerials) EXPECT_NE(s, 0u);
  EXPECT_DOUBLE_EQ(three.voicePositions[0], 300);
  EXPECT_DOUBLE_EQ(three.voicePositions[1], 200);
  EXPECT_DOUBLE_EQ(three.voicePositions[2], 100);

  EXPECT_EQ(dxPlaySound(h, 1, 1), 0);  // the footstep's literal 1
  SoundInfo four = info(h);
  EXPECT_GT(four.voiceSerials[0], three.voiceSerials[2]);  // the oldest buffer restarted
  EXPECT_DOUBLE_EQ(four.voicePositions[0], 0);
  EXPECT_EQ(four.voiceSerials[1], three.voiceSerials[1]);
  EXPECT_EQ(four.voiceSerials[2], three.voiceSerials[2]);

  EXPECT_EQ(dxIsSoundPlaying(h), 1);
  EXPECT_EQ(dxStopSound(h), 0);
  EXPECT_EQ(dxIsSoundPlaying(h), 0);
}

// 44100 + 10 frames runs past the end of the 1 s file. The one-shot voice stops, while the looping
// voice wraps to position 10.
TEST_F(AudioTest, OnceEndsAndLoopGoesOn) {
  int once = dxLoadSound("b.wav", 3, -1);
  int loop = dxLoadSound("b.wav", 3, -1);
  ASSERT_GT(once, 0);
  ASSERT_GT(loop, 0);
  dxPlaySound(once, PLAY_BACKGROUND, 1);
  dxPlaySound(loop, PLAY_LOOP, 1);
  mixFrames(44100 + 10);
  EXPECT_EQ(dxIsSoundPlaying(once), 0);
  EXPECT_EQ(dxIsSoundPlaying(loop), 1);
  EXPECT_NEAR(info(loop).voicePositions[0], 10, 1e-9);
  // Played again, it starts from the top.
  dxPlaySound(once, PLAY_BACKGROUND, 1);
  EXPECT_EQ(info(once).voicePositions[0], 0);
}

// The step is the requested rate divided by the file's native rate. a.wav at 22050 Hz gives 1.0,
// c.mp3 at 22050 Hz gives 0.5, and 55100 Hz on b.wav gives about 1.2494, so about 1249.4 frames
// after mixing 1000. A rate of -1 resets the step to 1.0.
TEST_F(AudioTest, FrequencyChangesThePlaybackRate) {
  struct Case {
    const char* path;
    int hz;
    double step;
  };
  const Case cases[] = {
      {"a.wav", 22050, 1.0}, {"a.wav", 44100, 2.0}, {"b.wav", 55100, 55100.0 / 44100},
      {"c.mp3", 22050, 0.5}, {"b.wav", -1, 1.0},
  };
  for (const Case& c : cases) {
    int h = dxLoadSound(c.path, 3, -1);
    ASSERT_GT(h, 0);
    EXPECT_EQ(dxSetSoundFrequency(c.hz, h), 0);
    EXPECT_DOUBLE_EQ(info(h).step, c.step) << c.path << " " << c.hz;
    dxPlaySound(h, PLAY_BACKGROUND, 1);
    mixFrames(1000);
    EXPECT_NEAR(info(h).voicePositions[0], 1000 * c.step, 1e-6) << c.path << " " << c.hz;
    dxDeleteSound(h);
  }
}

// The sound-file slot holds one handle at a time. Each new dxPlaySoundFile deletes the previous
// handle outright, so soundInfo on it fails. The handle is only reachable through the trace, so
// tracing is switched on first.
TEST_F(AudioTest, PlaySoundFileKeepsOneSound) {
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  ASSERT_EQ(dxPlaySoundFile("a.wav", PLAY_LOOP), 0);
  ASSERT_EQ(dxtest::soundTrace().size(), 1u);
  int first = dxtest::soundTrace()[0].handle;
  EXPECT_EQ(dxtest::soundTrace()[0].op, "soundfile");
  EXPECT_EQ(dxIsSoundPlaying(first), 1);
  EXPECT_DOUBLE_EQ(info(first).gain, 1.0);

  ASSERT_EQ(dxPlaySoundFile("c.mp3", PLAY_LOOP), 0);
  int second = dxtest::soundTrace().back().handle;
  EXPECT_NE(first, second);
  SoundInfo gone;
  EXPECT_FALSE(platform::audio::soundInfo(first, gone));
  EXPECT_EQ(dxIsSoundPlaying(first), 0);
  EXPECT_EQ(dxIsSoundPlaying(second), 1);

  // A file that cannot be played still ends the previous one.
  EXPECT_EQ(dxPlaySoundFile("missing.mp3", PLAY_LOOP), -1);
  EXPECT_EQ(dxIsSoundPlaying(second), 0);
}

// dxDeleteAllSounds removes every loaded sound, and a deleted handle then refuses to play with -1,
// but music started with dxPlayMusic keeps playing.
TEST_F(AudioTest, DeleteAllLeavesTheMusic) {
  int h = dxLoadSound("a.wav", 3, -1);
  ASSERT_GT(h, 0);
  ASSERT_EQ(dxPlaySoundFile("b.wav", PLAY_LOOP), 0);
  ASSERT_EQ(dxPlayMusic("c.mp3", PLAY_LOOP), 0);
  EXPECT_EQ(dxSetMusicVolume(128), 0);
  EXPECT_EQ(dxIsMusicPlaying(), 1);

  EXPECT_EQ(dxDeleteAllSounds(0), 0);
  SoundInfo gone;
  EXPECT_FALSE(platform::audio::soundInfo(h, gone));
  EXPECT_EQ(dxPlaySound(h, PLAY_BACKGROUND, 1), -1);
  EXPECT_EQ(dxIsMusicPlaying(), 1);

  EXPECT_EQ(dxStopMusic(), 0);
  EXPECT_EQ(dxIsMusicPlaying(), 0);
  EXPECT_EQ(dxStopMusic(), 0);  // harmless when none
}

// A second dxPlayMusic replaces the current music. A failing one still leaves no music playing.
TEST_F(AudioTest, MusicPlaysOnceOrLoops) {
  EXPECT_EQ(dxIsMusicPlaying(), 0);
  ASSERT_EQ(dxPlayMusic("a.wav", PLAY_BACKGROUND), 0);
  EXPECT_EQ(dxIsMusicPlaying(), 1);
  ASSERT_EQ(dxPlayMusic("c.mp3", PLAY_LOOP), 0);  // replaces the first
  EXPECT_EQ(dxIsMusicPlaying(), 1);
  EXPECT_EQ(dxPlayMusic("missing.mp3", PLAY_LOOP), -1);
  EXPECT_EQ(dxIsMusicPlaying(), 0);
}

// A deleted handle's number is not given out again. Every sound call refuses each listed value
// with -1: negative, zero, deleted, a picture-typed handle and a number never issued.
// dxIsSoundPlaying reports 0 for each of them.
TEST_F(AudioTest, HandlesAreTypedAndNeverReused) {
  int h = dxLoadSound("a.wav", 3, -1);
  ASSERT_GT(h, 0);
  ASSERT_EQ(dxDeleteSound(h), 0);
  int again = dxLoadSound("a.wav", 3, -1);
  EXPECT_NE(again, h);
  const int bad[] = {-1, 0, h, platform::newHandle(platform::HANDLE_PICTURE), 12345};
  for (int b : bad) {
    EXPECT_EQ(dxPlaySound(b, PLAY_LOOP, 1), -1) << b;
    EXPECT_EQ(dxIsSoundPlaying(b), 0) << b;
    EXPECT_EQ(dxStopSound(b), -1) << b;
    EXPECT_EQ(dxSetSoundVolume(100, b), -1) << b;
    EXPECT_EQ(dxSetSoundFrequency(22050, b), -1) << b;
    EXPECT_EQ(dxDeleteSound(b), -1) << b;
  }
  EXPECT_EQ(dxIsSoundPlaying(again), 0);
}

// The recorded path goes when the sound is deleted, both one at a time and through delete-all, and
// an unrelated handle keeps its path until it is deleted too.
TEST_F(AudioTest, ADeletedSoundForgetsItsPath) {
  const int one = dxLoadSound("a.wav", 1, -1);
  const int two = dxLoadSound("b.wav", 1, -1);
  EXPECT_EQ(dxtest::handlePath(one), "a.wav");
  dxDeleteSound(one);
  EXPECT_EQ(dxtest::handlePath(one), "");
  EXPECT_EQ(dxtest::handlePath(two), "b.wav");
  dxDeleteAllSounds(0);
  EXPECT_EQ(dxtest::handlePath(two), "");
}

// Each call adds exactly one trace entry in call order. That is why entries can be picked by
// index, for example 7 for the music path and 8 for the music volume.
TEST_F(AudioTest, EveryCallIsTraced) {
  dxtest::enableTrace(true);
  dxtest::clearTrace();
  int h = dxLoadSound("a.wav", 3, -1);
  EXPECT_EQ(dxtest::handlePath(h), "a.wav");
  dxSetSoundVolume(200, h);
  dxSetSoundFrequency(55100, h);
  dxPlaySound(h, PLAY_LOOP, 1);
  dxStopSound(h);
  dxDeleteSound(h);
  dxDeleteAllSounds(0);
  dxPlayMusic("c.mp3", PLAY_BACKGROUND);
  dxSetMusicVolume(77);
  dxStopMusic();
  dxPlaySoundFile("b.wav", PLAY_LOOP);
  const char* ops[] = {"load",      "volume", "frequency",   "play",      "stop",     "delete",
                       "deleteall", "music",  "musicvolume", "stopmusic", "soundfile"};
  const auto& trace = dxtest::soundTrace();
  ASSERT_EQ(trace.size(), std::size(ops));
  for (size_t i = 0; i < trace.size(); ++i) EXPECT_EQ(trace[i].op, ops[i]) << i;
  EXPECT_EQ(trace[0].handle, h);
  EXPECT_EQ(trace[0].path, "a.wav");
  EXPECT_EQ(trace[1].arg, 200);
  EXPECT_EQ(trace[2].arg, 55100);
  EXPECT_EQ(trace[3].arg, PLAY_LOOP);
  EXPECT_EQ(trace[7].path, "c.mp3");
  EXPECT_EQ(trace[8].arg, 77);
}

// A sound of a kind the game never uses (here a whole, playable AIFF, which
// the mixer would decode) is refused as sound and as music, like any file
// that is not WAV, Ogg Vorbis or MP3; the game's three kinds still load.
TEST_F(AudioTest, OnlyWavOggAndMp3AreDecoded) {
  // Appends the low `bytes` bytes of v in big-endian order, as the AIFF headers need.
  auto be = [](std::vector<unsigned char>& b, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  auto text = [](std::vector<unsigned char>& b, const char* s) { b.insert(b.end(), s, s + 4); };
  const uint32_t frames = 2205;  // 0.1 s of 16-bit mono at 22050 Hz
  std::vector<unsigned char> aiff;
  text(aiff, "FORM");
  // The FORM size is 4 for the "AIFF" tag, 26 for COMM with its header, 16 for the SSND header
  // with its two zero fields, and 2 bytes per frame: 4 + 26 + 16 + 4410 = 4456.
  be(aiff, 4 + 26 + 16 + 2 * frames, 4);
  text(aiff, "AIFF");
  text(aiff, "COMM");
  // The COMM body is 18 bytes: channel count (2 bytes), frame count (4), sample bits (2) and a
  // 10-byte sample rate.
  be(aiff, 18, 4);
  be(aiff, 1, 2);
  be(aiff, frames, 4);
  be(aiff, 16, 2);
  for (unsigned char c : {0x40, 0x0D, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}) aiff.push_back(c);  // 22050.0
  text(aiff, "SSND");
  be(aiff, 8 + 2 * frames, 4);
  be(aiff, 0, 4);
  be(aiff, 0, 4);
  // The samples are masked to 14 bits, so every value is a valid, non-negative 16-bit sample.
  for (uint32_t i = 0; i < frames; ++i) be(aiff, (i * 397) & 0x3FFF, 2);
  writeAll("d.aiff", aiff);
  EXPECT_EQ(dxLoadSound("d.aiff", 1, -1), -1);
  EXPECT_EQ(dxPlayMusic("d.aiff", PLAY_BACKGROUND), -1);
  // 22050 Hz comes out as MPEG-2 layer III frames, which have their own sync bits.
  ASSERT_TRUE(encode::writeMp3("e.mp3", 22050, 1, tone(22050, 1, 0.5, 440)));
  const std::vector<unsigned char> mpeg2 = readAll("e.mp3");
  ASSERT_GE(mpeg2.size(), 2u);
  // The mask keeps two bits of the second frame-header byte, and the assertion makes sure e.mp3
  // really uses the other frame kind before it is loaded.
  ASSERT_EQ(mpeg2[1] & 0x18, 0x10) << "not an MPEG-2 frame";
  // Each accepted kind must load as a sound and also start as music.
  for (const char* good : {"a.wav", "c.mp3", "e.mp3"}) {
    EXPECT_NE(dxLoadSound(good, 1, -1), -1) << good;
    EXPECT_EQ(dxPlayMusic(good, PLAY_BACKGROUND), 0) << good;
    dxStopMusic();
  }
}

TEST_F(AudioTest, BadFilesGiveMinusOne) {
  std::vector<unsigned char> wav = readAll("b.wav");
  std::vector<unsigned char> mp3 = readAll("c.mp3");
  ASSERT_GT(wav.size(), 1000u);
  ASSERT_GT(mp3.size(), 1000u);
  std::vector<unsigned char> garbage(5000);
  uint32_t seed = 12345;
  // A fixed-seed linear congruential generator whose top byte is kept per step gives the same
  // noise on every run.
  for (auto& b : garbage) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<unsigned char>(seed >> 24);
  }
  std::vector<unsigned char> bigChunk(wav.begin(), wav.begin() + 44);
  // Bytes 40 to 43 of the 44-byte header hold the data size, little-endian. They are set to
  // 0x7FFFFFFF while no data follows.
  bigChunk[40] = bigChunk[41] = bigChunk[42] = 0xFF;  // data size far past the end
  bigChunk[43] = 0x7F;
  std::vector<unsigned char> badFmt = wav;
  badFmt[20] = 0x77;  // an unknown encoding
  std::vector<unsigned char> id3Only = {'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F, 1, 2, 3};
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  const std::vector<Case> cases = {
      {"empty.wav", {}},
      {"riff.wav", {'R', 'I', 'F', 'F'}},
      {"header.wav", std::vector<unsigned char>(wav.begin(), wav.begin() + 44)},
      {"truncated.wav", std::vector<unsigned char>(wav.begin(), wav.begin() + wav.size() / 2)},
      {"bigchunk.wav", bigChunk},
      {"badfmt.wav", badFmt},
      {"garbage.wav", garbage},
      {"garbage.mp3", garbage},
      {"short.mp3", std::vector<unsigned char>(mp3.begin(), mp3.begin() + 100)},
      {"id3only.mp3", id3Only},
  };
  // Every bad file must be refused by all three loaders, and a failed music load must leave
  // nothing playing.
  for (const Case& c : cases) {
    writeAll(c.name, c.bytes);
    EXPECT_EQ(dxLoadSound(c.name, 3, -1), -1) << c.name;
    EXPECT_EQ(dxPlaySoundFile(c.name, PLAY_LOOP), -1) << c.name;
    EXPECT_EQ(dxPlayMusic(c.name, PLAY_LOOP), -1) << c.name;
    EXPECT_EQ(dxIsMusicPlaying(), 0) << c.name;
  }
  EXPECT_EQ(dxLoadSound("missing.wav", 3, -1), -1);
  EXPECT_EQ(dxLoadSound(nullptr, 3, -1), -1);
  // An MP3 cut in the middle keeps what is whole.
  writeAll("half.mp3", std::vector<unsigned char>(mp3.begin(), mp3.begin() + mp3.size() / 2));
  // A cut MP3 still loads, but with fewer frames than the whole file.
  int half = dxLoadSound("half.mp3", 3, -1);
  ASSERT_GT(half, 0);
  EXPECT_LT(info(half).frames, info(dxLoadSound("c.mp3", 3, -1)).frames);
}

// The music loader reads on past the data and takes the last format chunk it
// meets: one with no channels there divided by zero in the library.
TEST_F(AudioTest, MusicRefusesABadFormatAfterTheData) {
  std::vector<unsigned char> wav = readAll("b.wav");
  ASSERT_GT(wav.size(), 44u);
  // Bytes 12 to 35 are the 8-byte chunk header plus a 16-byte body. Offset 10 is the channel count
  // and offset 20 is the block size, each written as a little-endian 16-bit value, so 256 is
  // stored as 0x00, 0x01.
  std::vector<unsigned char> fmt(wav.begin() + 12, wav.begin() + 36);  // its own "fmt " chunk
  ASSERT_TRUE(std::equal(fmt.begin(), fmt.begin() + 4, "fmt "));
  writeAll("fmtafter.wav", [&] {
    std::vector<unsigned char> b = wav;
    b.insert(b.end(), fmt.begin(), fmt.end());  // the same format again: still plays
    return b;
  }());
  EXPECT_EQ(dxPlayMusic("fmtafter.wav", PLAY_LOOP), 0);
  dxStopMusic();
  struct Case {
    const char* what;
    size_t at;  // in the chunk
    unsigned value;
  };
  for (const Case& c :
       {Case{"no channels", 10, 0}, Case{"256 channels", 10, 256}, Case{"no block size", 20, 0}}) {
    std::vector<unsigned char> b = wav;
    std::vector<unsigned char> bad = fmt;
    bad[c.at] = static_cast<unsigned char>(c.value & 0xFF);
    bad[c.at + 1] = static_cast<unsigned char>(c.value >> 8);
    // The bad format chunk is appended after the data, where only the music loader reads it.
    b.insert(b.end(), bad.begin(), bad.end());
    writeAll("fmtafter.wav", b);
    EXPECT_EQ(dxPlayMusic("fmtafter.wav", PLAY_LOOP), -1) << c.what;
    EXPECT_EQ(dxIsMusicPlaying(), 0) << c.what;
  }
}

// A sound is held whole at the mixing rate: a slow rate expands a small file
// past what any sound needs, so it is refused before decoding. Music streams
// and still plays it.
TEST_F(AudioTest, ASoundTooLargeOnceDecodedIsRefused) {
  // 3.2 MB at 1000 Hz mono: 282 MB as stereo at 44100 Hz.
  ASSERT_TRUE(encode::writeWav("slow.wav", 1000, 1, std::vector<int16_t>(1600000, 1000)));
  // Under the bound: 2 s at the same rate.
  ASSERT_TRUE(encode::writeWav("short.wav", 1000, 1, std::vector<int16_t>(2000, 1000)));
  // 2 kB at 10 Hz: 18 MB decoded, from a rate no sound has.
  ASSERT_TRUE(encode::writeWav("crawl.wav", 10, 1, std::vector<int16_t>(1000, 1000)));
  // slow.wav is 1600 s at 1000 Hz, and crawl.wav is 100 s at 10 Hz, or 4,410,000 frames at 4 bytes
  // each once decoded. Both are refused as sounds, while short.wav's 2 s expand to about 88200
  // frames and are accepted.
  EXPECT_EQ(dxLoadSound("slow.wav", 1, -1), -1);
  EXPECT_EQ(dxPlaySoundFile("slow.wav", PLAY_BACKGROUND), -1);
  EXPECT_EQ(dxLoadSound("crawl.wav", 1, -1), -1);
  int h = dxLoadSound("short.wav", 1, -1);
  ASSERT_GT(h, 0);
  EXPECT_NEAR(static_cast<double>(info(h).frames), 88200, 100);
  // The same file the sound loader refused plays as music.
  EXPECT_EQ(dxPlayMusic("slow.wav", PLAY_BACKGROUND), 0);
  EXPECT_EQ(dxIsMusicPlaying(), 1);
}

// 100 stereo frames, or 200 values, are queued, and mixing 60 frames must reproduce the first 120
// values unchanged. Queueing nothing reports the 40 frames still waiting, and clearing leaves 0.
TEST_F(AudioTest, MovieSoundIsQueuedAndMixed) {
  std::vector<int16_t> pcm(200);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(i * 10);
  EXPECT_EQ(platform::audioDeviceRate(), 44100);
  EXPECT_EQ(platform::audioQueueMovie(pcm.data(), 100), 100);
  std::vector<int16_t> out(120, 0);
  platform::audio::mix(out.data(), 60);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], pcm[i]) << i;
  EXPECT_EQ(platform::audioQueueMovie(nullptr, 0), 40);
  platform::audioClearMovie();
  EXPECT_EQ(platform::audioQueueMovie(nullptr, 0), 0);
}

// With async loading on, the handle comes back before decoding. A volume set while the load is
// pending must survive it. The loop waits up to 20000 × 500 µs, or 10 s, for the queue to drain.
TEST_F(AudioTest, AsyncLoadSetsVolumeWhileQueued) {
  dxSetAsyncLoad(1);
  int h = dxLoadSound("c.mp3", 3, -1);
  ASSERT_GT(h, 0);
  EXPECT_EQ(dxSetSoundVolume(128, h), 0);
  int bad = dxLoadSound("missing.wav", 3, -1);
  for (int i = 0; i < 20000 && dxGetAsyncLoadCount() > 0; ++i) usleep(500);
  ASSERT_EQ(dxGetAsyncLoadCount(), 0);
  dxSetAsyncLoad(0);
  SoundInfo i = info(h);
  EXPECT_FALSE(i.pending);
  EXPECT_GT(i.frames, 0u);
  EXPECT_DOUBLE_EQ(i.gain, platform::audio::volumeGain(128));
  EXPECT_EQ(dxPlaySound(h, PLAY_BACKGROUND, 1), 0);
  // A queued load that fails leaves a dead handle.
  EXPECT_EQ(dxPlaySound(bad, PLAY_BACKGROUND, 1), -1);
}

// After audioStop no music is playing. After audioStart, sounds load and play again.
TEST_F(AudioTest, RestartsAfterStop) {
  platform::audioStop();
  EXPECT_EQ(dxIsMusicPlaying(), 0);
  platform::audioStart();
  int h = dxLoadSound("a.wav", 3, -1);
  ASSERT_GT(h, 0);
  EXPECT_EQ(dxPlaySound(h, PLAY_LOOP, 1), 0);
}

// This test uses no fixture and starts no audio output, so it checks that loading and playing work
// with only the headless drivers. audioStop afterwards reports the sound as not playing.
TEST(AudioBeforeStart, LoadsBeforeTheWindowExists) {
  testsupport::useHeadlessDrivers();
  testsupport::TempDir dir;
  testsupport::ChangeDir cd(dir.path());
  ASSERT_TRUE(encode::writeWav("early.wav", 22050, 1, tone(22050, 1, 0.2, 440)));
  int h = dxLoadSound("early.wav", 3, -1);
  ASSERT_GT(h, 0);
  EXPECT_EQ(dxPlaySound(h, PLAY_BACKGROUND, 1), 0);
  platform::audioStop();
  EXPECT_EQ(dxIsSoundPlaying(h), 0);
}

}  // namespace
