// Gamma: the picture's luminance through one of the tone curves, picked on
// a Bright-to-Dark slider that previews the curve in the hardware palette.
// OK makes it an edit that Undo takes back.
#pragma once
#include <cstdint>

#include "data/palette.h"
#include "data/tone_curves.h"  // the curves and ExpandCurve, shared with printing
#include "ui/state.h"

namespace lmr {

// The Image menu's "Gamma". On OK the work image through the chosen curve
// stands in the previous-image file and SwapPending is set, for the menu
// handler to swap; the close box and Cancel change neither picture nor
// flags. Either way the display mode's palette is loaded again and the
// screen beneath the dialog put back.
void Gamma(State& s);

// Writes every row of the work image to the previous-image file with each
// Y byte through curve p and the C bytes as they were, and sets
// SwapPending (the edit pass). A full work drive is told and leaves both
// pictures, their sizes and the flags as they were.
void ApplyToneCurve(State& s, int p);

// What the preview of curve p loads: entries 0 to count - 1 of `palette`.
// "16 Color": the picture's palette with every component c made
// curve p [c] / 16, all 16 entries. "B/W Minute": the grey curve p [k] / 16
// in entries 0 to 14, entry 15 left to the hardware. Under the alternative
// palette nothing (count 0).
struct GammaPreview {
  Palette palette;
  int count;
};
GammaPreview GammaPreviewPalette(const State& s, int p);
// Loads that preview; the picture's palette itself is never changed.
// Leaving the dialog undoes it with RestoreDisplayPalette (ui/dialog_kit.h).
void PreviewGamma(State& s, int p);

// The knob after a drag from (x0, p0) to x: one position per 8 pixels,
// rounded toward the left, so any step left moves it and a step right of
// less than 8 does not. Positions outside 0 to 14 leave it at `p`.
int DraggedKnob(int p, int p0, int x0, int x);

}  // namespace lmr
