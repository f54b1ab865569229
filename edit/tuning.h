// Parameter Tuning: brightness, contrast, colour gain and tint, previewed
// through the palette while the dialog is open and applied to every pixel
// as an edit on OK.
#pragma once
#include <cstdint>

#include "data/palette.h"
#include "ui/state.h"

namespace lmr {

// The Image menu's "Tuning": the dialog with the four sliders, each at 128
// as it opens. After OK the previous-image file holds the tuned picture
// with the current size recorded as the previous one, and SwapPending is
// set; the close box and "Cancel" leave picture and work files alone.
// Either way the palette of the display mode is loaded again.
void Tuning(State& s);

// What the four settings come to, in fixed point with 256 meaning 1:
// brightness offset -64..63, contrast gain 128..383, and the sine and
// cosine terms of the colour gain and tint, -192..190 and 224..383 (the
// cosine term at least 224 times the gain over 256).
struct TuningParameters {
  int16_t boff;
  int16_t gc;
  int16_t ks;
  int16_t kc;
};
TuningParameters DeriveTuning(const State::TuningSettings& t);

// The apply of OK: the settings in s.tuning through the edit pass.
void ApplyTuning(State& s);

// One row of `width` Y/C pairs in place: every Y gets the gain and offset,
// every group's Cr and Cb the rotation. The last pixel of an odd width has
// no Cb of its own and is taken with a Cb of 0; nothing past the row is
// read or written.
void TuneRow(const TuningParameters& p, uint8_t* row, int width);

// The grey level (0..15) the "B/W Minute" preview gives palette entry k
// (0..14).
int GreyPreviewLevel(const TuningParameters& p, int k);
// A palette colour of the "16 Color" preview.
PaletteEntry TunedEntry(const TuningParameters& p, const PaletteEntry& e);
// The change action of the sliders: reprograms the palette for the
// settings in State; nothing under the "N" option. The picture's own
// palette is left as it was.
void PreviewTuning(State& s);

}  // namespace lmr
