// Drawing straight into the four planes of the drawn page. Positions are
// relative to the current WindowFrame; nothing clips, callers stay on the
// screen. Each routine changes only the pixels it covers.
#pragma once
#include <cstdint>

#include "data/icons.h"
#include "ui/state.h"

namespace lmr {

// Pixels x to x + length - 1 of row y.
void HLine(State& s, int x, int y, int length, int colour);
// Pixels y to y + length - 1 of column x.
void VLine(State& s, int x, int y, int length, int colour);
void Outline(State& s, int x, int y, int width, int height, int colour);
void Fill(State& s, int x, int y, int width, int height, int colour);
// Face 8, highlights 12 and 10, shadows 4 and 6, outline 0.
void RaisedButton(State& s, int x, int y, int width, int height);
// Icon pixels that are 1 become colour 0; the others stay as they were.
void DrawIcon(State& s, int x, int y, const Icon& icon);
void LoadPalette(State& s, const Palette& palette);
// The palette chosen at start-up: the grey one, or the alternative one
// under the "N" option.
void LoadStartupPalette(State& s);

}  // namespace lmr
