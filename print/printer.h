// The printer output: the chosen part of the work image as a raster of
// 640 x 480 (landscape) or 480 x 640 (portrait), sent over the parallel
// port once per copy as a ZPX-style header and the blue, green and red
// planes, one byte per pixel, converted on the fly.
#pragma once
#include <array>
#include <cstdint>

#include "print/ink_tables.h"
#include "ui/state.h"

namespace lmr {

inline constexpr int kPrintHeaderSize = 37;
inline constexpr int kRasterLong = 640;
inline constexpr int kRasterShort = 480;
// Page Setup's preview shows the picture's top-left pixel here, in its
// window, and one preview pixel stands for this many picture pixels: the
// print area's corner there gives the picture column and row printed first.
inline constexpr int kAreaOriginX = 17;
inline constexpr int kAreaOriginY = 57;
inline constexpr int kAreaScale = 4;
// Header byte 22, the "A" field's value.
inline constexpr int kHeaderDirection = 22;
inline constexpr uint8_t kLandscapeMark = 3;
inline constexpr uint8_t kPortraitMark = 2;

// The header for the direction: X 640 and Y 480 whatever the direction,
// 3 or 2 in the "A" field.
std::array<uint8_t, kPrintHeaderSize> PrintHeader(bool portrait);

// Color Print's OK, inside its window. Sends every copy of the job,
// reading the work image 3 x copies times, with the "Now Printing...."
// box and its animation shown; the dialog's close then takes the box
// away. Mouse and keyboard are not read while it runs. A port that stays
// not ready for about three seconds of retraces (none at all on a machine
// whose retraces take no time) stops the job: nothing more is sent, and
// "Printer is not Ready" is shown before it returns.
void Print(State& s);

// The byte sent for one pixel of a plane: t the tone table's output for
// the pixel's Y, Cr and Cb those of its two-pixel group.
constexpr uint8_t PlaneByte(PrintPlane plane, int t, int cr, int cb) {
  int v = t;
  if (plane == kBluePlane) v += 2 * cb;
  if (plane == kRedPlane) v += 2 * cr;
  // Arithmetic shifts: the floors go toward minus infinity.
  if (plane == kGreenPlane) v -= ((260 * cr) >> 8) + ((96 * cb) >> 8);
  return kInkTables[plane][v < 0 ? 0 : (v > 255 ? 255 : v)];
}

}  // namespace lmr
