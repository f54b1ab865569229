/*
 * Checks the drawing primitives pixel by pixel on a fake machine with four bit planes and two
 * pages. The whole-screen tests copy the machine into a PlaneModel, set the pixels that ought to
 * change, call the primitive and let ExpectScreen compare the result. The model has to be taken
 * before drawing, or it would already contain what it is meant to check. Coordinates passed to the
 * primitives are relative to the current frame, while those given to the model are screen ones.
 */
#include "ui/draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "data/icons.h"
#include "tests/support/fake_machine.h"
#include "tests/support/plane_model.h"
#include "ui/state.h"

namespace lmr {
namespace {

using test::FakeMachine;

using test::ExpectScreen;
using test::PlaneModel;

// A background where neighbouring pixels differ in every plane often.
int Pattern(int x, int y) { return (x * 7 + y * 3) % 16; }

// The paint helpers work in screen coordinates and ignore the frame, while the primitives add the
// origin that UseFrame sets.
class PlaneDraw : public ::testing::Test {
 protected:
  PlaneDraw() { s.machine = &m; }

  void PaintPattern() {
    PlaneModel model = PlaneModel::Of(m);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) model.Set(x, y, Pattern(x, y));
    Load(model);
  }
  void PaintRect(int x0, int y0, int w, int h, int colour) {
    PlaneModel model = PlaneModel::Of(m);
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) model.Set(x, y, colour);
    Load(model);
  }
  // Writes plane memory directly instead of through the primitives, so the background does not
  // depend on the code it is used to check.
  void Load(PlaneModel& model) {
    for (int page = 0; page < 2; ++page)
      for (int p = 0; p < kPlaneCount; ++p)
        std::memcpy(m.Plane(page, p), model.Plane(page, p), kPlaneSize);
  }
  void UseFrame(int x, int y) {
    // The origin is what counts here. One case outlines 631 x 400 in this 300 x 200 frame and
    // expects all of it, so drawing must not be clipped to the frame's size.
    s.dialogFrame = {static_cast<int16_t>(x), static_cast<int16_t>(y), 300, 200};
    s.frame = &s.dialogFrame;
  }
  bool Bit(int plane, int x, int y) {
    // The top bit is the leftmost pixel, and the shift binds before the &: x 14 is byte 1 of its
    // row, shifted right by 1.
    return m.Plane(0, plane)[y * kPlaneBytesPerRow + x / 8] >> (7 - x % 8) & 1;
  }

  FakeMachine m;
  State s;
};

// The main window's origin and one that is not a multiple of 8.
constexpr int kMainX = 4, kMainY = 0;
// 101 is 12 * 8 + 5, so frame x 0 falls on the sixth pixel of byte 12, and code that ignores the
// offset inside a byte fails.
constexpr int kOddX = 101, kOddY = 37;

// A rectangle relative to its frame's origin, used for fills and for outlines.
struct RectCase {
  const char* name;
  int frameX, frameY;
  int x, y, width, height, colour;
};

// Some screen positions: x 103 to 132 has one pixel in its first byte and five in its last; -1 in
// the odd frame is 100, and 12 pixels from there end at 111, the last of byte 13; 604 to 639 ends
// at the last column.
constexpr RectCase kFills[] = {
    {"width 1 inside a byte", kMainX, kMainY, 2, 3, 1, 5, 5},
    {"width 1 in an odd frame", kOddX, kOddY, 0, 0, 1, 3, 9},
    {"three pixels inside one byte", kMainX, kMainY, 5, 10, 3, 4, 3},
    {"several bytes, both ends partial", kOddX, kOddY, 2, 4, 30, 6, 12},
    {"byte aligned", kMainX, kMainY, 4, 20, 16, 2, 15},
    {"ends on a byte boundary", kOddX, kOddY, -1, 50, 12, 3, 6},
    {"to the right edge of the screen", kMainX, kMainY, 600, 390, 36, 10, 10},
    {"colour 0", kOddX, kOddY, 7, 9, 9, 9, 0},
    {"zero width", kOddX, kOddY, 3, 3, 0, 5, 15},
    {"zero height", kOddX, kOddY, 3, 3, 5, 0, 15},
};

