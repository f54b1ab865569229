// The frame every whole-picture edit shares: the work image read row by
// row, the result written for the previous-image file, the progress bar,
// and at the end the result's size and SwapPending. A command supplies only
// how its rows are made; the menu handler then swaps the two images. The
// result has the picture's size unless the command gives another.
#pragma once
#include <cstdint>

#include "files/image_rows.h"
#include "files/work_image.h"
#include "ui/state.h"

namespace lmr {

struct EditPass {
  ImageRows in;     // the work image, at its first row
  NewImage out;     // the result, bound for the previous-image file
  ProgressBar bar;  // for the picture's height
  int counter = 0;  // rows of the command's loop still to come, down to 1
};

// A result of another size than the picture's: its width (1 to
// kMaxImageWidth) and height, and the rows the command's loop counts,
// which also set the progress bar's step.
struct EditResult {
  uint16_t width;
  uint16_t height;
  int countedRows;
};

// Opens both files and sets the counter; false when the result's file
// cannot be made, which has been told ("Work Drive is Full") and closed.
// The first form: a result of the picture's size, the bar set for its
// height.
bool BeginEditPass(State& s, EditPass& pass, int counterStart);
bool BeginEditPass(State& s, EditPass& pass, const EditResult& result);
// Closes both files. When every row reached the file, the result stands as
// the previous image with its size recorded as the previous size,
// SwapPending is set and the answer is true. Otherwise "Work Drive is Full" has been shown and
// the current picture, the Undo picture and their sizes are as they were.
bool EndEditPass(State& s, EditPass& pass);

// The next row of the work image into `row` (row length bytes).
void ReadEditRow(State& s, EditPass& pass, uint8_t* row);
// Moves the read position to the start of row `row`.
void SeekEditRow(State& s, EditPass& pass, uint32_t row);
// The next output row, from the top down.
void WriteEditRow(State& s, EditPass& pass, const uint8_t* row);
// After each row of the command's loop: the bar grows when the counter,
// before it goes down, is a multiple of 16.
void CountEditRow(State& s, EditPass& pass);

// The whole pass around make(pass), which reads, writes and counts rows;
// true when the result stands as the previous image.
template <typename Make>
bool RunEditPass(State& s, int counterStart, Make make) {
  EditPass pass;
  if (!BeginEditPass(s, pass, counterStart)) return false;
  make(pass);
  return EndEditPass(s, pass);
}
template <typename Make>
bool RunEditPass(State& s, const EditResult& result, Make make) {
  EditPass pass;
  if (!BeginEditPass(s, pass, result)) return false;
  make(pass);
  return EndEditPass(s, pass);
}

}  // namespace lmr
