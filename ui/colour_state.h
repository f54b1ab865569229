// State of the "16 Color" display: the picture's palette, the colour table
// and the error diffusion. A record of the program's one state area, written
// by the viewer alone; the shell forgets the table when the picture changes.
#pragma once
#include <cstdint>

#include "data/palette.h"
#include "ui/layout.h"

namespace lmr {

// Cells of the coarse histogram: Y nibble * 256 + Cr nibble * 16 + Cb nibble.
inline constexpr int kColourCells = 4096;
inline constexpr int kColourEntries = 16;
// One error-row entry per fetched source pixel of the widest render.
inline constexpr int kErrorRowLength = kAreaWidth;
inline constexpr uint16_t kNoLink = 0xFFFF;
// A cell of at least this many samples may become a palette colour.
inline constexpr uint16_t kCandidateCount = 3;

// Components of the signed triples, in this order.
enum Component : int { kCompY = 0, kCompV = 1, kCompU = 2 };

struct ColourState {
  // Histogram: a sample count, or a link to the cell that absorbed it.
  uint16_t count[kColourCells] = {};
  // kNoLink when not linked; meaningful once CountSamples has cleared it.
  uint16_t link[kColourCells] = {};
  uint16_t candidates[kColourCells] = {};
  uint16_t candidateCount = 0;

  Palette palette = {};
  uint16_t paletteCell[kColourEntries] = {};
  int16_t reference[kColourEntries][3] = {};  // Y, V, U in the work image's scale
  uint8_t table[kColourCells] = {};           // cell -> palette entry
  uint8_t n = 0;                              // palette entries in use

  // Diffusion: errors for the row below, carry to the next pixel, the
  // previous pixel's quarter error, and the next error-row entry.
  int16_t errorRow[kErrorRowLength][3] = {};
  int16_t carry[3] = {};
  int16_t previousQ[3] = {};
  uint16_t errorIndex = 0;

  bool built = false;  // cleared by Open, SwapImages and a display mode change
};

}  // namespace lmr
