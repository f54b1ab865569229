// The mouse pointer: 14 rows of a 16-bit mask and a 16-bit image, bit 15
// the leftmost pixel. Mask pixels become colour 0, image pixels colour 15;
// the hot spot is the top-left pixel.
#pragma once
#include <array>
#include <cstdint>

namespace lmr {

struct PointerRow {
  uint16_t mask;
  uint16_t image;
};

inline constexpr int kPointerRows = 14;

// Picture of each row: # mask only, o image, . transparent.
inline constexpr std::array<PointerRow, kPointerRows> kPointerImage{{
    {0xC000, 0x0000},  // ##
    {0xE000, 0x4000},  // #o#
    {0xF000, 0x6000},  // #oo#
    {0xF800, 0x7000},  // #ooo#
    {0xFC00, 0x7800},  // #oooo#
    {0xFE00, 0x7C00},  // #ooooo#
    {0xFF00, 0x7E00},  // #oooooo#
    {0xFF80, 0x7800},  // #oooo####
    {0xFC00, 0x6800},  // #oo#o#
    {0xFE00, 0x4C00},  // #o##oo#
    {0xCE00, 0x0400},  // ##..#o#
    {0x0F00, 0x0600},  // ....#oo#
    {0x0700, 0x0200},  // .....#o#
    {0x0700, 0x0000},  // .....###
}};

constexpr bool ImageInsideMask() {
  for (const PointerRow& r : kPointerImage)
    if ((r.image & ~r.mask) != 0) return false;
  return true;
}

constexpr bool AtMostNineWide() {
  for (const PointerRow& r : kPointerImage)
    if ((r.mask & 0x007F) != 0) return false;
  return true;
}

static_assert(ImageInsideMask(), "an image pixel outside the mask would be drawn over nothing");
static_assert(AtMostNineWide(), "the arrow is 9 pixels wide");
static_assert((kPointerImage[0].mask & 0x8000) != 0, "the hot spot is the top-left pixel");
static_assert(kPointerImage[7].mask == 0xFF80, "the widest row spans all 9 pixels");

}  // namespace lmr
