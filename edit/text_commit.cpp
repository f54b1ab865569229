#include "edit/text_commit.h"

#include "edit/edit_pass.h"
#include "view/text_overlay.h"

namespace lmr {

namespace {

constexpr int kGlyphWidth = 8;
// Glyph rows 0 to 14 reach the picture; the font leaves row 15 empty.
constexpr int kWrittenRows = 15;

}  // namespace

YcColour TextColour(const State::TextPlacement& t) { return EncodeRgb(t.red, t.green, t.blue); }

void WriteTextRow(const State::TextPlacement& t, const YcColour& colour, int imageRow, uint8_t* row,
                  int width) {
  const int r = imageRow - t.row;
  if (r < 0 || r >= kWrittenRows) return;
  for (int j = 0; j < t.length; ++j) {
    const uint8_t bits = t.bitmap[r * t.length + j];
    for (int b = 0; b < kGlyphWidth; ++b) {
      const int x = t.column + kGlyphWidth * j + b;
      if ((bits >> (7 - b) & 1) == 0 || x >= width) continue;
      row[2 * x] = colour.y;
      row[2 * x + 1] = static_cast<uint8_t>(ColumnC(colour, x));
    }
  }
}

// The screen is clear of the text before the pass, so that a refusal's
// message box stands over the picture alone and leaves it as it was.
void CommitText(State& s) {
  EraseTextOverlay(s);
  ClearFlags(s, kTextEntryActive);
  const YcColour colour = TextColour(s.text);
  const int width = s.image.width;
  const int height = s.image.height;
  uint8_t* row = s.editRows[0];
  RunEditPass(s, height, [&](EditPass& pass) {
    for (int i = 0; i < height; ++i) {
      ReadEditRow(s, pass, row);
      WriteTextRow(s.text, colour, i, row, width);
      WriteEditRow(s, pass, row);
      CountEditRow(s, pass);
    }
  });
}

}  // namespace lmr
