#include "ui/text.h"

#include "data/font.h"
#include "ui/machine.h"

namespace lmr {
namespace {

// One glyph row at screen (x, y): the row's bits shifted into two plane
// bytes, set in the planes whose bit of the colour is 1, cleared in the
// others. The second byte is written only when it lies on the same row.
void PutGlyphRow(uint8_t* const planes[kPlaneCount], int x, int y, uint8_t bits, int colour) {
  if (bits == 0 || y < 0 || y >= kScreenHeight || x < 0 || x >= kScreenWidth) return;
  const unsigned mask = static_cast<unsigned>(bits) << 8 >> (x % 8);
  const uint8_t high = static_cast<uint8_t>(mask >> 8);
  const uint8_t low = static_cast<uint8_t>(mask);
  const int offset = y * kPlaneBytesPerRow + x / 8;
  const bool second = low != 0 && x / 8 + 1 < kPlaneBytesPerRow;
  for (int i = 0; i < kPlaneCount; ++i) {
    uint8_t* b = planes[i] + offset;
    if ((colour >> i) & 1) {
      b[0] |= high;
      if (second) b[1] |= low;
    } else {
      b[0] &= static_cast<uint8_t>(~high);
      if (second) b[1] &= static_cast<uint8_t>(~low);
    }
  }
}

}  // namespace

void DrawChar(State& s, int x, int y, uint8_t code, int colour) {
  if (code < kFirstGlyphCode || code >= kFirstGlyphCode + kGlyphCount) return;
  const Glyph& glyph = kFont[code - kFirstGlyphCode];
  Machine& m = *s.machine;
  const int page = m.DrawnPage();
  uint8_t* planes[kPlaneCount];
  for (int i = 0; i < kPlaneCount; ++i) planes[i] = m.Plane(page, i);
  const int sx = s.frame->x + x;
  const int sy = s.frame->y + y;
  for (int row = 0; row < kTextRows; ++row) PutGlyphRow(planes, sx, sy + row, glyph[row], colour);
}

void DrawString(State& s, int x, int y, const char* text, int colour) {
  if (text == nullptr) return;
  for (int k = 0; text[k] != '\0'; ++k)
    DrawChar(s, x + 8 * k, y, static_cast<uint8_t>(text[k]), colour);
}

void DrawItem(State& s, const TextItem& item) {
  DrawString(s, item.x, item.y, item.text, item.colour);
}

void DrawTextList(State& s, const TextList& list) {
  for (int i = 0; i < list.count; ++i) DrawItem(s, list.items[i]);
}

}  // namespace lmr
