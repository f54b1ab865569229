// Zoom, scroll bars and status: the view state each handler leaves, what
// the arrows do to the planes, and that what they leave on the screen is
// what a full redraw would show.
#include "view/view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "tests/view/work_picture.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace lmr {
namespace {

using test::PutPicture;
using test::YcPixel;

using Planes = std::vector<uint8_t>;

// Main window origin on the screen.
constexpr int kFrameX = 4;

// A machine, a work drive and the state, with a picture of the given size
// in the work image. Y and C change from pixel to pixel and row to row, so
// a shifted column or row shows on the screen.
struct Viewer {
  test::FakeMachine m;
  test::MemoryDos dos;
  std::unique_ptr<State> state = std::make_unique<State>();
  State& s = *state;

  Viewer() {
    s.machine = &m;
    s.dos = &dos;
  }

  void Picture(int width, int height) {
    PutPicture(dos, s, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
               [](int x, int y) {
                 return YcPixel{static_cast<uint8_t>(x * 37 + y * 11 + (x * y) % 7),
                                static_cast<int8_t>(x * 5 - y * 9)};
               });
    s.appFlags = kPictureLoaded;
  }

  // A view already drawn at zoom z and origin, as after scrolling there.
  void DrawnAt(int zoom, int column, int row) {
    s.view.zoom = static_cast<uint16_t>(zoom);
    s.view.originColumn = static_cast<uint16_t>(column);
    s.view.originRow = static_cast<uint16_t>(row);
    FullRedraw(s);
  }

  Planes Snap() {
    Planes p;
    for (int i = 0; i < kPlaneCount; ++i)
      p.insert(p.end(), m.Plane(0, i), m.Plane(0, i) + kPlaneSize);
    return p;
  }

  // Different in every plane and neighbouring byte.
  void Paint() {
    for (int p = 0; p < kPlaneCount; ++p)
      for (int i = 0; i < kPlaneSize; ++i)
        m.Plane(0, p)[i] = static_cast<uint8_t>((i * 131 + p * 59) ^ (i >> 7));
  }

