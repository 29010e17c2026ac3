// PNG and JPEG writers for the content tools.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

// clang-format off
#include <jpeglib.h>  // needs FILE and size_t declared before it
// clang-format on

#include "platform/encode.h"

namespace encode {
namespace {

// Both sides must be 1 to 65535, and rgba must hold at least width * height pixels; any pixels
// past that are ignored.
bool validSize(int width, int height, const std::vector<uint32_t>& rgba) {
  return width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
         rgba.size() >= static_cast<size_t>(width) * static_cast<size_t>(height);
}

// Lets unique_ptr close the file on every return path, the early ones included.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& rgba) {
  if (!validSize(width, height, rgba)) return false;
  // RGBA bytes in row order; the simplified API writes no time stamp, so the
  // same pixels always give the same file.
  std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 4);
  // Each 0xAARRGGBB pixel becomes the bytes R, G, B, A: 0x80FF4020 gives FF 40 20 80.
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
    uint32_t p = rgba[i];
    bytes[i * 4 + 0] = static_cast<unsigned char>(p >> 16);
    bytes[i * 4 + 1] = static_cast<unsigned char>(p >> 8);
    bytes[i * 4 + 2] = static_cast<unsigned char>(p);
    bytes[i * 4 + 3] = static_cast<unsigned char>(p >> 24);
  }
  png_image image;
  // The simplified API needs the struct zeroed apart from version, width, height and format.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means the rows are packed, width * 4 bytes each; no colour map is passed.
  if (!png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr)) {
    std::fprintf(stderr, "writePng %s: %s\n", path.c_str(), image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

bool writeJpeg(const std::string& path, int width, int height, const std::vector<uint32_t>& rgba,
               int quality) {
  if (!validSize(width, height, rgba)) return false;
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);  // errors exit; only our own pixels reach here
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file.get());
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  // Three components: the alpha byte of each pixel is dropped.
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the colour fields are set before it.
  jpeg_set_defaults(&cinfo);
  // Quality is held to 1..100, so 0 becomes 1 and 150 becomes 100; TRUE limits the quantisation
  // tables to baseline values.
  jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  // One row at a time: next_scanline advances with each written line and picks the source row.
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* src = &rgba[static_cast<size_t>(cinfo.next_scanline) * width];
    for (int x = 0; x < width; ++x) {
      row[x * 3 + 0] = static_cast<unsigned char>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<unsigned char>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<unsigned char>(src[x]);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // A stdio error on the file during compression makes the write fail.
  return std::ferror(file.get()) == 0;
}

}  // namespace encode
