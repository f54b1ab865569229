#include "print/printer.h"

#include "data/tone_curves.h"
#include "files/image_rows.h"
#include "print/messages.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace lmr {
namespace {

// About three seconds at the display's 56 retraces a second.
constexpr int kReadyWaitRetraces = 170;

// The last pixel of an odd width has no partner to give it a Cb.
constexpr int kMissingCb = 0;

// The "Now Printing...." box, in Color Print's window.
constexpr int kBoxX = 45, kBoxY = 70, kBoxWidth = 230, kBoxHeight = 120;
constexpr int kBoxColour = 12;
constexpr char kNowPrinting[] = "Now Printing....";
constexpr int kTextX = 95, kTextY = 110;
// The animation: eight triangles appear one by one, then go in the same
// order.
constexpr int kTriangleX = 96, kTriangleY = 150;
constexpr uint8_t kTriangleGlyph = 127;
constexpr int kAnimationStep = 8;
constexpr int kAnimationLines = 4;  // raster lines of picture per step

struct Job {
  State& s;
  Machine& m;
  uint8_t tone[256];
  int rasterWidth;
  int rasterHeight;
  int left;
  int top;
  uint16_t animation = 0;
  bool stopped = false;
};

bool WaitReady(Machine& m) {
  for (int i = 0; i < kReadyWaitRetraces; ++i) {
    if (m.PrinterReady()) return true;
    m.WaitRetrace();
  }
  return m.PrinterReady();
}

// The port's handshake. Once the port has failed to come ready the job is
// over and nothing more reaches it.
void SendByte(Job& job, uint8_t byte) {
  if (job.stopped) return;
  if (!job.m.PrinterReady() && !WaitReady(job.m)) {
    job.stopped = true;
    return;
  }
  job.m.PrinterData(byte);
  job.m.PrinterStrobe();
}

void SendZeros(Job& job, long count) {
  for (long i = 0; i < count && !job.stopped; ++i) SendByte(job, 0);
}

void DrawPrintingBox(State& s) {
  Fill(s, kBoxX, kBoxY, kBoxWidth, kBoxHeight, kBoxColour);
  Outline(s, kBoxX, kBoxY, kBoxWidth, kBoxHeight, kInkColour);
  Outline(s, kBoxX + 1, kBoxY + 1, kBoxWidth - 2, kBoxHeight - 2, kInkColour);
  Outline(s, kBoxX + 4, kBoxY + 4, kBoxWidth - 8, kBoxHeight - 8, kInkColour);
  DrawString(s, kTextX, kTextY, kNowPrinting, kInkColour);
}

void StepAnimation(Job& job) {
  job.animation = static_cast<uint16_t>(job.animation + kAnimationStep);
  const int c = job.animation;
  DrawChar(job.s, kTriangleX + 2 * (c % 64), kTriangleY, kTriangleGlyph,
           c % 128 < 64 ? 0 : kBoxColour);
  // Lets a window back end show the step; no time passes.
  job.m.Pause(0);
}

// One raster line's part inside the picture: `pixels` of the row buffer,
// which holds the row from the print area's left column on, `rest` pixels
// of it the picture's. The left column is even, so pairs of the buffer are
// the picture's two-pixel groups.
template <PrintPlane kPlane>
void SendPictureLine(Job& job, const uint8_t* row, int pixels, int rest) {
  for (int i = 0; i < pixels && !job.stopped; ++i) {
    const int group = i & ~1;
    const int cr = static_cast<int8_t>(row[2 * group + 1]);
    const int cb = group + 1 < rest ? static_cast<int8_t>(row[2 * group + 3]) : kMissingCb;
    SendByte(job, PlaneByte(kPlane, job.tone[row[2 * i]], cr, cb));
  }
}

template <PrintPlane kPlane>
void SendPlane(Job& job) {
  State& s = job.s;
  const int width = s.image.width, height = s.image.height;
  int lines = job.top < height ? height - job.top : 0;
  if (lines > job.rasterHeight) lines = job.rasterHeight;
  const int rest = job.left < width ? width - job.left : 0;
  const int pixels = rest < job.rasterWidth ? rest : job.rasterWidth;

  ImageRows rows;
  OpenImageRows(s, rows, kWorkImageFile, s.image.width);
  SeekImageRow(s, rows, static_cast<uint32_t>(job.top), static_cast<uint32_t>(job.left));
  for (int k = 0; k < lines && !job.stopped; ++k) {
    if (pixels > 0) {
      // Results are not looked at: a row the file cannot give whole is
      // sent from what the buffer holds.
      ReadImageRow(s, rows, s.rowBuffer);
      SendPictureLine<kPlane>(job, s.rowBuffer, pixels, rest);
    }
    SendZeros(job, job.rasterWidth - pixels);
    if ((lines - k) % kAnimationLines == 0) StepAnimation(job);
  }
  SendZeros(job, static_cast<long>(job.rasterHeight - lines) * job.rasterWidth);
  CloseImageRows(s, rows);
}

void SendCopy(Job& job) {
  const auto header = PrintHeader(job.s.print.portrait);
  for (uint8_t b : header) SendByte(job, b);
  SendPlane<kBluePlane>(job);
  SendPlane<kGreenPlane>(job);
  SendPlane<kRedPlane>(job);
}

}  // namespace

std::array<uint8_t, kPrintHeaderSize> PrintHeader(bool portrait) {
  // clang-format off
  std::array<uint8_t, kPrintHeaderSize> h = {
      'Z', 'P', 'X', ' ', 4,                                        //
      'X', kRasterLong >> 8, kRasterLong & 0xFF, ' ', ' ', ' ', ' ', ' ',    //
      'Y', kRasterShort >> 8, kRasterShort & 0xFF, ' ', ' ', ' ', ' ', ' ',  //
      'A', kLandscapeMark, ' ', ' ', ' ', ' ', ' ', ' ',                     //
      'N', 1, ' ', ' ', ' ', ' ', ' ', ' ',
  };
  // clang-format on
  if (portrait) h[kHeaderDirection] = kPortraitMark;
  return h;
}

void Print(State& s) {
  const PrintSettings& p = s.print;
  Job job{s,
          *s.machine,
          {},
          p.portrait ? kRasterShort : kRasterLong,
          p.portrait ? kRasterLong : kRasterShort,
          (p.areaX - kAreaOriginX) * kAreaScale,
          (p.areaY - kAreaOriginY) * kAreaScale};
  ExpandCurve(p.density, job.tone);
  DrawPrintingBox(s);
  for (int copy = 0; copy < p.copies && !job.stopped; ++copy) SendCopy(job);
  if (job.stopped) MessageBox(s, kPrinterNotReady);
}

}  // namespace lmr