  // The pointer where a press on window point (x, y) leaves it, then the
  // mouse reads of a drag by dx, dy and the release.
  void Press(int x, int y, int dx = 0, int dy = 0) {
    s.pointer.x = static_cast<int16_t>(x + kFrameX);
    s.pointer.y = static_cast<int16_t>(y);
    m.Queue(0, 0, true);
    m.QueueMotion(dx, dy, true);
    m.Queue(0, 0, true);
    m.Queue(0, 0, false);
  }
};

uint8_t At(const Planes& p, int plane, int row, int byte) {
  return p[static_cast<size_t>(plane * kPlaneSize + row * kPlaneBytesPerRow + byte)];
}

// The picture area's bytes: screen rows 36 (or firstRow) to 380, bytes 1
// to 76.
void ExpectSameArea(const Planes& actual, const Planes& expected, const std::string& what,
                    int firstRow = 36) {
  int shown = 0;
  for (int p = 0; p < kPlaneCount; ++p)
    for (int row = firstRow; row <= 380; ++row)
      for (int byte = 1; byte <= 76; ++byte)
        if (At(actual, p, row, byte) != At(expected, p, row, byte) && shown++ < 5)
          ADD_FAILURE() << what << ": plane " << p << " row " << row << " byte " << byte;
}

void ExpectEqualPlanes(const Planes& actual, const Planes& expected, const std::string& what) {
  int shown = 0;
  for (size_t i = 0; i < actual.size(); ++i)
    if (actual[i] != expected[i] && shown++ < 5)
      ADD_FAILURE() << what << ": plane " << i / kPlaneSize << " row " << i % kPlaneSize / 80
                    << " byte " << i % 80;
}

// What a full redraw at that view shows, on a machine of its own.
Planes ReferenceRedraw(int width, int height, int zoom, int column, int row, int mode) {
  Viewer v;
  v.s.displayMode = static_cast<uint8_t>(mode);
  v.Picture(width, height);
  v.DrawnAt(zoom, column, row);
  return v.Snap();
}

enum Arrow { kLeft, kRight, kUp, kDown };
void Press(State& s, Arrow a) {
  // clang-format off
  switch (a) {
    case kLeft: ScrollLeft(s); break;
    case kRight: ScrollRight(s); break;
    case kUp: ScrollUp(s); break;
    case kDown: ScrollDown(s); break;
  }
  // clang-format on
}
const char* Name(Arrow a) {
  constexpr const char* names[] = {"left", "right", "up", "down"};
  return names[a];
}

// An arrow that scrolls moves the area's bytes by 48 pixels in every plane
// and renders only the strip it uncovers; the strip joins the moved part
// as a full redraw of the new view would show it.
TEST(Arrows, MoveThePlanesAndRenderTheStrip) {
  struct Case {
    Arrow arrow;
    int zoom, column, row;  // the view before the press
    int newColumn, newRow;
    int mode;
  };
  constexpr Case cases[] = {
      {kRight, 12, 0, 0, 48, 0, 0},  {kRight, 12, 96, 40, 144, 40, 1},
      {kLeft, 12, 96, 0, 48, 0, 0},  {kLeft, 6, 100, 0, 76, 0, 0},
      {kLeft, 12, 48, 0, 0, 0, 0},   {kUp, 12, 0, 48, 0, 0, 0},  // exactly one step
      {kDown, 12, 40, 0, 40, 48, 0}, {kDown, 24, 0, 0, 0, 96, 0},
      {kUp, 12, 0, 100, 0, 52, 0},   {kUp, 24, 0, 200, 0, 104, 1},
      {kDown, 6, 0, 30, 0, 54, 1},
  };
  constexpr int kWidth = 900, kHeight = 980;
  for (const Case& c : cases) {
    const std::string what = std::string(Name(c.arrow)) + " at zoom " + std::to_string(c.zoom);
    Viewer v;
    v.s.displayMode = static_cast<uint8_t>(c.mode);
    v.Picture(kWidth, kHeight);
    v.DrawnAt(c.zoom, c.column, c.row);
    // Garbage where the picture was: the moved bytes must be these.
    v.Paint();
    const Planes before = v.Snap();
    Press(v.s, c.arrow);
    EXPECT_EQ(v.s.view.originColumn, c.newColumn) << what;
    EXPECT_EQ(v.s.view.originRow, c.newRow) << what;
    const Planes after = v.Snap();

    const bool horizontal = c.arrow == kLeft || c.arrow == kRight;
    int failures = 0;
    for (int p = 0; p < kPlaneCount; ++p)
      for (int row = 0; row < kScreenHeight; ++row)
        for (int byte = 0; byte < kPlaneBytesPerRow; ++byte) {
          const bool inArea = row >= 36 && row <= 380 && byte >= 1 && byte <= 76;
          int fromRow = row, fromByte = byte;
          bool strip = false;
          if (inArea) {
            // clang-format off
            switch (c.arrow) {
              case kRight: strip = byte >= 71; fromByte = byte + 6; break;
              case kLeft: strip = byte <= 6; fromByte = byte - 6; break;
              case kDown: strip = row >= 333; fromRow = row + 48; break;
              case kUp: strip = row <= 83; fromRow = row - 48; break;
            }
            // clang-format on
          }
          // The bar of the arrow's own axis gets its thumb again.
          const bool bar = horizontal ? (row >= 381 && row <= 396)
                                      : (byte >= 77 && byte <= 78 && row >= 51 && row <= 365);
          if (strip || bar) continue;
          if (At(after, p, row, byte) != At(before, p, fromRow, fromByte) && failures++ < 5)
            ADD_FAILURE() << what << ": plane " << p << " row " << row << " byte " << byte;
        }

    // Scrolled from a view that was really there, the area is exactly the
    // full redraw of the new view: the strip meets the moved part without a
    // seam. (The top strip alone starts its dither cycle at row count 48,
    // not 345, so its rows are left out.)
    if (c.mode == 0 && c.zoom >= 12) {
      Viewer w;
      w.Picture(kWidth, kHeight);
      w.DrawnAt(c.zoom, c.column, c.row);
      Press(w.s, c.arrow);
      ExpectSameArea(w.Snap(), ReferenceRedraw(kWidth, kHeight, c.zoom, c.newColumn, c.newRow, 0),
                     what, c.arrow == kUp ? 84 : 36);
    }
  }
}

// Near the end an arrow lands exactly on the highest origin and redraws
// everything instead of moving the screen; the thumb then stands at the end
// of its track.
TEST(Arrows, NearTheEndLandOnTheHighestOriginWithAFullRedraw) {
  struct Case {
    Arrow arrow;
    int width, height, zoom, column, row;
    int newColumn, newRow;
    int thumb;  // of the arrow's axis afterwards
  };
  constexpr Case cases[] = {
      {kRight, 900, 300, 12, 250, 0, 292, 0, 345},  // 900 - 608
      {kRight, 900, 300, 12, 244, 0, 292, 0, 345},  // lands on it exactly
      {kRight, 400, 100, 4, 190, 0, 198, 0, 345},   // "3:1": width - 202
      {kRight, 300, 100, 3, 140, 0, 148, 0, 345},   // "4:1": width - 152
      {kDown, 100, 400, 3, 0, 305, 0, 314, 298},    // "4:1": height - 86
      {kDown, 100, 400, 6, 0, 210, 0, 228, 298},    // "2:1": height - 172
      {kDown, 100, 900, 24, 0, 190, 0, 210, 298},   // "1:2": height - 690
      {kLeft, 900, 300, 12, 47, 0, 0, 0, 0},       {kUp, 100, 900, 12, 0, 40, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(Name(c.arrow)) + " zoom " + std::to_string(c.zoom) +
                             " from " + std::to_string(c.column) + ", " + std::to_string(c.row);
    Viewer v;
    v.Picture(c.width, c.height);
    v.DrawnAt(c.zoom, c.column, c.row);
    v.Paint();
    Press(v.s, c.arrow);
    EXPECT_EQ(v.s.view.originColumn, c.newColumn) << what;
    EXPECT_EQ(v.s.view.originRow, c.newRow) << what;
    const bool horizontal = c.arrow == kLeft || c.arrow == kRight;
    EXPECT_EQ(horizontal ? v.s.view.horizontalThumb : v.s.view.verticalThumb, c.thumb) << what;
    // Nothing of the painted area is left: the whole view was drawn anew.
    ExpectSameArea(v.Snap(), ReferenceRedraw(c.width, c.height, c.zoom, c.newColumn, c.newRow, 0),
                   what);
  }
}

// Without a bar of their axis the arrows and the track touch nothing.
TEST(Arrows, DoNothingWithoutABar) {
  struct Case {
    int width, height, zoom;
  };
  // 608 x 345 at "1:1" and 152 x 86 at "4:1" just fit the area.
  constexpr Case cases[] = {{608, 345, 12}, {152, 86, 3}, {999, 690, 24}, {304, 172, 6}};
  for (const Case& c : cases) {
    Viewer v;
    v.Picture(c.width, c.height);
    v.DrawnAt(c.zoom, 0, 0);
    EXPECT_EQ(v.s.appFlags & (kHorizontalBarActive | kVerticalBarActive), 0) << c.width;
    v.Paint();
    const Planes before = v.Snap();
    ScrollLeft(v.s);
    ScrollRight(v.s);
    ScrollUp(v.s);
    ScrollDown(v.s);
    v.Press(240, 390);
    HorizontalTrack(v.s);
    v.Press(620, 56);
    VerticalTrack(v.s);
    ExpectEqualPlanes(v.Snap(), before, std::to_string(c.width));
    EXPECT_EQ(v.s.view.originColumn, 0);
    EXPECT_EQ(v.s.view.originRow, 0);
  }
}

// A press on the thumb recomputes the origin from the thumb position with
// divisor 346 (299 for the vertical bar), so a press and release without
// moving may shift the view a little; a press beside the thumb does
// nothing.
TEST(Tracks, PressOnTheThumbRecomputesTheOrigin) {
  struct Case {
    bool vertical;
    int before;   // origin of the axis, reached by an arrow press
    int pressAt;  // offset from the thumb's start, along the track
    int drag;     // pointer motion while held
    int origin;   // afterwards, from the thumb position t' at the release
    int redrawnThumb;
  };
  // 900 x 800 at "1:1": highest column 292, highest row 455. After one
  // arrow press the thumbs stand at 345 * 48 / 292 = 56 and
  // 298 * 48 / 455 = 31.
  // clang-format off
  constexpr Case cases[] = {
      {false, 48, 5, 0, 47, 55},  // 292 * 56 / 346, then 344 * 47 / 292
      {true, 48, 5, 0, 47, 30},
      {false, 48, 0, 100, 131, 154},
      {false, 48, 15, 120, 148, 174},
      {false, 48, 2, 127, 154, 181},
      {true, 48, 8, -100, 0, 0},  // t' stops at 0
      {true, 48, 3, 127, 240, 156},
      {false, 48, 5, 400, 291, 342},  // t' stops at 345: 292 * 345 / 346
      {true, 48, 5, 400, 453, 295},   // and at 298: 455 * 298 / 299
      {false, 48, 16, 0, 48, 56},  // just past the thumb: nothing
      {false, 48, -1, 50, 48, 56},
      {true, 48, 16, 0, 48, 31},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::string what = std::string(c.vertical ? "vertical" : "horizontal") + " at " +
                             std::to_string(c.pressAt) + " drag " + std::to_string(c.drag);
    Viewer v;
    v.Picture(900, 800);
    v.DrawnAt(12, 0, 0);
    if (c.vertical) {
      ScrollDown(v.s);
      ASSERT_EQ(v.s.view.originRow, c.before);
      v.Press(620, 52 + v.s.view.verticalThumb + c.pressAt, 0, c.drag);
      VerticalTrack(v.s);
      EXPECT_EQ(v.s.view.originRow, c.origin) << what;
      EXPECT_EQ(v.s.view.verticalThumb, c.redrawnThumb) << what;
    } else {
      ScrollRight(v.s);
      ASSERT_EQ(v.s.view.originColumn, c.before);
      v.Press(236 + v.s.view.horizontalThumb + c.pressAt, 390, c.drag, 0);
      HorizontalTrack(v.s);
      EXPECT_EQ(v.s.view.originColumn, c.origin) << what;
      EXPECT_EQ(v.s.view.horizontalThumb, c.redrawnThumb) << what;
    }
  }
}

// While the button is held only the track and the thumb are drawn, the
// thumb at 235 + t' (612, 51 + t'), limited to the end of the track; the
// picture is rendered once, on release.
TEST(Tracks, DragDrawsOnlyTheThumbUntilRelease) {
  struct Case {
    bool vertical;
    int drag;
    int thumb;
  };
  constexpr Case cases[] = {{false, 100, 100}, {false, 127, 127}, {true, 90, 90}, {true, -20, 0}};
  for (const Case& c : cases) {
    Viewer v;
    v.Picture(900, 800);
    v.DrawnAt(12, 0, 0);
    const Planes picture = v.Snap();
    bool checked = false;
    if (c.vertical)
      v.Press(620, 55, 0, c.drag);
    else
      v.Press(240, 390, c.drag, 0);
    // Run the drag without its release, so the screen can be looked at.
    v.m.mouse.pop_back();
    try {
      c.vertical ? VerticalTrack(v.s) : HorizontalTrack(v.s);
    } catch (const test::OutOfInput&) {
      checked = true;
    }
    ASSERT_TRUE(checked);
    ExpectSameArea(v.Snap(), picture, "picture during the drag");
    const int t = c.thumb;
    if (c.vertical) {
      EXPECT_EQ(v.s.view.verticalThumb, t);
      EXPECT_EQ(v.m.Pixel(kFrameX + 612, 51 + t), 0) << "thumb outline";
      EXPECT_EQ(v.m.Pixel(kFrameX + 614, 51 + t + 8), 10) << "thumb highlight";
      if (t > 0) {
        EXPECT_EQ(v.m.Pixel(kFrameX + 614, 50 + t), 10) << "track above the thumb";
      }
      EXPECT_EQ(v.m.Pixel(kFrameX + 614, 51 + t + 17), 10) << "track below the thumb";
    } else {
      EXPECT_EQ(v.s.view.horizontalThumb, t);
      EXPECT_EQ(v.m.Pixel(kFrameX + 235 + t, 389), 0) << "thumb outline";
      EXPECT_EQ(v.m.Pixel(kFrameX + 234 + t, 389), 10) << "track left of the thumb";
      EXPECT_EQ(v.m.Pixel(kFrameX + 235 + t + 16, 389), 10) << "track right of the thumb";
    }
  }
}

// Full redraw: the bars are active exactly when the zoomed picture is
// larger than the area; the rows below a short picture are colour 9.
TEST(FullRedraw, BarsZoomedSizesAndTheRowsBelow) {
  struct Case {
    int width, height, zoom;
    uint16_t zoomedWidth, zoomedHeight;
    bool horizontal, vertical;
    int pictureRows;  // screen rows the picture covers
  };
  constexpr Case cases[] = {
      {608, 345, 12, 608, 345, false, false, 345}, {609, 346, 12, 609, 346, true, true, 345},
      {700, 100, 12, 700, 100, true, false, 100},  {999, 999, 48, 249, 249, false, false, 249},
      {203, 87, 4, 609, 261, true, false, 261},    {153, 87, 3, 612, 348, true, true, 345},
      {20, 10, 36, 6, 3, false, false, 3},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + " zoom " +
                             std::to_string(c.zoom);
    Viewer v;
    v.Picture(c.width, c.height);
    v.s.appFlags =
        kPictureLoaded | kFileChosen | kHorizontalBarActive | kVerticalBarActive | 0x8000;
    v.Paint();
    v.DrawnAt(c.zoom, 0, 0);
    EXPECT_EQ(v.s.view.zoomedWidth, c.zoomedWidth) << what;
    EXPECT_EQ(v.s.view.zoomedHeight, c.zoomedHeight) << what;
    EXPECT_EQ(v.s.appFlags, kPictureLoaded | 0x8000 | (c.horizontal ? kHorizontalBarActive : 0) |
                                (c.vertical ? kVerticalBarActive : 0))
        << what;
    for (int y = 36 + c.pictureRows; y <= 380; ++y)
      for (int x = 8; x <= 615; x += 37)
        ASSERT_EQ(v.m.Pixel(x, y), 9) << what << " at " << x << ", " << y;
    // The tracks are empty where no thumb stands.
    EXPECT_EQ(v.m.Pixel(kFrameX + 590, 389), 10) << what;
    EXPECT_EQ(v.m.Pixel(kFrameX + 620, 360), 10) << what;
  }
}

// The status field: colour 12 and the zoom's label in colour 0.
TEST(Status, ShowsTheLabelOfTheZoom) {
  struct Case {
    int zoom;
    const char* label;
  };
  constexpr Case cases[] = {{3, "4:1"},  {4, "3:1"},  {6, "2:1"}, {12, "1:1"},
                            {24, "1:2"}, {36, "1:3"}, {48, "1:4"}};
  for (const Case& c : cases) {
    Viewer v;
    v.Paint();
    Viewer reference;
    reference.Paint();
    v.s.view.zoom = static_cast<uint16_t>(c.zoom);
    DrawStatus(v.s);
    Fill(reference.s, 36, 383, 184, 12, 12);
    DrawString(reference.s, 39, 384, c.label, 0);
    ExpectEqualPlanes(v.Snap(), reference.Snap(), c.label);
  }
}

// The view belongs to the main window: a redraw asked for while a dialog's
// frame is current draws in the same place and leaves that frame current.
TEST(FullRedraw, DrawsInTheMainWindowWhateverFrameIsCurrent) {
  Viewer v;
  v.Picture(700, 500);
  v.s.dialogFrame = {104, 60, 200, 100};
  v.s.frame = &v.s.dialogFrame;
  v.DrawnAt(12, 40, 30);
  EXPECT_EQ(v.s.frame, &v.s.dialogFrame);
  ExpectEqualPlanes(v.Snap(), ReferenceRedraw(700, 500, 12, 40, 30, 0), "under a dialog frame");
}

// A swap to a smaller picture (Undo after Reduction) may leave the origin
// past the new picture's end; the redraw brings it back to the highest
// origin, so the picture shows and the bars match it.
TEST(FullRedraw, BringsAnOriginPastTheEndBack) {
  struct Case {
    int width, height;
    int column, row;  // afterwards
  };
  constexpr Case cases[] = {{700, 400, 92, 55}, {300, 200, 0, 0}, {900, 300, 292, 0}};
  for (const Case& c : cases) {
    Viewer v;
    v.Picture(900, 800);
    v.DrawnAt(12, 292, 455);
    v.Picture(c.width, c.height);
    FullRedraw(v.s);
    EXPECT_EQ(v.s.view.originColumn, c.column) << c.width;
    EXPECT_EQ(v.s.view.originRow, c.row) << c.width;
    ExpectEqualPlanes(v.Snap(), ReferenceRedraw(c.width, c.height, 12, c.column, c.row, 0),
                      std::to_string(c.width));
  }
}

// Reset view keeps the high byte of AppFlags, leaves PictureLoaded alone in
// the low byte (plus the bars the redraw finds) and returns to "1:1" at the
// top-left corner.
TEST(ResetView, OneToOneAtTheCornerKeepingTheHighByte) {
  struct Case {
    int width, height;
    uint16_t flags, expected;
  };
  constexpr Case cases[] = {
      {100, 100, 0xF0FD, 0xF002},
      {700, 100, kFileChosen, kPictureLoaded | kHorizontalBarActive},
      {100, 400, kSwapPending | kFileChosen, kSwapPending | kPictureLoaded | kVerticalBarActive},
  };
  for (const Case& c : cases) {
    Viewer v;
    v.Picture(c.width, c.height);
    v.s.appFlags = c.flags;
    v.s.view = {48, 30, 20, 1, 1, 77, 88};
    ResetView(v.s);
    EXPECT_EQ(v.s.appFlags, c.expected) << std::hex << c.flags;
    EXPECT_EQ(v.s.view.zoom, 12);
    EXPECT_EQ(v.s.view.originColumn, 0);
    EXPECT_EQ(v.s.view.originRow, 0);
    EXPECT_EQ(v.s.view.horizontalThumb, 0);
    EXPECT_EQ(v.s.view.verticalThumb, 0);
  }
}

// Zoom in keeps the origin, zoom out returns to the corner; at the ends of
// the table and without a picture nothing changes and nothing is drawn.
TEST(Zoom, StepsThroughTheTableAndStopsAtItsEnds) {
  struct Case {
    bool in;
    int zoom;
    bool loaded;
    int newZoom;
    int column, row;  // origin afterwards, from 40, 30
    bool drawn;
  };
  constexpr Case cases[] = {
      {false, 48, true, 48, 0, 0, false},   {true, 3, true, 3, 40, 30, false},
      {true, 12, false, 12, 40, 30, false}, {false, 12, false, 12, 40, 30, false},
      {true, 12, true, 6, 40, 30, true},    {true, 6, true, 4, 40, 30, true},
      {true, 4, true, 3, 40, 30, true},     {true, 48, true, 36, 0, 0, true},
      {false, 12, true, 24, 0, 0, true},    {false, 3, true, 4, 0, 0, true},
      {false, 36, true, 48, 0, 0, true},    {false, 24, true, 36, 0, 0, true},
  };
  // At "1:3" and "1:4" no picture is wider than the area: the origin
  // there is always 0, 0.
  for (const Case& c : cases) {
    const std::string what = std::string(c.in ? "in" : "out") + " from " + std::to_string(c.zoom);
    Viewer v;
    v.Picture(900, 800);
    v.DrawnAt(c.zoom, 40, 30);
    v.s.view.horizontalThumb = 9;
    v.s.view.verticalThumb = 9;
    if (!c.loaded) v.s.appFlags &= static_cast<uint16_t>(~kPictureLoaded);
    v.Paint();
    const Planes before = v.Snap();
    c.in ? ZoomIn(v.s) : ZoomOut(v.s);
    EXPECT_EQ(v.s.view.zoom, c.newZoom) << what;
    EXPECT_EQ(v.s.view.originColumn, c.column) << what;
    EXPECT_EQ(v.s.view.originRow, c.row) << what;
    if (c.drawn) {
      ExpectSameArea(v.Snap(), ReferenceRedraw(900, 800, c.newZoom, c.column, c.row, 0), what);
    } else {
      ExpectEqualPlanes(v.Snap(), before, what);
      EXPECT_EQ(v.s.view.horizontalThumb, 9) << what;
    }
  }
}

// Thumb position: (L - 16) * position / (total - visible), at most L - 16,
// drawn as a 16 x 16 button one pixel up and left of x + t, y (x, y + t).
TEST(DrawThumb, PositionAndPlace) {
  struct Case {
    bool vertical;
    int length, total, position, visible;
    int t;
  };
  constexpr Case cases[] = {
      {false, 360, 900, 0, 608, 0},      {false, 360, 900, 292, 608, 344},
      {false, 361, 900, 292, 608, 345},  {false, 360, 900, 100, 608, 117},
      {false, 360, 1200, 594, 608, 344},  // past the end: limited
      {true, 313, 800, 455, 345, 297},   {true, 314, 800, 48, 345, 31},
      {true, 313, 346, 1, 345, 297},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.total) + " at " + std::to_string(c.position);
    Viewer v, painted;
    v.Paint();
    painted.Paint();
    const int x = c.vertical ? 613 : 236, y = c.vertical ? 52 : 382;
    const int t = DrawThumb(v.s, x, y, c.length, c.total, c.position, c.visible, c.vertical);
    EXPECT_EQ(t, c.t) << what;
    const int bx = kFrameX + x - 1 + (c.vertical ? 0 : t), by = y - 1 + (c.vertical ? t : 0);
    EXPECT_EQ(v.m.Pixel(bx, by), 0) << what << ": outline corner";
    EXPECT_EQ(v.m.Pixel(bx + 15, by + 15), 0) << what;
    EXPECT_EQ(v.m.Pixel(bx + 8, by + 8), 8) << what << ": face";
    // The track is refilled over L - 1 pixels; a thumb at the end of its
    // travel covers the last of them.
    const int last = c.length - 2;
    const int lastColour = t == c.length - 16 ? 0 : 10;
    const int sx = kFrameX + x + (c.vertical ? 5 : last), sy = y + (c.vertical ? last : 5);
    EXPECT_EQ(v.m.Pixel(sx, sy), lastColour) << what << ": end of the track";
    const int ax = c.vertical ? sx : sx + 1, ay = c.vertical ? sy + 1 : sy;
    EXPECT_EQ(v.m.Pixel(ax, ay), PixelColour(painted.m, 0, ax, ay)) << what << ": past the track";
  }
}

}  // namespace
}  // namespace lmr
