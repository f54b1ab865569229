// The Image menu's Mirror and Flip Vertical, and the Edit menu's Undo.
#pragma once
#include <cstdint>

#include "ui/state.h"

namespace lmr {

// `in` reversed left to right into `out` (2 * width bytes each, apart).
// Every Y moves with its pixel. Cr stays at even columns and Cb at odd: at
// an odd width each pixel keeps its own C byte; at an even width the two C
// bytes of each column pair move with the pair.
void MirrorRow(const uint8_t* in, uint8_t* out, int width);

// Each row of the picture mirrored, as the previous image; SwapPending set.
void Mirror(State& s);
// The rows in reverse order, as the previous image; SwapPending set.
void FlipVertical(State& s);
// Only sets SwapPending: the menu's swap brings the other picture back.
void Undo(State& s);

}  // namespace lmr
