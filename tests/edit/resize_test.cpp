/*
 * Tests the two edits that change a picture's size: resampling to a smaller one, and cutting or
 * extending the canvas about an anchor. Each is tested first by direct call, against a plain
 * whole-picture model written here, and then through its dialog with queued clicks and digits.
 * Both write the result and its size as the previous image and set kSwapPending; the current
 * picture keeps its size until the swap. Expected pictures are therefore computed from the current
 * sizes before any swap is run.
 */
#include "edit/resize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/messages.h"
#include "tests/edit/size_fixture.h"
#include "ui/draw.h"
#include "ui/numeric.h"

namespace lmr {
namespace {

using test::edit::Bytes;
using test::edit::Rows;

// ---- Reduction, written out plainly ----------------------------------------

int FloorDiv256(int v) { return v >= 0 ? v / 256 : -((255 - v) / 256); }

// Pixel by pixel from the whole picture: the source pixel after p and the
// pair after p's, at the right edge, are the last of their kind; the row
// after the last is the last.
Bytes Resampled(const Bytes& in, int width, int height, int newWidth, int newHeight) {
  // Steps are source pixels in 256ths, rounded down: 3 to 2 gives 768 / 2 = 384, or one and a half
  // pixels. A position x * step splits into a source pixel, its upper part, and a fraction f from
  // 0 to 255.
  const int xStep = width * 256 / newWidth, yStep = height * 256 / newHeight;
  auto y = [&](int x, int r) { return int{in[2 * (r * width + (x < width ? x : width - 1))]}; };
  auto c = [&](int column, int r) {
    while (column >= width) column -= 2;
    // C is signed, so the byte is read as int8_t before it is widened. The loop above steps back
    // by two to stay on the same kind, Cr at even and Cb at odd columns; an odd column needs a
    // width of at least 2.
    return int{static_cast<int8_t>(in[2 * (r * width + column) + 1])};
  };
  auto across = [&](int x, int r, int& outY, int& outC) {
    // The output column's parity, not the source pixel's, picks the kind of C, so the result again
    // alternates Cr and Cb. For x = 1 at step 384, p is 1, f is 128 and pair is 0, which takes Cb
    // from column 1.
    const int p = x * xStep / 256, f = x * xStep % 256, pair = p / 2 * 2, kind = x % 2;
    // The two Y products are divided separately, each rounding down, while C is summed first. The
    // order shows in the result: 200 and 50 at f = 128 give 99 + 25 = 124. The weights add up to
    // 255, not 256, so even f = 0 loses a little.
    outY = y(p, r) * (255 - f) / 256 + y(p + 1, r) * f / 256;
    outC = FloorDiv256(c(pair + kind, r) * (255 - f) + c(pair + 2 + kind, r) * f);
  };
  Bytes out;
  for (int j = 0; j < newHeight; ++j) {
    const int r = j * yStep / 256, f = j * yStep % 256;
    // Beyond the last row the last one is used again, so the blend downwards does not read past
    // the picture.
    const int below = r + 1 < height ? r + 1 : height - 1;
    for (int x = 0; x < newWidth; ++x) {
      int yu, cu, yl, cl;
      across(x, r, yu, cu);
      across(x, below, yl, cl);
      out.push_back(static_cast<uint8_t>((yu * (255 - f) + yl * f) / 256));
      out.push_back(static_cast<uint8_t>(FloorDiv256(cu * (255 - f) + cl * f)));
    }
  }
  return out;
}

// Lets cases state C as a signed number; -20 is stored as the byte 236.
Bytes Pairs(const std::vector<int>& yc) {
  Bytes out;
  for (int v : yc) out.push_back(static_cast<uint8_t>(v));
  return out;
}

class ResampleTest : public test::edit::SizeFixture {};

// Worked by hand: 3 x 1 to 2 x 1 (step 384: the second pixel halfway
// between pixels 1 and 2, its Cb from the only pair that has one); 1 x 3
// to 1 x 2 (step 384); 1 x 5 to 1 x 2 (step 640: rows 0, then 2 and 3,
// row 1 skipped).
TEST_F(ResampleTest, WorkedCases) {
  struct Case {
    const char* what;
    int width, height, newWidth, newHeight;
    std::vector<int> in, out;  // Y, C, Y, C, ...
  };
  // In the first case the second pixel is 124 after the pass across, and the pass down takes 124 *
  // 255 / 256 = 123. Its C is -20 * 255 / 256 = -19.9, which the floor keeps at -20.
  const Case cases[] = {
      {"across", 3, 1, 2, 1, {100, 10, 200, -20, 50, 30}, {98, 8, 123, -20}},
      {"down", 1, 3, 1, 2, {10, -100, 100, 50, 250, 127}, {8, -100, 173, 87}},
      {"skipping", 1, 5, 1, 2, {10, 0, 20, 0, 30, 0, 40, 0, 50, 0}, {8, 0, 33, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Give(c.width, c.height, Pairs(c.in));
    ResamplePicture(s, static_cast<uint16_t>(c.newWidth), static_cast<uint16_t>(c.newHeight));
    EXPECT_EQ(WorkBytes(kPreviousImageFile), Pairs(c.out));
  }
}

// Unchanged size: every step 256, every fraction 0, two passes of 255/256.
TEST_F(ResampleTest, SameSizeLowersPositiveValuesByTwoAndKeepsNegativeC) {
  const std::vector<int> in = {0, 0, 1, 1, 2, 2, 3, 127, 128, -1, 255, -128, 200, 3, 17, -77};
  std::vector<int> out;
  for (size_t i = 0; i < in.size(); i += 2) {
    const int y = in[i], c = in[i + 1];
    // Each pass takes one off a positive value, so 1 ends at 0 and not at -1. Negative C stays,
    // because the floor of -1 * 255 / 256 is -1 again.
    out.push_back(y >= 2 ? y - 2 : 0);
    out.push_back(c >= 2 ? c - 2 : (c == 1 ? 0 : c));
  }
  Give(4, 2, Pairs(in));
  ResamplePicture(s, 4, 2);
  ExpectDone(Pairs(out));
}

TEST_F(ResampleTest, EverySizeMatchesThePlainArithmetic) {
  struct Case {
    int width, height, newWidth, newHeight;
  };
  constexpr Case cases[] = {
      {9, 7, 9, 7},   {9, 7, 5, 4},   {10, 6, 3, 5},  {7, 5, 1, 1},     {8, 8, 7, 7},
      {5, 9, 5, 2},   {2, 2, 2, 1},   {1, 1, 1, 1},   {999, 3, 500, 2}, {999, 2, 998, 2},
      {6, 40, 5, 13}, {13, 3, 12, 3}, {3, 33, 2, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << " x " << c.height << " to " << c.newWidth << " x " << c.newHeight);
    const Bytes picture = Rows(c.width, c.height, 11);
    Give(c.width, c.height, picture);
    ResamplePicture(s, static_cast<uint16_t>(c.newWidth), static_cast<uint16_t>(c.newHeight));
    EXPECT_TRUE(WorkBytes(kPreviousImageFile) ==
                Resampled(picture, c.width, c.height, c.newWidth, c.newHeight));
    EXPECT_EQ(s.image.previousWidth, c.newWidth);
    EXPECT_EQ(s.image.previousHeight, c.newHeight);
    // The current size must not move yet: it describes the current file until the swap exchanges
    // the two.
    EXPECT_EQ(s.image.width, c.width);
    EXPECT_TRUE(AnyFlag(s, kSwapPending));
    EXPECT_EQ(WorkBytes(kWorkImageFile), picture);
    EXPECT_EQ(dos.OpenHandles(), 0);
  }
}

// A JPEG leaves up to 15 rows after the picture's height in the file; the
// row below the last is still the last, not one of those.
TEST_F(ResampleTest, RowsPastTheHeightAreNeverTaken) {
  const Bytes picture = Rows(5, 3, 40);
  Bytes file = picture;
  const Bytes extra = Rows(5, 4, 200);
  file.insert(file.end(), extra.begin(), extra.end());
  Give(5, 3, file);
  ResamplePicture(s, 4, 3);
  EXPECT_EQ(WorkBytes(kPreviousImageFile), Resampled(picture, 5, 3, 4, 3));
}

TEST_F(ResampleTest, SizesOutsideThePictureDoNothing) {
  struct Case {
    uint16_t width, height;
  };
  // The edit only reduces. Zero in either direction is refused, and so is one pixel more than the
  // 5 x 3 picture has.
  constexpr Case cases[] = {{0, 3}, {4, 0}, {6, 3}, {5, 4}};
  for (const Case& c : cases) {
    Give(5, 3, Rows(5, 3, 1));
    ResamplePicture(s, c.width, c.height);
    EXPECT_EQ(s.appFlags, kPictureLoaded);
    EXPECT_EQ(WorkBytes(kPreviousImageFile), older);
  }
}

TEST_F(ResampleTest, ViewGoesToTheCornerAtTheSameZoom) {
  Give(40, 30, Rows(40, 30, 3));
  s.view.zoom = 24;
  s.view.originColumn = 12;
  s.view.originRow = 9;
  ResamplePicture(s, 20, 15);
  EXPECT_EQ(s.view.originColumn, 0);
  EXPECT_EQ(s.view.originRow, 0);
  EXPECT_EQ(s.view.zoom, 24);
}

TEST_F(ResampleTest, UndoBringsBackTheLargerPicture) {
  const Bytes picture = Rows(12, 10, 5);
  Give(12, 10, picture);
  ResamplePicture(s, 5, 4);
  Swap();
  EXPECT_EQ(s.image.width, 5);
  EXPECT_EQ(s.image.height, 4);
  // The row length has to follow the width at the swap, 2 * 5 = 10 bytes, or later reads would
  // step through the file wrongly.
  EXPECT_EQ(s.image.rowLength, 10);
  SetFlags(s, kSwapPending);  // Undo
  Swap();
  EXPECT_EQ(s.image.width, 12);
  EXPECT_EQ(s.image.height, 10);
  EXPECT_EQ(s.image.rowLength, 24);
  EXPECT_EQ(s.image.previousWidth, 5);
  EXPECT_EQ(s.image.previousHeight, 4);
  EXPECT_EQ(WorkBytes(kWorkImageFile), picture);
}

TEST_F(ResampleTest, FullWorkDriveLosesNothing) {
  struct Case {
    long room;
  };
  // The result takes 7 * 6 * 2 = 84 bytes in rows of 14, so the write fails at the first byte,
  // inside the first row, and inside the fourth.
  constexpr Case cases[] = {{0}, {9}, {50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    Give(10, 8, Rows(10, 8, 9));
    s.view.originColumn = 3;
    dos.Limit(s.workFiles[kIncomingFile], c.room);
    QueueDismiss();
    ResamplePicture(s, 7, 6);
    ExpectRefused(10, 8);
    // The view goes to the corner only after a finished write; a refused edit leaves it where the
    // user had it.
    EXPECT_EQ(s.view.originColumn, 3);
    dos.limiting = false;
  }
}

// The bar counts the output rows: 32 of them give two steps of 182 / 2.
TEST_F(ResampleTest, BarCountsTheNewHeight) {
  // 480 source rows against 32 new ones keep the two counts far apart, so the length of the bar
  // tells which one it follows.
  Give(2, 480, Rows(2, 480, 1));
  Fill(s, kStatusX, kStatusY, kStatusWidth, kStatusHeight, kStatusColour);
  ResamplePicture(s, 2, 32);
  const int x = s.mainFrame.x + kStatusX;
  EXPECT_EQ(m.Pixel(x + 182, kStatusY), 0);
  EXPECT_NE(m.Pixel(x + 183, kStatusY), 0);
}

// ---- The Reduction dialog ------------------------------------------------------

// Dialog points: the fields, the check box, the buttons.
constexpr int kWidthAt[] = {120, 135};
constexpr int kHeightAt[] = {120, 164};
constexpr int kCheckAt[] = {107, 197};
constexpr int kOkAt[] = {230, 52};
constexpr int kCancelAt[] = {230, 92};

// Queues clicks and digits for the dialog, then reads both the fields as drawn at the last press
// and the picture that OK produced. The current picture stays in place, so the result can be
// computed from given and s.image.
class ReductionTest : public test::edit::SizeFixture {
 protected:
  void ClickAt(const int (&at)[2]) { Click(at[0], at[1]); }
  void TypeWidth(const std::string& digits) {
    ClickAt(kWidthAt);
    Type(digits);
  }
  void TypeHeight(const std::string& digits) {
    ClickAt(kHeightAt);
    Type(digits);
  }
  // The fields as the last press (OK, Cancel) found them.
  void ExpectFields(uint16_t width, uint16_t height) {
    // Four characters, padded with blanks on the left, and the terminator: 10 becomes two blanks
    // and "10".
    char w[5], h[5];
    NumberText(width, w);
    NumberText(height, h);
    EXPECT_EQ(Field(110, 130), FieldWith(w)) << "width field, " << w;
    EXPECT_EQ(Field(110, 158), FieldWith(h)) << "height field, " << h;
  }
  // The result of OK: that size, or nothing at all.
  void ExpectResult(int width, int height) {
    // A width of 0 stands for no result: the flags, the previous file and its width must all be as
    // before.
    if (width == 0) {
      EXPECT_EQ(s.appFlags, kPictureLoaded);
      EXPECT_EQ(WorkBytes(kPreviousImageFile), older);
      EXPECT_EQ(s.image.previousWidth, test::edit::kOlderWidth);
      return;
    }
    EXPECT_EQ(WorkBytes(kPreviousImageFile),
              Resampled(given, s.image.width, s.image.height, width, height));
    EXPECT_EQ(s.image.previousWidth, width);
    EXPECT_EQ(s.image.previousHeight, height);
    EXPECT_TRUE(AnyFlag(s, kSwapPending));
  }
};

TEST_F(ReductionTest, OkWithoutChangesResamplesAtTheSameSize) {
  Give(6, 4, Rows(6, 4, 30));
  ClickAt(kOkAt);
  Reduction(s);
  ExpectFields(6, 4);
  ExpectResult(6, 4);
  EXPECT_EQ(s.frame, &s.mainFrame);
}

// A 40 x 20 picture; each case types into the fields, OK, and the fields
// show and the result has the size given.
TEST_F(ReductionTest, TypedSizesAreLimitedAndKeptInProportion) {
  struct Case {
    const char* what;
    bool proportion;
    std::vector<std::pair<char, std::string>> typed;  // 'w' or 'h', digits; 'p' switches
    uint16_t shownWidth, shownHeight;
    int width, height;  // 0: OK does nothing
  };
  // With proportion kept, the other side follows the one typed: at 40 x 20 a height of 5 gives a
  // width of 10. A value above the current size is cut to it. Width 1 asks for half a row, which
  // becomes 0, and OK then does nothing. The box itself recomputes nothing; it counts from the
  // next typed size on.
  const Case cases[] = {
      {"width 10", true, {{'w', "10"}}, 10, 5, 10, 5},
      {"height 5", true, {{'h', "5"}}, 10, 5, 10, 5},
      {"height 7 rounds down", true, {{'h', "7"}}, 14, 7, 14, 7},
      {"width at the limit", true, {{'w', "40"}}, 40, 20, 40, 20},
      {"width above it", true, {{'w', "9999"}}, 40, 20, 40, 20},
      {"height above it", false, {{'h', "21"}}, 40, 20, 40, 20},
      {"width 1 gives height 0", true, {{'w', "1"}}, 1, 0, 0, 0},
      {"Enter at once", false, {{'w', ""}}, 0, 20, 0, 0},
      {"without proportion", false, {{'w', "10"}, {'h', "3"}}, 10, 3, 10, 3},
      {"switched on, nothing recomputed", false, {{'w', "10"}, {'p', ""}}, 10, 20, 10, 20},
      {"switched off after typing", true, {{'w', "10"}, {'p', ""}, {'h', "15"}}, 10, 15, 10, 15},
      {"the last typed wins", true, {{'w', "10"}, {'h', "12"}}, 24, 12, 24, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Give(40, 20, Rows(40, 20, 7));
    m.presses.clear();
    // The setting outlives the dialog, so each case sets it itself rather than take what the case
    // before left.
    s.keepProportion = c.proportion;
    for (const auto& [field, digits] : c.typed) {
      if (field == 'w') TypeWidth(digits);
      if (field == 'h') TypeHeight(digits);
      if (field == 'p') ClickAt(kCheckAt);
    }
    ClickAt(kOkAt);
    Reduction(s);
    ExpectFields(c.shownWidth, c.shownHeight);
    ExpectResult(c.width, c.height);
    EXPECT_TRUE(dos.keys.empty());
  }
}

TEST_F(ReductionTest, ProportionOutlivesTheDialogAndShowsItsState) {
  Give(40, 20, Rows(40, 20, 7));
  // Relies on the fixture's fresh state; the click that follows therefore switches the setting
  // off.
  EXPECT_TRUE(s.keepProportion) << "on at start";
  ClickAt(kCheckAt);
  ClickAt(kCancelAt);
  Reduction(s);
  EXPECT_FALSE(s.keepProportion);
  EXPECT_EQ(AtLastPress(104, 194), 0) << "the empty box's outline";
  EXPECT_EQ(AtLastPress(107, 197), 14);
  EXPECT_EQ(AtLastPress(104, 202), 14) << "nothing of the mark below it";
  // The next dialog opens with it off: the height stays as it is.
  TypeWidth("10");
  // Switching on after the width was typed leaves the height at 20, so the result is 10 x 20 and
  // not 10 x 5.
  ClickAt(kCheckAt);
  ClickAt(kOkAt);
  Reduction(s);
  EXPECT_TRUE(s.keepProportion);
  EXPECT_EQ(AtLastPress(104, 194), 14) << "the mark starts two rows down";
  EXPECT_EQ(AtLastPress(104, 196), 0);
  EXPECT_EQ(AtLastPress(107, 199), 0) << "the mark's middle";
  ExpectResult(10, 20);
}

TEST_F(ReductionTest, CancelAndCloseBoxChangeNothing) {
  struct Case {
    const char* what;
    int x, y;
  };
  constexpr Case cases[] = {{"Cancel", kCancelAt[0], kCancelAt[1]}, {"close box", 10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Give(40, 20, Rows(40, 20, 7));
    const test::Screen screen = m.Snap();
    TypeWidth("10");
    Click(c.x, c.y);
    Reduction(s);
    ExpectResult(0, 0);
    EXPECT_TRUE(m.Snap() == screen) << "the screen beneath the dialog is back";
    EXPECT_EQ(s.frame, &s.mainFrame);
  }
}

// Moved by its title bar, the dialog is drawn anew with the sizes typed.
TEST_F(ReductionTest, TitleBarMoveKeepsTheTypedSizes) {
  using test::edit::kDialogX;
  using test::edit::kDialogY;
  Give(40, 20, Rows(40, 20, 7));
  const test::Screen screen = m.Snap();
  TypeWidth("10");
  // Press on the title bar, move by (40, 24) with the button held, let go.
  QueueClick(kDialogX + 150, kDialogY + 10);
  m.mouse.pop_back();  // the release
  m.Queue(40, 24, true);
  m.Queue(0, 0, false);
  // The motion was queued by hand, so the pointer's place is brought up to date here; without it
  // the click on OK would land (40, 24) off.
  px += 40;
  py += 24;
  QueueClick(kDialogX + 40 + kOkAt[0], kDialogY + 24 + kOkAt[1]);
  Reduction(s);
  // The fields are looked up at the dialog's new offset. Width 10 brought the height to 5 before
  // the move, and the redraw has to show both typed and derived values.
  EXPECT_EQ(test::edit::DialogArea(LastPress(), 40 + 110, 24 + 130, 32, 12), FieldWith("  10"));
  EXPECT_EQ(test::edit::DialogArea(LastPress(), 40 + 110, 24 + 158, 32, 12), FieldWith("   5"));
  ExpectResult(10, 5);
  EXPECT_TRUE(m.Snap() == screen);
}

TEST_F(ReductionTest, FullWorkDriveIsToldOverTheDialog) {
  Give(40, 20, Rows(40, 20, 7));
  // With proportion on, width 30 gives 30 x 15, or 900 bytes, far more than the 100 allowed.
  dos.Limit(s.workFiles[kIncomingFile], 100);
  TypeWidth("30");
  ClickAt(kOkAt);
  QueueDismiss();
  Reduction(s);
  EXPECT_EQ(BoxShown(), BoxOf(kWorkDriveFull));
  ExpectKept(40, 20);
}

// ---- Canvas Size ------------------------------------------------------------------

// The picture moved by (dx, dy) on a white canvas: out (x, y) is in (x + dx,
// y + dy) where that lies inside, else Y 255, C 0.
Bytes Placed(const Bytes& in, int width, int height, int newWidth, int newHeight, int dx, int dy) {
  Bytes out;
  for (int y = 0; y < newHeight; ++y)
    for (int x = 0; x < newWidth; ++x) {
      const int sx = x + dx, sy = y + dy;
      // A pixel's two bytes travel together, so a shift by an odd number of columns puts Cr on an
      // odd column; the model expects just that.
      const bool inside = sx >= 0 && sx < width && sy >= 0 && sy < height;
      out.push_back(inside ? in[2 * (sy * width + sx)] : 255);
      out.push_back(inside ? in[2 * (sy * width + sx) + 1] : 0);
    }
  return out;
}

// Calls ResizeCanvas directly, without the dialog, and compares with Placed.
class CanvasTest : public test::edit::SizeFixture {};

TEST_F(CanvasTest, CutsAndAddsAboutTheAnchor) {
  struct Case {
    const char* what;
    int width, height, newWidth, newHeight;
    Anchor anchor;
    int dx, dy;
  };
  // The anchor is {vertical, horizontal}, 0 for top or left and 2 for bottom or right. At 0 the
  // shift is 0, at 2 it is the whole difference old - new, and at 1 half of it, cut towards zero.
  // So three rows more about the middle give -3 / 2 = -1: one white row on top and two below.
  constexpr Case cases[] = {
      {"unchanged", 5, 4, 5, 4, {1, 1}, 0, 0},
      {"one row more, middle: at the bottom", 4, 3, 4, 4, {1, 1}, 0, 0},
      {"one column more, centre: at the right", 4, 3, 5, 3, {1, 1}, 0, 0},
      {"three rows more, middle", 4, 3, 4, 6, {1, 1}, 0, -1},
      {"two rows more, bottom", 4, 3, 4, 5, {2, 1}, 0, -2},
      {"shrunk to the top left", 5, 4, 3, 2, {0, 0}, 0, 0},
      {"shrunk to the bottom right", 5, 4, 3, 2, {2, 2}, 2, 2},
      {"shrunk about the middle", 6, 5, 3, 2, {1, 1}, 1, 1},
      {"wider but shorter", 3, 5, 6, 3, {1, 1}, -1, 1},
      {"odd shift to the right: Cr onto an odd column", 4, 2, 7, 2, {0, 2}, -3, 0},
      {"odd cut from the left", 6, 2, 3, 2, {0, 2}, 3, 0},
      {"taller and narrower, top right", 5, 2, 2, 4, {0, 2}, 3, 0},
      {"to a single pixel", 4, 3, 1, 1, {2, 0}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes picture = Rows(c.width, c.height, 60);
    Give(c.width, c.height, picture);
    ResizeCanvas(s, static_cast<uint16_t>(c.newWidth), static_cast<uint16_t>(c.newHeight),
                 c.anchor);
    EXPECT_EQ(WorkBytes(kPreviousImageFile),
              Placed(picture, c.width, c.height, c.newWidth, c.newHeight, c.dx, c.dy));
    EXPECT_EQ(s.image.previousWidth, c.newWidth);
    EXPECT_EQ(s.image.previousHeight, c.newHeight);
    EXPECT_EQ(s.appFlags, kPictureLoaded | kSwapPending);
    ExpectClosedAndClean();
  }
}

TEST_F(CanvasTest, WidthOf1000IsRefusedAnd999Made) {
  Give(4, 3, Rows(4, 3, 2));
  QueueDismiss();
  ResizeCanvas(s, 1000, 3, kMiddleAnchor);
  // The one press is the dismissal of the message, which shows that a box did open and wait.
  EXPECT_EQ(m.presses.size(), 1u);
  EXPECT_EQ(s.appFlags, kPictureLoaded);
  EXPECT_EQ(WorkBytes(kPreviousImageFile), older);
  EXPECT_EQ(s.image.previousWidth, test::edit::kOlderWidth);
  ExpectClosedAndClean();
  ResizeCanvas(s, 999, 2, kMiddleAnchor);
  // The shift is (4 - 999) / 2 = -497, again cut towards zero.
  EXPECT_EQ(WorkBytes(kPreviousImageFile), Placed(given, 4, 3, 999, 2, -497, 0));
}

TEST_F(CanvasTest, FullWorkDriveLosesNothing) {
  Give(6, 5, Rows(6, 5, 4));
  s.view.originRow = 2;
  // A 9 x 9 canvas takes rows of 18 bytes, so the write fails within the second row.
  dos.Limit(s.workFiles[kIncomingFile], 30);
  QueueDismiss();
  ResizeCanvas(s, 9, 9, kMiddleAnchor);
  ExpectRefused(6, 5);
  EXPECT_EQ(s.view.originRow, 2);
}

// Top rows added before the bar is set: it counts the 16 rows after them
// and grows once by 182.
TEST_F(CanvasTest, BarCountsTheRowsAfterTheAddedOnes) {
  Give(2, 16, Rows(2, 16, 1));
  Fill(s, kStatusX, kStatusY, kStatusWidth, kStatusHeight, kStatusColour);
  ResizeCanvas(s, 2, 48, {2, 1});
  const int x = s.mainFrame.x + kStatusX;
  EXPECT_EQ(m.Pixel(x + 182, kStatusY), 0);
  EXPECT_NE(m.Pixel(x + 183, kStatusY), 0);
}

// ---- The Canvas Size dialog ----------------------------------------------------

constexpr int kCellColour = 10;

class CanvasDialogTest : public test::edit::SizeFixture {
 protected:
  // Cells stand 20 pixels apart, and v counts down while h counts across; the click goes to the
  // middle of the cell.
  void ClickCell(int v, int h) { Click(210 + 20 * h, 130 + 20 * v); }
  // Which cell the grid showed chosen at the last press.
  void ExpectChosen(int v, int h) {
    // Looks at all nine cells, so a cell that stayed marked after another was chosen fails the
    // check too.
    for (int cv = 0; cv < 3; ++cv)
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(AtLastPress(210 + 20 * ch, 124 + 20 * cv), cv == v && ch == h ? kCellColour : 14)
            << "cell " << cv << ", " << ch;
  }
};

TEST_F(CanvasDialogTest, TheCellClickedIsTheAnchor) {
  struct Case {
    const char* what;
    int v, h;  // -1: no cell clicked
    int dx, dy;
  };
  // clang-format off
  constexpr Case cases[] = {
      {"middle as it opens", -1, -1, -1, 1},
      {"top left", 0, 0, 0, 0},
      {"bottom right", 2, 2, -3, 3},
      {"top right", 0, 2, -3, 0},
      {"middle left", 1, 0, 0, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes picture = Rows(5, 6, 33);
    Give(5, 6, picture);
    Click(120, 135);
    Type("8");
    Click(120, 164);
    Type("003");
    if (c.v >= 0) ClickCell(c.v, c.h);
    Click(kOkAt[0], kOkAt[1]);
    CanvasSize(s);
    // With no cell clicked the middle one has to be shown, which is also the anchor the expected
    // shift of (-1, 1) comes from.
    ExpectChosen(c.v < 0 ? 1 : c.v, c.h < 0 ? 1 : c.h);
    EXPECT_EQ(WorkBytes(kPreviousImageFile), Placed(picture, 5, 6, 8, 3, c.dx, c.dy));
    EXPECT_EQ(s.image.previousWidth, 8);
    EXPECT_EQ(s.image.previousHeight, 3);
    EXPECT_EQ(s.frame, &s.mainFrame);
  }
}

// Nothing of a dialog survives it: the next opens at the current size and
// the middle anchor.
TEST_F(CanvasDialogTest, EachOpeningStartsAtTheSizeAndTheMiddle) {
  const Bytes picture = Rows(5, 6, 33);
  Give(5, 6, picture);
  Click(120, 135);
  Type("9");
  ClickCell(0, 0);
  // The first dialog is left by Cancel after a new width and a new anchor, so both could leak into
  // the second if they were kept.
  Click(kCancelAt[0], kCancelAt[1]);
  CanvasSize(s);
  EXPECT_EQ(s.appFlags, kPictureLoaded);
  Click(120, 164);
  Type("8");
  Click(kOkAt[0], kOkAt[1]);
  CanvasSize(s);
  ExpectChosen(1, 1);
  EXPECT_EQ(Field(110, 130), FieldWith("   5"));
  // The height goes from 6 to 8 about the middle, a shift of -1. An anchor left at the top would
  // give 0, and a kept width 9 columns.
  EXPECT_EQ(WorkBytes(kPreviousImageFile), Placed(picture, 5, 6, 5, 8, 0, -1));
}

// Unlike a resample at the same size, which darkens Y slightly, this gives back the same bytes,
// yet it still runs as a complete edit.
TEST_F(CanvasDialogTest, OkWithoutChangesMakesTheSamePictureAnew) {
  const Bytes picture = Rows(7, 3, 12);
  Give(7, 3, picture);
  Click(kOkAt[0], kOkAt[1]);
  CanvasSize(s);
  ExpectDone(picture);
}

TEST_F(CanvasDialogTest, ZeroOrCloseBoxChangesNothing) {
  struct Case {
    const char* what;
    const char* width;
    int x, y;  // the click that ends
  };
  constexpr Case cases[] = {
      {"width 0", "0", kOkAt[0], kOkAt[1]},
      {"Enter at once", "", kOkAt[0], kOkAt[1]},
      {"close box", "12", 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Give(7, 3, Rows(7, 3, 12));
    const test::Screen screen = m.Snap();
    // A fresh size is typed before each ending, so the close box case shows that a valid width of
    // 12 is dropped as well.
    Click(120, 135);
    Type(c.width);
    Click(c.x, c.y);
    CanvasSize(s);
    EXPECT_EQ(s.appFlags, kPictureLoaded);
    EXPECT_EQ(WorkBytes(kPreviousImageFile), older);
    EXPECT_TRUE(m.Snap() == screen);
  }
}

TEST_F(CanvasDialogTest, TypedWidthOf1000IsRefusedWithTheWidthMessage) {
  Give(7, 3, Rows(7, 3, 12));
  const test::Screen screen = m.Snap();
  Click(120, 135);
  Type("1000");
  Click(kOkAt[0], kOkAt[1]);
  QueueDismiss();
  CanvasSize(s);
  // The refusal comes from the typed width after OK, so the digits must reach the dialog
  // unlimited, unlike in Reduction, where sizes are cut to the picture's.
  EXPECT_EQ(BoxShown(), BoxOf(kWidthMessage));
  EXPECT_EQ(m.buzzerOns, 1);
  EXPECT_EQ(s.appFlags, kPictureLoaded);
  EXPECT_EQ(s.image.previousWidth, test::edit::kOlderWidth);
  ExpectClosedAndClean();
  EXPECT_EQ(WorkBytes(kPreviousImageFile), older);
  EXPECT_TRUE(m.Snap() == screen);
}

TEST_F(CanvasDialogTest, DrawsThePanelAndTheGrid) {
  // Unequal sizes of three digits and one show whether width and height went to the right fields
  // and are set to the right.
  Give(321, 7, Rows(321, 7, 1));
  Click(kCancelAt[0], kCancelAt[1]);
  CanvasSize(s);
  struct Pixel {
    int x, y, colour;
  };
  constexpr Pixel pixels[] = {
      {20, 60, 0},    {179, 60, 0},  {20, 40, 0},    {25, 40, 0},   {26, 40, 14},
      {133, 40, 14},  {134, 40, 0},  {20, 110, 0},   {26, 110, 14}, {99, 110, 14},
      {100, 110, 0},  {106, 130, 0}, {145, 130, 0},  {106, 160, 0}, {200, 120, 0},
      {260, 150, 0},  {230, 180, 0}, {220, 130, 0},  {215, 140, 0}, {221, 141, 10},
      {239, 159, 10}, {240, 159, 0}, {201, 121, 14}, {200, 50, 0},  {259, 103, 0},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(AtLastPress(p.x, p.y), p.colour) << p.x << ", " << p.y;
  // The upper pair shows the current size and the lower pair the new one, which starts out equal
  // to it.
  EXPECT_EQ(Field(110, 54), FieldWith(" 321"));
  EXPECT_EQ(Field(110, 74), FieldWith("   7"));
  EXPECT_EQ(Field(110, 130), FieldWith(" 321"));
  EXPECT_EQ(Field(110, 158), FieldWith("   7"));
}

}  // namespace
}  // namespace lmr
