// Tables of the "B/W Minute" display: the grey curve and the ordered dither.
#pragma once
#include <array>
#include <cstdint>

namespace lmr {

// floor(240 * (Y / 256)^(2/3)): the largest e with (e / 240)^3 <= (Y / 256)^2,
// that is e^3 * 65536 <= 240^3 * Y^2, all in exact integers.
constexpr uint8_t GreyOf(uint32_t y) {
  const uint64_t limit = uint64_t{240} * 240 * 240 * y * y;
  uint64_t e = 0;
  while ((e + 1) * (e + 1) * (e + 1) * 65536 <= limit) ++e;
  return static_cast<uint8_t>(e);
}

constexpr std::array<uint8_t, 256> MakeGreyCurve() {
  std::array<uint8_t, 256> curve{};
  for (uint32_t y = 0; y < 256; ++y) curve[y] = GreyOf(y);
  return curve;
}

inline constexpr std::array<uint8_t, 256> kGreyCurve = MakeGreyCurve();

static_assert(kGreyCurve[0] == 0 && kGreyCurve[1] == 5 && kGreyCurve[64] == 95 &&
              kGreyCurve[128] == 151 && kGreyCurve[192] == 198 && kGreyCurve[255] == 239);

// Row: rows still to draw mod 4; column: columns still to draw mod 4.
inline constexpr uint8_t kDitherMatrix[4][4] = {
    {0, 2, 14, 12},
    {8, 10, 5, 7},
    {15, 13, 1, 3},
    {4, 6, 9, 11},
};

// Grey plus dither is limited here, so a picture pixel is at most colour 14.
inline constexpr int kGreyCeiling = 224;

}  // namespace lmr
