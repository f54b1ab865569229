#include "platform/host/host_dos.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace lmr {

namespace {

// Bytes moved by `io(done)`, called again after a partial transfer or an
// interrupted call until `count` are moved, the end is met or it fails.
template <typename Io>
size_t Whole(size_t count, Io io) {
  size_t done = 0;
  while (done < count) {
    const ssize_t moved = io(done);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) break;
    done += static_cast<size_t>(moved);
  }
  return done;
}

}  // namespace

size_t HostDos::ReadFully(int fd, uint8_t* out, size_t count) {
  return Whole(count, [&](size_t done) { return read(fd, out + done, count - done); });
}

off_t HostDos::SeekHost(OpenFile& file, off_t to, int whence) {
  if (!file.writable && whence == SEEK_SET && to >= 0) return file.hostPos = to;
  const off_t at = lseek(file.fd, to, whence);
  if (at >= 0) file.hostPos = at;
  return at;
}

void HostDos::Fill(OpenFile& file) {
  const auto room = reinterpret_cast<uintptr_t>(file.ahead.data());
  const uintptr_t page = (room + kHostPage - 1) & ~uintptr_t{kHostPage - 1};
  file.window =
      file.ahead.data() + (page - room) + (static_cast<uintptr_t>(file.hostPos) & (kHostPage - 1));
  file.aheadLen = Whole(kReadAhead, [&](size_t done) {
    return pread(file.fd, file.window + done, kReadAhead - done,
                 file.hostPos + static_cast<off_t>(done));
  });
  file.hostPos += static_cast<off_t>(file.aheadLen);
}

off_t HostDos::HostPosition(const OpenFile& file) {
  return file.writable ? lseek(file.fd, 0, SEEK_CUR) : file.hostPos;
}

// Walking a file backwards, each read would otherwise fill a window forward
// from its own start and throw it away at the next seek.
void HostDos::FillEndingAt(OpenFile& file, uint16_t count) {
  file.backward = false;
  const off_t here = HostPosition(file);
  if (here < 0) return;
  const off_t end = here + count;
  const off_t start =
      end > static_cast<off_t>(kReadAhead) ? end - static_cast<off_t>(kReadAhead) : 0;
  if (SeekHost(file, start, SEEK_SET) < 0) return;
  Fill(file);
  file.aheadPos = static_cast<size_t>(here - start);
  if (file.aheadPos > file.aheadLen) {  // past the end: stand there, nothing held
    file.aheadPos = file.aheadLen = 0;
    SeekHost(file, here, SEEK_SET);
  }
}

uint16_t HostDos::Read(int handle, void* buffer, uint16_t count) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  if (file->writable) return static_cast<uint16_t>(ReadFully(file->fd, out, count));
  if (file->backward) FillEndingAt(*file, count);
  size_t done = 0;
  while (done < count) {
    if (file->aheadPos < file->aheadLen) {
      const size_t n = std::min<size_t>(count - done, file->aheadLen - file->aheadPos);
      std::memcpy(out + done, file->window + file->aheadPos, n);
      file->aheadPos += n;
      done += n;
      continue;
    }
    file->aheadPos = 0;
    Fill(*file);
    if (file->aheadLen == 0) break;
  }
  return static_cast<uint16_t>(done);
}

// As on DOS, every handle sees the file as it is: a piece read ahead
// before another handle's write would give the bytes from before it.
void HostDos::ForgetReadAhead(const OpenFile& writer) {
  for (OpenFile& other : files_) {
    if (other.fd < 0 || other.writable || other.aheadLen == 0) continue;
    if (other.device != writer.device || other.inode != writer.inode) continue;
    const off_t host = HostPosition(other);
    const off_t here = host - static_cast<off_t>(other.aheadLen - other.aheadPos);
    other.aheadPos = other.aheadLen = 0;
    other.backward = false;
    SeekHost(other, here, SEEK_SET);
  }
}

uint16_t HostDos::Write(int handle, const void* buffer, uint16_t count) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr || !file->writable) return 0;
  ForgetReadAhead(*file);
  if (count == 0) {  // as on DOS: a write of nothing ends the file here
    const off_t here = lseek(file->fd, 0, SEEK_CUR);
    if (here >= 0 && ftruncate(file->fd, here) != 0) return 0;
    return 0;
  }
  const auto* in = static_cast<const uint8_t*>(buffer);
  return static_cast<uint16_t>(
      Whole(count, [&](size_t done) { return write(file->fd, in + done, count - done); }));
}

int32_t HostDos::Seek(int handle, int32_t distance, SeekFrom from) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return -1;
  // Where the program stands: behind the host position by what is read
  // ahead and not yet taken.
  const off_t host = HostPosition(*file);
  if (host < 0) return -1;
  const off_t held = static_cast<off_t>(file->aheadLen - file->aheadPos);
  const off_t here = host - held;
  off_t target = 0;
  if (from == SeekFrom::kStart) target = distance;
  if (from == SeekFrom::kCurrent) target = here + distance;
  if (from == SeekFrom::kEnd) {
    const off_t end = SeekHost(*file, 0, SEEK_END);
    if (end < 0) return -1;
    target = end + distance;
  }
  if (target < 0 || target > INT32_MAX) {
    SeekHost(*file, host, SEEK_SET);
    return -1;
  }
  const off_t bufferStart = host - static_cast<off_t>(file->aheadLen);
  if (file->aheadLen != 0 && target >= bufferStart && target <= host && from != SeekFrom::kEnd) {
    file->aheadPos = static_cast<size_t>(target - bufferStart);
    return static_cast<int32_t>(target);
  }
  file->backward = file->aheadLen != 0 && target < bufferStart;
  file->aheadPos = file->aheadLen = 0;
  if (SeekHost(*file, target, SEEK_SET) < 0) return -1;
  return static_cast<int32_t>(target);
}

}  // namespace lmr
