// What the window shows: the shown page's colour numbers, their colours,
// and where the 640 x 400 picture stands in a window of any size.
#pragma once
#include <cstdint>
#include <cstdlib>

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

// The window's starting factor: the one asked for, else the default
// reduced to what fits the desktop area (`fits`, 0 when unknown).
inline int WindowScale(int asked, int fits) {
  if (asked >= 1) return asked;
  if (fits >= 1 && fits < kDefaultScale) return fits;
  return kDefaultScale;
}

// Turns of the original's empty loop to microseconds: 65 536 turns take
// about 40 ms.
inline constexpr int64_t kMicrosPer65536Turns = 40000;
inline int64_t TurnsToMicros(uint64_t turns) {
  return static_cast<int64_t>(turns * kMicrosPer65536Turns / 65536);
}

}  // namespace lmr
