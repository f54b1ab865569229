// The built-in 8-pixel font: one 8 x 16 cell for each code 32 to 127, one
// byte a row, top row first, bit 7 leftmost. Text uses rows 0 to 11; the
// Type Tool's bitmap takes all 16.
#pragma once
#include <array>
#include <cstdint>

namespace lmr {

inline constexpr int kFirstGlyphCode = 32;
inline constexpr int kGlyphCount = 96;
inline constexpr int kGlyphRows = 16;
inline constexpr int kTextRows = 12;

using Glyph = std::array<uint8_t, kGlyphRows>;
using Font = std::array<Glyph, kGlyphCount>;

// kFont[code - 32][row]. Drawn in data/font.txt.
extern const Font kFont;

}  // namespace lmr
