// A 16-entry palette as the palette loader takes it.
#pragma once
#include <cstdint>

namespace lmr {

// 4-bit red, green, blue and a byte nobody reads.
struct PaletteEntry {
  uint8_t r, g, b, unused;
};
using Palette = PaletteEntry[16];

}  // namespace lmr
