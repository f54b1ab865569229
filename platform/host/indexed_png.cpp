/*
 * Carries pictures between arrays of one-byte palette indices and PNG files through libpng, and
 * turns a machine's page into such an array. The public read and write functions own the FILE and
 * close it whatever the outcome, while WriteRows and ReadRows own the libpng structures and free
 * them on success and on error. Saving a page chains the rest: PageIndices gathers the planes,
 * WidenPalette scales the colours and WriteIndexedPng stores both.
 */
#include "platform/host/indexed_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace lmr {
namespace {

// libpng reports errors by longjmp; the functions that setjmp keep only
// trivial locals, so nothing is skipped when it jumps.
bool WriteRows(std::FILE* file, const uint8_t* pixels, int w, int h, const uint8_t (*rgb)[3],
               int n) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp gives 0 at first; an error in a later libpng call comes back here with a nonzero value,
  // and the structures are freed. If info is null, setjmp is skipped and png alone is left to
  // free.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_color colours[256];
  for (int k = 0; k < n; ++k) colours[k] = {rgb[k][0], rgb[k][1], rgb[k][2]};
  png_init_io(png, file);
  // Eight bits an index, even for 16 colours, so the caller's bytes go in as rows without packing.
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, n);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, pixels + static_cast<size_t>(y) * w);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool ReadRows(std::FILE* file, std::vector<uint8_t>& pixels, int& w, int& h,
              std::vector<std::array<uint8_t, 3>>& palette) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_colorp colours = nullptr;
  int n = 0;
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_PLTE(png, info, &colours, &n) == 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_packing(png);  // one byte per index whatever the bit depth
  w = static_cast<int>(png_get_image_width(png, info));
  h = static_cast<int>(png_get_image_height(png, info));
  // The outputs are filled before the rows are decoded, so after a false return they may hold part
  // of a picture.
  palette.resize(n);
  for (int k = 0; k < n; ++k) palette[k] = {colours[k].red, colours[k].green, colours[k].blue};
  pixels.resize(static_cast<size_t>(w) * h);
  // Gives 1 for a plain file and 7 for an interlaced one. Each pass goes over all rows in the same
  // buffer, adding to the pixels of the passes before, and the call must come before
  // png_read_update_info.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < h; ++y)
      png_read_row(png, pixels.data() + static_cast<size_t>(y) * w, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int w, int h,
                     const uint8_t (*rgb)[3], int n) {
  // Checked before fopen, whose "wb" would empty an existing file. The upper limit also keeps n
  // within the 256 colours WriteRows has room for.
  if (w <= 0 || h <= 0 || n < 1 || n > 256) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = WriteRows(file, pixels, w, h, rgb, n);
  // fclose stands first so that it runs even after a failed write. It also flushes the last bytes,
  // so a full disk may show only here.
  return std::fclose(file) == 0 && written;
}

bool ReadIndexedPng(const std::string& path, std::vector<uint8_t>& pixels, int& w, int& h,
                    std::vector<std::array<uint8_t, 3>>& palette) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  const bool read = ReadRows(file, pixels, w, h, palette);
  std::fclose(file);
  return read;
}

void PageIndices(Machine& m, int page, uint8_t* out) {
  const uint8_t* planes[kPlaneCount];
  for (int p = 0; p < kPlaneCount; ++p) planes[p] = m.Plane(page, p);
  for (int offset = 0; offset < kPlaneSize; ++offset) {
    for (int bit = 7; bit >= 0; --bit) {
      int c = 0;
      // Plane p gives bit p of the index, and bit 7 is the leftmost pixel. With that bit set in
      // planes 0 and 2 only, c becomes 1 | 4 = 5.
      for (int p = 0; p < kPlaneCount; ++p) c |= ((planes[p][offset] >> bit) & 1) << p;
      *out++ = static_cast<uint8_t>(c);
    }
  }
}

// 17 stretches 0..15 over the full byte range: 0 stays 0, 8 becomes 136 and 15 becomes 255. The
// mask drops higher bits, so the product fits a byte.
void WidenPalette(const uint8_t (*palette4)[3], uint8_t (*rgb)[3], int n) {
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) rgb[k][i] = static_cast<uint8_t>((palette4[k][i] & 15) * 17);
}

bool WritePagePng(const std::string& path, Machine& m, int page, const uint8_t (*palette4)[3]) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  PageIndices(m, page, pixels.data());
  uint8_t rgb[16][3];
  WidenPalette(palette4, rgb);
  return WriteIndexedPng(path, pixels.data(), kScreenWidth, kScreenHeight, rgb, 16);
}

}  // namespace lmr
