// What the print tests share: a picture given straight as the work image,
// the job its settings should send, worked out plainly pixel by pixel, and
// a machine whose printer can be busy or go away.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/tone_curves.h"
#include "print/ink_tables.h"
#include "tests/files/work_image_fixture.h"
#include "tests/support/yc_picture.h"
#include "ui/dialog.h"
#include "ui/state.h"

namespace lmr::test::print {

using files::Bytes;

using Picture = YcPicture;

// Every Y and C different from its neighbours', C of both signs and up to
// the ends of the byte, so a swapped plane, channel, row or column shows.
inline Picture Patterned(int width, int height) {
  Picture p{width, height, std::vector<uint8_t>(width * height),
            std::vector<int8_t>(width * height)};
  for (int r = 0; r < height; ++r)
    for (int x = 0; x < width; ++x) {
      p.y[r * width + x] = static_cast<uint8_t>((x * 7 + r * 13 + (x / 8) * 5) % 256);
      p.c[r * width + x] = static_cast<int8_t>((x * 11 + r * 5) % 256 - 128);
    }
  return p;
}

inline Picture Even(int width, int height, uint8_t y, int8_t c) {
  return {width, height, std::vector<uint8_t>(width * height, y),
          std::vector<int8_t>(width * height, c)};
}

struct Settings {
  bool portrait = false;
  int areaX = 17;
  int areaY = 57;
  int copies = 1;
  int density = 7;
};

inline int Floor256(int v) { return v >= 0 ? v / 256 : -((255 - v) / 256); }

// The whole job as the printer should receive it, one pixel at a time.
inline Bytes ExpectedJob(const Picture& p, const Settings& set) {
  const int rasterWidth = set.portrait ? 480 : 640, rasterHeight = set.portrait ? 640 : 480;
  const int left = (set.areaX - 17) * 4, top = (set.areaY - 57) * 4;
  const uint8_t* curve = kToneCurves[set.density];
  Bytes header = {'Z', 'P', 'X',  ' ', 4,   'X', 2,   0x80, ' ', ' ', ' ', ' ', ' ',
                  'Y', 1,   0xE0, ' ', ' ', ' ', ' ', ' ',  'A', 3,   ' ', ' ', ' ',
                  ' ', ' ', ' ',  'N', 1,   ' ', ' ', ' ',  ' ', ' ', ' '};
  if (set.portrait) header[22] = 2;
  Bytes job;
  for (int copy = 0; copy < set.copies; ++copy) {
    job.insert(job.end(), header.begin(), header.end());
    for (int plane = 0; plane < 3; ++plane)
      for (int r = 0; r < rasterHeight; ++r)
        for (int c = 0; c < rasterWidth; ++c) {
          const int x = left + c, row = top + r;
          if (x >= p.width || row >= p.height) {
            job.push_back(0);
            continue;
          }
          const int even = x - x % 2;
          const int cr = p.C(even, row);
          const int cb = even + 1 < p.width ? p.C(even + 1, row) : 0;
          const int y = p.Y(x, row);
          const int t = curve[y / 16] + (y % 16) * (curve[y / 16 + 1] - curve[y / 16]) / 16;
          int v = plane == 0   ? t + 2 * cb
                  : plane == 2 ? t + 2 * cr
                               : t - (Floor256(260 * cr) + Floor256(96 * cb));
          v = v < 0 ? 0 : (v > 255 ? 255 : v);
          job.push_back(kInkTables[plane][v]);
        }
  }
  return job;
}

// Where two long byte strings first differ, for a readable failure.
inline ::testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  auto result = ::testing::AssertionFailure();
  result << "sizes " << actual.size() << " and " << expected.size() << ", first difference at byte "
         << i;
  if (i < actual.size() && i < expected.size())
    result << ": " << +actual[i] << " instead of " << +expected[i];
  return result;
}

