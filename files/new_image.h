// The image writer: rows bound for a new work image (a reader, New) or a
// new previous image (an edit), made current only once they are all there.
#pragma once
#include <cstdint>

#include "files/refusal.h"
#include "ui/state.h"

namespace lmr {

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

}  // namespace lmr
