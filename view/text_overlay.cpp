/*
 * Floats text over the picture by XORing its set bits into one screen plane, so the same pass
 * draws and removes it. Bits go through ImageToWindow to the screen; pointer positions come back
 * through WindowToImage as image points, on which the hit test and drag work. Changing the text's
 * place or bitmap, the zoom or the origin between a draw and its erase leaves stray pixels.
 */
#include "view/text_overlay.h"

#include "ui/input.h"
#include "ui/layout.h"

namespace lmr {

namespace {

constexpr int kUnit = 12;  // twelfths: the zoom factor's whole pixel
constexpr int kIPlane = 3;
constexpr int kGlyphWidth = 8;
// The press box's height: glyph rows 1 to 14 below the text's top row.
constexpr int kBoxRows = 14;
// Where the placing starts, in main window coordinates.
constexpr WindowPoint kStart{100, 200};

const State::TextPlacement& Text(const State& s) { return s.text; }

// Bit 7 of a bitmap byte is its leftmost pixel.
bool BitSet(const State& s, int r, int j, int b) {
  const State::TextPlacement& t = Text(s);
  // A bitmap row is length bytes, one per character: with length 5, row 2 and character 3 read
  // byte 13.
  return (t.bitmap[r * t.length + j] >> (7 - b) & 1) != 0;
}

void InvertScreenPixel(State& s, int x, int y) {
  uint8_t* plane = s.machine->Plane(s.machine->DrawnPage(), kIPlane);
  plane[y * kPlaneBytesPerRow + x / 8] ^= static_cast<uint8_t>(0x80 >> (x % 8));
}

void Invert(State& s) {
  if (!AnyFlag(s, kTextEntryActive)) return;
  const State::TextPlacement& t = Text(s);
  for (int r = 0; r < State::kTextBitmapRows; ++r)
    for (int j = 0; j < t.length; ++j)
      for (int b = 0; b < kGlyphWidth; ++b) {
        WindowPoint at{};
        if (!BitSet(s, r, j, b)) continue;
        if (!ImageToWindow(s, {t.column + kGlyphWidth * j + b, t.row + r}, at)) continue;
        InvertScreenPixel(s, at.x + s.mainFrame.x, at.y + s.mainFrame.y);
      }
}

// The pointer in main window coordinates, whatever frame is current.
WindowPoint PointerInWindow(const State& s, int x, int y) {
  return {x - s.mainFrame.x, y - s.mainFrame.y};
}

// Follows the pointer until release from the press at p0.
void DragText(State& s, ImagePoint p0) {
  State::TextPlacement& t = s.text;
  // Travel is measured from the press, not from the last step, so refused moves add no drift: text
  // at column 45 gripped at 50 goes to 55 when the pointer reaches 60.
  const ImagePoint atPress{t.column, t.row};
  ImagePoint last = p0;
  for (MouseState m = ReadMouse(s); m.left; m = ReadMouse(s)) {
    const ImagePoint p = WindowToImage(s, PointerInWindow(s, m.x, m.y));
    if (p == last) continue;
    last = p;
    const int column = atPress.column + (p.column - p0.column);
    const int row = atPress.row + (p.row - p0.row);
    // Failing on one axis refuses the whole move.
    if (column <= s.view.originColumn || row <= s.view.originRow) continue;
    // Must come before the position changes: the XOR cancels only where the text was drawn.
    Invert(s);
    t.column = static_cast<uint16_t>(column);
    t.row = static_cast<uint16_t>(row);
    Invert(s);
  }
}

}  // namespace

bool ImageToWindow(const State& s, ImagePoint p, WindowPoint& at) {
  const int dx = p.column - s.view.originColumn;
  const int dy = p.row - s.view.originRow;
  // Tested before dividing: at zoom 24 a dx of -1 would truncate to 0 and pass as visible.
  if (dx < 0 || dy < 0) return false;
  const int sx = dx * kUnit / s.view.zoom;
  if (sx >= kAreaWidth) return false;
  const int sy = dy * kUnit / s.view.zoom;
  if (sy >= kAreaRows) return false;
  at = {sx + kAreaX, sy + kAreaY};
  return true;
}

ImagePoint WindowToImage(const State& s, WindowPoint at) {
  const int column = s.view.zoom * (at.x - kAreaX) / kUnit + s.view.originColumn;
  const int row = s.view.zoom * (at.y - kAreaY) / kUnit + s.view.originRow;
  return {column < 0 ? 0 : column, row < 0 ? 0 : row};
}

bool InTextBox(const State& s, ImagePoint p) {
  const State::TextPlacement& t = Text(s);
  // Column 45 with length 3 accepts 46 to 69; length 0 accepts nothing.
  return t.column < p.column && p.column <= t.column + kGlyphWidth * t.length && t.row < p.row &&
         p.row <= t.row + kBoxRows;
}

void DrawTextOverlay(State& s) { Invert(s); }

void EraseTextOverlay(State& s) { Invert(s); }

void StartTextPlacement(State& s) {
  const ImagePoint p = WindowToImage(s, kStart);
  s.text.column = static_cast<uint16_t>(p.column);
  s.text.row = static_cast<uint16_t>(p.row);
  // Draws without erasing first, so the text must not be on screen yet.
  DrawTextOverlay(s);
}

TextPress PressOnText(State& s) {
  if (!AnyFlag(s, kTextEntryActive)) return TextPress::kIgnored;
  const ImagePoint p0 = WindowToImage(s, PointerInWindow(s, s.pointer.x, s.pointer.y));
  if (!InTextBox(s, p0)) return TextPress::kOutside;
  // Returns after release with the text still drawn; a press without movement also counts as
  // dragged.
  DragText(s, p0);
  return TextPress::kDragged;
}

}  // namespace lmr
