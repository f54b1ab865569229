// lmr_printview: what the printer was sent, as pictures. Reads a captured
// print job (the file LMR_PRINTER names) and writes one RGB PNG per copy,
// in the raster's orientation: 640 x 480 for landscape, 480 x 640 for
// portrait. Each plane's bytes are turned back into colour values by
// inverting its ink table; the blue, green and red values are then the
// pixel's colour, as the printer's conversion made them.
//
//   lmr_printview JOB [PREFIX]   writes PREFIX-1.png, PREFIX-2.png, ...
//
// PREFIX defaults to JOB without its extension. A file holding several
// jobs one after another (LMR_PRINTER is appended to) gives every copy of
// each in turn. Exit status 0 when every copy was written, 1 when the file
// cannot be read, holds no job, or ends inside a copy (the copies before it
// are written), 2 for a wrong command line.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/durable_file.h"
#include "print/ink_tables.h"
#include "print/printer.h"

namespace {

using lmr::kInkTables;
using lmr::kPrintPlanes;

using Bytes = std::vector<uint8_t>;

// Byte sent -> colour value: the middle of the values the table gives
// that byte for, or of those giving the nearest byte where it gives none.
struct Inverse {
  uint8_t value[kPrintPlanes][256];
};

Inverse InvertInkTables() {
  Inverse inv{};
  for (int p = 0; p < kPrintPlanes; ++p)
    for (int b = 0; b < 256; ++b) {
      int best = 256, first = 0, last = 0;
      for (int v = 0; v < 256; ++v) {
        const int d = std::abs(kInkTables[p][v] - b);
        if (d < best) {
          best = d;
          first = last = v;
        } else if (d == best) {
          last = v;
        }
      }
      inv.value[p][b] = static_cast<uint8_t>((first + last) / 2);
    }
  return inv;
}

bool ReadAll(const char* path, Bytes& out) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
    out.insert(out.end(), chunk, chunk + n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

// libpng reports errors by longjmp; nothing here needs unwinding.
bool WriteRgbPng(const std::string& path, const Bytes& rgb, int width, int height) {
  lmr::SpareBeside spare(path);
  std::FILE* f = spare.file();
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgb.data() + static_cast<size_t>(y) * 3 * width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return spare.Commit();
}

struct Raster {
  int width = 0;
  int height = 0;
  size_t headerSize = 0;
};

// The header at `at`: its tagged fields, the "A" field telling the
// direction. False when there is none or it names no direction.
bool ReadHeader(const Bytes& job, size_t at, Raster& r) {
  if (job.size() - at < 5 || job[at] != 'Z' || job[at + 1] != 'P' || job[at + 2] != 'X' ||
      job[at + 3] != ' ')
    return false;
  const size_t fields = job[at + 4];
  r.headerSize = 5 + 8 * fields;
  if (job.size() - at < r.headerSize) return false;
  int direction = -1;
  for (size_t i = 0; i < fields; ++i)
    if (job[at + 5 + 8 * i] == 'A') direction = job[at + 6 + 8 * i];
  if (direction == lmr::kLandscapeMark) {
    r.width = lmr::kRasterLong;
    r.height = lmr::kRasterShort;
  } else if (direction == lmr::kPortraitMark) {
    r.width = lmr::kRasterShort;
    r.height = lmr::kRasterLong;
  } else {
    return false;
  }
  return true;
}

// The three planes of one copy from `planes` on, as RGB rows.
Bytes Picture(const Bytes& job, size_t planes, const Raster& r, const Inverse& inv) {
  const size_t area = static_cast<size_t>(r.width) * r.height;
  const uint8_t* blue = job.data() + planes;
  const uint8_t* green = blue + area;
  const uint8_t* red = green + area;
  Bytes rgb(3 * area);
  for (size_t i = 0; i < area; ++i) {
    rgb[3 * i] = inv.value[lmr::kRedPlane][red[i]];
    rgb[3 * i + 1] = inv.value[lmr::kGreenPlane][green[i]];
    rgb[3 * i + 2] = inv.value[lmr::kBluePlane][blue[i]];
  }
  return rgb;
}

std::string DefaultPrefix(const std::string& job) {
  const size_t slash = job.find_last_of('/');
  const size_t dot = job.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    return job;
  return job.substr(0, dot);
}

// Writes the copy at `at` as PREFIX-N.png and moves `at` past it; false,
// told on standard error, when it is no copy or cannot be written.
bool WriteCopy(const char* path, const Bytes& job, const std::string& prefix, const Inverse& inv,
               int copy, size_t& at) {
  Raster r;
  if (!ReadHeader(job, at, r)) {
    std::fprintf(stderr, "lmr_printview: %s: no print header at byte %zu (copy %d)\n", path, at,
                 copy);
    return false;
  }
  const size_t size = r.headerSize + 3 * static_cast<size_t>(r.width) * r.height;
  if (job.size() - at < size) {
    std::fprintf(stderr, "lmr_printview: %s: the job ends inside copy %d\n", path, copy);
    return false;
  }
  const std::string out = prefix + "-" + std::to_string(copy) + ".png";
  if (!WriteRgbPng(out, Picture(job, at + r.headerSize, r, inv), r.width, r.height)) {
    std::fprintf(stderr, "lmr_printview: cannot write %s\n", out.c_str());
    return false;
  }
  std::printf("%s: %s, %d x %d\n", out.c_str(), r.width > r.height ? "landscape" : "portrait",
              r.width, r.height);
  at += size;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: lmr_printview JOB [PREFIX]\n"
                         "  writes each copy of the print job JOB as PREFIX-N.png\n");
    return 2;
  }
  const char* path = argv[1];
  const std::string prefix = argc == 3 ? argv[2] : DefaultPrefix(path);
  Bytes job;
  if (!ReadAll(path, job)) {
    std::fprintf(stderr, "lmr_printview: cannot read %s\n", path);
    return 1;
  }
  const Inverse inv = InvertInkTables();
  int copy = 0;
  for (size_t at = 0; at < job.size();)
    if (!WriteCopy(path, job, prefix, inv, ++copy, at)) return 1;
  if (copy == 0) {
    std::fprintf(stderr, "lmr_printview: %s holds no print job\n", path);
    return 1;
  }
  return 0;
}
