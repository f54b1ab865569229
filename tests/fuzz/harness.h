// What the fuzz targets share: a State on a fake machine and a memory DOS,
// an earlier picture in place, clicks enough for every message box, and the
// promises each reader makes checked after every run. A broken promise
// aborts, so libFuzzer keeps the input that broke it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "ui/state.h"

namespace lmr::fuzz {

using Bytes = std::vector<uint8_t>;

inline void Expect(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

// Seven pairs of a picture the reader must either replace whole or keep.
inline const std::string kOldRows = "0123456789abcd";

// What goes wrong on the way; -1 is nothing.
struct Trouble {
  long room = -1;       // bytes the incoming picture file takes: a work drive filling up
  long goodReads = -1;  // whole reads of the picture file before it reads short
};

// A memory DOS that brings the trouble, and counts the picture file's reads.
class TroubledDos : public test::MemoryDos {
 public:
  TroubledDos(const char* picture, const char* incoming) : picture_(picture), incoming_(incoming) {}
  int Create(const char* name) override {
    const int handle = MemoryDos::Create(name);
    if (incoming_ == name) incomingHandle_ = handle;
    return handle;
  }
  int Open(const char* name) override {
    const int handle = MemoryDos::Open(name);
    if (picture_ == name) pictureHandle_ = handle;
    return handle;
  }
  void Close(int handle) override {
    if (handle == incomingHandle_) incomingHandle_ = -1;
    if (handle == pictureHandle_) pictureHandle_ = -1;
    MemoryDos::Close(handle);
  }
  uint16_t Read(int handle, void* buffer, uint16_t count) override {
    if (handle != pictureHandle_) return MemoryDos::Read(handle, buffer, count);
    ++pictureReads;
    if (trouble.goodReads >= 0 && pictureReads > trouble.goodReads) count /= 2;
    return MemoryDos::Read(handle, buffer, count);
  }
  uint16_t Write(int handle, const void* buffer, uint16_t count) override {
    if (handle != incomingHandle_ || trouble.room < 0) return MemoryDos::Write(handle, buffer, count);
    const uint16_t n = static_cast<uint16_t>(count < trouble.room ? count : trouble.room);
    trouble.room -= n;
    return n == 0 ? 0 : MemoryDos::Write(handle, buffer, n);
  }

  Trouble trouble;
  long pictureReads = 0;

 private:
  std::string picture_;
  std::string incoming_;
  int incomingHandle_ = -1;
  int pictureHandle_ = -1;
};

struct Rig {
  explicit Rig(const char* picture = "") : dos(picture, s.workFiles[kBoxIncoming]) {
    s.machine = &m;
    s.dos = &dos;
    dos.PutFile(s.workFiles[kBoxImage], kOldRows);
    s.image.width = 7;
    s.image.height = 1;
    s.image.rowLength = 14;
    s.image.previousWidth = 9;
    s.image.previousHeight = 4;
    s.appFlags = kPictureLoaded;
    // Far more clicks than any reader shows boxes; running dry is a loop
    // waiting for input, which ends the run and is not a fault.
    for (int i = 0; i < 64; ++i) {
      m.Queue(0, 0, false, 2);
      m.Queue(0, 0, true, 2);
    }
  }
  test::FakeMachine m;
  State s;  // before dos, which takes the incoming file's name from it
  TroubledDos dos;
};

inline void ExpectOldPictureKept(const Rig& r) {
  const Bytes rows = r.dos.FileBytes(r.s.workFiles[kBoxImage]);
  Expect(rows == Bytes(kOldRows.begin(), kOldRows.end()), "a refusal keeps the old rows");
  Expect(r.s.image.width == 7 && r.s.image.height == 1 && r.s.image.rowLength == 14,
         "a refusal keeps the old record");
}

// `extraRows`: how many whole rows past the height the reader may write (a
// JPEG writes its last MCU row whole). The bytes the work image holds.
inline long ExpectNewPicture(const Rig& r, int extraRows) {
  const WorkImage& w = r.s.image;
  Expect(w.width >= 1 && w.width <= 999, "a loaded picture is 1 to 999 wide");
  Expect(w.height >= 1, "a loaded picture has rows");
  Expect(w.rowLength == 2 * w.width, "the row length is two bytes a pixel");
  const Bytes rows = r.dos.FileBytes(r.s.workFiles[kBoxImage]);
  const size_t least = size_t{w.rowLength} * w.height;
  Expect(rows.size() >= least && rows.size() % w.rowLength == 0 &&
             rows.size() <= least + size_t{w.rowLength} * extraRows,
         "the work image holds every row");
  return static_cast<long>(rows.size());
}

struct Outcome {
  long loadedBytes = 0;  // of the picture it loaded; 0 when refused or out of input
  long pictureReads = 0;
};

// Runs `reader` on the input as C:\<name>, the current directory.
inline Outcome ReaderRun(void (*reader)(State&), const char* name, const uint8_t* data,
                         size_t size, Trouble trouble, int extraRows) {
  auto r = std::make_unique<Rig>(name);
  r->dos.trouble = trouble;
  r->dos.PutFile(std::string("C:\\") + name, Bytes(data, data + size));
  std::strcpy(r->s.image.chosenFileName, name);
  r->s.appFlags |= kFileChosen;
  try {
    reader(r->s);
  } catch (const test::OutOfInput&) {
    return {};
  }
  Expect(r->dos.OpenHandles() == 0, "every handle is closed");
  Expect(!r->dos.Exists(r->s.workFiles[kBoxIncoming]), "no half-read picture is left");
  Expect(r->s.image.previousWidth == 9 && r->s.image.previousHeight == 4,
         "Open, not the reader, records the previous size");
  if ((r->s.appFlags & kFileChosen) == 0) {
    ExpectOldPictureKept(*r);
    return {0, r->dos.pictureReads};
  }
  Expect(trouble.room < 0, "a picture the work drive could not take is refused");
  return {ExpectNewPicture(*r, extraRows), r->dos.pictureReads};
}

// Once as it is; then, for an input that loads, on a work drive one byte
// short of the picture (which must refuse it and keep the old one), and
// with the file's last read falling short, as if it shrank while read.
inline int RunReader(void (*reader)(State&), const char* name, const uint8_t* data,
                     size_t size, int extraRows = 0) {
  const Outcome first = ReaderRun(reader, name, data, size, {}, extraRows);
  if (first.loadedBytes == 0) return 0;
  ReaderRun(reader, name, data, size, {first.loadedBytes - 1, -1}, extraRows);
  ReaderRun(reader, name, data, size, {-1, first.pictureReads - 1}, extraRows);
  return 0;
}

}  // namespace lmr::fuzz
