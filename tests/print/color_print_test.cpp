#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "print/messages.h"
#include "print/print_dialogs.h"
#include "tests/print/print_fixture.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace lmr {
namespace {

using test::Screen;
using test::print::ExpectedJob;
using test::print::Patterned;
using test::print::Picture;
using test::print::SameBytes;

constexpr int kX = test::print::kColorPrintX, kY = test::print::kColorPrintY;

class ColorPrintTest : public test::print::PrintFixture {
 protected:
  ColorPrintTest() {
    Give(picture);
    s.print.density = 7;
    Paint();
    before = m.Snap();
  }
  // Different in every plane and neighbouring byte, so a pixel the dialog
  // fails to put back shows.
  void Paint() {
    for (int p = 0; p < kPlaneCount; ++p)
      for (int i = 0; i < kPlaneSize; ++i)
        m.Plane(0, p)[i] = static_cast<uint8_t>((i * 131 + p * 59) ^ (i >> 7));
  }
  // Dialog points, relative to where the window stands.
  void Click(int x, int y) { QueueClick(wx + x, wy + y); }
  void Up(int n) {
    for (int i = 0; i < n; ++i) Click(334, 68);
  }
  void Down(int n) {
    for (int i = 0; i < n; ++i) Click(334, 80);
  }
  void Cancel() { Click(290, 118); }
  void Ok() { Click(290, 158); }
  void Knob(const std::vector<Step>& steps) { QueueDrag(wx + 283, wy + 50, steps); }
  void MoveBy(int dx, int dy) {
    QueueDrag(wx + 150, wy + 10, {{dx, dy}});
    wx += dx;
    wy += dy;
  }

  // The copies field as it should read, drawn afresh.
  std::vector<uint8_t> Digits(const char* text) const {
    test::SnappingMachine other;
    test::MemoryDos otherDos;
    State t;
    t.machine = &other;
    t.dos = &otherDos;
    OpenDialogFrame(t, wx, wy, 352, 192);
    Fill(t, 307, 68, 16, 12, 14);
    DrawString(t, 307, 68, text, 0);
    return Area(other.Snap(), wx + 307, wy + 68, 16, 12);
  }
  // The knob cells along the scale that hold any pixel of the knob's colour.
  std::vector<int> KnobsShown(const Screen& screen) const {
    std::vector<int> out;
    for (int q = 0; q < 15; ++q) {
      int six = 0;
      for (int dy = 0; dy < 10; ++dy)
        for (int dx = 0; dx < 8; ++dx) six += At(screen, wx + 225 + 8 * q + dx, wy + 47 + dy) == 6;
      if (six > 0) out.push_back(q);
    }
    return out;
  }

