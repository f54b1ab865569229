#include "ui/draw.h"

#include <cstring>
#include <iterator>

#include "data/startup.h"
#include "ui/machine.h"

namespace lmr {
namespace {

// The drawn page's four planes, fetched once per routine.
struct Planes {
  uint8_t* p[kPlaneCount];
};

Planes DrawnPlanes(State& s) {
  Machine& m = *s.machine;
  const int page = m.DrawnPage();
  Planes planes;
  for (int i = 0; i < kPlaneCount; ++i) planes.p[i] = m.Plane(page, i);
  return planes;
}

// Sets the mask's bits in the planes whose bit of the colour is 1 and
// clears them in the others.
void PutMasked(const Planes& planes, int offset, uint8_t mask, int colour) {
  for (int i = 0; i < kPlaneCount; ++i) {
    uint8_t& b = planes.p[i][offset];
    b = ((colour >> i) & 1) ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
  }
}

bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

// Screen coordinates. Callers keep to the screen; a pixel off it is
// dropped rather than written into a neighbouring row or past the plane.
void PutPixel(const Planes& planes, int x, int y, int colour) {
  if (!OnScreen(x, y)) return;
  PutMasked(planes, y * kPlaneBytesPerRow + x / 8, static_cast<uint8_t>(0x80 >> (x % 8)), colour);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Bits of one plane byte covering screen pixels first..last of that byte.
uint8_t ByteMask(int column, int first, int last) {
  const int from = first > column * 8 ? first % 8 : 0;
  const int to = last < column * 8 + 7 ? last % 8 : 7;
  return static_cast<uint8_t>((0xFF >> from) & (0xFF << (7 - to)));
}

}  // namespace

void HLine(State& s, int x, int y, int length, int colour) { Fill(s, x, y, length, 1, colour); }

void VLine(State& s, int x, int y, int length, int colour) { Fill(s, x, y, 1, length, colour); }

void Outline(State& s, int x, int y, int width, int height, int colour) {
  VLine(s, x, y, height, colour);
  HLine(s, x, y, width, colour);
  HLine(s, x, y + height - 1, width, colour);
  VLine(s, x + width - 1, y, height, colour);
}

namespace {

// One plane's part of a fill, rows top to bottom from `row`: the edge
// bytes masked, the whole bytes between them set at once.
struct PlaneFill {
  int rows;
  int first, last;  // the plane bytes of the leftmost and the rightmost pixel
  uint8_t firstMask, lastMask;
};

void FillPlane(uint8_t* row, const PlaneFill& f, uint8_t ink) {
  const int whole = f.last - f.first - 1;
  if (whole + 2 == kPlaneBytesPerRow && (f.firstMask & f.lastMask) == 0xFF) {
    // Whole rows lie end to end: one store for all of them.
    std::memset(row, ink, static_cast<size_t>(f.rows * kPlaneBytesPerRow));
    return;
  }
  if (whole < 0) {  // one byte wide: a column of masked bytes
    const uint8_t mask = f.firstMask & f.lastMask;
    for (int r = 0; r < f.rows; ++r, row += kPlaneBytesPerRow)
      *row = static_cast<uint8_t>((*row & ~mask) | (ink & mask));
    return;
  }
  for (int r = 0; r < f.rows; ++r, row += kPlaneBytesPerRow) {
    // The whole bytes first: a page touched first by the edge's read
    // would cost the system a second fault for the write.
    if (whole > 0) std::memset(row + 1, ink, static_cast<size_t>(whole));
    row[0] = static_cast<uint8_t>((row[0] & ~f.firstMask) | (ink & f.firstMask));
    row[whole + 1] = static_cast<uint8_t>((row[whole + 1] & ~f.lastMask) | (ink & f.lastMask));
  }
}

}  // namespace

void Fill(State& s, int x, int y, int width, int height, int colour) {
  const int left = Clamp(s.frame->x + x, 0, kScreenWidth);
  const int right = Clamp(s.frame->x + x + width, 0, kScreenWidth) - 1;
  const int top = Clamp(s.frame->y + y, 0, kScreenHeight);
  const int bottom = Clamp(s.frame->y + y + height, 0, kScreenHeight) - 1;
  if (left > right || top > bottom) return;
  const Planes planes = DrawnPlanes(s);
  const int first = left / 8, last = right / 8;
  const PlaneFill f{bottom - top + 1, first, last, ByteMask(first, left, right),
                    ByteMask(last, left, right)};
  for (int i = 0; i < kPlaneCount; ++i)
    FillPlane(planes.p[i] + top * kPlaneBytesPerRow + first, f, ((colour >> i) & 1) ? 0xFF : 0x00);
}

// A raised button's face and its bevel: lit from the top left.
constexpr int kButtonFace = 8;
constexpr int kButtonTop = 12;
constexpr int kButtonLeft = 10;
constexpr int kButtonBottom = 4;
constexpr int kButtonRight = 6;

void RaisedButton(State& s, int x, int y, int width, int height) {
  Fill(s, x, y, width, height, kButtonFace);
  HLine(s, x, y + 1, width, kButtonTop);
  HLine(s, x, y + 2, width, kButtonTop);
  HLine(s, x, y + height - 2, width, kButtonBottom);
  HLine(s, x, y + height - 3, width, kButtonBottom);
  VLine(s, x + 1, y + 2, height - 3, kButtonLeft);
  VLine(s, x + 2, y + 3, height - 5, kButtonLeft);
  VLine(s, x + width - 2, y + 2, height - 3, kButtonRight);
  VLine(s, x + width - 3, y + 3, height - 5, kButtonRight);
  Outline(s, x, y, width, height, kInkColour);
}

void DrawIcon(State& s, int x, int y, const Icon& icon) {
  const Planes planes = DrawnPlanes(s);
  const int sx = s.frame->x + x;
  const int sy = s.frame->y + y;
  for (int row = 0; row < static_cast<int>(icon.size()); ++row)
    for (int bit = 0; bit < 8; ++bit)
      if (icon[row] & (0x80 >> bit)) PutPixel(planes, sx + bit, sy + row, kInkColour);
}

void LoadPalette(State& s, const Palette& palette) {
  for (int k = 0; k < static_cast<int>(std::size(palette)); ++k)
    s.machine->SetPaletteEntry(k, palette[k].r, palette[k].g, palette[k].b);
}

void LoadStartupPalette(State& s) {
  LoadPalette(s, s.option == 'N' ? kAlternativePalette : kGreyPalette);
}

}  // namespace lmr
