// PNG (libpng) and JPEG (libjpeg) decoding from memory, and the HSB filter.
#include "platform/picture_codec.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dx.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace platform {

namespace {

// ------------------------------------------------------------------ PNG

struct PngSource {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

void pngRead(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > src->size - src->pos) png_error(png, "truncated");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

void pngError(png_structp png, png_const_charp msg) {
  auto* err = static_cast<std::string*>(png_get_error_ptr(png));
  if (err) *err = msg ? msg : "png error";
  png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

thread_local size_t pngPeakAllocation = 0;

// libpng's allocations, the largest counted so a test can see that a lying
// header cost nothing; anything above the chunk limit plus a row of the
// largest picture is refused outright.
png_voidp pngMalloc(png_structp, png_alloc_size_t size) {
  // libpng sizes a text chunk's buffer from its claimed length without
  // checking it against the chunk limit: refused here, before any memory.
  if (size > kMaxPngChunkBytes + static_cast<size_t>(kMaxPictureSide) * 8 + 4096) return nullptr;
  if (size > pngPeakAllocation) pngPeakAllocation = size;
  return std::malloc(size);
}

void pngFree(png_structp, png_voidp p) { std::free(p); }

bool decodePng(const unsigned char* data, size_t size, Pixels& out, std::string& error) {
  pngPeakAllocation = 0;
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning, nullptr,
                                             pngMalloc, pngFree);
  if (!png) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  PngSource src{data, size, 0};
  // Rows live outside the setjmp frame so a longjmp cannot skip their cleanup.
  std::vector<png_bytep> rows;
  Pixels result;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (error.empty()) error = "corrupt png";
    return false;
  }
  png_set_read_fn(png, &src, pngRead);
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  // Every chunk kept in memory is refused above the limit before libpng
  // allocates it (a text chunk may claim 2 GB in a 44-byte file).
  png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
  png_set_chunk_cache_max(png, 128);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info);
  png_uint_32 h = png_get_image_height(png, info);
  int depth = png_get_bit_depth(png, info);
  int type = png_get_color_type(png, info);
  if (w == 0 || h == 0 || w > (png_uint_32)kMaxPictureSide || h > (png_uint_32)kMaxPictureSide) {
    png_error(png, "bad size");
  }
  if ((long long)w * h > kMaxPicturePixels) png_error(png, "picture larger than 4096 x 4096 pixels");
  // Deflate cannot shrink data by much more than 1000:1, so a header that
  // claims far more pixels than the bytes could hold is a lie.
  if ((double)w * h * 4 > (double)size * 1100.0 + (1 << 20)) png_error(png, "implausible size");
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Little-endian uint32 0xAARRGGBB is B,G,R,A in memory.
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != (size_t)w * 4) png_error(png, "unexpected row size");
  result.width = (int)w;
  result.height = (int)h;
  result.argb.assign((size_t)w * h, 0);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(result.argb.data() + (size_t)y * w);
  }
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  for (uint32_t p : result.argb) {
    if ((p >> 24) != 0xFF) {
      result.hasAlpha = true;
      break;
    }
  }
  out = std::move(result);
  return true;
}

// ----------------------------------------------------------------- JPEG

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

void jpegOutput(j_common_ptr) {}

bool decodeJpeg(const unsigned char* data, size_t size, Pixels& out, std::string& error) {
  jpeg_decompress_struct cinfo;
  JpegError jerr;
  std::memset(&cinfo, 0, sizeof cinfo);
  jerr.message[0] = 0;
  cinfo.err = jpeg_std_error(&jerr.mgr);
  jerr.mgr.error_exit = jpegErrorExit;
  jerr.mgr.output_message = jpegOutput;
  Pixels result;
  std::vector<unsigned char> row;
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&cinfo);
    error = jerr.message[0] ? jerr.message : "corrupt jpeg";
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), (unsigned long)size);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    error = "no jpeg header";
    return false;
  }
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > (JDIMENSION)kMaxPictureSide ||
      cinfo.image_height > (JDIMENSION)kMaxPictureSide) {
    jpeg_destroy_decompress(&cinfo);
    error = "bad size";
    return false;
  }
  if ((long long)cinfo.image_width * cinfo.image_height > kMaxPicturePixels) {
    jpeg_destroy_decompress(&cinfo);
    error = "picture larger than 4096 x 4096 pixels";
    return false;
  }
  // Even a flat JPEG spends a few bits per 8 x 8 block: refuse headers that
  // claim far more pixels than the bytes could hold.
  if ((double)cinfo.image_width * cinfo.image_height * 3 > (double)size * 2000.0 + (1 << 20)) {
    jpeg_destroy_decompress(&cinfo);
    error = "implausible size";
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    error = "unsupported jpeg colour";
    return false;
  }
  const int w = (int)cinfo.output_width;
  const int h = (int)cinfo.output_height;
  result.width = w;
  result.height = h;
  result.argb.assign((size_t)w * h, 0xFF000000u);
  row.resize((size_t)w * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rp = row.data();
    const int y = (int)cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, &rp, 1) != 1) break;
    uint32_t* dst = result.argb.data() + (size_t)y * w;
    for (int x = 0; x < w; ++x) {
      dst[x] = 0xFF000000u | ((uint32_t)row[x * 3] << 16) | ((uint32_t)row[x * 3 + 1] << 8) | row[x * 3 + 2];
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  out = std::move(result);
  return true;
}

