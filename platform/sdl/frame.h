// What the window shows: the shown page's colour numbers, their colours,
// where the 640 x 400 picture stands in a window of any size, which rows
// changed since the last frame, and the picture scaled into the window.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui/machine.h"

namespace lmr {

// Colour numbers (B + 2R + 4G + 8I) of a page given as its four planes,
// one byte a pixel, kScreenWidth x kScreenHeight.
inline void PlanesToColours(const uint8_t* const planes[kPlaneCount], uint8_t* out) {
  for (int offset = 0; offset < kPlaneSize; ++offset) {
    const unsigned b = planes[0][offset], r = planes[1][offset];
    const unsigned g = planes[2][offset], i = planes[3][offset];
    for (int bit = 7; bit >= 0; --bit)
      *out++ = static_cast<uint8_t>(((b >> bit) & 1) | ((r >> bit) & 1) << 1 |
                                    ((g >> bit) & 1) << 2 | ((i >> bit) & 1) << 3);
  }
}

// One row of the page, y from 0 to kScreenHeight - 1, as kScreenWidth
// colour numbers.
inline void PlaneRowToColours(const uint8_t* const planes[kPlaneCount], int y, uint8_t* out) {
  for (int offset = y * kPlaneBytesPerRow; offset < (y + 1) * kPlaneBytesPerRow; ++offset) {
    const unsigned b = planes[0][offset], r = planes[1][offset];
    const unsigned g = planes[2][offset], i = planes[3][offset];
    for (int bit = 7; bit >= 0; --bit)
      *out++ = static_cast<uint8_t>(((b >> bit) & 1) | ((r >> bit) & 1) << 1 |
                                    ((g >> bit) & 1) << 2 | ((i >> bit) & 1) << 3);
  }
}

// A 4-bit palette entry as opaque 0xAARRGGBB, each component x 17.
inline uint32_t Argb(const uint8_t rgb4[3]) {
  return 0xFF000000u | uint32_t(rgb4[0] & 15) * 17 << 16 | uint32_t(rgb4[1] & 15) * 17 << 8 |
         uint32_t(rgb4[2] & 15) * 17;
}

struct Rect {
  int x, y, w, h;
};

// The picture's place in an output of w x h pixels: the largest whole
// factor that fits, centred with black bars; an output smaller than the
// picture itself gets the largest picture of the same shape that fits.
inline Rect FitRect(int w, int h) {
  int pw, ph;
  const int factor = w / kScreenWidth < h / kScreenHeight ? w / kScreenWidth : h / kScreenHeight;
  if (factor >= 1) {
    pw = kScreenWidth * factor;
    ph = kScreenHeight * factor;
  } else if (w * kScreenHeight <= h * kScreenWidth) {
    pw = w;
    ph = w * kScreenHeight / kScreenWidth;
  } else {
    ph = h;
    pw = h * kScreenWidth / kScreenHeight;
  }
  if (pw < 1) pw = 1;
  if (ph < 1) ph = 1;
  return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

// The picture filling an output of w x h pixels: the largest picture of
// the same shape that fits, pixels square but of no whole size, centred.
inline Rect FillRect(int w, int h) {
  int pw = w, ph = w * kScreenHeight / kScreenWidth;
  if (ph > h) {
    ph = h;
    pw = h * kScreenWidth / kScreenHeight;
  }
  if (pw < 1) pw = 1;
  if (ph < 1) ph = 1;
  return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

inline Rect PictureRect(int w, int h, bool fill) { return fill ? FillRect(w, h) : FitRect(w, h); }

// Output pixel to screen pixel; outside the picture gives values beyond
// 0..639 / 0..399 (the pointer clamps them).
inline void OutputToScreen(const Rect& r, int ox, int oy, int& x, int& y) {
  auto scale = [](int v, int from, int size, int to) {
    const long d = long(v - from) * to;
    return static_cast<int>(d >= 0 ? d / size : -((-d + size - 1) / size));
  };
  x = scale(ox, r.x, r.w, kScreenWidth);
  y = scale(oy, r.y, r.h, kScreenHeight);
}

inline constexpr int kDefaultScale = 2;
inline constexpr int kMaxScale = 16;

// LMR_SCALE as a whole factor from 1 to kMaxScale; 0 when it is absent or
// not such a number.
inline int ParseScale(const char* setting) {
  if (setting == nullptr || *setting == '\0') return 0;
  char* end = nullptr;
  const long v = std::strtol(setting, &end, 10);
  return *end == '\0' && v >= 1 && v <= kMaxScale ? static_cast<int>(v) : 0;
}

// The window's starting factor: the one asked for, else the default, in
// either case reduced to the largest that fits the desktop's usable area
// (`fits`, 0 when unknown).
inline int WindowScale(int asked, int fits) {
  const int scale = asked >= 1 ? asked : kDefaultScale;
  return fits >= 1 && fits < scale ? fits : scale;
}

// ---- Changed rows -----------------------------------------------------------

// Screen rows [first, end).
struct RowSpan {
  int first, end;
};
inline constexpr int kMaxSpans = 8;
// Unchanged rows between two changed ones that are sent along rather than
// starting another span: a span costs more than a few rows.
inline constexpr int kSpanGap = 8;

// The rows in which any plane of `now` differs from `was`, as at most
// kMaxSpans spans in order (close or surplus spans merged); how many.
inline int ChangedSpans(const uint8_t* const now[kPlaneCount],
                        const uint8_t* const was[kPlaneCount], RowSpan spans[kMaxSpans]) {
  int n = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const int at = y * kPlaneBytesPerRow;
    bool changed = false;
    for (int p = 0; p < kPlaneCount && !changed; ++p)
      changed = std::memcmp(now[p] + at, was[p] + at, kPlaneBytesPerRow) != 0;
    if (!changed) continue;
    if (n > 0 && (y - spans[n - 1].end < kSpanGap || n == kMaxSpans))
      spans[n - 1].end = y + 1;
    else
      spans[n++] = {y, y + 1};
  }
  return n;
}

// The output rows, counted from the picture's top, that show screen rows
// [span.first, span.end) in a picture `height` pixels high (nearest: output
// row o shows screen row o * kScreenHeight / height).
inline RowSpan OutputRows(RowSpan span, int height) {
  auto first = [height](int y) { return (y * height + kScreenHeight - 1) / kScreenHeight; };
  return {first(span.first), first(span.end)};
}

// For each output column of a picture `width` pixels wide, the screen
// column it shows (nearest).
inline void ColumnMap(int width, uint16_t* map) {
  for (int x = 0; x < width; ++x) map[x] = static_cast<uint16_t>(x * kScreenWidth / width);
}

// Draws output rows [rows.first, rows.end) of the picture `r` into an
// output of 32-bit pixels (`pitch` pixels a row) from the page's pixels
// (kScreenWidth a row), nearest; `columns` is ColumnMap(r.w).
inline void ScaleRows(const uint32_t* page, const Rect& r, RowSpan rows, const uint16_t* columns,
                      uint32_t* output, int pitch) {
  int lastSource = -1;
  const uint32_t* lastRow = nullptr;
  for (int o = rows.first; o < rows.end; ++o) {
    const int source = o * kScreenHeight / r.h;
    uint32_t* out = output + static_cast<long>(r.y + o) * pitch + r.x;
    if (source == lastSource) {
      std::memcpy(out, lastRow, sizeof(uint32_t) * r.w);
    } else {
      const uint32_t* in = page + source * kScreenWidth;
      for (int x = 0; x < r.w; ++x) out[x] = in[columns[x]];
    }
    lastSource = source;
    lastRow = out;
  }
}

// The time between two presents for a display of that refresh rate (60 Hz
// when the display does not tell).
inline int64_t RefreshMicros(int hz) { return 1000000 / (hz > 0 ? hz : 60); }

// Turns of the original's empty loop to microseconds: 65 536 turns take
// about 40 ms.
inline constexpr int64_t kMicrosPer65536Turns = 40000;
inline int64_t TurnsToMicros(uint64_t turns) {
  return static_cast<int64_t>(turns * kMicrosPer65536Turns / 65536);
}

}  // namespace lmr
