// The Image menu's Reduction and Canvas Size: the picture made smaller by
// resampling, or cut and given white margins about an anchor. Both
// dialogs show the size panel, the current size beside two typed fields
// for the new one. OK makes the result an edit that Undo takes back.
#pragma once
#include <cstdint>

#include "ui/state.h"

namespace lmr {

// ---- The size panel ---------------------------------------------------------

// The two groups with their titles and numbers, the two entry boxes, and
// the OK and Cancel buttons, in the current frame (a dialog's).
void DrawSizePanel(State& s, uint16_t imageWidth, uint16_t imageHeight, uint16_t newWidth,
                   uint16_t newHeight);

// ---- Reduction ----------------------------------------------------------------

// The dialog, its fields starting at the current size. A typed size at or
// above the current one gives the current one back; with Proportion on, a
// typed size also sets the other field. Proportion (State::keepProportion)
// is switched by its box and outlives the dialog. OK with both sizes above
// 0 resamples (below); a 0 in either field, Cancel and the close box change
// nothing. The screen beneath the dialog is put back in every case.
void Reduction(State& s);

// The work image resampled to width x height (1 to the picture's width and
// height; other sizes do nothing) into the previous-image file, with
// SwapPending set and the scroll origin at the top-left corner, the zoom
// as it was. A full work drive is told and leaves both pictures, their
// sizes, the flags and the view as they were.
//
// Bilinear in fixed point, steps of 256 * old / new: each source row taking
// part is resampled across once, then each output row blends the two
// source rows about it with weights 255 - f and f (so that even an
// unchanged size takes one from every Y above 0 and every positive C, each
// way). C stays Cr at even and Cb at odd output columns, blended between
// the source pairs of the same kind. At the right edge the last pixel and
// the last pair stand in for the ones past the row, at the bottom the last
// row for the one below it.
void ResamplePicture(State& s, uint16_t width, uint16_t height);

// ---- Canvas Size ------------------------------------------------------------------

// Which rows and columns stay: vertical 0 top, 1 middle, 2 bottom;
// horizontal 0 left, 1 centre, 2 right.
struct Anchor {
  uint8_t vertical;
  uint8_t horizontal;
};
inline constexpr Anchor kMiddleAnchor{1, 1};

// The dialog, its fields at the current size and the anchor in the middle
// each time it opens; the fields take whatever is typed. OK with both
// sizes above 0 resizes the canvas (below); a 0, Cancel and the close box
// change nothing.
void CanvasSize(State& s);

// The work image on a canvas of width x height, as the previous image:
// rows and columns cut away or white pixels (Y 255, C 0) added, on the
// sides the anchor leaves free, half each side about the middle (the odd
// one at the bottom or right). Pixels move as whole Y/C pairs with their
// C bytes unchanged, so an odd shift puts a Cr byte on an odd column. Sets
// SwapPending and the scroll origin to the top-left corner. A width above
// kMaxImageWidth is refused with the width message and a full work drive
// with its own; either leaves everything as it was. Sizes of 0 do nothing.
void ResizeCanvas(State& s, uint16_t width, uint16_t height, Anchor anchor);

}  // namespace lmr
