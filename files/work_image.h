// The work image: the current picture as a file of Y/C rows on the work
// drive, the previous image beside it. The rooms it is made through: the
// progress bar, the image writer and ZPX, the program's own format.
#pragma once
#include <cstdint>

#include "files/new_image.h"
#include "files/progress_bar.h"
#include "files/refusal.h"
#include "files/zpx.h"
#include "ui/state.h"

namespace lmr {

// Y, Cr and Cb of one 8-bit R, G, B colour, as every reader that starts
// from R, G, B must form them, so equal colours give equal bytes.
struct YcColour {
  uint8_t y;
  int8_t cr;
  int8_t cb;
};
// Inline, as the readers call it for every pixel.
constexpr YcColour EncodeRgb(uint8_t r, uint8_t g, uint8_t b) {
  const auto y = static_cast<uint8_t>((77 * r + 151 * g + 28 * b) >> 8);
  // The floor of half the difference, -128 to 127: what the 8-bit
  // subtraction with borrow and the rotate right through carry give.
  return {y, static_cast<int8_t>((r - y) >> 1), static_cast<int8_t>((b - y) >> 1)};
}
// The C byte a pixel of that colour stores at the given column: Cr at even
// columns, Cb at odd.
inline int8_t ColumnC(const YcColour& c, int column) { return (column & 1) ? c.cb : c.cr; }

// Exchanges the current and previous image files and their recorded
// sizes. The caller redraws and enables Undo.
void SwapImages(State& s);

}  // namespace lmr
