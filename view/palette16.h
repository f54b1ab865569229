// The "16 Color" display: a palette of at most 16 colours chosen from a
// coarse histogram of the picture, the colour table that sends every cell
// to an entry, and the error diffusion of the pixel mapping.
#pragma once
#include <cstdint>

#include "ui/state.h"

namespace lmr {

// Cell index of a Y, Cr, Cb colour: the three high nibbles, chroma taken
// as unsigned.
constexpr uint16_t CellOf(uint8_t y, int8_t cr, int8_t cb) {
  return static_cast<uint16_t>((y >> 4) << 8 | (static_cast<uint8_t>(cr) >> 4) << 4 |
                               static_cast<uint8_t>(cb) >> 4);
}

// Reads the work image twice at one sample in 16 pixels and fills the
// palette, references, colour table and n (1 to 16). The caller loads the
// palette, clears the error row and sets the built mark.
void BuildColourTable(State& s);

// The steps of the build, for those who examine them one at a time.
// Counts the samples into a cleared histogram.
void CountSamples(State& s);
// Candidates (unlinked, 3 samples or more) in cell order, then sorted by
// count, largest first, by exchange selection.
void BuildCandidates(ColourState& c);
// Merges neighbouring cells until 16 candidates or fewer remain, cutting
// the rest after four passes; sets n. Gives one candidate when none has 3.
void MergeCells(ColourState& c);
// Palette cells in cell order and the colour table from link roots and
// nearest entries.
void FillColourTable(ColourState& c);
// Means of the samples of each entry, references and palette colours.
void ComputeColours(State& s);

// The picture changed: the next render builds the table anew.
void ForgetColourTable(State& s);
// Build if needed, load the palette, clear the error row, mark built.
void PrepareColourTable(State& s);
// Loads the picture's palette into the hardware.
void LoadColourPalette(State& s);
void ClearErrorRow(ColourState& c);

void StartDiffusionRow(ColourState& c);
// Colour number of the next fetched pixel of the row, with its error
// passed on along the row and to the row below.
uint8_t MapPixel(ColourState& c, uint8_t y, int8_t cr, int8_t cb);

// Successive rows of the same number of fetched pixels, mapped at once.
// Row k needs of row k - 1 only the error of the pixel above, so the rows
// run side by side, each one pixel behind the row before it; the layout
// follows: pixel j of row k is at [j + k][k].
inline constexpr int kDiffusionRows = 16;
inline constexpr int kDiffusionSteps = kErrorRowLength + kDiffusionRows;
struct DiffusionBatch {
  int rows = 0;    // 1 to kDiffusionRows
  int pixels = 0;  // a row's, 0 to kErrorRowLength
  uint8_t y[kDiffusionSteps][kDiffusionRows];
  int8_t cr[kDiffusionSteps][kDiffusionRows];
  int8_t cb[kDiffusionSteps][kDiffusionRows];
  uint8_t colour[kDiffusionSteps][kDiffusionRows];  // the result
};
// Places of y, cr and cb no pixel fills may hold anything: no pixel's
// result depends on them.
//
// Gives each pixel of the batch's rows, in order, what StartDiffusionRow
// and MapPixel a pixel would, leaving the colour state as they would.
void MapRows(ColourState& c, DiffusionBatch& b);
// The rows a batch holds for MapRows's fastest way on this CPU: sixteen
// where it maps sixteen side by side, eight where it maps eight.
int BatchRows();
// Each way of MapRows on its own, for those who check them: eight rows at
// most side by side, and sixteen where the CPU has AVX2. False, with
// nothing done, when the way cannot take the batch here.
bool MapRowsNarrow(ColourState& c, DiffusionBatch& b);
bool MapRowsWide(ColourState& c, DiffusionBatch& b);

}  // namespace lmr
