// The Filter menu's Blur and Sharpen. Both change only Y bytes: every C
// byte of the result is that of the same pixel in the current picture.
// The row builders take any width from 1; `out` lies apart from the rows
// it is built from, and each holds 2 * width bytes.
#pragma once
#include <cstdint>

#include "ui/state.h"

namespace lmr {

// The first or last row of Blur: Y smoothed 1-2-1 along the row, rounded
// down; the two end pixels as they were.
void BlurBorderRow(const uint8_t* row, uint8_t* out, int width);
// A middle row of Blur from the rows above, at and below it (window[0] to
// [2]): the 3 x 3 binomial kernel, rounded to nearest, inside; the end
// columns smoothed 1-2-1 down the column, rounded down.
void BlurRow(const uint8_t* const window[3], uint8_t* out, int width);
// A middle row of Sharpen from rows y - 2 to y + 2 (window[0] to [4]):
// columns 2 to width - 3 pushed away from the four pixels two steps off
// through the sharpen curve, limited to 0 to 255; the two outer columns
// on each side as they were.
void SharpenRow(const uint8_t* const window[5], uint8_t* out, int width);

// The picture blurred as the previous image; SwapPending set. Pictures
// below 3 x 3 stay as they are but still go through the swap.
void Blur(State& s);
// The picture sharpened, its two outer rows and columns on every side
// unchanged, as the previous image; SwapPending set. Pictures below 5 x 5
// stay as they are but still go through the swap.
void Sharpen(State& s);

}  // namespace lmr
