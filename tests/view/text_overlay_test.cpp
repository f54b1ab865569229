// The floating text: the two conversions, the inversion that draws it in
// the I plane alone, the press that takes hold of it or lets it go, the
// drag's limits, and that scrolling and zooming keep it on the picture.
#include "view/text_overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "tests/view/work_picture.h"
#include "view/view.h"

namespace lmr {
namespace {

using test::PutPicture;
using test::YcPixel;

using Planes = std::vector<uint8_t>;
using Points = std::set<std::pair<int, int>>;  // screen x, y

constexpr int kFrameX = 4;  // the main window's origin on the screen

struct Placing {
  test::FakeMachine m;
  test::MemoryDos dos;
  std::unique_ptr<State> state = std::make_unique<State>();
  State& s = *state;

  Placing() {
    s.machine = &m;
    s.dos = &dos;
    Paint();
  }

  // Different in every plane and neighbouring byte.
  void Paint() {
    for (int p = 0; p < kPlaneCount; ++p)
      for (int i = 0; i < kPlaneSize; ++i)
        m.Plane(0, p)[i] = static_cast<uint8_t>((i * 131 + p * 59) ^ (i >> 7));
  }

  void View(int zoom, int column, int row) {
    s.view.zoom = static_cast<uint16_t>(zoom);
    s.view.originColumn = static_cast<uint16_t>(column);
    s.view.originRow = static_cast<uint16_t>(row);
  }

  // One glyph row of a one-character text; the rest of the bitmap empty.
  void Text(int column, int row, int glyphRow, uint8_t bits, int length = 1) {
    std::memset(s.text.bitmap, 0, sizeof s.text.bitmap);
    s.text.length = static_cast<uint16_t>(length);
    s.text.bitmap[glyphRow * length] = bits;
    s.text.column = static_cast<uint16_t>(column);
    s.text.row = static_cast<uint16_t>(row);
    SetFlags(s, kTextEntryActive);
  }

  // A picture whose pixels differ from their neighbours, so a shifted
  // column or row shows.
  void Picture(int width, int height) {
    PutPicture(dos, s, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
               [](int x, int y) {
                 return YcPixel{static_cast<uint8_t>(x * 37 + y * 11 + (x * y) % 7),
                                static_cast<int8_t>(x * 5 - y * 9)};
               });
    SetFlags(s, kPictureLoaded);
  }

  Planes Snap() {
    Planes p;
    for (int i = 0; i < kPlaneCount; ++i)
      p.insert(p.end(), m.Plane(0, i), m.Plane(0, i) + kPlaneSize);
    return p;
  }

