// The file dialog on a fake machine and a memory DOS: clicks, drags and
// keys queued at points of the dialog, and the areas it should draw made
// with the toolkit's own routines.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "files/file_dialog.h"
#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "tests/support/snapping_machine.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/input.h"
#include "ui/text.h"

namespace lmr::filedialogtest {

using test::MemoryDos;
using test::Screen;
using test::SnappingMachine;

// The dialog's place on the screen: the main window's origin plus 150, 50.
inline constexpr int kDialogX = 154;
inline constexpr int kDialogY = 50;

inline int ColourIn(const Screen& screen, int x, int y) {
  const int offset = y * kPlaneBytesPerRow + x / 8;
  int c = 0;
  for (int p = 0; p < kPlaneCount; ++p)
    c |= ((screen[p * kPlaneSize + offset] >> (7 - x % 8)) & 1) << p;
  return c;
}

// Different in every plane and every neighbouring byte, so a swapped plane
// or a shifted byte shows.
inline void Paint(test::FakeMachine& m) {
  for (int p = 0; p < kPlaneCount; ++p)
    for (int i = 0; i < kPlaneSize; ++i)
      m.Plane(0, p)[i] = static_cast<uint8_t>((i * 131 + p * 59) ^ (i >> 7));
}

inline void SetCritical(void* context) { static_cast<State*>(context)->criticalError = 1; }

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

class FileDialogTest : public ::testing::Test {
 protected:
  FileDialogTest() {
    s.machine = &m;
    s.dos = &dos;
    dos.SetCriticalVector({SetCritical, &s});
    std::strcpy(s.startupDir, "C:\\");
    std::strcpy(s.dialogDir, "C:\\");
    Paint(m);
    BuildDriveTable();
  }

  // As start-up builds it: every drive that exists, in order.
  void BuildDriveTable() {
    int n = 0;
    for (int drive = 1; drive <= 26; ++drive) {
      const DriveKind kind = dos.RemovableCheck(drive);
      if (kind == DriveKind::kNone) continue;
      s.driveTable[n++] = static_cast<uint8_t>(drive);
      s.driveTable[n++] = static_cast<uint8_t>(kind);
    }
    s.driveTable[n] = 0;
  }

  void PutFiles(const std::string& dir, int count, const char* stem = "F") {
    for (int i = 0; i < count; ++i) dos.PutFile(dir + stem + std::to_string(i) + ".BMP", "x");
  }

  // Reads that move the pointer to a place in the dialog with the button
  // as given, at most 127 a read, clamped as the program clamps it.
  void QueueMove(int x, int y, bool left = false) {
    const int tx = Clamp(frameX + x, 0, kPointerMaxX), ty = Clamp(frameY + y, 0, kPointerMaxY);
    while (px != tx || py != ty) {
      const int sx = Clamp(tx - px, -127, 127), sy = Clamp(ty - py, -127, 127);
      m.Queue(sx, sy, left);
      px += sx;
      py += sy;
    }
  }
  // The wait for a click takes a read with the button up, one more read,
  // then the press and one read after it.
  void QueuePress(int x, int y) {
    m.Queue(0, 0, false, 2);
    QueueMove(x, y);
    m.Queue(0, 0, true, 2);
  }
  void QueueClick(int x, int y) {
    QueuePress(x, y);
    m.Queue(0, 0, false);
  }
  // A press at (x, y), a drag by (dx, dy) one pixel a read, a release.
  void QueueDrag(int x, int y, int dx, int dy) {
    QueuePress(x, y);
    for (int i = 0; i < std::abs(dx) || i < std::abs(dy); ++i) {
      const int sx = i < std::abs(dx) ? (dx < 0 ? -1 : 1) : 0;
      const int sy = i < std::abs(dy) ? (dy < 0 ? -1 : 1) : 0;
      m.Queue(sx, sy, true);
      px = Clamp(px + sx, 0, kPointerMaxX);
      py = Clamp(py + sy, 0, kPointerMaxY);
    }
    m.Queue(0, 0, false);
  }
  // Drops reads a finished dialog left; the pointer stays where it is.
  void ClearMouse() {
    m.mouse.clear();
    px = s.pointer.x;
    py = s.pointer.y;
  }
  void QueueKeys(const std::string& keys) {
    for (char c : keys) dos.keys.push_back(static_cast<uint8_t>(c));
  }
  void QueueCancel() { QueueClick(200, 260); }

  // True when the dialog ended; false when it still waited for a click as
  // the queued input ran out.
  bool Run(FileDialogMode mode = FileDialogMode::kOpen) {
    try {
      RunFileDialog(s, mode, mode == FileDialogMode::kOpen ? "Open File" : "Save File");
      return true;
    } catch (const test::OutOfInput&) {
      return false;
    }
  }

  bool FileChosen() const { return (s.appFlags & kFileChosen) != 0; }
  // A pixel of the dialog on the screen now, or on a screen kept earlier.
  int At(int x, int y, const Screen* screen = nullptr) {
    return screen ? ColourIn(*screen, frameX + x, frameY + y) : m.Pixel(frameX + x, frameY + y);
  }
  // The colour of "OK" on its button face: 0 when a name is chosen, 6
  // greyed.
  int OkColour(const Screen* screen = nullptr) {
    for (int y = 257; y < 269; ++y)
      for (int x = 83; x < 99; ++x)
        if (At(x, y, screen) != 8) return At(x, y, screen);
    return -1;
  }
  // The thumb's face colour 8 shows at its middle; the track is 10.
  bool ThumbAt(int barX, int y, const Screen* screen = nullptr) {
    return At(barX + 7, y + 7, screen) == 8;
  }

  // A state drawing on a blank screen of its own with the dialog's frame,
  // to make what an area should show with the toolkit's own routines.
  struct Reference {
    test::FakeMachine machine;
    State state;
    Reference(int x, int y) {
      state.machine = &machine;
      OpenDialogFrame(state, x, y, 288, 282);
    }
  };
  void ExpectAreaAs(Reference& ref, int x, int y, int width, int height,
                    const Screen* screen = nullptr) {
    for (int row = y; row < y + height; ++row)
      for (int col = x; col < x + width; ++col)
        ASSERT_EQ(At(col, row, screen), ref.machine.Pixel(frameX + col, frameY + row))
            << "pixel " << col << ", " << row;
  }
  // The name field with its outline as it should look with `text` and the
  // cursor after `cursorAt` characters (-1: none).
  void ExpectField(const std::string& text, int cursorAt, const Screen* screen = nullptr) {
    Reference ref(frameX, frameY);
    Outline(ref.state, 100, 30, 166, 20, 0);
    Fill(ref.state, 101, 31, 164, 18, 14);
    DrawString(ref.state, 103, 34, text.c_str(), 0);
    if (cursorAt >= 0) DrawChar(ref.state, 103 + 8 * cursorAt, 34, '_', 0);
    ExpectAreaAs(ref, 100, 30, 166, 20, screen);
  }
  // A message box's inside, its lines over colour 12, above its button.
  void ExpectMessage(const TextList& message, const Screen& screen) {
    Reference ref(frameX, frameY);
    Fill(ref.state, 50, 75, 220, 78, 12);
    DrawTextList(ref.state, message);
    ExpectAreaAs(ref, 50, 75, 220, 78, &screen);
  }

  SnappingMachine m;
  MemoryDos dos;
  State s;
  int frameX = kDialogX, frameY = kDialogY;
  int px = 320, py = 200;  // where the queued reads leave the pointer
};

}  // namespace lmr::filedialogtest
