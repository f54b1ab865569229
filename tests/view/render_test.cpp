#include "view/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "data/render_tables.h"
#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "tests/support/plane_model.h"
#include "tests/view/work_picture.h"

namespace lmr {
namespace {

using test::ExpectScreen;
using test::FakeMachine;
using test::MemoryDos;
using test::PlaneModel;
using test::PutPicture;
using test::Stored;
using test::YcPixel;

constexpr int kUntouched = 15;   // never a picture colour: marks what Render left alone
constexpr uint8_t kWhite = 255;  // grey 239: level 14 whatever the dither
constexpr uint8_t kBlack = 0;    // grey 0: level 0 whatever the dither

// The full redraw of the picture area: window x 4, y 36 is screen byte 1, row 36.
constexpr uint16_t kAreaX = 8, kAreaY = 36, kAreaWidth = 608, kAreaRows = 345;
constexpr uint16_t kAreaOffset = 2881;

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() {
    s.machine = &m;
    s.dos = &dos;
    for (int page = 0; page < 2; ++page)
      for (int p = 0; p < kPlaneCount; ++p) std::memset(m.Plane(page, p), 0xFF, kPlaneSize);
  }

  RenderRequest FullRedraw(uint16_t column, uint16_t row, uint16_t zoom) const {
    const int shown = (s.image.height - row) * 12 / zoom;
    const int blank = kAreaRows - shown > 0 ? kAreaRows - shown : 0;
    const auto valid = static_cast<uint16_t>(s.image.width - column);
    return {column,      row,  kAreaWidth, kAreaRows,
            kAreaOffset, zoom, valid,      static_cast<uint16_t>(blank)};
  }

  FakeMachine m;
  MemoryDos dos;
  State s;
};

// Black and white scattered so that any pixel taken from the wrong place shows.
bool Speckled(int x, int y) { return ((x * 7 + y * 13) ^ (x * y)) % 5 < 2; }
YcPixel SpeckledPixel(int x, int y) { return {Speckled(x, y) ? kWhite : kBlack, 0}; }

TEST(GreyCurve, IsTheFloorOfTheTwoThirdsPowerAtEveryLevel) {
  for (int y = 0; y < 256; ++y) {
    const double exact = 240.0 * std::pow(y / 256.0, 2.0 / 3.0);
    EXPECT_EQ(kGreyCurve[y], static_cast<int>(std::floor(exact + 1e-9))) << "Y " << y;
  }
}

// Screen column X shows source column x0 + (X / repeat) * stride, screen
// row Y source row y0 + firstRow + (Y / repeat) * stride.
struct SamplingCase {
  uint16_t zoom;
  int repeat;
  int stride;
  int firstRow;  // reducing shows the last row of each group, the first column
};
constexpr SamplingCase kSamplingCases[] = {
    {3, 4, 1, 0},  {4, 3, 1, 0},  {6, 2, 1, 0},  {12, 1, 1, 0},
    {24, 1, 2, 1}, {36, 1, 3, 2}, {48, 1, 4, 3},
};

TEST_F(RenderTest, SamplesTheSourceAtEveryZoom) {
  PutPicture(dos, s, 400, 256, SpeckledPixel);
  constexpr uint16_t x0 = 5, y0 = 7, width = 96, rows = 60, screenX = 40, screenY = 20;
  for (const SamplingCase& c : kSamplingCases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom);
    PlaneModel expected = PlaneModel::Of(m);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x) {
        const int sx = x0 + x / c.repeat * c.stride;
        const int sy = y0 + c.firstRow + y / c.repeat * c.stride;
        expected.Set(screenX + x, screenY + y, Speckled(sx, sy) ? 14 : 0);
      }
    const RenderRequest q{x0, y0, width, rows, screenY * 80 + screenX / 8, c.zoom, 400 - x0, 0};
    EXPECT_EQ(Render(s, q), 0);
    ExpectScreen(m, expected);
  }
  EXPECT_EQ(dos.OpenHandles(), 0);
}