  // The pointer where a press on window point (x, y) leaves it, then the
  // reads of a drag by dx, dy with the button held, and the release.
  void Press(int x, int y, int dx = 0, int dy = 0) {
    s.pointer.x = static_cast<int16_t>(x + kFrameX);
    s.pointer.y = static_cast<int16_t>(y);
    m.Queue(0, 0, true);
    m.QueueMotion(dx, dy, true);
    m.Queue(0, 0, false);
  }
};

// The screen pixels whose I-plane bit differs between two snaps, and
// whether any other plane changed.
Points Inverted(const Planes& before, const Planes& after, bool& otherPlanes) {
  Points out;
  otherPlanes = false;
  for (int i = 0; i < 3 * kPlaneSize; ++i) otherPlanes = otherPlanes || before[i] != after[i];
  for (int i = 0; i < kPlaneSize; ++i) {
    const uint8_t d = before[3 * kPlaneSize + i] ^ after[3 * kPlaneSize + i];
    for (int b = 0; b < 8; ++b)
      if (d >> (7 - b) & 1) out.insert({(i % kPlaneBytesPerRow) * 8 + b, i / kPlaneBytesPerRow});
  }
  return out;
}

TEST(TextPlacement, ImageToWindow) {
  struct Case {
    int zoom, originColumn, originRow;
    int column, row;
    bool visible;
    int x, y;  // main window coordinates
  };
  constexpr Case cases[] = {
      {12, 0, 0, 0, 0, true, 4, 36},
      {12, 0, 0, 607, 344, true, 611, 380},
      {12, 0, 0, 608, 0, false, 0, 0},
      {12, 0, 0, 0, 345, false, 0, 0},
      {12, 30, 20, 29, 25, false, 0, 0},  // left of the origin
      {12, 30, 20, 35, 19, false, 0, 0},  // above it
      {12, 30, 20, 35, 27, true, 9, 43},
      {3, 10, 5, 12, 8, true, 12, 48},  // "4:1": 4 screen pixels an image pixel
      {3, 0, 0, 151, 86, true, 608, 380},
      {3, 0, 0, 152, 0, false, 0, 0},
      {24, 0, 0, 3, 5, true, 5, 38},  // "1:2": halves, rounded down
      {48, 0, 0, 2431, 1379, true, 611, 380},
      {48, 0, 0, 2432, 0, false, 0, 0},
      {4, 0, 0, 5, 7, true, 19, 57},   // "3:1"
      {36, 6, 0, 11, 2, true, 5, 36},  // "1:3"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " at " << c.column << ", " << c.row);
    Placing p;
    p.View(c.zoom, c.originColumn, c.originRow);
    WindowPoint at{-1, -1};
    ASSERT_EQ(ImageToWindow(p.s, {c.column, c.row}, at), c.visible);
    if (c.visible) {
      EXPECT_EQ(at.x, c.x);
      EXPECT_EQ(at.y, c.y);
    }
  }
}

TEST(TextPlacement, WindowToImage) {
  struct Case {
    int zoom, originColumn, originRow;
    int x, y;
    int column, row;
  };
  // clang-format off
  constexpr Case cases[] = {
      {12, 0, 0, 100, 200, 96, 164},   // where placing starts
      {12, 7, 9, 4, 36, 7, 9},
      {3, 0, 0, 100, 200, 24, 41},     // 3 * 96 / 12, 3 * 164 / 12
      {3, 10, 20, 17, 36, 13, 20},     // 39 / 12 truncated
      {48, 0, 0, 100, 200, 384, 656},
      {36, 5, 5, 5, 37, 8, 8},
      {12, 0, 0, 0, 0, 0, 0},          // left of and above the area: 0
      {12, 10, 30, 0, 0, 6, 0},        // -4 + 10; -36 + 30 becomes 0
      {3, 10, 0, 0, 30, 9, 0},         // -12 / 12 = -1; -18 / 12 truncates to -1
  };
  // clang-format on
  for (const Case& c : cases) {
    Placing p;
    p.View(c.zoom, c.originColumn, c.originRow);
    const ImagePoint got = WindowToImage(p.s, {c.x, c.y});
    EXPECT_EQ(got.column, c.column) << "zoom " << c.zoom << " at " << c.x << ", " << c.y;
    EXPECT_EQ(got.row, c.row) << "zoom " << c.zoom << " at " << c.x << ", " << c.y;
  }
}

// Each text pixel inverts one screen pixel of the I plane; where two land
// on one pixel, it is inverted twice.
TEST(TextPlacement, DrawingInvertsTheVisiblePixelsInTheIPlaneAlone) {
  struct Case {
    const char* what;
    int zoom, originColumn, originRow;
    int column, row, glyphRow;
    uint8_t bits;
    Points inverted;  // screen points
  };
  // clang-format off
  const Case cases[] = {
      {"1:1", 12, 0, 0, 10, 5, 0, 0xC0, {{18, 41}, {19, 41}}},
      {"4:1, dots 4 apart", 3, 0, 0, 10, 5, 0, 0xC0, {{48, 56}, {52, 56}}},
      {"1:2, two pixels on one", 24, 0, 0, 10, 5, 0, 0xC0, {}},
      {"1:2, one apart", 24, 0, 0, 10, 5, 0, 0xA0, {{13, 38}, {14, 38}}},
      {"cut at the left edge", 12, 12, 0, 10, 5, 0, 0xFF,
       {{8, 41}, {9, 41}, {10, 41}, {11, 41}, {12, 41}, {13, 41}}},
      {"cut at the right edge", 12, 0, 0, 604, 5, 0, 0xFF,
       {{612, 41}, {613, 41}, {614, 41}, {615, 41}}},
      {"last visible row", 12, 0, 0, 0, 344, 0, 0x80, {{8, 380}}},
      {"below the area", 12, 0, 0, 0, 344, 1, 0x80, {}},
      {"glyph row 15 floats too", 12, 0, 0, 20, 30, 15, 0x01, {{35, 81}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Placing p;
    p.View(c.zoom, c.originColumn, c.originRow);
    p.Text(c.column, c.row, c.glyphRow, c.bits);
    const Planes before = p.Snap();
    DrawTextOverlay(p.s);
    const Planes drawn = p.Snap();
    bool otherPlanes = true;
    EXPECT_EQ(Inverted(before, drawn, otherPlanes), c.inverted);
    EXPECT_FALSE(otherPlanes);
    EraseTextOverlay(p.s);
    EXPECT_TRUE(p.Snap() == before) << "drawing twice restores the screen";
  }
}

TEST(TextPlacement, NothingFloatsWithoutTextEntryActive) {
  Placing p;
  p.Text(10, 10, 0, 0xFF);
  ClearFlags(p.s, kTextEntryActive);
  const Planes before = p.Snap();
  DrawTextOverlay(p.s);
  StartTextPlacement(p.s);
  EXPECT_TRUE(p.Snap() == before);
  p.Press(20, 50);
  EXPECT_EQ(PressOnText(p.s), TextPress::kIgnored);
  EXPECT_EQ(p.m.mouse.size(), 2u) << "no mouse read";
}

TEST(TextPlacement, PlacingStartsUnderWindowPoint100_200) {
  struct Case {
    int zoom, originColumn, originRow;
    int column, row;
  };
  constexpr Case cases[] = {{12, 0, 0, 96, 164}, {3, 10, 20, 34, 61}, {48, 0, 8, 384, 664}};
  for (const Case& c : cases) {
    Placing p;
    p.View(c.zoom, c.originColumn, c.originRow);
    p.Text(0, 0, 0, 0x80);
    const Planes before = p.Snap();
    StartTextPlacement(p.s);
    EXPECT_EQ(p.s.text.column, c.column) << "zoom " << c.zoom;
    EXPECT_EQ(p.s.text.row, c.row) << "zoom " << c.zoom;
    bool otherPlanes = true;
    EXPECT_EQ(Inverted(before, p.Snap(), otherPlanes).size(), 1u) << "drawn at once";
  }
}

// A three-character text at column 40, row 20 at "1:1": its box is
// columns 41 to 64 and rows 21 to 34. Window x = column + 4, y = row + 36.
TEST(TextPlacement, APressOnTheLeftColumnOrTopRowLetsGoOneRightOfTheLastHolds) {
  struct Case {
    const char* what;
    int column, row;
    TextPress result;
  };
  constexpr Case cases[] = {
      {"left column", 40, 25, TextPress::kOutside},
      {"top row", 50, 20, TextPress::kOutside},
      {"first inside", 41, 21, TextPress::kDragged},
      {"last column", 63, 30, TextPress::kDragged},
      {"one right of the last column", 64, 30, TextPress::kDragged},
      {"two right", 65, 30, TextPress::kOutside},
      {"row 14 below the top", 50, 34, TextPress::kDragged},
      {"row 15 below", 50, 35, TextPress::kOutside},
      {"far away", 300, 200, TextPress::kOutside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Placing p;
    p.View(12, 0, 0);
    p.Text(40, 20, 0, 0xFF, 3);
    p.Press(c.column + 4, c.row + 36);
    EXPECT_EQ(PressOnText(p.s), c.result);
    EXPECT_EQ(p.s.text.column, 40);
    EXPECT_EQ(p.s.text.row, 20);
  }
}

// The text at column 50, row 40, held at its column 55, row 45; one move
// of the pointer with the button down. A move is taken only while the new
// column and row stay greater than the scroll origin's.
TEST(TextPlacement, DraggingFollowsThePointerButNeverReachesTheFirstVisibleColumnOrRow) {
  struct Case {
    const char* what;
    int zoom, originColumn, originRow;
    int dx, dy;  // screen pixels
    int column, row;
  };
  constexpr Case cases[] = {
      {"up and left", 12, 0, 0, -49, -39, 1, 1},
      {"to the first visible column", 12, 0, 0, -50, 5, 50, 40},
      {"to the first visible row", 12, 0, 0, 5, -40, 50, 40},
      {"past both", 12, 0, 0, -55, -45, 50, 40},
      {"scrolled: one right of the origin", 12, 20, 10, -29, -29, 21, 11},
      {"scrolled: onto the origin's column", 12, 20, 10, -30, 0, 50, 40},
      {"past the picture's right and bottom edges", 12, 0, 0, 500, 300, 550, 340},
      {"at 4:1 a screen pixel is a quarter", 3, 0, 0, 40, 20, 60, 45},
      {"at 1:2 two image pixels a screen pixel", 24, 0, 0, -10, 6, 30, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Placing p;
    p.View(c.zoom, c.originColumn, c.originRow);
    p.Text(50, 40, 3, 0xFF, 2);
    WindowPoint press{};
    ASSERT_TRUE(ImageToWindow(p.s, {55, 45}, press));
    // At reductions the screen pixel shows the first of its image pixels.
    p.Press(press.x, press.y, c.dx, c.dy);
    const Planes clean = p.Snap();
    DrawTextOverlay(p.s);
    EXPECT_EQ(PressOnText(p.s), TextPress::kDragged);
    EXPECT_TRUE(p.m.mouse.empty()) << "the drag ends at the release";
    EXPECT_EQ(p.s.text.column, c.column);
    EXPECT_EQ(p.s.text.row, c.row);
    // What stands on the screen is the text at its new place alone.
    const Planes dragged = p.Snap();
    std::memcpy(p.m.Plane(0, 3), clean.data() + 3 * kPlaneSize, kPlaneSize);
    DrawTextOverlay(p.s);
    EXPECT_TRUE(p.Snap() == dragged);
  }
}

// After each handler the screen is what the handler shows without text,
// with the text drawn over it where the new view puts it.
TEST(TextPlacement, ScrollingAndZoomingKeepTheTextOnThePicture) {
  struct Case {
    const char* what;
    int width, height;
    int zoom, originColumn, originRow;
    int column, row;
    void (*handler)(State&);
  };
  constexpr Case cases[] = {
      {"scroll right by a strip", 990, 900, 12, 0, 0, 90, 100, ScrollRight},
      {"scroll left by a strip", 990, 900, 12, 200, 0, 250, 100, ScrollLeft},
      {"scroll down by a strip", 990, 900, 12, 0, 0, 90, 100, ScrollDown},
      {"scroll up by a strip", 990, 900, 12, 0, 200, 90, 250, ScrollUp},
      {"scroll right to the end", 640, 900, 12, 0, 0, 20, 100, ScrollRight},
      {"cut by the left edge after a scroll", 990, 900, 12, 0, 0, 46, 100, ScrollRight},
      {"zoom in", 400, 300, 12, 0, 0, 90, 100, ZoomIn},
      {"zoom out", 990, 900, 12, 0, 0, 90, 100, ZoomOut},
      // The text below a short picture, where the redraw fills the outside
      // colour after the picture's rows.
      {"zoom in below a short picture", 300, 50, 24, 0, 0, 40, 60, ZoomIn},
      {"zoom out below a short picture", 300, 120, 12, 0, 0, 40, 150, ZoomOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = [&c](Placing& p, bool floating) {
      p.Picture(c.width, c.height);
      p.View(c.zoom, c.originColumn, c.originRow);
      FullRedraw(p.s);
      p.Text(c.column, c.row, 0, 0, 4);
      for (int r = 0; r < 16; ++r)
        for (int j = 0; j < 4; ++j)
          p.s.text.bitmap[r * 4 + j] = static_cast<uint8_t>(0x5A ^ (r * 17 + j));
      if (!floating) ClearFlags(p.s, kTextEntryActive);
      DrawTextOverlay(p.s);
      c.handler(p.s);
    };
    Placing with, without;
    run(with, true);
    run(without, false);
    const Planes clean = without.Snap();
    SetFlags(without.s, kTextEntryActive);
    DrawTextOverlay(without.s);
    const Planes expected = without.Snap();
    EXPECT_TRUE(with.Snap() == expected);
    bool otherPlanes = true;
    EXPECT_FALSE(Inverted(clean, expected, otherPlanes).empty()) << "the text shows";
  }
}

}  // namespace
}  // namespace lmr
