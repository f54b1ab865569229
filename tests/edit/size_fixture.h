// What the tests of the size dialogs share: clicks in a dialog standing at
// screen (104, 60), typed digits, the screen as each press found it, and
// the message box as it shows over such a dialog.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/edit/edit_fixture.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace lmr::test::edit {

inline constexpr int kDialogX = 104;
inline constexpr int kDialogY = 60;

// Colour of a screen pixel.
inline int PixelOf(const Screen& screen, int x, int y) {
  const int at = y * kPlaneBytesPerRow + x / 8, bit = 7 - x % 8;
  int colour = 0;
  for (int p = 0; p < kPlaneCount; ++p) colour |= ((screen[p * kPlaneSize + at] >> bit) & 1) << p;
  return colour;
}

// A rectangle of the dialog as colour letters, row by row.
inline std::string DialogArea(const Screen& screen, int x, int y, int width, int height) {
  std::string out;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      out += static_cast<char>('a' + PixelOf(screen, kDialogX + x + c, kDialogY + y + r));
  return out;
}

class SizeFixture : public EditFixture {
 protected:
  void Click(int x, int y) { QueueClick(kDialogX + x, kDialogY + y); }
  void Type(const std::string& digits) { QueueKeys(digits + "\r"); }

  const Screen& LastPress() const { return m.presses.back(); }
  int AtLastPress(int x, int y) const { return PixelOf(LastPress(), kDialogX + x, kDialogY + y); }

  // A number field as the last press found it: 32 x 12 from (x, y) holding
  // `text` in colour 0 on colour 14.
  std::string Field(int x, int y) const { return DialogArea(LastPress(), x, y, 32, 12); }
  static std::string FieldWith(const char* text) {
    test::FakeMachine other;
    MemoryDos otherDos;
    State t;
    t.machine = &other;
    t.dos = &otherDos;
    OpenDialogFrame(t, kDialogX, kDialogY, 280, 220);
    Fill(t, 0, 0, 32, 12, 14);
    DrawString(t, 0, 0, text, 0);
    Screen screen;
    for (int p = 0; p < kPlaneCount; ++p)
      screen.insert(screen.end(), other.Plane(0, p), other.Plane(0, p) + kPlaneSize);
    return DialogArea(screen, 0, 0, 32, 12);
  }

  // As ExpectRefused, the box being one over the dialog.
  void ExpectKept(int width, int height) {
    EXPECT_FALSE(AnyFlag(s, kSwapPending));
    EXPECT_EQ(WorkBytes(kPreviousImageFile), older);
    EXPECT_EQ(s.image.width, width);
    EXPECT_EQ(s.image.height, height);
    EXPECT_EQ(s.image.previousWidth, kOlderWidth);
    EXPECT_EQ(s.image.previousHeight, kOlderHeight);
    ExpectClosedAndClean();
  }

  // The message box over the dialog as the press that took it away
  // (QueueDismiss, outside the box) found it, and as it must look: the box
  // covers its area whole, so what lies beneath does not matter.
  std::string BoxShown() const { return DialogArea(LastPress(), 45, 70, 230, 120); }
  static std::string BoxOf(const TextList& message) {
    SnappingMachine other;
    MemoryDos otherDos;
    State t;
    t.machine = &other;
    t.dos = &otherDos;
    OpenDialogFrame(t, kDialogX, kDialogY, 280, 220);
    t.pointer.x = 620;
    t.pointer.y = 380;
    other.Queue(0, 0, false, 2);
    other.Queue(0, 0, true, 2);
    MessageBox(t, message);
    return DialogArea(other.presses.back(), 45, 70, 230, 120);
  }
};

}  // namespace lmr::test::edit