// The top-left pixel's dither row is rows mod 4 (the column is always 0, as
// widths are multiples of 8): cells 0, 8, 15, 4. Grey 95 (Y 64) crosses a
// level with any dither above 0, grey 137 (Y 111) from 7, grey 145 (Y 121)
// only with 15.
struct DitherCase {
  uint16_t rows;
  uint8_t y;
  int colour;
};
constexpr DitherCase kDitherCases[] = {
    {344, 64, 5}, {344, 111, 8}, {344, 121, 9},   // cell [0][0] = 0
    {345, 64, 6}, {345, 111, 9}, {345, 121, 9},   // cell [1][0] = 8: the full redraw
    {346, 64, 6}, {346, 111, 9}, {346, 121, 10},  // cell [2][0] = 15
    {347, 64, 6}, {347, 111, 8}, {347, 121, 9},   // cell [3][0] = 4
};

TEST_F(RenderTest, TopLeftPixelTakesTheDitherCellOfTheRowsAndColumnsLeft) {
  for (const DitherCase& c : kDitherCases) {
    SCOPED_TRACE(testing::Message() << "rows " << c.rows << " Y " << int{c.y});
    PutPicture(dos, s, 700, 400, [&](int, int) { return YcPixel{c.y, 0}; });
    const RenderRequest q{0, 0, kAreaWidth, c.rows, kAreaOffset, 12, 700, 0};
    Render(s, q);
    EXPECT_EQ(m.Pixel(kAreaX, kAreaY), c.colour);
  }
}

// Magnified, a column repeats the colour of the column that fetched its
// pixel, dither cell and all, while every row takes its own dither row.
// The greys lie where cells of every size change the level.
TEST_F(RenderTest, DitherFollowsTheMatrixAcrossTheRectangle) {
  struct Case {
    uint16_t zoom, width, rows;
    uint8_t y;
  };
  constexpr Case cases[] = {
      {12, 32, 13, 103}, {6, 32, 13, 103}, {6, 40, 9, 60},  {4, 24, 11, 150},
      {3, 32, 13, 60},   {3, 8, 6, 150},   {3, 40, 7, 103},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "zoom " << c.zoom << " width " << c.width << " Y " << int{c.y});
    PutPicture(dos, s, 64, 64, [&](int, int) { return YcPixel{c.y, 0}; });
    Render(s, {0, 0, c.width, c.rows, 0, c.zoom, 64, 0});
    const int repeat = 12 / c.zoom;
    for (int y = 0; y < c.rows; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int fetchedBy = x / repeat * repeat;
        const int d = kDitherMatrix[(c.rows - y) % 4][(c.width - fetchedBy) % 4];
        const int v = kGreyCurve[c.y] + d;
        ASSERT_EQ(m.Pixel(x, y), (v > kGreyCeiling ? kGreyCeiling : v) >> 4) << x << ", " << y;
      }
  }
}

TEST_F(RenderTest, BrightestAndDarkestNeverLeaveLevels14And0) {
  PutPicture(dos, s, 608, 345, [](int x, int y) {
    return YcPixel{(x / 8 + y) % 2 ? kWhite : kBlack, 0};
  });
  EXPECT_EQ(Render(s, FullRedraw(0, 0, 12)), 0);
  for (int y = 0; y < kAreaRows; ++y)
    for (int x = 0; x < kAreaWidth; ++x)
      ASSERT_EQ(m.Pixel(kAreaX + x, kAreaY + y), (x / 8 + y) % 2 ? 14 : 0) << x << ", " << y;
}

// A picture narrower than the view: the first screen column whose source
// lies right of the picture, and all after it, are colour 9.
struct NarrowCase {
  uint16_t zoom;
  uint16_t width;
  uint16_t originColumn;
  int firstOutside;
};
// clang-format off
constexpr NarrowCase kNarrowCases[] = {
    {12, 100, 0, 100},
    {24, 101, 0, 51},  // fetches 0, 2, ... 100: 51 of them
    {3, 50, 10, 160},
    {48, 999, 500, 125},
    {12, 608, 0, 608},  // as wide as the view: no outside column
};
// clang-format on

