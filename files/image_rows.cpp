/*
 * Steps through a file of two-byte pixels by its DOS file position, the only cursor kept.
 * OpenImageRows fixes the row size by which reads, skips and row seeks move. With a negative
 * handle the other calls do nothing, or give false or 0.
 */
#include "files/image_rows.h"

namespace lmr {

bool OpenImageRows(State& s, ImageRows& rows, WorkFile file, uint16_t width) {
  rows.handle = s.dos->Open(s.workFiles[file]);
  rows.rowBytes = 2u * width;
  rows.readLength =
      static_cast<uint16_t>(rows.rowBytes < kRowBufferBytes ? rows.rowBytes : kRowBufferBytes);
  return rows.handle >= 0;
}

// A row longer than a buffer only comes from a record that disagrees with
// the file; its rest is stepped over so that the next read stays in step.
bool ReadImageRow(State& s, ImageRows& rows, uint8_t* row) {
  return ReadImageRowPart(s, rows, row, rows.readLength);
}

bool ReadImageRowPart(State& s, ImageRows& rows, uint8_t* row, uint16_t bytes) {
  if (rows.handle < 0) return false;
  if (bytes > rows.readLength) bytes = rows.readLength;
  const bool whole = s.dos->Read(rows.handle, row, bytes) == bytes;
  // Compared with the full row, not readLength, so a whole-row read costs no seek. At width 100,
  // reading 8 bytes leaves 192 to step over.
  if (bytes != rows.rowBytes)
    s.dos->Seek(rows.handle, static_cast<int32_t>(rows.rowBytes - bytes), SeekFrom::kCurrent);
  return whole;
}

void SkipImageRows(State& s, ImageRows& rows, uint16_t count) {
  if (rows.handle < 0 || count == 0) return;
  s.dos->Seek(rows.handle, static_cast<int32_t>(rows.rowBytes * count), SeekFrom::kCurrent);
}

void SeekImageRow(State& s, ImageRows& rows, uint32_t row, uint32_t column) {
  if (rows.handle < 0) return;
  // At width 100, row 3, column 5 starts at byte 200 * 3 + 2 * 5 = 610.
  s.dos->Seek(rows.handle, static_cast<int32_t>(rows.rowBytes * row + 2 * column),
              SeekFrom::kStart);
}

int32_t ImageRowsLength(State& s, ImageRows& rows) {
  return rows.handle < 0 ? 0 : s.dos->Seek(rows.handle, 0, SeekFrom::kEnd);
}

void SeekImageRowsByte(State& s, ImageRows& rows, int32_t offset) {
  if (rows.handle >= 0) s.dos->Seek(rows.handle, offset, SeekFrom::kStart);
}

void CloseImageRows(State& s, ImageRows& rows) {
  if (rows.handle >= 0) s.dos->Close(rows.handle);
  // Without this, a second close would hand DOS a stale handle.
  rows.handle = -1;
}

}  // namespace lmr