TEST_F(PlaneDraw, FillChangesExactlyTheRectangle) {
  for (const RectCase& c : kFills) {
    SCOPED_TRACE(c.name);
    PaintPattern();
    UseFrame(c.frameX, c.frameY);
    // With a width or height of zero the loops below set nothing, so the untouched pattern is
    // expected.
    PlaneModel expected = PlaneModel::Of(m);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        expected.Set(c.frameX + c.x + x, c.frameY + c.y + y, c.colour);
    Fill(s, c.x, c.y, c.width, c.height, c.colour);
    ExpectScreen(m, expected);
  }
}

// UseFrame is not called, so the State's initial main frame applies, with its origin at x 4. Rows
// 10 to 29 are filled, and rows 9 and 30 are read as the neighbours that must stay.
TEST_F(PlaneDraw, FillOfWidthOneChangesOneColumn) {
  PaintRect(0, 0, kScreenWidth, 40, 14);
  Fill(s, 3, 10, 1, 20, 0);  // screen x 7, the last pixel of byte 0
  for (int x = 0; x < 24; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(m.Pixel(x, 9), 14);
    EXPECT_EQ(m.Pixel(x, 10), x == 7 ? 0 : 14);
    EXPECT_EQ(m.Pixel(x, 29), x == 7 ? 0 : 14);
    EXPECT_EQ(m.Pixel(x, 30), 14);
  }
}

// Each plane takes its own bit of the colour: the background has every
// plane's bit the other way, so a swapped or skipped plane shows.
struct PlaneCase {
  // Colour and background add up to 15, so they differ in all four bits. Bits 0 to 3 belong to b,
  // r, g and i in that order: colour 5 is binary 0101 and sets b and g.
  int colour;
  int background;
  bool b, r, g, i;
};

// clang-format off
constexpr PlaneCase kPlaneBits[] = {
    {5, 10, true, false, true, false},
    {10, 5, false, true, false, true},
    {1, 14, true, false, false, false},
    {2, 13, false, true, false, false},
    {4, 11, false, false, true, false},
    {8, 7, false, false, false, true},
};
// clang-format on

TEST_F(PlaneDraw, EachPlaneTakesItsBitOfTheColour) {
  for (const PlaneCase& c : kPlaneBits) {
    SCOPED_TRACE(c.colour);
    PaintRect(0, 0, 64, 8, c.background);
    Fill(s, 2, 1, 3, 2, c.colour);  // screen x 6 to 8
    HLine(s, 10, 5, 4, c.colour);   // screen x 14 to 17
    // The first and last pixel of both shapes, which lie in different bytes. The pixels just past
    // them, x 9 and 18, must still show the background.
    constexpr std::pair<int, int> kInk[] = {{6, 1}, {8, 2}, {14, 5}, {17, 5}};
    for (const auto& [x, y] : kInk) {
      SCOPED_TRACE(x);
      EXPECT_EQ(Bit(0, x, y), c.b);
      EXPECT_EQ(Bit(1, x, y), c.r);
      EXPECT_EQ(Bit(2, x, y), c.g);
      EXPECT_EQ(Bit(3, x, y), c.i);
    }
    EXPECT_EQ(m.Pixel(9, 1), c.background);
    EXPECT_EQ(m.Pixel(18, 5), c.background);
  }
}

struct LineCase {
  const char* name;
  bool vertical;
  int frameX, frameY;
  int x, y, length, colour;
};

// Screen x 101 to 120 crosses three byte boundaries. The last column is 4 + 635 = 639, with rows
// 390 to 399.
constexpr LineCase kLines[] = {
    {"across byte boundaries", false, kOddX, kOddY, 0, 0, 20, 5},
    {"one pixel", false, kMainX, kMainY, 1, 7, 1, 9},
    {"a whole row", false, 0, 0, 0, 100, kScreenWidth, 6},
    {"column inside a byte", true, kOddX, kOddY, 2, 1, 10, 10},
    {"last column, last rows", true, kMainX, kMainY, 635, 390, 10, 3},
    {"zero length", false, kOddX, kOddY, 5, 5, 0, 15},
    {"zero length down", true, kOddX, kOddY, 5, 5, 0, 15},
};