TEST_F(RenderTest, ColumnsRightOfTheImageShowTheOutsideColour) {
  for (const NarrowCase& c : kNarrowCases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " width " << c.width);
    const uint16_t height = static_cast<uint16_t>(kAreaRows * c.zoom / 12 + 4);
    PutPicture(dos, s, c.width, height, [](int, int) { return YcPixel{kWhite, 0}; });
    EXPECT_EQ(Render(s, FullRedraw(c.originColumn, 0, c.zoom)), 0);
    for (int y = 0; y < kAreaRows; y += 43)
      for (int x = 0; x < kAreaWidth; ++x)
        ASSERT_EQ(m.Pixel(kAreaX + x, kAreaY + y), x < c.firstOutside ? 14 : 9) << x << ", " << y;
  }
}

// A picture shorter than the view: Render stops above the blank rows and
// says how many it left; with blank rows as many as the rows, one is drawn.
struct ShortCase {
  uint16_t zoom;
  uint16_t height;
  uint16_t originRow;
  uint16_t rowsLeft;
};
constexpr ShortCase kShortCases[] = {
    {12, 50, 0, 295},  {3, 50, 10, 185},  {24, 101, 1, 295},
    {48, 300, 0, 270}, {12, 10, 10, 344},  // nothing below the origin: still one row
};

TEST_F(RenderTest, StopsAboveTheBlankRowsAndReturnsThem) {
  for (const ShortCase& c : kShortCases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " height " << c.height);
    for (int p = 0; p < kPlaneCount; ++p) std::memset(m.Plane(0, p), 0xFF, kPlaneSize);
    PutPicture(dos, s, 300, c.height, SpeckledPixel);
    EXPECT_EQ(Render(s, FullRedraw(0, c.originRow, c.zoom)), c.rowsLeft);
    const int drawn = kAreaRows - c.rowsLeft;
    for (int y = 0; y < kAreaRows; ++y) {
      int untouched = 0;
      for (int x = 0; x < kAreaWidth; ++x)
        untouched += m.Pixel(kAreaX + x, kAreaY + y) == kUntouched;
      ASSERT_EQ(untouched, y < drawn ? 0 : kAreaWidth) << "row " << y;
    }
  }
}

TEST_F(RenderTest, BlankRowsBeyondTheRequestStillDrawOneRow) {
  PutPicture(dos, s, 64, 64, SpeckledPixel);
  EXPECT_EQ(Render(s, {0, 0, 64, 10, 0, 12, 64, 12}), 9);
  for (int x = 0; x < 64; ++x) EXPECT_EQ(m.Pixel(x, 0), Speckled(x, 0) ? 14 : 0);
  EXPECT_EQ(m.Pixel(0, 1), kUntouched);
}

TEST_F(RenderTest, RowsPastTheEndOfAShortFileRepeatTheLastRowRead) {
  PutPicture(dos, s, 64, 8, SpeckledPixel, 5);
  EXPECT_EQ(Render(s, {0, 0, 64, 8, 0, 12, 64, 0}), 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x)
      EXPECT_EQ(m.Pixel(x, y), Speckled(x, y < 5 ? y : 4) ? 14 : 0) << x << ", " << y;
}

// Zoomed out, each sampled row shows the last of its reads over what the
// reads before it left: where that last read is cut short by the file's
// end, the rest of the row comes from the row above it, not from an
// older one. White and black pixels show the same under every dither cell.
TEST_F(RenderTest, ZoomedOutRowsCutShortShowTheRowReadBeforeThem) {
  struct Case {
    uint16_t zoom;
    int fileBytes;
  };
  constexpr int kWide = 64, kHigh = 16, kRowBytes = 2 * kWide;
  constexpr Case cases[] = {
      {24, 7 * kRowBytes + 40},   {36, 8 * kRowBytes + 90}, {48, 11 * kRowBytes + 2},
      {48, 10 * kRowBytes + 126}, {24, kHigh * kRowBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", cut at " << c.fileBytes);
    PutPicture(dos, s, kWide, kHigh, SpeckledPixel);
    std::vector<uint8_t> file = dos.FileBytes(s.workFiles[kWorkImageFile]);
    file.resize(static_cast<size_t>(c.fileBytes));
    dos.PutFile(s.workFiles[kWorkImageFile], file);
    std::memset(s.rowBuffer, kBlack, sizeof s.rowBuffer);
    const int step = c.zoom / 12;
    const int rows = kHigh / step;
    EXPECT_EQ(Render(s, {0, 0, kWide, static_cast<uint16_t>(rows), 0, c.zoom, kWide, 0}), 0);
    for (int k = 0; k < rows; ++k)
      for (int i = 0; i < kWide / step; ++i) {
        const int p = i * step;
        int from = -1;  // the last row read whose bytes reach pixel p's Y
        for (int j = 0; j < (k + 1) * step; ++j)
          if (j * kRowBytes + 2 * p < c.fileBytes) from = j;
        const int expected = from >= 0 && Speckled(p, from) ? 14 : 0;
        ASSERT_EQ(m.Pixel(i, k), expected) << "column " << i << ", row " << k;
      }
  }
}

