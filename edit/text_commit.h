// The commit of the Type Tool's floating text: written into the work
// image in the text colour, as an edit with its own Undo.
#pragma once
#include <cstdint>

#include "files/work_image.h"
#include "ui/state.h"

namespace lmr {

// Takes the floating text off the screen and ends the placing
// (TextEntryActive cleared), then writes the picture with the text through
// the edit pass. Afterwards SwapPending is set when the result stands as
// the previous image; otherwise "Work Drive is Full" has been shown and
// both pictures and their sizes are as they were. The caller swaps.
void CommitText(State& s);

// The text colour as the work image stores it.
YcColour TextColour(const State::TextPlacement& t);
// Image row `imageRow` of `width` Y/C pairs in place: where glyph row
// imageRow - t.row (0 to 14 only; row 15 is never written) has a bit set,
// the pixel at column t.column + 8 * j + b, if inside the row, gets the
// colour's Y, and its C byte Cr at an even column, Cb at an odd one.
void WriteTextRow(const State::TextPlacement& t, const YcColour& colour, int imageRow, uint8_t* row,
                  int width);

}  // namespace lmr
