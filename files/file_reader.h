// A picture file opened for reading, with one fixed buffer. Every read
// names its offset and length and either gets all of those bytes or none:
// it cannot run past the end of the file or of the buffer, so a damaged
// header can only make a reader refuse, never overrun.
#pragma once
#include <cstdint>

#include "ui/dos.h"

namespace lmr {

// Holds the longest file row a reader takes (999 pixels of 3 bytes) and a
// whole TIFF colour map channel.
inline constexpr uint16_t kFileBufferSize = 4096;

struct FileReader {
  Dos* dos = nullptr;
  int handle = -1;
  uint32_t size = 0;  // bytes in the file
  // The bytes at [bufferStart, bufferStart + buffered) of the file.
  uint32_t bufferStart = 0;
  uint16_t buffered = 0;
  uint8_t buffer[kFileBufferSize];
};

// False when the file cannot be opened (nothing is then open).
bool OpenFileReader(Dos& dos, FileReader& file, const char* name);
void CloseFileReader(FileReader& file);

// True when [offset, offset + count) lies inside the file.
bool FileHolds(const FileReader& file, uint64_t offset, uint64_t count);

// The count bytes at offset, or null when they are not all in the file or
// count exceeds the buffer. Valid until the next ReadAt on the same file.
const uint8_t* ReadAt(FileReader& file, uint32_t offset, uint16_t count);

}  // namespace lmr
