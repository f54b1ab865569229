// The renderer's plane packing: a row of colours, one a byte, into the four
// bit planes, and the turns of a batch of rows into the steps the colour
// diffusion takes and back.
#pragma once
#include <cstdint>

#include "ui/machine.h"
#include "view/palette16.h"

namespace lmr::render {

// Stores width (a multiple of 8) columns at `offset` of each plane and
// moves `offset` past them.
void StoreColumns(const uint8_t* columns, int width, uint8_t* const planes[], int32_t& offset);

// The turns take eight rows at a time, the batch's rows in groups.
constexpr int kTurnRows = 8;
static_assert(kDiffusionRows % kTurnRows == 0);
using StageRows = uint8_t[kDiffusionSteps];
using Step = uint8_t[kDiffusionRows];

#if defined(__SSE2__)
inline constexpr int kTurnBlock = 16;  // steps a turn takes at once
#else
inline constexpr int kTurnBlock = kDiffusionSteps + 1;  // no block: every step one by one
#endif

// Rows [0, rows) in groups of eight, steps [0, steps).
void ToSteps(const StageRows* rows, int count, int steps, Step* out);
void ToRows(const Step* in, int count, int steps, StageRows* rows);

}  // namespace lmr::render
