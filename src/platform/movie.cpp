// The ending movie: Ogg Theora + Vorbis read through the routed file
// operations and decoded on a thread of its own. Pictures are handed out by
// the clock since play(); the sound goes to the mixer's movie queue.
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/dx.h"
#include "platform/internal.h"
#include "platform/stream.h"

namespace platform::movie {
namespace {

// Pictures wider or taller than this are refused; the coded frame may exceed it by 16 since Theora
// pads frames to whole 16 x 16 blocks.
constexpr int kMaxSide = 2048;                // larger pictures are refused
// run stops decoding video while this many pictures wait, so at 2048 x 2048 the queue holds at
// most 64 MiB.
constexpr size_t kFramesAhead = 4;            // decoded pictures waiting to be due
// open gives up once this many bytes have been read without finding every header it needs.
constexpr long long kHeaderBytes = 16 << 20;  // give up looking for headers after this

struct Frame {
  long long index = 0;
  std::vector<uint32_t> rgba;
};

// open reads the headers on the caller's thread, and play starts a thread in run that fills
// frames_ and the mixer's queue. state and frame call advance on the main thread to take the
// picture the clock says is due. The destructor joins that thread before freeing the codecs, which
// run uses without a lock.
class Movie {
 public:
  ~Movie();
  bool open(const char* gamePath);
  void play();
  int state();
  bool frame(int& width, int& height, std::vector<uint32_t>& rgba);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  bool readMore();
  bool nextPage(ogg_page& og);  // false at the end of the file
  void pagein(ogg_page& og);
  void run();
  bool decodeVideoPacket(ogg_packet& op);
  void decodeAudioPacket(ogg_packet& op);
  void convert(th_ycbcr_buffer buf, std::vector<uint32_t>& out) const;
  void flushAudio();
  long long dueIndex() const;
  void advance();  // main thread: brings current_ up to the due frame

