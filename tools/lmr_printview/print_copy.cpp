#include "tools/lmr_printview/print_job.h"

#include <cstdlib>

#include "print/ink_tables.h"
#include "print/printer.h"

// A copy read back into colour, apart from the PNG writing, so that a
// build without libpng (the web page's) can show copies too.
namespace lmr::printview {
namespace {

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

}  // namespace

bool ReadHeader(const uint8_t* bytes, size_t size, Raster& r) {
  if (size < 5 || bytes[0] != 'Z' || bytes[1] != 'P' || bytes[2] != 'X' || bytes[3] != ' ')
    return false;
  const size_t fields = bytes[4];
  r.headerSize = 5 + 8 * fields;
  if (size < r.headerSize) return false;
  int direction = -1;
  for (size_t i = 0; i < fields; ++i)
    if (bytes[5 + 8 * i] == 'A') direction = bytes[6 + 8 * i];
  if (direction == kLandscapeMark) {
    r.width = kRasterLong;
    r.height = kRasterShort;
  } else if (direction == kPortraitMark) {
    r.width = kRasterShort;
    r.height = kRasterLong;
  } else {
    return false;
  }
  return true;
}

Bytes Picture(const uint8_t* planes, const Raster& r) {
  static const Inverse inv = InvertInkTables();
  const size_t area = static_cast<size_t>(r.width) * r.height;
  const uint8_t* blue = planes;
  const uint8_t* green = blue + area;
  const uint8_t* red = green + area;
  Bytes rgb(3 * area);
  for (size_t i = 0; i < area; ++i) {
    rgb[3 * i] = inv.value[kRedPlane][red[i]];
    rgb[3 * i + 1] = inv.value[kGreenPlane][green[i]];
    rgb[3 * i + 2] = inv.value[kBluePlane][blue[i]];
  }
  return rgb;
}

}  // namespace lmr::printview
