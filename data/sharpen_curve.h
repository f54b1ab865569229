// Sharpen's shaping curve: the push given by one neighbour, indexed by the
// absolute difference of two Y values. Small differences (noise) give
// nothing, mid-sized ones the most, strong edges only a little.
#pragma once
#include <array>
#include <cstdint>

namespace lmr {

struct SharpenRange {
  uint8_t first;  // the range runs up to the next range's first - 1
  uint8_t push;
};

inline constexpr SharpenRange kSharpenRanges[] = {
    {0, 0},  {12, 1}, {15, 2},  {17, 3},  {19, 4},  {20, 5},  {22, 6},
    {23, 7}, {24, 8}, {25, 10}, {26, 11}, {27, 12}, {37, 11}, {39, 10},
    {41, 9}, {44, 8}, {47, 7},  {50, 6},  {54, 5},  {59, 4},  // to 255
};

constexpr std::array<uint8_t, 256> MakeSharpenCurve() {
  std::array<uint8_t, 256> curve{};
  constexpr size_t n = std::size(kSharpenRanges);
  for (size_t i = 0; i < n; ++i) {
    const int end = i + 1 < n ? kSharpenRanges[i + 1].first : 256;
    for (int d = kSharpenRanges[i].first; d < end; ++d) curve[d] = kSharpenRanges[i].push;
  }
  return curve;
}

inline constexpr std::array<uint8_t, 256> kSharpenCurve = MakeSharpenCurve();

constexpr bool RangesAscend() {
  for (size_t i = 1; i < std::size(kSharpenRanges); ++i)
    if (kSharpenRanges[i].first <= kSharpenRanges[i - 1].first) return false;
  return kSharpenRanges[0].first == 0;
}
static_assert(RangesAscend());
static_assert(kSharpenCurve[0] == 0 && kSharpenCurve[11] == 0 && kSharpenCurve[12] == 1 &&
              kSharpenCurve[14] == 1 && kSharpenCurve[19] == 4 && kSharpenCurve[25] == 10 &&
              kSharpenCurve[27] == 12 && kSharpenCurve[36] == 12 && kSharpenCurve[37] == 11 &&
              kSharpenCurve[58] == 5 && kSharpenCurve[59] == 4 && kSharpenCurve[255] == 4);

}  // namespace lmr
