/*
 * Collects finished pixel rows in a memory buffer, spills them to the incoming file, and on
 * success swaps that file in for the destination. Begin must come first, then rows, then Commit or
 * Abandon. A short write only sets a flag, so a caller can keep sending rows and learn the outcome
 * from Commit. The sizes in State change last, after the swap has worked.
 */
#include "files/new_image.h"

#include <cstring>

#include "files/progress_bar.h"

namespace lmr {

Refusal BeginNewImage(State& s, NewImage& image, uint16_t width, uint16_t height,
                      WorkFile destination) {
  // Reset before the width test, so after a refused Begin the row writers and Abandon find no open
  // file and do nothing.
  image.handle = -1;
  image.destination = destination;
  image.failed = false;
  image.held = 0;
  image.width = width;
  image.height = height;
  if (width == 0 || width > kMaxImageWidth) {
    image.failed = true;
    return EndProgressRefusing(s, width == 0 ? Refusal::kNoWidth : Refusal::kTooWide);
  }
  image.handle = s.dos->Create(s.workFiles[kIncomingFile]);
  if (image.handle < 0) {
    image.failed = true;
    return EndProgressRefusing(s, Refusal::kWorkDriveFull);
  }
  return Refusal::kNone;
}

namespace {

void WritePending(State& s, NewImage& image) {
  if (image.held != 0 && s.dos->Write(image.handle, image.pending, image.held) != image.held)
    image.failed = true;
  image.held = 0;
}

// At width 100 a row is 200 bytes: 163 rows fill 32600, the next gives 168 bytes to complete the
// piece and its last 32 start a new one.
void Hold(State& s, NewImage& image, const uint8_t* bytes, uint32_t count) {
  while (count > 0 && !image.failed && image.handle >= 0) {
    const uint32_t room = kImageWritePiece - image.held;
    const uint32_t n = count < room ? count : room;
    std::memcpy(image.pending + image.held, bytes, n);
    image.held = static_cast<uint16_t>(image.held + n);
    bytes += n;
    count -= n;
    // Emptying a full buffer at once keeps `room` above zero on the next pass; otherwise the loop
    // would copy nothing forever.
    if (image.held == kImageWritePiece) WritePending(s, image);
  }
}

void RecordSize(State& s, const NewImage& image) {
  WorkImage& w = s.image;
  if (image.destination == kPreviousImageFile) {
    w.previousWidth = image.width;
    w.previousHeight = image.height;
    return;
  }
  w.width = image.width;
  w.height = image.height;
  w.rowLength = static_cast<uint16_t>(2 * image.width);
}

}  // namespace

void WriteImageRow(State& s, NewImage& image, const uint8_t* row) {
  Hold(s, image, row, 2u * image.width);
}

void WriteImageRows(State& s, NewImage& image, const uint8_t* rows, int count) {
  if (count > 0) Hold(s, image, rows, 2u * image.width * static_cast<uint32_t>(count));
}

// One step: with the old file stepping aside under a name of its own first,
// two failed renames in a row left no file under the destination's name.
Refusal CommitNewImage(State& s, NewImage& image) {
  Dos& dos = *s.dos;
  const bool began = image.handle >= 0;
  if (began && !image.failed) WritePending(s, image);
  if (began) dos.Close(image.handle);
  image.handle = -1;
  // Unbegun, Begin has refused already; its reason is the caller's.
  if (!began) return Refusal::kWorkDriveFull;
  // `failed` is tested first, so an incomplete file never reaches the rename.
  if (image.failed ||
      !dos.ReplaceFile(s.workFiles[kIncomingFile], s.workFiles[image.destination])) {
    dos.Delete(s.workFiles[kIncomingFile]);
    return EndProgressRefusing(s, Refusal::kWorkDriveFull);
  }
  RecordSize(s, image);
  return Refusal::kNone;
}

void AbandonNewImage(State& s, NewImage& image) {
  if (image.handle >= 0) {
    s.dos->Close(image.handle);
    s.dos->Delete(s.workFiles[kIncomingFile]);
  }
  image.handle = -1;
}

}  // namespace lmr