// A printer (when connected) that takes `takes` bytes and then is busy
// until `busyRetraces` retraces have passed, for ever when negative. Only
// the wait for the printer counts retraces here.
class BusyPrinterMachine : public SnappingMachine {
 public:
  bool PrinterReady() override {
    if (!printerReady) return false;
    if (static_cast<long>(printed.size()) < takes) return true;
    return busyRetraces >= 0 && retraces >= busyRetraces;
  }
  long takes = 0x7FFFFFFF;
  int busyRetraces = -1;
};

inline constexpr int kColorPrintX = 104, kColorPrintY = 60;
inline constexpr int kPageSetupX = 39, kPageSetupY = 14;

class PrintFixture : public ::testing::Test {
 protected:
  PrintFixture() {
    s.machine = &m;
    s.dos = &dos;
    m.printerReady = true;
  }

  void Give(const Picture& p) {
    dos.PutFile(s.workFiles[kWorkImageFile], p.Rows());
    s.image.width = static_cast<uint16_t>(p.width);
    s.image.height = static_cast<uint16_t>(p.height);
    s.image.rowLength = static_cast<uint16_t>(2 * p.width);
    s.image.previousWidth = s.image.width;
    s.image.previousHeight = s.image.height;
    s.appFlags = kPictureLoaded;
  }
  void Use(const Settings& set) {
    s.print.portrait = set.portrait;
    s.print.areaX = static_cast<uint16_t>(set.areaX);
    s.print.areaY = static_cast<uint16_t>(set.areaY);
    s.print.copies = static_cast<uint16_t>(set.copies);
    s.print.density = static_cast<uint16_t>(set.density);
  }
  Bytes Sent() const { return Bytes(m.printed.begin(), m.printed.end()); }

  // Reads that move the pointer to screen (x, y) with the button up.
  void QueueMove(int x, int y) {
    m.Queue(0, 0, false, 2);
    m.QueueMotion(x - px, y - py, false);
    px = x;
    py = y;
  }
  void QueueClick(int x, int y) {
    QueueMove(x, y);
    m.Queue(0, 0, true, 2);
    m.Queue(0, 0, false);
  }
  // A press at (x, y), each step a read with the button held, then the release.
  struct Step {
    int dx, dy;
  };
  void QueueDrag(int x, int y, const std::vector<Step>& steps) {
    QueueMove(x, y);
    m.Queue(0, 0, true, 2);
    for (const Step& st : steps) {
      m.Queue(st.dx, st.dy, true);
      px += st.dx;
      py += st.dy;
    }
    m.Queue(0, 0, false);
  }
  // A click far from every box and button: what closes a message box.
  void QueueDismiss() { QueueClick(620, 380); }

 public:
  // Colour of a screen pixel in a snapshot.
  static int At(const Screen& screen, int x, int y) {
    const int at = y * kPlaneBytesPerRow + x / 8, bit = 7 - x % 8;
    int colour = 0;
    for (int p = 0; p < kPlaneCount; ++p) colour |= ((screen[p * kPlaneSize + at] >> bit) & 1) << p;
    return colour;
  }
  // The colours of a screen rectangle, row by row.
  static std::vector<uint8_t> Area(const Screen& screen, int x, int y, int width, int height) {
    std::vector<uint8_t> out;
    for (int r = y; r < y + height; ++r)
      for (int c = x; c < x + width; ++c) out.push_back(static_cast<uint8_t>(At(screen, c, r)));
    return out;
  }
  // The message box over a window at screen (x, y), as MessageBox draws it.
  static std::vector<uint8_t> ExpectedBox(const TextList& message, int x, int y) {
    SnappingMachine other;
    MemoryDos otherDos;
    State t;
    t.machine = &other;
    t.dos = &otherDos;
    t.pointer.x = 620;
    t.pointer.y = 380;
    OpenDialogFrame(t, x, y, 352, 192);
    other.Queue(0, 0, false, 2);
    other.Queue(0, 0, true, 2);
    MessageBox(t, message);
    return Area(other.presses.back(), x + 45, y + 70, 230, 120);
  }

 protected:
  BusyPrinterMachine m;
  FillingDos dos;
  State s;
  int px = 320, py = 200;
};

}  // namespace lmr::test::print
