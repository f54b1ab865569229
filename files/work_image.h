// The work image: the current picture as a file of Y/C rows on the work
// drive, the previous image beside it, and ZPX, the program's own format.
#pragma once
#include <cstdint>

#include "files/refusal.h"
#include "ui/state.h"

namespace lmr {

// Y, Cr and Cb of one 8-bit R, G, B colour, as every reader that starts
// from R, G, B must form them, so equal colours give equal bytes.
struct YcColour {
  uint8_t y;
  int8_t cr;
  int8_t cb;
};
// Inline, as the readers call it for every pixel.
constexpr YcColour EncodeRgb(uint8_t r, uint8_t g, uint8_t b) {
  const auto y = static_cast<uint8_t>((77 * r + 151 * g + 28 * b) >> 8);
  // The floor of half the difference, -128 to 127: what the 8-bit
  // subtraction with borrow and the rotate right through carry give.
  return {y, static_cast<int8_t>((r - y) >> 1), static_cast<int8_t>((b - y) >> 1)};
}
// The C byte a pixel of that colour stores at the given column: Cr at even
// columns, Cb at odd.
inline int8_t ColumnC(const YcColour& c, int column) { return (column & 1) ? c.cb : c.cr; }

// The progress bar in the status field.
struct ProgressBar {
  uint16_t step = 0;
  uint16_t width = 1;
};
// k: height / 16 (or a JPEG's MCU rows), taken modulo 256.
ProgressBar StartProgress(int k);
// After the row whose count, counted down from height to 1, is `rowsLeft`.
void ProgressRow(State& s, ProgressBar& bar, int rowsLeft);
// One step of the bar (a JPEG decoder's MCU row).
void ProgressStep(State& s, ProgressBar& bar);
// Clears the bar's area to the status field's colour.
void EndProgress(State& s);

// A picture being read into a new work image. The rows go to a file of
// their own; only Commit makes it the work image, so a reader that finds
// the file damaged halfway leaves the current picture as it was.
// The rows reach the file in pieces of this size at multiples of it: a host
// that caches files in large pages takes such pieces whole, at about half
// the cost of pieces of a row size.
inline constexpr uint16_t kImageWritePiece = 32768;
struct NewImage {
  int handle = -1;
  WorkFile destination = kWorkImageFile;  // or kPreviousImageFile for an edit's result
  uint16_t width = 0;
  uint16_t height = 0;
  bool failed = false;  // a write fell short: the work drive is full
  uint16_t held = 0;    // bytes in `pending`, not yet written
  uint8_t pending[kImageWritePiece];
};
// The refusal when the incoming file cannot be made (kWorkDriveFull) or the
// width is not 1 to kMaxImageWidth; the progress bar is then gone and the
// caller closes its file, shows the refusal and stops. The rows are bound
// for `destination`: the work image (a reader, New) or the previous image
// (an edit).
Refusal BeginNewImage(State& s, NewImage& image, uint16_t width, uint16_t height,
                   WorkFile destination = kWorkImageFile);
// 2 * width bytes. Rows past the height are welcome (a JPEG's last MCU row);
// nothing reads them.
void WriteImageRow(State& s, NewImage& image, const uint8_t* row);
// `count` rows of 2 * width bytes back to back. Rows are held and reach the
// file a piece at a time; a write that falls short marks the image failed
// there or at Commit, which writes what is still held.
void WriteImageRows(State& s, NewImage& image, const uint8_t* rows, int count);
// Puts the rows in the place of the destination and records their size:
// width, height and row length of the work image, or previous width and
// height. kWorkDriveFull (and nothing replaced, sizes untouched) when a
// write or the rename failed: the incoming file and the progress bar are
// gone, so the caller only closes its file, shows the refusal and stops.
Refusal CommitNewImage(State& s, NewImage& image);
// Drops the rows without a word: the reader gives its own refusal.
void AbandonNewImage(State& s, NewImage& image);

// Writes the work image as ZPX to ChosenFileName in the current directory.
void WriteZpx(State& s);
// The ZPX reader of the extension table.
Refusal ReadZpx(State& s);
// Exchanges the current and previous image files and their recorded
// sizes. The caller redraws and enables Undo.
void SwapImages(State& s);

}  // namespace lmr
