// Text in the built-in 8-pixel font, drawn in one colour over whatever lies
// beneath: only the glyph's set pixels change. Rows 0 to 11 of a glyph are
// drawn, so a text line is 12 pixels high.
#pragma once
#include <cstdint>

#include "ui/state.h"
#include "ui/tables.h"

namespace lmr {

// Codes 32 to 127; other codes draw nothing.
void DrawChar(State& s, int x, int y, uint8_t code, int colour);
// The k-th character at x + 8k, up to the NUL.
void DrawString(State& s, int x, int y, const char* text, int colour);
void DrawItem(State& s, const TextItem& item);
void DrawTextList(State& s, const TextList& list);

}  // namespace lmr