  // file
  StreamFunctionTable fns_{};
  int file_ = 0;
  bool eof_ = false;
  long long bytesRead_ = 0;
  // ogg / codecs (the movie thread owns them once playing)
  ogg_sync_state oy_{};
  bool syncInit_ = false;
  ogg_stream_state to_{}, vo_{};
  bool toInit_ = false, voInit_ = false;
  th_info ti_{};
  th_comment tc_{};
  th_setup_info* ts_ = nullptr;
  th_dec_ctx* td_ = nullptr;
  vorbis_info vi_{};
  vorbis_comment vc_{};
  vorbis_dsp_state vd_{};
  vorbis_block vb_{};
  bool vorbis_ = false, vorbisDsp_ = false;
  int width_ = 0, height_ = 0;
  long long fpsNum_ = 1, fpsDen_ = 1;
  // sound conversion (movie thread)
  int outRate_ = 44100;
  double srcPos_ = 0;
  std::vector<float> srcL_, srcR_;
  std::vector<int16_t> pending_;  // stereo at outRate_, not yet queued
  // shared with the movie thread
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Frame> frames_;
  long long lastIndex_ = -1;  // last picture decoded
  // Set by run at the end of the file; state reports the end only after it.
  bool videoEnded_ = false;
  std::atomic<bool> failed_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // main thread
  bool playing_ = false;
  int startMs_ = 0;
  std::vector<uint32_t> current_;
  bool fresh_ = false;
};

std::map<int, std::unique_ptr<Movie>>& movies() {
  static std::map<int, std::unique_ptr<Movie>> m;
  return m;
}
int lastId = 0;
int soundOwner = 0;  // the movie whose sound is in the mixer's queue

Movie* find(int id) {
  auto it = movies().find(id);
  return it == movies().end() ? nullptr : it->second.get();
}

Movie::~Movie() {
  stop_ = true;
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (td_) th_decode_free(td_);
  if (ts_) th_setup_free(ts_);
  th_comment_clear(&tc_);
  th_info_clear(&ti_);
  if (vorbisDsp_) {
    vorbis_block_clear(&vb_);
    vorbis_dsp_clear(&vd_);
  }
  vorbis_comment_clear(&vc_);
  vorbis_info_clear(&vi_);
  if (toInit_) ogg_stream_clear(&to_);
  if (voInit_) ogg_stream_clear(&vo_);
  if (syncInit_) ogg_sync_clear(&oy_);
  if (file_) fns_.close(file_);
}

// Appends up to 16384 bytes to the sync buffer. A failed buffer or a read of zero or less sets
// eof_, and every later call then returns false.
bool Movie::readMore() {
  if (eof_) return false;
  const long chunk = 16384;
  char* buf = ogg_sync_buffer(&oy_, chunk);
  long long n = buf ? fns_.read(buf, 1, chunk, file_) : 0;
  if (n <= 0) {
    eof_ = true;
    return false;
  }
  n = std::min<long long>(n, chunk);
  ogg_sync_wrote(&oy_, static_cast<long>(n));
  bytesRead_ += n;
  return true;
}

bool Movie::nextPage(ogg_page& og) {
  for (;;) {
    int r = ogg_sync_pageout(&oy_, &og);
    if (r > 0) return true;
    if (r < 0) continue;  // skipped garbage: resynchronised
    if (!readMore()) return false;
  }
}

void Movie::pagein(ogg_page& og) {
  if (toInit_) ogg_stream_pagein(&to_, &og);  // pages of other serials are refused
  if (voInit_ && vorbis_) ogg_stream_pagein(&vo_, &og);
}

// The info and comment structs are initialised first because the destructor clears them even after
// an early false. Then the beginning pages pick the streams, the remaining headers are read, and
// the sizes and rate are checked before the decoders are set up.
bool Movie::open(const char* gamePath) {
  th_info_init(&ti_);
  th_comment_init(&tc_);
  vorbis_info_init(&vi_);
  vorbis_comment_init(&vc_);
  fns_ = *dxStreamFunctions();
  file_ = fns_.open(gamePath, 0, 0, 0);
  if (!file_) return false;
  ogg_sync_init(&oy_);
  syncInit_ = true;

  // Beginning-of-stream pages: find the Theora and Vorbis streams.
  ogg_page og;
  ogg_packet op;
  int theoraHeaders = 0, vorbisHeaders = 0;
  bool dataPage = false;
  while (!dataPage) {
    if (bytesRead_ > kHeaderBytes || !nextPage(og)) return false;
    if (!ogg_page_bos(&og)) {
      dataPage = true;
      break;
    }
    // Each beginning page gets a scratch stream. If its first packet is a Theora or Vorbis header,
    // the struct is copied into to_ or vo_, which then owns its buffers; otherwise it is cleared.
    ogg_stream_state test;
    ogg_stream_init(&test, ogg_page_serialno(&og));
    ogg_stream_pagein(&test, &og);
    if (ogg_stream_packetout(&test, &op) != 1) {
      ogg_stream_clear(&test);
      continue;
    }
    if (!theoraHeaders && th_decode_headerin(&ti_, &tc_, &ts_, &op) > 0) {
      std::memcpy(&to_, &test, sizeof test);
      toInit_ = true;
      theoraHeaders = 1;
    } else if (!vorbisHeaders && vorbis_synthesis_headerin(&vi_, &vc_, &op) == 0) {
      std::memcpy(&vo_, &test, sizeof test);
      voInit_ = true;
      vorbis_ = true;
      vorbisHeaders = 1;
    } else {
      ogg_stream_clear(&test);
    }
  }
  // A file without Theora is refused even if it has sound. The data page that ended the loop above
  // is fed in now.
  if (!theoraHeaders) return false;
  pagein(og);

  // The remaining headers (three of each).
  while (theoraHeaders < 3 || (vorbis_ && vorbisHeaders < 3)) {
    bool progress = false;
    while (theoraHeaders < 3) {
      int r = ogg_stream_packetout(&to_, &op);
      if (r == 0) break;
      if (r < 0 || th_decode_headerin(&ti_, &tc_, &ts_, &op) <= 0) return false;
      ++theoraHeaders;
      progress = true;
    }
    while (vorbis_ && vorbisHeaders < 3) {
      int r = ogg_stream_packetout(&vo_, &op);
      if (r == 0) break;
      if (r < 0 || vorbis_synthesis_headerin(&vi_, &vc_, &op) != 0) {
        vorbis_ = false;  // play on without sound
        break;
      }
      ++vorbisHeaders;
      progress = true;
    }
    if (progress) continue;
    if (bytesRead_ > kHeaderBytes || !nextPage(og)) return false;
    pagein(og);
  }

  // A zero rate is refused because dueIndex divides by fpsDen_ * 1000 and the check below divides
  // by the denominator.
  if (ti_.pic_width == 0 || ti_.pic_height == 0 || ti_.pic_width > kMaxSide || ti_.pic_height > kMaxSide ||
      ti_.frame_width > kMaxSide + 16 || ti_.frame_height > kMaxSide + 16 || ti_.fps_numerator == 0 ||
      ti_.fps_denominator == 0)
    return false;
  td_ = th_decode_alloc(&ti_, ts_);
  if (!td_) return false;
  // Between 1 and 240 pictures a second; anything else would never end or
  // could not be shown.
  if (ti_.fps_numerator < ti_.fps_denominator || ti_.fps_numerator / ti_.fps_denominator > 240) return false;
  width_ = static_cast<int>(ti_.pic_width);
  height_ = static_cast<int>(ti_.pic_height);
  fpsNum_ = ti_.fps_numerator;
  fpsDen_ = ti_.fps_denominator;
  // Sound with out-of-range channels or rate, or a failed synthesis init, drops only the sound;
  // the movie still opens.
  if (vorbis_) {
    if (vi_.channels < 1 || vi_.channels > 8 || vi_.rate < 1000 || vi_.rate > 384000 ||
        vorbis_synthesis_init(&vd_, &vi_) != 0) {
      vorbis_ = false;
    } else {
      vorbis_block_init(&vd_, &vb_);
      vorbisDsp_ = true;
    }
  }
  return true;
}

// Converts studio-range YCbCr to opaque 0xAARRGGBB using BT.601 coefficients in 8.8 fixed point,
// cropping at pic_x, pic_y. For Y 235 with Cb and Cr 128, c is 219 and (298 * 219 + 128) >> 8 is
// 255 in each channel, so the pixel is white.
void Movie::convert(th_ycbcr_buffer buf, std::vector<uint32_t>& out) const {
  // A clear bit 0 of pixel_fmt halves chroma across and a clear bit 1 halves it down: 4:2:0 (0)
  // shifts both, 4:2:2 (2) only x, 4:4:4 (3) neither.
  int xdec = !(ti_.pixel_fmt & 1), ydec = !(ti_.pixel_fmt & 2);
  out.resize(static_cast<size_t>(width_) * height_);
  auto at = [](const th_img_plane& p, int x, int y) {
    x = std::clamp(x, 0, p.width - 1);
    y = std::clamp(y, 0, p.height - 1);
    return static_cast<int>(p.data[static_cast<ptrdiff_t>(y) * p.stride + x]);
  };
  auto clamp = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  for (int y = 0; y < height_; ++y) {
    int ly = static_cast<int>(ti_.pic_y) + y;
    uint32_t* row = &out[static_cast<size_t>(y) * width_];
    for (int x = 0; x < width_; ++x) {
      int lx = static_cast<int>(ti_.pic_x) + x;
      int c = at(buf[0], lx, ly) - 16;
      int d = at(buf[1], lx >> xdec, ly >> ydec) - 128;
      int e = at(buf[2], lx >> xdec, ly >> ydec) - 128;
      uint32_t r = clamp((298 * c + 409 * e + 128) >> 8);
      uint32_t g = clamp((298 * c - 100 * d - 208 * e + 128) >> 8);
      uint32_t b = clamp((298 * c + 516 * d + 128) >> 8);
      row[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
}

bool Movie::decodeVideoPacket(ogg_packet& op) {
  // Every packet is one frame; counting them (rather than trusting granule
  // positions, which a damaged file can send anywhere) keeps the clock sane.
  int r = th_decode_packetin(td_, &op, nullptr);
  if (r != 0 && r != TH_DUPFRAME) return false;
  long long index = lastIndex_ + 1;
  if (r == TH_DUPFRAME) {
    // Same picture again: only the length of the movie grows.
    std::lock_guard<std::mutex> lock(mu_);
    lastIndex_ = index;
    cv_.notify_all();
    return true;
  }
  th_ycbcr_buffer buf;
  if (th_decode_ycbcr_out(td_, buf) != 0) return false;
  Frame f;
  f.index = index;
  convert(buf, f.rgba);
  std::lock_guard<std::mutex> lock(mu_);
  lastIndex_ = index;
  frames_.push_back(std::move(f));
  cv_.notify_all();
  return true;
}

// Decodes one packet into srcL_ and srcR_, copying mono to both sides. It then resamples them into
// pending_ as interleaved 16-bit stereo at outRate_.
void Movie::decodeAudioPacket(ogg_packet& op) {
  if (vorbis_synthesis(&vb_, &op) != 0) return;  // a bad packet is only a gap in the sound
  vorbis_synthesis_blockin(&vd_, &vb_);
  float** pcm = nullptr;
  int n;
  while ((n = vorbis_synthesis_pcmout(&vd_, &pcm)) > 0) {
    const float* l = pcm[0];
    const float* r = vi_.channels > 1 ? pcm[1] : pcm[0];
    srcL_.insert(srcL_.end(), l, l + n);
    srcR_.insert(srcR_.end(), r, r + n);
    vorbis_synthesis_read(&vd_, n);
  }
  // Linear resampling to the device rate.
  double step = static_cast<double>(vi_.rate) / outRate_;
  auto s16 = [](float v) {
    float x = v * 32767.0f;
    return static_cast<int16_t>(x < -32768.0f ? -32768 : x > 32767.0f ? 32767 : static_cast<int>(x));
  };
  while (srcPos_ + 1 < static_cast<double>(srcL_.size())) {
    size_t i = static_cast<size_t>(srcPos_);
    float f = static_cast<float>(srcPos_ - static_cast<double>(i));
    pending_.push_back(s16(srcL_[i] + (srcL_[i + 1] - srcL_[i]) * f));
    pending_.push_back(s16(srcR_[i] + (srcR_[i + 1] - srcR_[i]) * f));
    srcPos_ += step;
  }
  // Whole consumed samples are dropped and srcPos_ keeps only its fraction: a position of 3.25
  // erases three samples and leaves 0.25.
  size_t used = std::min(static_cast<size_t>(srcPos_), srcL_.size());
  srcL_.erase(srcL_.begin(), srcL_.begin() + static_cast<ptrdiff_t>(used));
  srcR_.erase(srcR_.begin(), srcR_.begin() + static_cast<ptrdiff_t>(used));
  srcPos_ -= static_cast<double>(used);
}

// Moves as much of pending_ as fits under about half a second queued in the mixer.
void Movie::flushAudio() {
  if (pending_.empty()) return;
  int queued = audioQueueMovie(nullptr, 0);
  int room = outRate_ / 2 - queued;  // keep about half a second in the mixer
  if (room <= 0) return;
  // room and n count frames, and pending_ holds two values per frame. At 44100 Hz with 10000
  // frames queued, room is 12050.
  int n = std::min(room, static_cast<int>(pending_.size() / 2));
  audioQueueMovie(pending_.data(), n);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(n) * 2);
}

// Each pass feeds the mixer, then takes a ready video packet, then an audio packet, and reads a
// page only when a stream that wants more has none. When neither stream wants more, it waits up to
// 5 ms on cv_. It returns on stop_, on broken picture data, or once both streams are done and
// pending_ is empty.
void Movie::run() {
  ogg_packet op;
  ogg_page og;
  bool videoDone = false, audioDone = !vorbis_;
  while (!stop_) {
    if (vorbis_) flushAudio();
    bool wantVideo;
    {
      std::lock_guard<std::mutex> lock(mu_);
      wantVideo = !videoDone && frames_.size() < kFramesAhead;
    }
    bool wantAudio = !audioDone && pending_.size() < static_cast<size_t>(outRate_) * 2;
    if (wantVideo) {
      int r = ogg_stream_packetout(&to_, &op);
      if (r > 0) {
        if (!decodeVideoPacket(op)) {
          std::fprintf(stderr, "movie: broken picture data; stopping\n");
          failed_ = true;
          return;
        }
        continue;
      }
      if (r < 0) continue;  // a hole in the stream: carry on after it
    }
    if (wantAudio) {
      int r = ogg_stream_packetout(&vo_, &op);
      if (r > 0) {
        decodeAudioPacket(op);
        continue;
      }
      if (r < 0) continue;
    }
    if (wantVideo || wantAudio) {
      if (nextPage(og)) {
        pagein(og);
        continue;
      }
      // End of the file: whatever wanted more has ended.
      if (wantVideo) {
        videoDone = true;
        std::lock_guard<std::mutex> lock(mu_);
        videoEnded_ = true;
        cv_.notify_all();
      }
      if (wantAudio) audioDone = true;
      continue;
    }
    if (videoDone && audioDone && pending_.empty()) return;
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait_for(lock, std::chrono::milliseconds(5));
  }
}

// A second call is ignored. The device rate is read before the thread starts, and 44100 is used
// when the device reports none.
void Movie::play() {
  if (playing_) return;
  playing_ = true;
  startMs_ = nowMs();
  outRate_ = audioDeviceRate() > 0 ? audioDeviceRate() : 44100;
  thread_ = std::thread([this] { run(); });
}

// Computes elapsed ms x num / (den x 1000): at 30000/1001 after 1000 ms that is 29. A clock set
// back before startMs_ gives 0.
long long Movie::dueIndex() const {
  long long elapsed = static_cast<long long>(nowMs()) - startMs_;
  if (elapsed < 0) elapsed = 0;
  return elapsed * fpsNum_ / (fpsDen_ * 1000);
}

// Takes every queued picture that is due, keeping only the latest in current_, so late pictures
// are skipped rather than shown late. On a test's clock it waits for the decoder, but gives up
// after 10 real seconds or when the video ends or fails.
void Movie::advance() {
  const long long due = dueIndex();
  // On a test's clock time runs far faster than the decoder: wait for the
  // due frame, so the movie lasts as many frames on every machine.
  const bool waitForDue = virtualClockOn();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::unique_lock<std::mutex> lock(mu_);
  bool took = false;
  for (;;) {
    while (!frames_.empty() && frames_.front().index <= due) {
      current_.swap(frames_.front().rgba);
      frames_.pop_front();
      took = true;
    }
    if (!waitForDue || lastIndex_ >= due || videoEnded_ || failed_ || stop_ ||
        std::chrono::steady_clock::now() > giveUp) {
      break;
    }
    cv_.notify_all();  // the decoder may be waiting for room
    cv_.wait_for(lock, std::chrono::milliseconds(20));
  }
  if (took) {
    fresh_ = true;
    cv_.notify_all();
  }
}

int Movie::state() {
  if (!playing_ || failed_) return 0;
  advance();
  std::lock_guard<std::mutex> lock(mu_);
  // The last picture keeps its full slot. With lastIndex_ 99 at 30 pictures a second, the state
  // turns 0 once dueIndex reaches 100, about 3.33 s after play.
  bool ended = videoEnded_ && frames_.empty() && dueIndex() > lastIndex_;
  return ended ? 0 : 1;
}

bool Movie::frame(int& width, int& height, std::vector<uint32_t>& rgba) {
  if (!playing_) return false;
  advance();
  if (!fresh_ || current_.empty()) return false;
  fresh_ = false;
  width = width_;
  height = height_;
  rgba = current_;
  return true;
}

}  // namespace

// A failed open warns once per distinct path and returns 0. Ids count up from 1 and are never
// reused.
int open(const char* gamePath) {
  if (!gamePath) return 0;
  auto m = std::make_unique<Movie>();
  if (!m->open(gamePath)) {
    warnOnce("movie " + dxNativePath(gamePath) + ": cannot open or not an Ogg Theora movie");
    return 0;
  }
  int id = ++lastId;
  movies()[id] = std::move(m);
  return id;
}

// The mixer's queue holds one movie's sound, so starting a different movie clears what the
// previous one queued.
void play(int id) {
  if (Movie* m = find(id)) {
    if (soundOwner && soundOwner != id) audioClearMovie();
    soundOwner = id;
    m->play();
  }
}

int state(int id) {
  Movie* m = find(id);
  return m ? m->state() : 0;
}

bool frame(int id, int& width, int& height, std::vector<uint32_t>& rgba) {
  Movie* m = find(id);
  return m && m->frame(width, height, rgba);
}

void size(int id, int& width, int& height) {
  Movie* m = find(id);
  width = m ? m->width() : 0;
  height = m ? m->height() : 0;
}

// The thread is joined before the mixer's queue is cleared, so nothing can be queued again after
// the clear.
void close(int id) {
  auto it = movies().find(id);
  if (it == movies().end()) return;
  std::unique_ptr<Movie> m = std::move(it->second);
  movies().erase(it);
  m.reset();  // joins the movie thread
  if (soundOwner == id) {
    audioClearMovie();
    soundOwner = 0;
  }
}

void closeAll() {
  while (!movies().empty()) close(movies().begin()->first);
}

}  // namespace platform::movie

// Returns -1 when the picture handle was not opened from an .ogv file; otherwise it starts
// playback and returns 0.
int dxPlayMovie(int handle, int playType, int) {
  int id = platform::movieIdOfImage(handle);
  if (!id) return -1;
  platform::movie::play(id);
  return 0;
}

int dxGetMovieState(int handle) {
  int id = platform::movieIdOfImage(handle);
  return id ? platform::movie::state(id) : 0;
}
