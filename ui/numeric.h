// Number fields of the dialogs: sizes and times are typed, not picked. A
// press on a field starts keyboard entry into it until Enter; the field
// shows its number in four characters.
#pragma once
#include <cstdint>

#include "ui/state.h"

namespace lmr {

inline constexpr int kNumberDigits = 4;
inline constexpr uint16_t kMaxNumber = 9999;
// A field is four characters wide.
inline constexpr int kNumberFieldWidth = 8 * kNumberDigits;

// The value right-aligned in four characters, leading zeros as spaces and
// the units digit always shown: 0 is "   0", 140 is " 140". Only the last
// four digits of a larger value are shown.
void NumberText(uint16_t value, char (&text)[kNumberDigits + 1]);

// NumberText in colour 0 with its first character at (x, y) of the
// current frame, over whatever lies there.
void DrawNumber(State& s, int x, int y, uint16_t value);
// The same over the field cleared first: 32 x clearHeight of the
// background colour from (x, y).
void RedrawNumber(State& s, int x, int y, uint16_t value, int clearHeight);

// Reads digits from the keyboard into the field whose last character
// stands at x to x + 7, row y, of the current frame, until Enter, and
// returns them read as a decimal number, 0 to 9999 (0 when none were
// typed). The field (x - 24, y, 32 x 15) shows the digits as typed,
// leading zeros too, or "0" while none are. A fifth digit is ignored,
// Backspace takes the last one back (with one or none left the field is
// "0" again), every other key is ignored. The mouse is not read, and the
// field is left as it stands after Enter.
uint16_t NumericEntry(State& s, int x, int y);

}  // namespace lmr