  const Picture picture = Patterned(40, 30);
  Screen before;
  int wx = kX, wy = kY;
};

TEST_F(ColorPrintTest, CopiesStayWithinOneTo99) {
  struct Case {
    int ups, downs;
    int copies;
    const char* shown;
  };
  constexpr Case cases[] = {
      {0, 0, 1, " 1"},   {4, 0, 5, " 5"},   {0, 3, 1, " 1"},    {9, 0, 10, "10"},
      {12, 2, 11, "11"}, {98, 0, 99, "99"}, {101, 0, 99, "99"}, {101, 6, 93, "93"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ups << " up, " << c.downs << " down");
    m.presses.clear();
    Up(c.ups);
    Down(c.downs);
    Cancel();
    ColorPrint(s);
    EXPECT_EQ(s.print.copies, c.copies);
    EXPECT_EQ(Area(m.presses.back(), kX + 307, kY + 68, 16, 12), Digits(c.shown));
    EXPECT_TRUE(m.printed.empty());
  }
}

TEST_F(ColorPrintTest, CopiesStartAtOneAtEveryOpening) {
  s.print.copies = 7;
  Cancel();
  ColorPrint(s);
  EXPECT_EQ(s.print.copies, 1);
  EXPECT_EQ(Area(m.presses.back(), kX + 307, kY + 68, 16, 12), Digits(" 1"));
}

// One step per 8 pixels from the press, rounded toward the left; a place
// beyond either end is passed over, not taken as the end.
TEST_F(ColorPrintTest, KnobMovesOneStepPerEightPixelsFromThePress) {
  struct Case {
    const char* name;
    int start;
    std::vector<Step> steps;
    int density;
  };
  const Case cases[] = {
      {"7 right", 7, {{7, 0}}, 7},
      {"8 right", 7, {{8, 0}}, 8},
      {"1 left", 7, {{-1, 0}}, 6},
      {"8 left", 7, {{-8, 0}}, 6},
      {"9 left", 7, {{-9, 0}}, 5},
      {"by 8s to the right end", 7, std::vector<Step>(9, {8, 0}), 14},
      {"past the end in one read", 7, {{64, 0}}, 7},
      {"past the left end and back", 2, {{-30, 0}, {20, 5}}, 0},
      {"past the left end is passed over", 2, {{-30, 0}, {-20, 5}}, 2},
      {"up and down do not count", 3, {{4, 30}, {4, -60}}, 4},
      {"from 0, 15 right", 0, {{15, 0}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.presses.clear();
    s.print.density = static_cast<uint16_t>(c.start);
    Knob(c.steps);
    Cancel();
    ColorPrint(s);
    EXPECT_EQ(s.print.density, c.density);
    EXPECT_EQ(KnobsShown(m.presses.back()), std::vector<int>{c.density});
  }
}

// The window goes where it is dragged and is drawn there whole, with the
// number and the knob as they were.
TEST_F(ColorPrintTest, MovedWindowKeepsItsValues) {
  Up(4);
  Knob({{16, 0}});
  MoveBy(60, 40);
  Cancel();
  ColorPrint(s);
  EXPECT_EQ(Area(m.presses.back(), wx + 307, wy + 68, 16, 12), Digits(" 5"));
  EXPECT_EQ(KnobsShown(m.presses.back()), std::vector<int>{9});
  EXPECT_EQ(m.Snap(), before);
  EXPECT_EQ(s.frame, &s.mainFrame);
}

TEST_F(ColorPrintTest, ClosingPutsTheScreenBackAndOnlyOkPrints) {
  struct Case {
    const char* name;
    int x, y;
    bool prints;
  };
  constexpr Case cases[] = {
      {"close box", 10, 10, false}, {"Cancel", 290, 118, false}, {"OK", 290, 158, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.printed.clear();
    Click(c.x, c.y);
    ColorPrint(s);
    EXPECT_EQ(m.Snap(), before);
    EXPECT_EQ(s.frame, &s.mainFrame);
    EXPECT_EQ(m.printed.empty(), !c.prints);
  }
}

TEST_F(ColorPrintTest, OkPrintsTheChosenCopiesAndDensity) {
  s.print.areaX = 20;
  Up(2);
  Knob({{-17, 0}});
  Ok();
  ColorPrint(s);
  EXPECT_TRUE(SameBytes(Sent(), ExpectedJob(picture, {.areaX = 20, .copies = 3, .density = 4})));
  EXPECT_EQ(m.Snap(), before);
}

// With no room on the work drive the screen beneath is held in memory:
// the job is whole and the screen still comes back.
TEST_F(ColorPrintTest, FullWorkDriveStillPrintsAndRestores) {
  dos.Limit("A:", 0);
  Ok();
  ColorPrint(s);
  EXPECT_TRUE(SameBytes(Sent(), ExpectedJob(picture, {})));
  EXPECT_EQ(m.Snap(), before);
}

// No printer: the message over the window, then the window closes and
// takes the printing box with it.
TEST_F(ColorPrintTest, NoPrinterIsToldAndTheScreenComesBack) {
  m.printerReady = false;
  Ok();
  QueueDismiss();
  ColorPrint(s);
  EXPECT_TRUE(m.printed.empty());
  ASSERT_EQ(m.presses.size(), 2u);
  EXPECT_EQ(Area(m.presses.back(), kX + 45, kY + 70, 230, 120),
            ExpectedBox(kPrinterNotReady, kX, kY));
  EXPECT_EQ(m.Snap(), before);
}

}  // namespace
}  // namespace lmr
