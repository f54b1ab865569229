// The progress bar in the status field, which a reader, New, an edit and a
// save grow as their rows go by.
#pragma once
#include <cstdint>

#include "files/refusal.h"
#include "ui/state.h"

namespace lmr {

struct ProgressBar {
  uint16_t step = 0;
  uint16_t width = 1;
};
// k: height / 16 (or a JPEG's MCU rows), taken modulo 256.
ProgressBar StartProgress(int k);
// After the row whose count, counted down from height to 1, is `rowsLeft`.
void ProgressRow(State& s, ProgressBar& bar, int rowsLeft);
// One step of the bar (a JPEG decoder's MCU row).
void ProgressStep(State& s, ProgressBar& bar);
// Clears the bar's area to the status field's colour.
void EndProgress(State& s);

// A refusal takes the bar with it: clears it and gives the reason.
Refusal EndProgressRefusing(State& s, Refusal reason);

}  // namespace lmr
