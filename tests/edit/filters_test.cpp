/*
 * Checks Blur and Sharpen by writing a picture as the work image, running the command and reading
 * the result from the previous image. Small tables pin exact Y values, computed by hand, for the
 * kernels, their rounding and their limits. Larger generated pictures check what holds at any
 * size: C bytes unchanged and Sharpen's outer rows and columns kept. The last test covers pictures
 * too small to filter, which must still be copied and swapped.
 */
#include "edit/filters.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/edit/edit_fixture.h"

namespace lmr {
namespace {

using test::edit::Bytes;
using test::edit::Picture;

// Y values in and out, row by row; every C byte must come out as it went in.
struct YCase {
  const char* what;
  int width, height;
  std::vector<uint8_t> in, out;
};

class FiltersTest : public test::edit::EditFixture {
 protected:
  // Give rewrites both images and resets the flags, so no case sees the result or the pending swap
  // of the one before. A table whose size does not match its width and height ends the run before
  // anything is filtered.
  void Run(void (*run)(State&), const std::vector<YCase>& cases) {
    for (const YCase& c : cases) {
      SCOPED_TRACE(c.what);
      ASSERT_EQ(c.in.size(), static_cast<size_t>(c.width * c.height));
      Give(c.width, c.height, Picture(c.in));
      run(s);
      // Comparing whole pictures also checks the C bytes, since Picture gives the same ones to
      // input and output.
      ExpectDone(Picture(c.out));
    }
  }
};

// Inside pixels round to nearest while the borders round down, and "rows in order" shows both on
// one row: its 10s between 0 and 30 average 12.5, which becomes 12 in the end columns and 13
// inside.
TEST_F(FiltersTest, BlurSmoothsLuminanceOnly) {
  // clang-format off
  Run(Blur, {
      {"centre 200 among 100: (800 + 800 + 400 + 8) / 16",
       3, 3,
       {100, 100, 100,
        100, 200, 100,
        100, 100, 100},
       {100, 100, 100,
        100, 125, 100,
        100, 100, 100}},
      {"uniform, at the top of the range", 4, 3, std::vector<uint8_t>(12, 255),
       std::vector<uint8_t>(12, 255)},
      {"uniform", 3, 5, std::vector<uint8_t>(15, 77), std::vector<uint8_t>(15, 77)},
      {"the border filter rounds down: (0 + 2 + 0) / 4",
       3, 3,
       {0, 1, 0,
        0, 0, 0,
        0, 0, 0},
       {0, 0, 0,
        0, 0, 0,
        0, 0, 0}},
      {"centre 2 among 0: the kernel rounds, (8 + 8) / 16",
       3, 3,
       {0, 0, 0,
        0, 2, 0,
        0, 0, 0},
       {0, 0, 0,
        0, 1, 0,
        0, 0, 0}},
      // Rows of their own Y: each middle row from its own neighbours, the
      // end columns rounded down, the inside to nearest.
      {"rows in order",
       4, 6,
       {0, 0, 0, 0,
        10, 10, 10, 10,
        30, 30, 30, 30,
        60, 60, 60, 60,
        100, 100, 100, 100,
        150, 150, 150, 150},
       {0, 0, 0, 0,
        12, 13, 13, 12,
        32, 33, 33, 32,
        62, 63, 63, 62,
        102, 103, 103, 102,
        150, 150, 150, 150}},
      {"corners kept, borders along themselves",
       5, 3,
       {0, 40, 80, 20, 200,
        90, 10, 250, 30, 60,
        5, 120, 70, 0, 255},
       {0, 40, 55, 80, 200,
        46, 75, 98, 87, 143,
        5, 78, 65, 81, 255}},
  });
  // clang-format on
}

// Each of the four taps adds its own push, so 130 among 100 gives 130 + 4 * 12 = 178. In "rows in
// order" the 80 is 30 above the row two up, for +12, and 40 below the row two down, for -10,
// giving 82; its sideways taps see no difference.
TEST_F(FiltersTest, SharpenPushesAwayFromThePixelsTwoStepsOff) {
  auto centred = [](uint8_t centre) {
    std::vector<uint8_t> ys(25, 100);
    // Index 12 is column 2 of row 2, the one pixel of a 5 by 5 picture with two neighbours on
    // every side, so nothing else may change.
    ys[12] = centre;
    return ys;
  };
  // clang-format off
  Run(Sharpen, {
      {"difference 30 gives 12 a tap", 5, 5, centred(130), centred(178)},
      {"difference 10 gives nothing", 5, 5, centred(110), centred(110)},
      {"250 + 16 limited", 5, 5, centred(250), centred(255)},
      {"5 - 16 limited", 5, 5, centred(5), centred(0)},
      // Rows of their own Y: each middle row from the rows two above and
      // two below it, the adjacent rows no part of it.
      {"rows in order",
       6, 7,
       {50, 50, 50, 50, 50, 50,
        60, 60, 60, 60, 60, 60,
        80, 80, 80, 80, 80, 80,
        100, 100, 100, 100, 100, 100,
        120, 120, 120, 120, 120, 120,
        150, 150, 150, 150, 150, 150,
        200, 200, 200, 200, 200, 200},
       {50, 50, 50, 50, 50, 50,
        60, 60, 60, 60, 60, 60,
        80, 80, 82, 82, 80, 80,
        100, 100, 104, 104, 100, 100,
        120, 120, 126, 126, 120, 120,
        150, 150, 150, 150, 150, 150,
        200, 200, 200, 200, 200, 200}},
      {"columns two steps off, each side on its own",
       9, 5,
       {100, 100, 100, 100, 100, 100, 100, 100, 100,
        100, 100, 100, 100, 100, 100, 100, 100, 100,
        100, 0, 100, 140, 120, 60, 100, 255, 100,
        100, 100, 100, 100, 100, 100, 100, 100, 100,
        100, 100, 100, 100, 100, 100, 100, 100, 100},
       {100, 100, 100, 100, 100, 100, 100, 100, 100,
        100, 100, 100, 100, 100, 100, 100, 100, 100,
        100, 0, 95, 168, 140, 32, 95, 255, 100,
        100, 100, 100, 100, 100, 100, 100, 100, 100,
        100, 100, 100, 100, 100, 100, 100, 100, 100}},
  });
  // clang-format on
}

// Y values with large steps everywhere, so most inside pixels change.
std::vector<uint8_t> Rough(int width, int height) {
  std::vector<uint8_t> ys;
  // A plain slope would pass through Blur's symmetric weights unchanged except where it wraps at
  // 256. The squared row term and the x * y bit bend it, so the filter has something to alter.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ys.push_back(static_cast<uint8_t>(37 * x + 91 * y * y + (x * y & 64)));
  return ys;
}

TEST_F(FiltersTest, CBytesComeThroughAndSharpenKeepsItsTwoOuterRowsAndColumns) {
  struct Case {
    const char* what;
    void (*run)(State&);
    int width, height;
    // Blur has 0 here because it filters the borders too, leaving just the corners.
    int kept;  // rows and columns on each side that must come through whole
  };
  constexpr Case cases[] = {
      {"Blur", Blur, 9, 8, 0},
      {"Blur at the widest", Blur, 999, 4, 0},
      {"Sharpen", Sharpen, 9, 8, 2},
      {"Sharpen at the widest", Sharpen, 999, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes in = Picture(Rough(c.width, c.height));
    Give(c.width, c.height, in);
    c.run(s);
    const Bytes out = WorkBytes(kPreviousImageFile);
    // The loops below index both pictures by the input's size, so a short result has to stop the
    // test here.
    ASSERT_EQ(out.size(), in.size());
    int changed = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        // A pixel takes two bytes, Y at the even offset and C right after it.
        const size_t i = 2u * (y * c.width + x);
        ASSERT_EQ(out[i + 1], in[i + 1]) << "C at " << x << ", " << y;
        const bool outer =
            x < c.kept || y < c.kept || x >= c.width - c.kept || y >= c.height - c.kept;
        if (outer) {
          ASSERT_EQ(out[i], in[i]) << "Y at " << x << ", " << y;
        }
        changed += out[i] != in[i];
      }
    // Guards against a command that merely copies, which would pass the checks above. For Sharpen
    // at 9 by 8 the inside is 5 * 4 = 20 pixels, so at least 11 must change.
    const int inside = (c.width - 2 * c.kept) * (c.height - 2 * c.kept);
    EXPECT_GT(changed, inside / 2) << "the filter did its work";
  }
}

// Too small for the kernel: the picture as it was, still swapped.
TEST_F(FiltersTest, PicturesBelowTheKernelStayAsTheyAreAndSwap) {
  struct Case {
    const char* what;
    void (*run)(State&);
    int width, height;
  };
  // One short side is enough to rule the kernel out, however long the other is: Blur needs three
  // pixels each way and Sharpen five.
  constexpr Case cases[] = {
      {"Blur, two wide", Blur, 2, 7},        {"Blur, two high", Blur, 7, 2},
      {"Blur, one pixel", Blur, 1, 1},       {"Sharpen, four wide", Sharpen, 4, 9},
      {"Sharpen, four high", Sharpen, 9, 4}, {"Sharpen, one pixel", Sharpen, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes in = Picture(Rough(c.width, c.height));
    Give(c.width, c.height, in);
    c.run(s);
    // The previous image held an older picture of another size, so a command that returned without
    // copying would fail here.
    ExpectDone(in);
  }
}

}  // namespace
}  // namespace lmr
