#include "print/printer.h"

#include <gtest/gtest.h>

#include <string>

#include "print/messages.h"
#include "print/print_dialogs.h"
#include "shell/menus.h"
#include "tests/print/print_fixture.h"

namespace lmr {
namespace {

using test::print::Bytes;
using test::print::Even;
using test::print::ExpectedJob;
using test::print::Patterned;
using test::print::Picture;
using test::print::SameBytes;
using test::print::Settings;

constexpr int kHeader = 37;

class PrinterTest : public test::print::PrintFixture {
 protected:
  // As Color Print's OK runs it: inside its window.
  void RunPrint() {
    OpenDialogFrame(s, test::print::kColorPrintX, test::print::kColorPrintY, 352, 192);
    Print(s);
    UseMainFrame(s);
  }
};

TEST(PrintHeader, CarriesTheRasterSizeAndTheDirection) {
  const Bytes landscape = {'Z', 'P', 'X',  ' ', 4,   'X', 0x02, 0x80, ' ', ' ', ' ', ' ', ' ',
                           'Y', 1,   0xE0, ' ', ' ', ' ', ' ',  ' ',  'A', 3,   ' ', ' ', ' ',
                           ' ', ' ', ' ',  'N', 1,   ' ', ' ',  ' ',  ' ', ' ', ' '};
  Bytes portrait = landscape;
  portrait[22] = 2;
  const auto l = PrintHeader(false), p = PrintHeader(true);
  EXPECT_EQ(Bytes(l.begin(), l.end()), landscape);
  EXPECT_EQ(Bytes(p.begin(), p.end()), portrait) << "X 640 and Y 480 in portrait too";
}

// Pixels 0 and 1 of a two-pixel picture: one group, pixel 0's C its Cr,
// pixel 1's its Cb. The values are the ink tables' indexes v.
TEST_F(PrinterTest, EachPlaneConvertsItsPixelWithFlooredTerms) {
  struct Case {
    const char* name;
    int density;
    uint8_t y0, y1;
    int8_t cr, cb;
    int blue[2], green[2], red[2];
  };
  constexpr Case cases[] = {
      {"grey", 7, 128, 128, 0, 0, {128, 128}, {128, 128}, {128, 128}},
      {"minus one floors down", 7, 100, 60, -1, -1, {98, 58}, {103, 63}, {98, 58}},
      {"plus one", 7, 100, 60, 1, 1, {102, 62}, {99, 59}, {102, 62}},
      {"green terms", 7, 100, 100, 50, -30, {40, 40}, {62, 62}, {200, 200}},
      {"limited, 250 toned to 249", 7, 250, 5, 100, -100, {49, 0}, {186, 0}, {255, 205}},
      {"tone curve 14", 14, 200, 255, 0, 0, {135, 252}, {135, 252}, {135, 252}},
      {"tone curve 0 and the top", 0, 8, 255, 0, 0, {44, 254}, {44, 254}, {44, 254}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.printed.clear();
    Give({2, 1, {c.y0, c.y1}, {c.cr, c.cb}});
    Use({.density = c.density});
    RunPrint();
    const Bytes sent = Sent();
    ASSERT_EQ(sent.size(), kHeader + 3u * 640 * 480);
    const int plane = 640 * 480;
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(sent[kHeader + i], kInkTables[kBluePlane][c.blue[i]]) << "pixel " << i;
      EXPECT_EQ(sent[kHeader + plane + i], kInkTables[kGreenPlane][c.green[i]]) << "pixel " << i;
      EXPECT_EQ(sent[kHeader + 2 * plane + i], kInkTables[kRedPlane][c.red[i]]) << "pixel " << i;
    }
  }
}

TEST_F(PrinterTest, MidGreyAtDensitySevenSendsTheTellingBytes) {
  Give(Even(2, 1, 128, 0));
  Use({});
  RunPrint();
  const Bytes sent = Sent();
  const int plane = 640 * 480;
  EXPECT_EQ(sent[kHeader], 116);
  EXPECT_EQ(sent[kHeader + plane], 123);
  EXPECT_EQ(sent[kHeader + 2 * plane], 110);
}

// Whole jobs against the reference worked out pixel by pixel: placement,
// clipping, the zeros, the planes' order, copies and direction.
TEST_F(PrinterTest, JobsMatchThePlainReference) {
  struct Case {
    const char* name;
    int width, height;
    Settings set;
  };
  const Case cases[] = {
      {"640 x 480 landscape", 640, 480, {}},
      {"300 x 200 landscape", 300, 200, {}},
      {"portrait", 480, 640, {.portrait = true}},
      {"wider and higher than the raster", 700, 530, {.density = 3}},
      {"two copies, dense", 64, 48, {.copies = 2, .density = 12}},
      {"odd width, area moved", 333, 251, {.areaX = 27, .areaY = 64, .density = 0}},
      {"area beyond the picture", 100, 60, {.areaX = 57, .areaY = 70}},
      {"widest picture, farthest corner", 999, 20, {.areaX = 161, .areaY = 57}},
      {"portrait at the lowest corner", 300, 900, {.portrait = true, .areaX = 30, .areaY = 195}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.printed.clear();
    const Picture p = Patterned(c.width, c.height);
    Give(p);
    Use(c.set);
    RunPrint();
    EXPECT_TRUE(SameBytes(Sent(), ExpectedJob(p, c.set)));
    EXPECT_EQ(dos.OpenHandles(), 0);
  }
}

// The stream's shape with bytes that are never 0 inside the picture: per
// plane, lines of converted bytes, each padded with zeros to the raster's
// width, then whole lines of zeros.
TEST_F(PrinterTest, PicturePartAndZerosPerPlane) {
  struct Case {
    const char* name;
    int width, height;
    Settings set;
    int rasterWidth, rasterHeight, lines, bytes;
  };
  const Case cases[] = {
      {"640 x 480, no padding", 640, 480, {}, 640, 480, 480, 640},
      {"300 x 200", 300, 200, {}, 640, 480, 200, 300},
      {"portrait 300 x 200", 300, 200, {.portrait = true}, 480, 640, 200, 300},
      {"area past the right edge", 100, 600, {.areaX = 45}, 640, 480, 480, 0},
      {"area past the bottom", 100, 100, {.areaY = 90}, 640, 480, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.printed.clear();
    Give(Even(c.width, c.height, 100, 3));
    Use(c.set);
    RunPrint();
    const Bytes sent = Sent();
    ASSERT_EQ(sent.size(), kHeader + 3u * c.rasterWidth * c.rasterHeight);
    size_t at = kHeader;
    int wrong = 0;
    for (int plane = 0; plane < 3; ++plane)
      for (int r = 0; r < c.rasterHeight; ++r)
        for (int x = 0; x < c.rasterWidth; ++x, ++at) {
          const bool picture = r < c.lines && x < c.bytes;
          if ((sent[at] != 0) != picture) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(PrinterTest, TwoCopiesSendHeaderAndPlanesTwice) {
  const Picture p = Patterned(50, 40);
  Give(p);
  Use({.copies = 2});
  RunPrint();
  const Bytes sent = Sent();
  const size_t one = kHeader + 3u * 640 * 480;
  ASSERT_EQ(sent.size(), 2 * one);
  EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + one, sent.begin() + one));
  EXPECT_TRUE(SameBytes(Bytes(sent.begin(), sent.begin() + one), ExpectedJob(p, {})));
}

// The picture-present state decides the direction by the picture's shape
// and puts back every default, whatever Page Setup and the slider had set.
TEST_F(PrinterTest, DefaultsFollowThePicturesShape) {
  struct Case {
    int width, height;
    bool portrait;
  };
  constexpr Case cases[] = {
      {480, 640, true}, {640, 480, false}, {500, 500, false}, {479, 480, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    m.printed.clear();
    const Picture p = Patterned(c.width, c.height);
    Give(p);
    Use({.portrait = !c.portrait, .areaX = 40, .areaY = 100, .density = 2});
    s.print.areaWidth = 1;
    SetPicturePresentState(s);
    EXPECT_EQ(s.print.portrait, c.portrait);
    EXPECT_EQ(s.print.density, 7);
    EXPECT_EQ(s.print.areaX, 17);
    EXPECT_EQ(s.print.areaY, 57);
    EXPECT_EQ(s.print.areaWidth, 160);
    EXPECT_EQ(s.print.areaHeight, 120);
    RunPrint();
    EXPECT_TRUE(SameBytes(Sent(), ExpectedJob(p, {.portrait = c.portrait})));
  }
}

// Eight places 16 pixels apart from x 96: a triangle appears at each step
// of 8, one step per 4 lines of picture, and after 8 steps they go again
// in the same order.
TEST_F(PrinterTest, AnimationStepsEveryFourPictureLines) {
  struct Case {
    const char* name;
    int height, copies;
    int steps;  // per job
  };
  constexpr Case cases[] = {
      {"16 lines", 16, 1, 3 * 4},
      {"18 lines", 18, 1, 3 * 4},
      {"3 lines", 3, 1, 0},
      {"24 lines, two copies", 24, 2, 2 * 3 * 6},
      {"two copies of 16", 16, 2, 2 * 3 * 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int p = 0; p < kPlaneCount; ++p) std::memset(m.Plane(0, p), 0, kPlaneSize);
    Give(Even(40, c.height, 100, 0));
    Use({.copies = c.copies});
    RunPrint();
    const test::Screen screen = m.Snap();
    // Which of the eight were drawn last, and not erased since.
    for (int k = 0; k < 8; ++k) {
      const int x = test::print::kColorPrintX + 96 + 16 * k;
      const int y = test::print::kColorPrintY + 150;
      int shown = -1;
      for (int step = 1; step <= c.steps; ++step)
        if ((8 * step) % 64 == 16 * k / 2) shown = (8 * step) % 128 < 64;
      // The triangle's middle row, its widest.
      int set = 0;
      for (int dx = 0; dx < 8; ++dx) set += At(screen, x + dx, y + 5) == 0;
      EXPECT_EQ(set > 0, shown == 1) << "place " << k;
    }
    EXPECT_EQ(At(screen, test::print::kColorPrintX + 60, test::print::kColorPrintY + 80), 12);
  }
}

// A port that does not come ready stops the job where it stands: nothing
// more is sent and the box says so. One busy for a while is waited for.
TEST_F(PrinterTest, PrinterNotReadyStopsTheJob) {
  struct Case {
    const char* name;
    bool connected;
    long takes;
    int busyRetraces;
    bool whole;
  };
  constexpr Case cases[] = {
      {"not connected", false, 0, -1, false},
      {"gone after the header", true, kHeader, -1, false},
      {"gone in the green plane", true, kHeader + 640 * 480 + 1234, -1, false},
      {"gone in the second copy", true, kHeader + 3 * 640 * 480 + 5, -1, false},
      {"busy for a second", true, 1000, 56, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.printed.clear();
    m.presses.clear();
    m.retraces = 0;
    m.printerReady = c.connected;
    m.takes = c.takes;
    m.busyRetraces = c.busyRetraces;
    Give(Patterned(30, 20));
    Use({.copies = 2});
    if (!c.whole) QueueDismiss();
    RunPrint();
    if (c.whole) {
      EXPECT_TRUE(SameBytes(Sent(), ExpectedJob(Patterned(30, 20), {.copies = 2})));
      EXPECT_TRUE(m.presses.empty()) << "no message";
      continue;
    }
    EXPECT_EQ(m.printed.size(), static_cast<size_t>(c.takes));
    const Bytes job = ExpectedJob(Patterned(30, 20), {.copies = 2});
    EXPECT_TRUE(SameBytes(Sent(), Bytes(job.begin(), job.begin() + c.takes)));
    ASSERT_EQ(m.presses.size(), 1u);
    EXPECT_EQ(Area(m.presses.back(), test::print::kColorPrintX + 45, test::print::kColorPrintY + 70,
                   230, 120),
              ExpectedBox(kPrinterNotReady, test::print::kColorPrintX, test::print::kColorPrintY));
    // A few seconds of retraces, once: the job did not go on waiting.
    EXPECT_GE(m.retraces, 100);
    EXPECT_LE(m.retraces, 300);
    EXPECT_EQ(dos.OpenHandles(), 0);
  }
}

}  // namespace
}  // namespace lmr