TEST_F(PlaneDraw, LinesChangeExactlyTheirPixels) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.name);
    PaintPattern();
    UseFrame(c.frameX, c.frameY);
    PlaneModel expected = PlaneModel::Of(m);
    for (int k = 0; k < c.length; ++k) {
      const int x = c.frameX + c.x + (c.vertical ? 0 : k);
      const int y = c.frameY + c.y + (c.vertical ? k : 0);
      expected.Set(x, y, c.colour);
    }
    if (c.vertical)
      VLine(s, c.x, c.y, c.length, c.colour);
    else
      HLine(s, c.x, c.y, c.length, c.colour);
    ExpectScreen(m, expected);
  }
}

constexpr RectCase kOutlines[] = {
    {"odd frame", kOddX, kOddY, 3, 5, 17, 9, 0},
    {"main frame", kMainX, kMainY, 0, 0, 631, 400, 12},
    {"two by two", kOddX, kOddY, 1, 1, 2, 2, 5},
};

// The condition picks the four sides. At two by two there is no inside left, so all four pixels
// change.
TEST_F(PlaneDraw, OutlineDrawsTheBorderOnly) {
  for (const RectCase& c : kOutlines) {
    SCOPED_TRACE(c.name);
    PaintPattern();
    UseFrame(c.frameX, c.frameY);
    PlaneModel expected = PlaneModel::Of(m);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        if (x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1)
          expected.Set(c.frameX + c.x + x, c.frameY + c.y + y, c.colour);
    Outline(s, c.x, c.y, c.width, c.height, c.colour);
    ExpectScreen(m, expected);
  }
}

// A 40 x 16 button at (10, 20): where each step of the drawing shows.
struct ButtonPlace {
  const char* name;
  int x, y;  // relative to the button
  int colour;
};

constexpr int kButtonW = 40, kButtonH = 16;
// Later layers win where they meet. The first left column covers the shadow at row 14 and shows
// 10, but the second stops at row 13, so the shadow's 4 shows at 2, 14. Likewise the second right
// column starts at row 3 and leaves the highlight's 12 at 37, 2.
constexpr ButtonPlace kButtonPlaces[] = {
    {"top-left corner", 0, 0, 0},
    {"bottom-right corner", kButtonW - 1, kButtonH - 1, 0},
    {"left edge", 0, 8, 0},
    {"right edge", kButtonW - 1, 8, 0},
    {"top highlight row 1", 1, 1, 12},
    {"top highlight row 2, right end", kButtonW - 2, 1, 12},
    {"highlight row 2 above the second column", 2, 2, 12},
    {"first left column", 1, 2, 10},
    {"second left column", 2, 3, 10},
    {"first left column over the shadow rows", 1, kButtonH - 2, 10},
    {"second left column at its end", 2, kButtonH - 3, 10},
    {"below the second left column", 2, kButtonH - 2, 4},
    {"bottom shadow", 3, kButtonH - 2, 4},
    {"bottom shadow, upper row", 20, kButtonH - 3, 4},
    {"first right column", kButtonW - 2, 2, 6},
    {"second right column", kButtonW - 3, 3, 6},
    {"above the second right column", kButtonW - 3, 2, 12},
    {"first right column over the shadow", kButtonW - 2, kButtonH - 2, 6},
    {"face", 3, 3, 8},
    {"face, middle", 20, 8, 8},
    {"face next to the right columns", kButtonW - 4, kButtonH - 4, 8},
};

TEST_F(PlaneDraw, RaisedButtonLayersInOrder) {
  PaintPattern();
  UseFrame(kOddX, kOddY);
  PlaneModel before = PlaneModel::Of(m);
  RaisedButton(s, 10, 20, kButtonW, kButtonH);
  for (const ButtonPlace& p : kButtonPlaces) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(m.Pixel(kOddX + 10 + p.x, kOddY + 20 + p.y), p.colour);
  }
  // Nothing outside the button changes.
  PlaneModel expected = before;
  for (int y = 0; y < kButtonH; ++y)
    for (int x = 0; x < kButtonW; ++x) {
      // Inside the button the drawn pixels themselves go into the model, so the comparison judges
      // what lies outside; the table has already sampled the inside.
      const int sx = kOddX + 10 + x, sy = kOddY + 20 + y;
      expected.Set(sx, sy, m.Pixel(sx, sy));
    }
  ExpectScreen(m, expected);
}

struct IconCase {
  const char* name;
  const Icon* icon;
  int frameX, frameY;
  int x, y;
};

