/*
 * Checks opening, moving and closing a dialog, the dispatch of clicks through a table of
 * rectangles, slider input and the choice of display palette. The fixture wires a State to a fake
 * machine and an in-memory DOS, and paints the screen with a known pattern. Tests open a dialog,
 * queue mouse input in window coordinates, let RunDialog or a table entry consume it, then look at
 * the recorded calls, the pixels or the saved bytes. Whole-screen snapshots show whether the
 * background comes back unchanged.
 */
#include "ui/dialog_kit.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/startup.h"
#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "ui/draw.h"

namespace lmr {
namespace {

using Screen = std::vector<uint8_t>;

// What the test dialog's actions saw, in order: which action and where.
struct Probe {
  struct Call {
    char action;
    // Relative to the dialog's top left corner, not the screen.
    int x, y;
  };
  std::vector<Call> calls;
  int draws = 0;
};

DialogStep A(State&, Probe& p, Point c) {
  p.calls.push_back({'A', c.x, c.y});
  return DialogStep::kGoesOn;
}
// The one action here that ends RunDialog, so a queued run needs a click that reaches it.
DialogStep B(State&, Probe& p, Point c) {
  p.calls.push_back({'B', c.x, c.y});
  return DialogStep::kEnds;
}
DialogStep C(State&, Probe& p, Point c) {
  p.calls.push_back({'C', c.x, c.y});
  return DialogStep::kGoesOn;
}

// Draws in window coordinates, so the square follows the dialog frame; the count shows how often
// the contents were drawn.
void DrawProbe(State& s, Probe& p) {
  ++p.draws;
  Fill(s, 30, 30, 10, 10, 5);
}

constexpr int kWidth = 200, kHeight = 100;
constexpr DialogPlace kPlace{100, 60, kWidth, kHeight};
static_assert(FitsScreen(kPlace));
static_assert(!FitsScreen({500, 60, kWidth, kHeight}));

// A overlaps B and hides C entirely: the first rectangle wins.
constexpr DialogHit<Probe> kTable[] = {
    {0, 30, 50, 80, A},
    {40, 30, 100, 80, B},
    {10, 40, 20, 50, C},
    TitleBarHit<Probe, DrawProbe>(kWidth),
};
// With a width of 99 the check fails, since B's right edge is at 100.
static_assert(HitsInside(kTable, kWidth, kHeight));
static_assert(!HitsInside(kTable, 99, kHeight));
// Left and right edges are both 10, so the rectangle holds no pixel and must be rejected.
constexpr DialogHit<Probe> kEmpty[] = {{10, 10, 10, 20, A}};
static_assert(!HitsInside(kEmpty, kWidth, kHeight));

// Different in every plane and neighbouring byte.
void Paint(test::FakeMachine& m) {
  // Since i * 131 repeats modulo 256 every 256 bytes, i >> 7 is mixed in to make rows that far
  // apart differ too. A background restored to the wrong place then shows up in a comparison.
  for (int p = 0; p < kPlaneCount; ++p)
    for (int i = 0; i < kPlaneSize; ++i)
      m.Plane(0, p)[i] = static_cast<uint8_t>((i * 131 + p * 59) ^ (i >> 7));
}

// Planes are laid end to end, so byte i of plane p is at p * kPlaneSize + i.
Screen Snap(test::FakeMachine& m) {
  Screen s;
  for (int p = 0; p < kPlaneCount; ++p)
    s.insert(s.end(), m.Plane(0, p), m.Plane(0, p) + kPlaneSize);
  return s;
}

class DialogKitTest : public ::testing::Test {
 protected:
  DialogKitTest() {
    s.machine = &m;
    s.dos = &dos;
    Paint(m);
  }
  // Moves the pointer to the window point, presses and releases there.
  void QueueClick(int x, int y) {
    m.Queue(0, 0, false, 2);
    m.QueueMotion(s.dialogFrame.x + x - px, s.dialogFrame.y + y - py, false);
    m.Queue(0, 0, true, 2);
    m.Queue(0, 0, false);
    px = s.dialogFrame.x + x;
    py = s.dialogFrame.y + y;
  }
  // State keeps pointers to the machine and the DOS, so both are declared before it and destroyed
  // after it.
  test::FakeMachine m;
  test::MemoryDos dos;
  State s;
  // Where the queued motions will have left the pointer; a drag queued directly on the machine
  // doesn't update it.
  int px = 320, py = 200;
};

TEST_F(DialogKitTest, RunIgnoresClicksOutsideAndTheFirstRectangleWins) {
  OpenDialog(s, kPlace);
  struct Click {
    int x, y;
  };
  // Outside, A's excluded right edge inside B, C under A, A, then B ends it.
  constexpr Click clicks[] = {{150, 50}, {5, 90}, {15, 45}, {45, 50}, {49, 79}, {50, 79}};
  for (const Click& c : clicks) QueueClick(c.x, c.y);
  QueueClick(1, 1);  // never read: the run has ended
  Probe p;
  RunDialog(s, p, kTable);
  // Stops the test on a wrong count, so the loop can't index past the recorded calls.
  ASSERT_EQ(p.calls.size(), 4u);
  constexpr Probe::Call expected[] = {{'A', 15, 45}, {'A', 45, 50}, {'A', 49, 79}, {'B', 50, 79}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p.calls[i].action, expected[i].action) << "call " << i;
    EXPECT_EQ(p.calls[i].x, expected[i].x) << "call " << i;
    EXPECT_EQ(p.calls[i].y, expected[i].y) << "call " << i;
  }
  EXPECT_FALSE(m.mouse.empty()) << "the last click is never waited for";
}

TEST_F(DialogKitTest, OpenSavesBeneathAndDrawsTheChromeAndCloseGivesAllBack) {
  const Screen before = Snap(m);
  OpenDialog(s, kPlace);
  EXPECT_EQ(s.frame, &s.dialogFrame);
  // The requested x of 100 becomes 104, a multiple of 8, so the dialog opens on a byte boundary.
  EXPECT_EQ(s.dialogFrame.x, 104);
  EXPECT_EQ(s.dialogFrame.y, 60);
  EXPECT_EQ(s.dialogFrame.width, kWidth);
  EXPECT_EQ(s.dialogFrame.height, kHeight);
  const std::vector<uint8_t> saved = dos.FileBytes(s.workFiles[kScreenSaveFile]);
  ASSERT_GE(saved.size(), 6u);
  // The save begins with three little-endian words: screen offset, width in bytes and height. Here
  // the offset is 4800 + 13 = 4813 and the width 25 + 2 = 27.
  EXPECT_EQ(saved[0] | saved[1] << 8, 60 * 80 + 104 / 8);
  EXPECT_EQ(saved[2] | saved[3] << 8, kWidth / 8 + 2);
  EXPECT_EQ(saved[4] | saved[5] << 8, kHeight);
  EXPECT_EQ(m.Pixel(104, 60), 0);
  EXPECT_EQ(m.Pixel(105, 61), 12);
  EXPECT_EQ(m.Pixel(104 + 100, 60 + 50), 14);
  EXPECT_EQ(m.Pixel(104 + 50, 60 + 10), 15) << "the title bar";
  CloseDialog(s);
  EXPECT_EQ(s.frame, &s.mainFrame);
  EXPECT_EQ(Snap(m), before);
}

TEST_F(DialogKitTest, TitleBarMovesTheDialogAndDrawsItAnewThere) {
  const Screen background = Snap(m);
  OpenDialog(s, kPlace);
  Probe p;
  DrawProbe(s, p);
  // Pressed at window (100, 10), dragged 30 right and 20 down.
  s.pointer.x = 204;
  // Screen point (204, 70) is window point (100, 10) in the frame at (104, 60), matching the point
  // passed to the action below.
  s.pointer.y = 70;
  m.Queue(30, 20, true);
  m.Queue(0, 0, false);
  // The index must follow the title bar entry if kTable changes.
  const DialogHit<Probe>& bar = kTable[3];
  EXPECT_EQ(bar.action(s, p, {100, 10}), DialogStep::kGoesOn);
  // One draw is the direct call above, the other comes from the move.
  EXPECT_EQ(p.draws, 2);
  // 104 + 30 = 134 is no multiple of 8: a drag, unlike opening, keeps the exact pixel.
  EXPECT_EQ(s.dialogFrame.x, 134);
  EXPECT_EQ(s.dialogFrame.y, 80);
  EXPECT_EQ(m.Pixel(134, 80), 0) << "the chrome at the new place";
  EXPECT_EQ(m.Pixel(134 + 100, 80 + 50), 14);
  EXPECT_EQ(m.Pixel(134 + 35, 80 + 35), 5) << "the contents at the new place";
  const Screen moved = Snap(m);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (x >= 134 && x < 134 + kWidth && y >= 80 && y < 80 + kHeight) continue;
      // The leftmost pixel of a byte is its high bit, so x = 134 is bit 1 of byte 16 in its row.
      // Comparing single bits matters because the dialog's edges now fall inside bytes.
      const int i = y * 80 + x / 8;
      for (int plane = 0; plane < kPlaneCount; ++plane)
        ASSERT_EQ(
            (moved[plane * kPlaneSize + i] ^ background[plane * kPlaneSize + i]) >> (7 - x % 8) & 1,
            0)
            << "outside the dialog at " << x << ", " << y;
    }
  CloseDialog(s);
  EXPECT_EQ(Snap(m), background) << "the save at the new place holds the old background";
}

