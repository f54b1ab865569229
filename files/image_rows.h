// Reading a picture file of the work drive (the work image, or the previous
// image) a row at a time. Every path that looks at the picture's pixels
// reads through here: the renderer, the palette's samples, ZPX, the edits.
#pragma once
#include <cstdint>

#include "ui/state.h"

namespace lmr {

struct ImageRows {
  int handle = -1;
  uint32_t rowBytes = 0;    // 2 * the picture's width
  uint16_t readLength = 0;  // what one read takes: the row, or what a row buffer holds
};

// Opens the file for a picture `width` pixels wide, positioned at its first
// row. False (nothing open) when the file cannot be opened.
bool OpenImageRows(State& s, ImageRows& rows, WorkFile file, uint16_t width);
// Reads readLength bytes from the position into `row` and moves on to the
// same column of the next row. False when the file could not give them
// whole; a short read leaves the rest of `row` as it was.
bool ReadImageRow(State& s, ImageRows& rows, uint8_t* row);
// As ReadImageRow, but only the first `bytes` (at most readLength): a
// reader that looks at a few columns need not copy the whole row.
bool ReadImageRowPart(State& s, ImageRows& rows, uint8_t* row, uint16_t bytes);
// Moves on `count` rows without reading them, to where as many reads of
// them would have left the position.
void SkipImageRows(State& s, ImageRows& rows, uint16_t count);
// Moves the position to pixel `column` of row `row`.
void SeekImageRow(State& s, ImageRows& rows, uint32_t row, uint32_t column = 0);
// The file's length in bytes, which may disagree with the record; the
// position is left at the end, so a seek follows.
int32_t ImageRowsLength(State& s, ImageRows& rows);
// Moves the position to byte `offset` of the file: back to a read taken
// before.
void SeekImageRowsByte(State& s, ImageRows& rows, int32_t offset);
// Closes the file, if open; safe to call twice.
void CloseImageRows(State& s, ImageRows& rows);

}  // namespace lmr
