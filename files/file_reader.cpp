#include "files/file_reader.h"

namespace lmr {

bool OpenFileReader(Dos& dos, FileReader& file, const char* name) {
  file.dos = &dos;
  file.handle = dos.Open(name);
  file.size = 0;
  file.bufferStart = 0;
  file.buffered = 0;
  if (file.handle < 0) return false;
  const int32_t end = dos.Seek(file.handle, 0, SeekFrom::kEnd);
  file.size = end > 0 ? static_cast<uint32_t>(end) : 0;
  return true;
}

void CloseFileReader(FileReader& file) {
  if (file.handle >= 0) file.dos->Close(file.handle);
  file.handle = -1;
  file.buffered = 0;
}

bool FileHolds(const FileReader& file, uint64_t offset, uint64_t count) {
  return offset <= file.size && count <= file.size - offset;
}

// A miss fills the whole buffer from the offset on, so the small reads of a
// header or a directory that follow one another cost one DOS read.
const uint8_t* ReadAt(FileReader& file, uint32_t offset, uint16_t count) {
  if (file.handle < 0 || count > kFileBufferSize || !FileHolds(file, offset, count)) return nullptr;
  if (offset >= file.bufferStart && offset - file.bufferStart + count <= file.buffered)
    return file.buffer + (offset - file.bufferStart);
  file.buffered = 0;
  if (file.dos->Seek(file.handle, static_cast<int32_t>(offset), SeekFrom::kStart) !=
      static_cast<int32_t>(offset))
    return nullptr;
  const uint32_t left = file.size - offset;
  const uint16_t want = left < kFileBufferSize ? static_cast<uint16_t>(left) : kFileBufferSize;
  const uint16_t got = file.dos->Read(file.handle, file.buffer, want);
  if (got < count) return nullptr;  // the file shrank under us
  file.bufferStart = offset;
  file.buffered = got;
  return file.buffer;
}

}  // namespace lmr
