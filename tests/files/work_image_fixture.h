// What the work image and Open/Save tests share: a State on a fake machine
// and a memory DOS whose drives can fill up, scripted clicks, the screen as
// each click found it, and ZPX files made by hand.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/fake_machine.h"
#include "tests/support/filling_dos.h"
#include "tests/support/memory_dos.h"
#include "tests/support/snapping_machine.h"
#include "ui/dialog.h"
#include "ui/state.h"

namespace lmr::test::files {

using test::FakeMachine;
using test::FillingDos;
using test::MemoryDos;

using Bytes = std::vector<uint8_t>;
using test::Screen;
using test::SnappingMachine;

// The message box's rectangle over the main window, as colour numbers.
inline std::vector<uint8_t> BoxArea(const Screen& screen) {
  std::vector<uint8_t> out;
  for (int y = 70; y < 190; ++y)
    for (int x = 4 + 45; x < 4 + 45 + 230; ++x) {
      const int at = y * kPlaneBytesPerRow + x / 8, bit = 7 - x % 8;
      int colour = 0;
      for (int p = 0; p < kPlaneCount; ++p)
        colour |= ((screen[p * kPlaneSize + at] >> bit) & 1) << p;
      out.push_back(static_cast<uint8_t>(colour));
    }
  return out;
}

// Each value different from its neighbours and from its row's, so a
// shifted or repeated row shows.
inline Bytes Rows(int width, int height, int seed) {
  Bytes out;
  for (int r = 0; r < height; ++r)
    for (int i = 0; i < 2 * width; ++i)
      out.push_back(static_cast<uint8_t>(seed + 7 * r + 3 * i + (i >> 8)));
  return out;
}

struct ZpxField {
  char tag;
  uint16_t value;
};
// A ZPX header with the given magic and fields (16-bit values high byte
// first, as X and Y are stored) followed by `rows`.
inline Bytes MakeZpx(const char* magic, const std::vector<ZpxField>& fields, const Bytes& rows) {
  Bytes out(magic, magic + 4);
  out.push_back(static_cast<uint8_t>(fields.size()));
  for (const ZpxField& f : fields) {
    out.push_back(static_cast<uint8_t>(f.tag));
    out.push_back(static_cast<uint8_t>(f.value >> 8));
    out.push_back(static_cast<uint8_t>(f.value));
    out.insert(out.end(), 5, ' ');
  }
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

// The 29-byte header the program writes (A is one byte and six spaces),
// then the rows.
inline Bytes ZpxAsWritten(uint16_t width, uint16_t height, const Bytes& rows) {
  Bytes h = {'Z', 'P', 'X', ' ', 3,   'X', 0,   0, ' ', ' ', ' ', ' ', ' ', 'Y', 0,
             0,   ' ', ' ', ' ', ' ', ' ', 'A', 0, ' ', ' ', ' ', ' ', ' ', ' '};
  h[6] = static_cast<uint8_t>(width >> 8);
  h[7] = static_cast<uint8_t>(width);
  h[14] = static_cast<uint8_t>(height >> 8);
  h[15] = static_cast<uint8_t>(height);
  h.insert(h.end(), rows.begin(), rows.end());
  return h;
}

class WorkImageFixture : public ::testing::Test {
 protected:
  WorkImageFixture() {
    s.machine = &m;
    s.dos = &dos;
    std::strcpy(s.startupDir, "C:\\");
    std::strcpy(s.dialogDir, "C:\\");
    s.driveTable[0] = 1;
    s.driveTable[1] = 0;
    s.driveTable[2] = 3;
    s.driveTable[3] = 1;
  }

  // A picture already in place: its rows in the work image file.
  void GivePicture(int width, int height, int seed) {
    dos.PutFile(s.workFiles[kWorkImageFile], Rows(width, height, seed));
    s.image.width = static_cast<uint16_t>(width);
    s.image.height = static_cast<uint16_t>(height);
    s.image.rowLength = static_cast<uint16_t>(2 * width);
    s.image.previousWidth = 31;
    s.image.previousHeight = 17;
    s.appFlags = kPictureLoaded;
  }
  void Choose(const char* name) {
    std::strcpy(s.image.chosenFileName, name);
    s.appFlags |= kFileChosen;
  }
  bool FileChosen() const { return (s.appFlags & kFileChosen) != 0; }

  // Reads that move the pointer to (x, y), press and release there.
  void QueueClick(int x, int y) {
    m.Queue(0, 0, false, 2);
    int dx = x - px, dy = y - py;
    m.QueueMotion(dx, dy, false);
    m.Queue(0, 0, true, 2);
    m.Queue(0, 0, false);
    px = x;
    py = y;
  }
  // A click far from every box and button, to close a message box.
  void QueueDismiss() { QueueClick(620, 380); }
  void QueueKeys(const std::string& keys) {
    for (char c : keys) dos.keys.push_back(static_cast<uint8_t>(c));
  }

  // The box area as MessageBox shows `message` over the screen as it is
  // now; the clicks of the test must not have changed that screen before.
  std::vector<uint8_t> ExpectedBox(const TextList& message) {
    SnappingMachine other;
    for (int p = 0; p < kPlaneCount; ++p) std::memcpy(other.Plane(0, p), m.Plane(0, p), kPlaneSize);
    MemoryDos otherDos;
    State t;
    t.machine = &other;
    t.dos = &otherDos;
    t.pointer.x = 620;
    t.pointer.y = 380;
    other.Queue(0, 0, false, 2);
    other.Queue(0, 0, true, 2);
    MessageBox(t, message);
    return BoxArea(other.presses.back());
  }
  std::vector<uint8_t> ShownBox() {
    EXPECT_FALSE(m.presses.empty()) << "no message box was clicked away";
    return m.presses.empty() ? std::vector<uint8_t>{} : BoxArea(m.presses.back());
  }

  Bytes WorkBytes(WorkFile f) const { return dos.FileBytes(s.workFiles[f]); }

  SnappingMachine m;
  FillingDos dos;
  State s;
  int px = 320, py = 200;  // where the queued reads leave the pointer
};

}  // namespace lmr::test::files
