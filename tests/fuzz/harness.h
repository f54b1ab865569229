// What the reader targets share: a picture file on the rig's disk over an
// earlier picture, its previous image and perhaps stale work files, calls
// of the disk failing as the input says, and the promises each reader
// makes checked after every run. A broken promise aborts, so libFuzzer
// keeps the input that broke it.
//
// Input: two bytes of plan, then the picture file.
//   byte 0: bits 0-4, the named call that fails (1 the first, 0 none);
//           bits 5-7, a second failing call that many calls later.
//   byte 1: bit 0, the picture's host name is lower case; bit 1, it is a
//           long one, chosen by its alias; bit 2, a stale transient file
//           lies on the work drive; bit 3, a stale incoming file; bit 4,
//           no previous image; bit 5, which trouble a big picture meets.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/refusal.h"
#include "tests/fuzz/picture_header.h"
#include "tests/fuzz/rig.h"

namespace lmr::fuzz {

using Bytes = std::vector<uint8_t>;

// Seven pairs of a picture the reader must either replace whole or keep,
// and what the other work files hold, each telling itself apart.
inline const std::string kOldRows = "0123456789abcd";
inline const std::string kPreviousRows = "previous image, nine by four";
inline const std::string kStaleSwap = "stale transient file";
inline const std::string kStaleIncoming = "stale incoming file";

struct ReaderKind {
  Refusal (*read)(State&);
  const char* extension;  // "BMP"
  HeaderSize size;        // the size the file's header states
  int extraRows;          // whole rows past the height a reader may write
};

struct Plan {
  FaultPlan faults;
  bool lowerCase = false;
  bool longName = false;
  bool staleSwap = false;
  bool staleIncoming = false;
  bool noPrevious = false;
};

inline Plan PlanOf(uint8_t fault, uint8_t setup) {
  Plan p;
  p.faults.first = fault & 0x1F;
  p.faults.second = (fault >> 5) == 0 || p.faults.first == 0 ? 0 : p.faults.first + (fault >> 5);
  p.lowerCase = setup & 1;
  p.longName = setup & 2;
  p.staleSwap = setup & 4;
  p.staleIncoming = setup & 8;
  p.noPrevious = setup & 16;
  return p;
}

// The work drive holds 128 KB: a picture bigger than that is refused,
// which takes the same paths as a bigger drive would at a fraction of the
// cost (4096 rows, where the progress count wraps, still fit at 16 pixels).
inline constexpr long kWorkDriveRoom = 131072;

// What goes wrong besides the plan; -1 is nothing.
struct Trouble {
  long room = -1;       // bytes the incoming file may take, less than the work drive's
  long goodReads = -1;  // whole reads of the picture file before it reads short
};

struct Outcome {
  long loadedBytes = 0;  // of the picture loaded; 0 when refused or out of input
  long pictureReads = 0;
};

inline bool Holds(const Bytes* file, const std::string& text) {
  return file != nullptr && file->size() == text.size() &&
         std::memcmp(file->data(), text.data(), text.size()) == 0;
}

// A file there before the run that the run was to leave alone or to take
// away: gone, untouched, or kept because a call on it failed.
inline void ExpectGoneOrKept(const Rig& r, const char* name, bool before, const std::string& was,
                             const char* promise) {
  const Bytes* now = r.dos.Bytes(name);
  Expect(now == nullptr || (before && Holds(now, was)) || r.dos.FailedOn(name), promise);
}

// Every file after the run is one that was there, the message box's
// screen save, or one a failed call named.
inline void ExpectNothingElse(const Rig& r, const std::vector<std::string>& before) {
  static std::vector<std::string> now;
  r.dos.ShownNames(now);
  const std::string box = r.dos.ShownName(r.s.workFiles[kMessageSaveFile]);
  for (const std::string& name : now) {
    if (name == box || std::find(before.begin(), before.end(), name) != before.end()) continue;
    bool failed = false;
    for (const SimDisk::Failure& f : r.dos.failures) failed |= f.name == name || f.to == name;
    Expect(failed, "a run leaves no file of its own behind");
  }
}

inline void ExpectOldPictureKept(const Rig& r, Refusal refusal) {
  Expect(refusal < Refusal::kCount, "a refusal says why");
  Expect(Holds(r.dos.Bytes(r.s.workFiles[kWorkImageFile]), kOldRows),
         "a refusal keeps the old rows");
  Expect(r.s.image.width == 7 && r.s.image.height == 1 && r.s.image.rowLength == 14,
         "a refusal keeps the old record");
}

inline long ExpectNewPicture(const Rig& r, const ReaderKind& kind, const uint8_t* file,
                             size_t size) {
  const WorkImage& w = r.s.image;
  Expect(w.width >= 1 && w.width <= 999, "a loaded picture is 1 to 999 wide");
  Expect(w.height >= 1, "a loaded picture has rows");
  Expect(w.rowLength == 2 * w.width, "the row length is two bytes a pixel");
  PictureSize stated;
  if (kind.size(file, size, stated))
    Expect(stated.width == w.width && stated.height == w.height,
           "a loaded picture has the size its header states");
  const Bytes* rows = r.dos.Bytes(r.s.workFiles[kWorkImageFile]);
  Expect(rows != nullptr, "a loaded picture is the work image");
  const size_t least = size_t{w.rowLength} * w.height;
  Expect(rows->size() >= least && rows->size() % w.rowLength == 0 &&
             rows->size() <= least + size_t{w.rowLength} * kind.extraRows,
         "the work image holds every row");
  return static_cast<long>(rows->size());
}

inline Outcome ReaderRun(const ReaderKind& kind, const Plan& plan, const uint8_t* data, size_t size,
                         Trouble trouble) {
  Rig& r = TheRig();
  r.Reset();
  State& s = r.s;
  SimDisk& dos = r.dos;
  const std::string ext = kind.extension;
  std::string lower = ext;
  for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
  const std::string host = plan.longName    ? "Picture file." + ext
                           : plan.lowerCase ? "pic." + lower
                                            : "PIC." + ext;
  dos.PutHostFile('C', host, data, size);
  const std::string chosen = plan.longName ? "PICTUR~1." + ext : "PIC." + ext;
  std::strcpy(s.image.chosenFileName, chosen.c_str());
  dos.PutHostFile('A', "BOX00004.TMP", kOldRows);
  if (!plan.noPrevious) dos.PutHostFile('A', "BOX00005.TMP", kPreviousRows);
  if (plan.staleSwap) dos.PutHostFile('A', "box00004.bak", kStaleSwap);
  if (plan.staleIncoming) dos.PutHostFile('A', "box00006.tmp", kStaleIncoming);
  s.image.width = 7;
  s.image.height = 1;
  s.image.rowLength = 14;
  s.image.previousWidth = 9;
  s.image.previousHeight = 4;
  s.appFlags = kPictureLoaded | kFileChosen;
  dos.faults = plan.faults;
  dos.roomFile = s.workFiles[kIncomingFile];
  dos.room = trouble.room < 0 ? kWorkDriveRoom : trouble.room;
  dos.shortFile = "C:\\" + host;
  dos.goodReads = trouble.goodReads;
  static std::vector<std::string> before;
  dos.ShownNames(before);
  Refusal refusal = Refusal::kNone;
  try {
    refusal = kind.read(s);
  } catch (const OutOfInput&) {
    return {};
  }
  Expect(dos.OpenHandles() == 0, "every handle is closed");
  Expect(s.image.previousWidth == 9 && s.image.previousHeight == 4,
         "Open, not the reader, records the previous size");
  const Bytes* picture = dos.Bytes(chosen.c_str());
  Expect(picture != nullptr && picture->size() == size &&
             (size == 0 || std::memcmp(picture->data(), data, size) == 0),
         "the picture file is left as it was");
  const Bytes* previous = dos.Bytes(s.workFiles[kPreviousImageFile]);
  Expect(plan.noPrevious ? previous == nullptr : Holds(previous, kPreviousRows),
         "the previous image is left as it was");
  Expect(dos.Exists(s.workFiles[kWorkImageFile]) ||
             !Holds(dos.Bytes(s.workFiles[kSwapFile]), kOldRows),
         "a commit that fails puts the old picture back in its place");
  ExpectGoneOrKept(r, s.workFiles[kIncomingFile], plan.staleIncoming, kStaleIncoming,
                   "no half-read picture is left");
  ExpectGoneOrKept(r, s.workFiles[kSwapFile], plan.staleSwap, kStaleSwap,
                   "nothing is left under the transient name");
  ExpectNothingElse(r, before);
  if (Refused(refusal)) {
    ExpectOldPictureKept(r, refusal);
    return {0, dos.shortFileReads};
  }
  Expect(trouble.room < 0, "a picture the work drive could not take is refused");
  return {ExpectNewPicture(r, kind, data, size), dos.shortFileReads};
}

// Once as it is; then, for an input that loads, on a work drive one byte
// short of the picture (which must refuse it and keep the old one), and
// with the file's last read falling short, as if it shrank while read.
// A picture of more than 64 KB gets one of the two, as byte 1's bit 5
// says: each costs a whole load again.
// A file whose header states more than a million pixels is not run: a
// reader goes through every row of it even once the work drive is full,
// on the paths a smaller one takes (a TIFF holds no more by its limits).
inline int RunReader(const ReaderKind& kind, const uint8_t* data, size_t size) {
  constexpr uint64_t kMostPixels = 1 << 20;
  if (size < 2) return 0;
  const Plan plan = PlanOf(data[0], data[1]);
  const bool shrinking = data[1] & 32;
  data += 2;
  size -= 2;
  PictureSize stated;
  if (kind.size(data, size, stated) && uint64_t{stated.width} * stated.height > kMostPixels)
    return 0;
  const Outcome first = ReaderRun(kind, plan, data, size, {});
  if (first.loadedBytes == 0) return 0;
  const bool big = first.loadedBytes > 65536;
  if (!big || !shrinking) ReaderRun(kind, plan, data, size, {first.loadedBytes - 1, -1});
  if (!big || shrinking) ReaderRun(kind, plan, data, size, {-1, first.pictureReads - 1});
  return 0;
}

}  // namespace lmr::fuzz