// A render reads only the bytes its columns look at, yet the row buffer must
// end as reading whole rows would leave it: a later reader of a cut-short
// file sees what a short read leaves there. The cuts fall inside a read,
// before the first and between reads; zooms read every row, two rows a
// sample, and every other row.
TEST_F(RenderTest, LeavesTheRowBufferAsWholeRowReadsWould) {
  struct Case {
    uint16_t column, row, width, rows, zoom;
    int fileBytes;  // -1: the whole picture
    int reads;      // rows the render reads
  };
  constexpr uint16_t kWide = 40, kHigh = 30, kRowBytes = 2 * kWide;
  constexpr Case cases[] = {
      {8, 2, 16, 10, 12, -1, 10},
      {8, 2, 16, 10, 12, 7 * kRowBytes + 30, 10},
      {8, 2, 16, 10, 12, 100, 10},
      {0, 0, 16, 10, 12, 6 * kRowBytes, 10},
      {3, 1, 8, 6, 24, 9 * kRowBytes + 5, 12},
      {8, 2, 16, 10, 6, 5 * kRowBytes + 70, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cut at " << c.fileBytes << ", zoom " << c.zoom);
    PutPicture(dos, s, kWide, kHigh, [](int x, int y) {
      return YcPixel{static_cast<uint8_t>(x * 5 + y * 11), static_cast<int8_t>(x - y)};
    });
    std::vector<uint8_t> file = dos.FileBytes(s.workFiles[kWorkImageFile]);
    if (c.fileBytes >= 0) file.resize(static_cast<size_t>(c.fileBytes));
    dos.PutFile(s.workFiles[kWorkImageFile], file);
    for (int i = 0; i < kRowBufferBytes; ++i) s.rowBuffer[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> expected(s.rowBuffer, s.rowBuffer + kRowBufferBytes);
    const int start = c.row * kRowBytes + 2 * c.column;
    for (int i = 0; i < c.reads; ++i)
      for (int b = 0; b < kRowBytes; ++b) {
        const size_t at = static_cast<size_t>(start + i * kRowBytes + b);
        if (at < file.size()) expected[b] = file[at];
      }
    Render(s, {c.column, c.row, c.width, c.rows, 0, c.zoom, static_cast<uint16_t>(kWide - c.column),
               0});
    EXPECT_EQ(std::vector<uint8_t>(s.rowBuffer, s.rowBuffer + kRowBufferBytes), expected);
    EXPECT_EQ(dos.OpenHandles(), 0);
  }
}

TEST_F(RenderTest, MissingWorkImageShowsTheOutsideColour) {
  s.image.width = 200;
  s.image.height = 100;
  s.image.rowLength = 400;
  EXPECT_EQ(Render(s, FullRedraw(0, 0, 12)), 245);
  for (int y = 0; y < kAreaRows; ++y)
    for (int x = 0; x < kAreaWidth; x += 7)
      ASSERT_EQ(m.Pixel(kAreaX + x, kAreaY + y), y < 100 ? 9 : kUntouched) << x << ", " << y;
  EXPECT_EQ(dos.OpenHandles(), 0);
}

TEST_F(RenderTest, DrawsOnlyItsRectangleAndNeverPastThePlanes) {
  PutPicture(dos, s, 700, 400, [](int, int) { return YcPixel{kBlack, 0}; });
  PlaneModel expected = PlaneModel::Of(m);
  for (int x = 8; x < 8 + 608; ++x) expected.Set(x, 399, 0);
  // The bottom screen row with 345 rows asked: the rest would lie past the planes.
  EXPECT_EQ(Render(s, {0, 0, kAreaWidth, kAreaRows, 399 * 80 + 1, 12, 700, 0}), 0);
  ExpectScreen(m, expected);
}

TEST_F(RenderTest, DrawsOnTheDrawnPage) {
  PutPicture(dos, s, 64, 64, [](int, int) { return YcPixel{kBlack, 0}; });
  m.drawn = 1;
  Render(s, {0, 0, 64, 4, 0, 12, 64, 0});
  EXPECT_EQ(m.Pixel(0, 0, 1), 0);
  EXPECT_EQ(m.Pixel(0, 0, 0), kUntouched);
}

// "16 Color": rows 0 to 31 hold colour P on the left half and Q on the
// right, P and Q having each other's Cr and Cb; the rows below are black, so
// black takes entry 0 and P and Q map without error as entries 1 and 2.
constexpr int8_t kStrong = 96;
YcPixel TwoColourPixel(int x, int y) {
  if (y >= 32) return Stored(x, 0, 0, 0);
  return x < 32 ? Stored(x, 128, kStrong, -kStrong) : Stored(x, 128, -kStrong, kStrong);
}

struct ChromaCase {
  uint16_t sourceColumn;
  int leftEntry;   // screen columns 0 to 29
  int rightEntry;  // screen columns 32 to 61 - source column
};
constexpr ChromaCase kChromaCases[] = {{0, 1, 2}, {1, 1, 2}, {2, 1, 2}, {3, 1, 2}};

TEST_F(RenderTest, SixteenColourTakesCrFromTheEvenImageColumnAtEitherParity) {
  s.displayMode = 1;
  PutPicture(dos, s, 64, 64, TwoColourPixel);
  for (const ChromaCase& c : kChromaCases) {
    SCOPED_TRACE(testing::Message() << "source column " << c.sourceColumn);
    const uint16_t valid = static_cast<uint16_t>(64 - c.sourceColumn);
    EXPECT_EQ(Render(s, {c.sourceColumn, 0, 64, 16, 0, 12, valid, 0}), 0);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 30 - c.sourceColumn; ++x)
        ASSERT_EQ(m.Pixel(x, y), c.leftEntry) << x << ", " << y;
      for (int x = 34 - c.sourceColumn; x < valid - 2; ++x)
        ASSERT_EQ(m.Pixel(x, y), c.rightEntry) << x << ", " << y;
      for (int x = valid; x < 64; ++x) ASSERT_EQ(m.Pixel(x, y), 9) << x << ", " << y;
    }
  }
  // P: red 128 + 192, blue 128 - 192; Q the other way round.
  EXPECT_EQ(m.palette[0], (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(m.palette[1], (std::array<uint8_t, 3>{15, 4, 0}));
  EXPECT_EQ(m.palette[2], (std::array<uint8_t, 3>{0, 11, 15}));
}

TEST_F(RenderTest, SixteenColourKeepsItsTableUntilTheMarkIsCleared) {
  s.displayMode = 1;
  PutPicture(dos, s, 64, 64, TwoColourPixel);
  Render(s, {0, 0, 64, 16, 0, 12, 64, 0});
  EXPECT_TRUE(s.colour.built);
  PutPicture(dos, s, 64, 64, [](int x, int) { return Stored(x, 200, 0, 0); });
  m.palette = {};
  Render(s, {0, 0, 64, 16, 0, 12, 64, 0});
  EXPECT_EQ(m.palette[1], (std::array<uint8_t, 3>{0, 0, 0})) << "palette loaded again";
  s.colour.built = false;
  Render(s, {0, 0, 64, 16, 0, 12, 64, 0});
  EXPECT_EQ(m.palette[0], (std::array<uint8_t, 3>{12, 12, 12}));
  EXPECT_EQ(m.palette[1], (std::array<uint8_t, 3>{15, 4, 0})) << "entries past n keep theirs";
  EXPECT_EQ(s.colour.n, 1);
}

}  // namespace
}  // namespace lmr
