// Ogg Theora + Vorbis writer for the content tools (the ending movie).
#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/encode.h"

namespace encode {
namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// One finished Ogg page, kept with the time it ends at so the two streams
// can be interleaved in time order.
struct Page {
  // Seconds at which the page ends; header pages carry -1 and are written before any timed page.
  double time;
  std::vector<unsigned char> bytes;
};

// Copies the page's header and body, since libogg reuses those buffers on the next pageout or
// flush.
void keep(std::vector<Page>& pages, const ogg_page& og, double time) {
  Page p;
  p.time = time;
  p.bytes.assign(og.header, og.header + og.header_len);
  p.bytes.insert(p.bytes.end(), og.body, og.body + og.body_len);
  pages.push_back(std::move(p));
}

unsigned char clamp255(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

// BT.601 studio range, the space Theora decoders assume. The padding past
// the picture repeats its last row and column.
void toYCbCr(const std::vector<uint32_t>& rgba, int width, int height, int frameW, int frameH,
             std::vector<unsigned char>& y, std::vector<unsigned char>& cb, std::vector<unsigned char>& cr) {
  const uint32_t* px = rgba.data();
  for (int j = 0; j < frameH; ++j) {
    // Rows and columns past the picture reuse the last real one: with height 90 and frameH 96,
    // rows 90 to 95 all read row 89.
    const uint32_t* row = px + static_cast<size_t>(j < height ? j : height - 1) * width;
    unsigned char* out = y.data() + static_cast<size_t>(j) * frameW;
    for (int i = 0; i < frameW; ++i) {
      uint32_t p = row[i < width ? i : width - 1];
      int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      // Luma in 16..235: black gives 16 and white gives ((220 * 255 + 128) >> 8) + 16 = 235.
      out[i] = static_cast<unsigned char>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    }
  }
  // 4:2:0: each chroma sample covers a 2 x 2 block, so both chroma planes are half size each way.
  int cw = frameW / 2, ch = frameH / 2;
  for (int j = 0; j < ch; ++j) {
    const uint32_t* row0 = px + static_cast<size_t>(std::min(j * 2, height - 1)) * width;
    const uint32_t* row1 = px + static_cast<size_t>(std::min(j * 2 + 1, height - 1)) * width;
    unsigned char* outB = cb.data() + static_cast<size_t>(j) * cw;
    unsigned char* outR = cr.data() + static_cast<size_t>(j) * cw;
    for (int i = 0; i < cw; ++i) {
      int x0 = std::min(i * 2, width - 1), x1 = std::min(i * 2 + 1, width - 1);
      // The four pixels of the block, clamped to the picture like the luma rows, are averaged.
      uint32_t q[4] = {row0[x0], row0[x1], row1[x0], row1[x1]};
      int r = 0, g = 0, b = 0;
      for (uint32_t p : q) {
        r += (p >> 16) & 255;
        g += (p >> 8) & 255;
        b += p & 255;
      }
      r >>= 2;
      g >>= 2;
      b >>= 2;
      // For grey the weights sum to zero, so any r = g = b gives 128 in both planes.
      outB[i] = clamp255(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
      outR[i] = clamp255(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
  }
}

}  // namespace

bool writeOgv(const std::string& path, int width, int height, int fps, int frameCount,
              const std::function<void(int, std::vector<uint32_t>&)>& frame, int sampleRate,
              const std::vector<int16_t>& audio) {
  // Sides up to 4096, and at least one frame at a positive rate; anything else writes nothing.
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || fps <= 0 || frameCount <= 0) return false;
  bool withSound = sampleRate > 0 && !audio.empty();

  // --- video set-up
  th_info ti;
  th_info_init(&ti);
  // Theora frames are whole 16-pixel blocks: width 1000 gives 1015 & ~15 = 1008, and the picture
  // fields mark the 1000 shown.
  ti.frame_width = static_cast<ogg_uint32_t>((width + 15) & ~15);
  ti.frame_height = static_cast<ogg_uint32_t>((height + 15) & ~15);
  ti.pic_width = static_cast<ogg_uint32_t>(width);
  ti.pic_height = static_cast<ogg_uint32_t>(height);
  ti.pic_x = 0;
  ti.pic_y = 0;
  ti.fps_numerator = static_cast<ogg_uint32_t>(fps);
  ti.fps_denominator = 1;
  ti.aspect_numerator = 1;
  ti.aspect_denominator = 1;
  ti.colorspace = TH_CS_UNSPECIFIED;
  ti.pixel_fmt = TH_PF_420;
  ti.target_bitrate = 0;
  ti.quality = 24;
  // Granule positions keep 6 bits for frames since the last keyframe, so keyframes come at most 64
  // frames apart.
  ti.keyframe_granule_shift = 6;
  th_enc_ctx* te = th_encode_alloc(&ti);
  th_info_clear(&ti);
  if (!te) return false;
  int splevel = 0;
  if (th_encode_ctl(te, TH_ENCCTL_GET_SPLEVEL_MAX, &splevel, sizeof splevel) == 0)
    th_encode_ctl(te, TH_ENCCTL_SET_SPLEVEL, &splevel, sizeof splevel);  // fastest

  ogg_stream_state to, vo;
  ogg_stream_init(&to, 0x5468);  // fixed serials: the same bytes every run
  ogg_stream_init(&vo, 0x566f);
  std::vector<unsigned char> out;
  std::vector<Page> videoPages, audioPages;
  ogg_page og;
  ogg_packet op;
  bool ok = true;

  th_comment tc;
  th_comment_init(&tc);
  bool first = true;
  // Each call yields the next header packet and 0 after the last; all but the first wait in the
  // stream until the flush below.
  while (th_encode_flushheader(te, &tc, &op) > 0) {
    ogg_stream_packetin(&to, &op);
    if (first) {
      // The first header alone on the beginning-of-stream page.
      while (ogg_stream_flush(&to, &og) > 0) keep(videoPages, og, -1);
      first = false;
    }
  }
  th_comment_clear(&tc);

  // --- sound set-up
  vorbis_info vi;
  vorbis_comment vc;
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_info_init(&vi);
  vorbis_comment_init(&vc);
  if (withSound) {
    // Mono Vorbis at quality 0.1; if the encoder refuses the rate, the movie goes on without
    // sound.
    if (vorbis_encode_init_vbr(&vi, 1, sampleRate, 0.1f) != 0) {
      withSound = false;
    } else {
      vorbis_analysis_init(&vd, &vi);
      vorbis_block_init(&vd, &vb);
      ogg_packet h0, h1, h2;
      vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
      // The identification header alone forms the audio beginning-of-stream page; the comment and
      // setup headers follow with the other headers.
      ogg_stream_packetin(&vo, &h0);
      while (ogg_stream_flush(&vo, &og) > 0) keep(audioPages, og, -1);
      ogg_stream_packetin(&vo, &h1);
      ogg_stream_packetin(&vo, &h2);
    }
  }

  // Beginning-of-stream pages first, then the remaining headers, then data.
  for (auto* pages : {&videoPages, &audioPages}) {
    for (auto& p : *pages) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    pages->clear();
  }
  while (ogg_stream_flush(&to, &og) > 0) keep(videoPages, og, -1);
  if (withSound)
    while (ogg_stream_flush(&vo, &og) > 0) keep(audioPages, og, -1);
  for (auto* pages : {&videoPages, &audioPages}) {
    for (auto& p : *pages) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    pages->clear();
  }

  // --- video data
  int fw = (width + 15) & ~15, fh = (height + 15) & ~15;
  std::vector<uint32_t> pixels;
  std::vector<unsigned char> y(static_cast<size_t>(fw) * fh), cb(static_cast<size_t>(fw / 2) * (fh / 2)),
      cr(cb.size());
  double lastVideo = 0;
  for (int i = 0; i < frameCount && ok; ++i) {
    // Each frame starts as opaque black, so pixels the callback leaves untouched come out black.
    pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    frame(i, pixels);
    // The callback may resize the vector; too few pixels for the picture stops the encode.
    if (pixels.size() < static_cast<size_t>(width) * height) {
      ok = false;
      break;
    }
    toYCbCr(pixels, width, height, fw, fh, y, cb, cr);
    th_ycbcr_buffer buf;
    buf[0] = {fw, fh, fw, y.data()};
    buf[1] = {fw / 2, fh / 2, fw / 2, cb.data()};
    buf[2] = {fw / 2, fh / 2, fw / 2, cr.data()};
    if (th_encode_ycbcr_in(te, buf) != 0) {
      ok = false;
      break;
    }
    // Nonzero on the final frame so the encoder marks its last packet as the end of the stream.
    int last = i == frameCount - 1;
    while (th_encode_packetout(te, last, &op) > 0) ogg_stream_packetin(&to, &op);
    while (ogg_stream_pageout(&to, &og) > 0) {
      // pageout hands over a page only once it is full; each is stamped with the time its granule
      // position gives.
      lastVideo = th_granule_time(te, ogg_page_granulepos(&og));
      keep(videoPages, og, lastVideo);
    }
  }
  // The flush pushes out the partly filled last page; a page whose granule position gives a
  // negative time keeps the previous time.
  while (ogg_stream_flush(&to, &og) > 0) {
    double t = th_granule_time(te, ogg_page_granulepos(&og));
    if (t >= 0) lastVideo = t;
    keep(videoPages, og, lastVideo);
  }
  th_encode_free(te);

  // --- sound data
  if (withSound) {
    double lastAudio = 0;
    // Samples are handed to Vorbis 4096 at a time; a shorter last chunk takes the rest.
    const size_t chunk = 4096;
    // Turns every block Vorbis has ready into packets, then takes pages: only full ones while
    // feeding, every remaining one when flush is true.
    auto drain = [&](bool flush) {
      while (vorbis_analysis_blockout(&vd, &vb) == 1) {
        vorbis_analysis(&vb, nullptr);
        vorbis_bitrate_addblock(&vb);
        while (vorbis_bitrate_flushpacket(&vd, &op)) ogg_stream_packetin(&vo, &op);
      }
      while ((flush ? ogg_stream_flush(&vo, &og) : ogg_stream_pageout(&vo, &og)) > 0) {
        double t = vorbis_granule_time(&vd, ogg_page_granulepos(&og));
        if (t >= 0) lastAudio = t;
        keep(audioPages, og, lastAudio);
      }
    };
    for (size_t at = 0; at < audio.size(); at += chunk) {
      size_t n = std::min(chunk, audio.size() - at);
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      // int16 to float in -1..1: -32768 becomes -1.0 and 16384 becomes 0.5.
      for (size_t i = 0; i < n; ++i) buffer[0][i] = audio[at + i] / 32768.0f;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      drain(false);
    }
    // Writing 0 samples marks the end of input so the last blocks can be produced.
    vorbis_analysis_wrote(&vd, 0);
    drain(true);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
  }
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  ogg_stream_clear(&to);
  ogg_stream_clear(&vo);
  // A failed encode returns here, before the path is opened, so no file is created or truncated.
  if (!ok) return false;

  // Interleave by time, video first on ties.
  size_t a = 0, v = 0;
  // Merges the two time-ordered lists as in a merge sort; once one list is used up the rest of the
  // other is copied out.
  while (a < audioPages.size() || v < videoPages.size()) {
    bool takeVideo =
        a >= audioPages.size() || (v < videoPages.size() && videoPages[v].time <= audioPages[a].time);
    auto& p = takeVideo ? videoPages[v++] : audioPages[a++];
    out.insert(out.end(), p.bytes.begin(), p.bytes.end());
  }
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  if (std::fwrite(out.data(), 1, out.size(), file.get()) != out.size()) return false;
  return std::fflush(file.get()) == 0;
}

}  // namespace encode