// Screen x 107 puts the ring across bytes 13 and 14, x 8 fits one byte, and 632, 392 makes the
// icon end at the last pixel of the screen.
constexpr IconCase kIcons[] = {
    {"ring with dot, across bytes", &kRingWithDotIcon, kOddX, kOddY, 6, 2},
    {"left arrow, aligned", &kLeftArrowIcon, kMainX, kMainY, 4, 8},
    {"down arrow, odd frame", &kDownArrowIcon, kOddX, kOddY, 0, 0},
    {"right arrow at the right edge", &kRightArrowIcon, kMainX, kMainY, 628, 392},
};

TEST_F(PlaneDraw, IconSetsItsOnesToColourZeroOnly) {
  for (const IconCase& c : kIcons) {
    SCOPED_TRACE(c.name);
    PaintPattern();
    UseFrame(c.frameX, c.frameY);
    PlaneModel expected = PlaneModel::Of(m);
    // An icon is read as eight row bytes with 0x80 as the left pixel. Zero bits add nothing to the
    // model, so the pattern must show through them.
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if ((*c.icon)[row] & (0x80 >> col))
          expected.Set(c.frameX + c.x + col, c.frameY + c.y + row, 0);
    DrawIcon(s, c.x, c.y, *c.icon);
    ExpectScreen(m, expected);
  }
}

TEST_F(PlaneDraw, IconLeavesTheBackgroundVisible) {
  PaintRect(0, 0, 32, 16, 14);
  DrawIcon(s, 0, 0, kEmptyRingIcon);  // screen x 4 to 11
  // Row 3 is 81: only the outer pixels are ink.
  EXPECT_EQ(m.Pixel(4, 3), 0);
  EXPECT_EQ(m.Pixel(11, 3), 0);
  for (int x = 5; x <= 10; ++x) EXPECT_EQ(m.Pixel(x, 3), 14) << x;
  EXPECT_EQ(m.Pixel(3, 3), 14);
  EXPECT_EQ(m.Pixel(12, 3), 14);
}

// The last argument of Set and Pixel is the page. Page 0 keeps its old content in the model, so a
// stray write there fails the comparison. The shapes take x 0 to 9, 20, 30 to 49 and 60 to 67 and
// do not overlap, so their order in the model does not matter.
TEST_F(PlaneDraw, DrawsOnTheDrawnPageOnly) {
  m.SelectDrawnPage(1);
  UseFrame(kOddX, kOddY);
  PlaneModel expected = PlaneModel::Of(m);
  Fill(s, 0, 0, 10, 3, 5);
  HLine(s, 0, 10, 10, 6);
  VLine(s, 20, 0, 10, 7);
  RaisedButton(s, 30, 0, 20, 12);
  DrawIcon(s, 60, 0, kUpArrowIcon);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) expected.Set(kOddX + x, kOddY + y, 5, 1);
  for (int x = 0; x < 10; ++x) expected.Set(kOddX + x, kOddY + 10, 6, 1);
  for (int y = 0; y < 10; ++y) expected.Set(kOddX + 20, kOddY + y, 7, 1);
  // Copying the button from the drawn page would hide one that is missing there, hence the
  // separate pixel check further down.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      expected.Set(kOddX + 30 + x, kOddY + y, m.Pixel(kOddX + 30 + x, kOddY + y, 1), 1);
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col)
      if (kUpArrowIcon[row] & (0x80 >> col)) expected.Set(kOddX + 60 + col, kOddY + row, 0, 1);
  EXPECT_EQ(m.Pixel(kOddX + 30, kOddY + 5, 1), 0);  // the button did reach page 1
  ExpectScreen(m, expected);
}

TEST_F(PlaneDraw, LoadPaletteSetsAllSixteenEntries) {
  // The three values of an entry differ for every k, so swapped channels show: entry 2 is 2, 13
  // and 1. The fourth byte, 0xEE, is not compared.
  Palette palette;
  for (int k = 0; k < 16; ++k)
    palette[k] = {static_cast<uint8_t>(k), static_cast<uint8_t>(15 - k),
                  static_cast<uint8_t>((k * 7 + 3) % 16), 0xEE};
  LoadPalette(s, palette);
  for (int k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(m.palette[k][0], k);                 // red
    EXPECT_EQ(m.palette[k][1], 15 - k);            // green
    EXPECT_EQ(m.palette[k][2], (k * 7 + 3) % 16);  // blue
  }
}

}  // namespace
}  // namespace lmr