TEST_F(DialogKitTest, DisplayPaletteFollowsTheModeAndTheOption) {
  Palette picture;
  // The three channels run differently, so swapped ones are noticed: entry 6 is (6, 9, 3).
  for (int k = 0; k < 16; ++k) picture[k] = {uint8_t(k), uint8_t(15 - k), uint8_t(k / 2), 0};
  std::copy(std::begin(picture), std::end(picture), std::begin(s.colour.palette));
  struct Case {
    uint8_t mode;
    char option;
    const Palette* expected;
  };
  // The option chooses between the two fixed palettes in mode 0 and has no effect in mode 1, where
  // the picture's own palette is used.
  const Case cases[] = {
      {0, 0, &kGreyPalette},
      {0, 'N', &kAlternativePalette},
      {1, 0, &picture},
      {1, 'N', &picture},
  };
  for (const Case& c : cases) {
    s.displayMode = c.mode;
    s.option = c.option;
    RestoreDisplayPalette(s);
    for (int k = 0; k < 16; ++k) {
      const PaletteEntry& e = (*c.expected)[k];
      EXPECT_EQ(m.palette[k][0], e.r) << "mode " << int(c.mode) << " entry " << k;
      EXPECT_EQ(m.palette[k][1], e.g) << "mode " << int(c.mode) << " entry " << k;
      EXPECT_EQ(m.palette[k][2], e.b) << "mode " << int(c.mode) << " entry " << k;
    }
  }
}