// ------------------------------------------------------------------ HSL

void rgbToHsl(double r, double g, double b, double& h, double& s, double& l) {
  const double mx = std::max(r, std::max(g, b));
  const double mn = std::min(r, std::min(g, b));
  l = (mx + mn) / 2;
  if (mx == mn) {
    h = 0;
    s = 0;
    return;
  }
  const double d = mx - mn;
  s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == r) {
    h = (g - b) / d + (g < b ? 6 : 0);
  } else if (mx == g) {
    h = (b - r) / d + 2;
  } else {
    h = (r - g) / d + 4;
  }
  h *= 60;
}

double hueToChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

void hslToRgb(double h, double s, double l, double& r, double& g, double& b) {
  if (s <= 0) {
    r = g = b = l;
    return;
  }
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double p = 2 * l - q;
  const double hh = h / 360.0;
  r = hueToChannel(p, q, hh + 1.0 / 3);
  g = hueToChannel(p, q, hh);
  b = hueToChannel(p, q, hh - 1.0 / 3);
}

int toByte(double v) {
  int i = (int)std::lround(v * 255.0);
  return i < 0 ? 0 : (i > 255 ? 255 : i);
}

}  // namespace

size_t lastPngPeakAllocation() { return pngPeakAllocation; }

namespace {
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool isPng(const unsigned char* data, size_t size) {
  return data && size >= 8 && std::memcmp(data, kPngSignature, 8) == 0;
}
bool isJpeg(const unsigned char* data, size_t size) {
  return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}
unsigned be16(const unsigned char* p) { return (unsigned)p[0] << 8 | p[1]; }
}  // namespace

bool looksLikePicture(const unsigned char* data, size_t size) {
  return isPng(data, size) || isJpeg(data, size);
}

bool pictureHeaderSize(const unsigned char* data, size_t size, long long& width, long long& height) {
  if (isPng(data, size)) {
    // The first chunk is IHDR: width and height as big-endian 32-bit values.
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    width = (long long)be16(data + 16) << 16 | be16(data + 18);
    height = (long long)be16(data + 20) << 16 | be16(data + 22);
    return true;
  }
  if (!isJpeg(data, size)) return false;
  // Segments up to the frame header (SOFn), which holds the size.
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return false;
    const unsigned char marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // no frame header before the data
    const size_t length = be16(data + at + 2);
    if (length < 2) return false;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > size) return false;
      height = be16(data + at + 5);
      width = be16(data + at + 7);
      return true;
    }
    at += 2 + length;
  }
  return false;
}

bool decodePicture(const unsigned char* data, size_t size, Pixels& out, std::string& error) {
  if (isPng(data, size)) {
    return decodePng(data, size, out, error);
  }
  if (isJpeg(data, size)) {
    return decodeJpeg(data, size, out, error);
  }
  error = "not a PNG or JPEG picture";
  return false;
}

void applyHsb(uint32_t* argb, int stride, int width, int height, int hueMode, int hue, int saturation,
              int brightness) {
  // Brightness works in 1/256 steps of the 0..255 parameter.
  // Beyond +-255 it would push channels out of their byte.
  const int step = std::clamp((int)((double)brightness / 255.0 * 256.0), -256, 256);
  // A turn beyond half a circle is clamped to half a circle.
  const int turn = hue < -180 ? -180 : (hue > 180 ? 180 : hue);
  double satFactor = 1.0;
  if (saturation < 0) {
    satFactor = 1.0 + saturation / 255.0;
    if (satFactor < 0) satFactor = 0;
  } else if (saturation > 0) {
    satFactor = 1.0 + 5.0 * saturation / 255.0;
  }
  const bool touchHs = hueMode == HUE_ABSOLUTE || turn != 0 || saturation != 0;
  for (int y = 0; y < height; ++y) {
    uint32_t* row = argb + (size_t)y * stride;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      int c[3] = {(int)((p >> 16) & 0xFF), (int)((p >> 8) & 0xFF), (int)(p & 0xFF)};
      if (step < 0) {
        for (int& v : c) v = v * (step + 256) / 256;
      } else if (step > 0) {
        for (int& v : c) v = v + (255 - v) * step / 256;
      }
      if (touchHs) {
        double h, s, l;
        rgbToHsl(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, h, s, l);
        if (hueMode == HUE_ABSOLUTE) {
          h = std::fmod((double)hue, 360.0);
        } else {
          h = std::fmod(h + turn, 360.0);
        }
        if (h < 0) h += 360.0;
        s = std::min(1.0, s * satFactor);
        double r, g, b;
        hslToRgb(h, s, l, r, g, b);
        c[0] = toByte(r);
        c[1] = toByte(g);
        c[2] = toByte(b);
      }
      row[x] = (p & 0xFF000000u) | ((uint32_t)c[0] << 16) | ((uint32_t)c[1] << 8) | (uint32_t)c[2];
    }
  }
}

}  // namespace platform