// Returns a reference, so the slider can write the value as well as read it.
uint8_t& Byte(State& s) { return s.tuning.tint; }
constexpr Slider kSlider{60, 40, Byte, nullptr};
constexpr DialogHit<Probe> kSliderTable[] = {
    StepDownHit<Probe, kSlider>(),
    DragHit<Probe, kSlider>(),
    StepUpHit<Probe, kSlider>(),
    {0, 80, 200, 100, B},
};
static_assert(HitsInside(kSliderTable, kWidth, kHeight));

TEST_F(DialogKitTest, SliderEntriesCoverItsArrowsAndTrack) {
  struct Case {
    int index, x1, y1, x2, y2;
  };
  // Right and bottom edges are excluded, which leaves columns 76 and 156 belonging to no entry.
  constexpr Case cases[] = {{0, 60, 40, 76, 56}, {1, 77, 40, 156, 56}, {2, 157, 40, 172, 56}};
  for (const Case& c : cases) {
    const DialogHit<Probe>& h = kSliderTable[c.index];
    EXPECT_EQ(h.x1, c.x1);
    EXPECT_EQ(h.y1, c.y1);
    EXPECT_EQ(h.x2, c.x2);
    EXPECT_EQ(h.y2, c.y2);
  }
  OpenDialog(s, kPlace);
  DrawSlider(s, kSlider);
  // Up twice, down once, a gap between arrow and track, then the end.
  QueueClick(160, 45);
  QueueClick(171, 55);
  QueueClick(60, 40);
  QueueClick(76, 45);
  QueueClick(10, 90);
  Probe p;
  RunDialog(s, p, kSliderTable);
  // Two steps up and one down leave the value one step above its start; the click at x = 76
  // changes nothing.
  EXPECT_EQ(Byte(s), 129);
  // Only B records a call, so the single entry is the click that ended the run.
  EXPECT_EQ(p.calls.size(), 1u);
}

}  // namespace
}  // namespace lmr
