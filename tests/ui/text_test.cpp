/*
 * Checks text drawing by comparing the screen with a model that sets the same glyphs one pixel at
 * a time. The usual path is to paint a pattern, copy the screen into the model, draw on both and
 * compare, so a pixel wrongly touched fails just as a missing one does. The model works in screen
 * pixels while the drawing calls take window positions, so the tests add or subtract the frame's
 * origin. Both sides read the same font, which is why the glyph shapes have tests of their own at
 * the end.
 */
#include "ui/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/font.h"
#include "tests/support/fake_machine.h"
#include "tests/support/plane_model.h"
#include "ui/state.h"
#include "ui/tables.h"

namespace lmr {
namespace {

using test::FakeMachine;

using test::ExpectScreen;
using test::PlaneModel;

// The glyph's set pixels of rows 0 to 11 at screen (x, y).
void ModelGlyph(PlaneModel& model, int x, int y, char code, int colour) {
  // Plain char may be signed, and '\x80' would then be negative; the cast makes the range test and
  // the index work on 0 to 255. The font's first glyph is code 32.
  const uint8_t c = static_cast<uint8_t>(code);
  if (c < 32 || c > 127) return;
  for (int row = 0; row < 12; ++row)
    for (int col = 0; col < 8; ++col)
      if (kFont[c - 32][row] & (0x80 >> col)) model.Set(x + col, y + row, colour);
}

// A code without a glyph still takes its 8 pixels: in "A\x01B" the B stands at x + 16.
void ModelString(PlaneModel& model, int x, int y, const char* text, int colour) {
  for (int k = 0; text[k] != '\0'; ++k) ModelGlyph(model, x + 8 * k, y, text[k], colour);
}

// Steps of 5 across and 3 down, modulo 16, make neighbours differ, and any 16 pixels in a row hold
// all 16 colours, so each plane has both set and clear bits under the text.
int Pattern(int x, int y) { return (x * 5 + y * 3) % 16; }

class FontText : public ::testing::Test {
 protected:
  FontText() { s.machine = &m; }

  // Goes through the model and copies its planes into page 0, so the background does not depend on
  // the drawing code under test.
  void Paint(int (*colour)(int x, int y)) {
    PlaneModel model = PlaneModel::Of(m);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) model.Set(x, y, colour(x, y));
    for (int p = 0; p < kPlaneCount; ++p) std::memcpy(m.Plane(0, p), model.Plane(0, p), kPlaneSize);
  }
  // The frame stays in use for the rest of the test, so a loop has to call this for each case.
  void UseFrame(int x, int y) {
    s.dialogFrame = {static_cast<int16_t>(x), static_cast<int16_t>(y), 300, 200};
    s.frame = &s.dialogFrame;
  }

  FakeMachine m;
  State s;
};

// The main window's origin, the frame in use until a test calls UseFrame.
constexpr int kMainX = 4, kMainY = 0;
constexpr int kOddX = 101, kOddY = 37;

struct StringCase {
  const char* name;
  int frameX, frameY;
  int x, y;
  const char* text;
  int colour;
};

// What matters is the screen x modulo 8: 4 + 4 = 8 is aligned, 4 + 3 = 7 gives the largest shift,
// and 101 + 5 = 106 is shifted by 2. Colours 0 and 15 clear or set the ink in every plane. The
// literal with \x01 and \x80 is split because a following B or C would be read as part of the hex
// number.
constexpr StringCase kStrings[] = {
    {"odd x, across bytes", kOddX, kOddY, 5, 3, "Ag$|~", 13},
    {"aligned", kMainX, kMainY, 4, 20, "Hello", 0},
    {"shifted by 7", kMainX, kMainY, 3, 40, "#M_W@", 9},
    {"symbols in an odd frame", kOddX, kOddY, 0, 0, "{|}\x7F", 0},
    {"every plane cleared", kOddX, kOddY, 11, 100, "Quit", 0},
    {"every plane set", kOddX, kOddY, 11, 120, "Open...", 15},
    {"uncovered codes keep their cell", kMainX, kMainY, 9, 60,
     "A\x01"
     "B\x80"
     "C",
     6},
    {"empty", kMainX, kMainY, 9, 80, "", 6},
};

TEST_F(FontText, StringChangesOnlyTheGlyphPixels) {
  for (const StringCase& c : kStrings) {
    SCOPED_TRACE(c.name);
    Paint(Pattern);
    UseFrame(c.frameX, c.frameY);
    PlaneModel expected = PlaneModel::Of(m);
    ModelString(expected, c.frameX + c.x, c.frameY + c.y, c.text, c.colour);
    DrawString(s, c.x, c.y, c.text, c.colour);
    ExpectScreen(m, expected);
  }
}

// Glyphs in the last byte of a row: the spill of the shifted mask would
// land in the next row's first byte, or past the plane at the bottom.
struct EdgeCase {
  int screenX, screenY;
  char code;
};

// From 632 the whole glyph fits in the row's last byte; from 639 only its first column does.
// Starting at 388, rows 0 to 11 end on the last screen row, 399.
constexpr EdgeCase kEdges[] = {
    {632, 100, 'M'}, {635, 100, '_'}, {639, 200, 'W'}, {637, 388, '#'}, {633, 388, '_'},
};

TEST_F(FontText, GlyphAtTheRightEdgeStaysOnItsRow) {
  for (const EdgeCase& c : kEdges) {
    SCOPED_TRACE(c.screenX);
    SCOPED_TRACE(c.code);
    Paint(Pattern);
    PlaneModel expected = PlaneModel::Of(m);
    ModelGlyph(expected, c.screenX, c.screenY, c.code, 0);
    DrawChar(s, c.screenX - kMainX, c.screenY - kMainY, static_cast<uint8_t>(c.code), 0);
    ExpectScreen(m, expected);
  }
}

// Drawing in 0 and then in 14 over the same place removes text only where the background is 14.
// The split at 203 is 25 * 8 + 3, so one byte holds both backgrounds and each pixel must be
// handled by itself.
TEST_F(FontText, ZeroThenFourteenRemovesTextOnlyFromFourteen) {
  constexpr int kSplit = 203;  // mid-byte, under the text
  Paint([](int x, int) { return x < kSplit ? 14 : 10; });
  PlaneModel expected = PlaneModel::Of(m);
  const char* text = "Lumora 16 Color";
  DrawString(s, 150, 30, text, 0);                 // screen x 154
  EXPECT_EQ(m.Pixel(154 + 8 * 2 + 0, 30 + 4), 0);  // the "m" is on screen
  DrawString(s, 150, 30, text, 14);
  ModelString(expected, 154, 30, text, 14);
  ExpectScreen(m, expected);
  // On the 14 side nothing is left; on the 10 side the letters show in 14.
  int leftInk = 0, rightInk = 0;
  // The 15 characters cover x 154 to 273, so this area holds all of the text with a margin on both
  // sides.
  for (int y = 30; y < 42; ++y)
    for (int x = 150; x < 300; ++x)
      if (m.Pixel(x, y) != (x < kSplit ? 14 : 10)) ++(x < kSplit ? leftInk : rightInk);
  EXPECT_EQ(leftInk, 0);
  EXPECT_GT(rightInk, 0);
}

TEST_F(FontText, OnlyRowsZeroToElevenAreDrawn) {
  Paint([](int, int) { return 7; });
  DrawChar(s, 20, 50, '$', 0);  // screen x 24, the stem in column 3
  // Row 11 of the glyph lands on 50 + 11 = 61, the last one drawn; 62 must keep the background.
  EXPECT_EQ(m.Pixel(27, 61), 0);
  EXPECT_EQ(m.Pixel(27, 62), 7);
}

TEST_F(FontText, CodesWithoutGlyphDrawNothing) {
  // 31 and 128 lie just outside the range of codes with glyphs, 32 to 127.
  constexpr uint8_t kCodes[] = {0, 13, 31, 128, 200, 255};
  Paint(Pattern);
  PlaneModel expected = PlaneModel::Of(m);
  // All codes go to the same place with one comparison at the end, since none may change a pixel.
  for (uint8_t code : kCodes) DrawChar(s, 40, 40, code, 0);
  ExpectScreen(m, expected);
}

TEST_F(FontText, TextListDrawsEachItemInItsColour) {
  constexpr TextItem kItems[] = {
      {3, 5, 0, "File"},
      {45, 5, 10, "Edit"},
      {3, 30, 13, "Aa Bb"},
  };
  Paint(Pattern);
  UseFrame(kOddX, kOddY);
  PlaneModel expected = PlaneModel::Of(m);
  // Item positions are relative to the frame, so its origin is added for the model.
  for (const TextItem& item : kItems)
    ModelString(expected, kOddX + item.x, kOddY + item.y, item.text, item.colour);
  DrawTextList(s, MakeTextList(kItems));
  ExpectScreen(m, expected);
}

TEST_F(FontText, DrawItemUsesItsFields) {
  Paint(Pattern);
  PlaneModel expected = PlaneModel::Of(m);
  DrawItem(s, {17, 9, 5, "Gamma"});
  ModelString(expected, kMainX + 17, kMainY + 9, "Gamma", 5);
  ExpectScreen(m, expected);
}

TEST_F(FontText, DrawsOnTheDrawnPage) {
  m.SelectDrawnPage(1);
  DrawString(s, 0, 0, "Saver", 15);
  // The five letters end at x 43, so 48 columns include all that could have landed on page 0.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(m.Pixel(x, y, 0), 0) << x << ", " << y;
  EXPECT_EQ(m.Pixel(kMainX, 2, 1), 15);  // the "S": row 2 is #.....#
}

// The font's own shapes, beyond what its build-time checks hold.
int Width(uint8_t bits) {
  // Measures from the leftmost to the rightmost set bit, gaps included: 0x44 gives 5, and an empty
  // row gives 0.
  int first = -1, last = -1;
  for (int i = 0; i < 8; ++i)
    if (bits & (0x80 >> i)) {
      if (first < 0) first = i;
      last = i;
    }
  return first < 0 ? 0 : last - first + 1;
}

TEST(Font, PrintableGlyphsAreDistinctAndNotBlank) {
  // Starts at 33 because code 32, the space, must be blank, as checked after the loop.
  for (int a = 33; a < 128; ++a) {
    SCOPED_TRACE(a);
    EXPECT_NE(kFont[a - 32], Glyph{}) << "blank glyph";
    for (int b = a + 1; b < 128; ++b) EXPECT_NE(kFont[a - 32], kFont[b - 32]) << "same as " << b;
  }
  EXPECT_EQ(kFont[0], Glyph{});
}

TEST(Font, DescendersStayInsideTheTextLine) {
  for (char c = 'a'; c <= 'z'; ++c) {
    SCOPED_TRACE(c);
    const bool descends = std::strchr("gjpqy", c) != nullptr;
    // Holds in both directions: g, j, p, q and y must have ink in row 11 and the other small
    // letters must not.
    EXPECT_EQ(kFont[c - 32][11] != 0, descends);
  }
  for (const char* c = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"; *c; ++c) {
    SCOPED_TRACE(*c);
    EXPECT_EQ(kFont[*c - 32][10] | kFont[*c - 32][11], 0) << "below the baseline";
  }
}

// Triangles: rows grow (or shrink) by one pixel each side about one
// centre; the up and down triangles are mirror images.
TEST(Font, SymbolsHaveTheirShapes) {
  const Glyph& up = kFont[123 - 32];
  const Glyph& down = kFont[124 - 32];
  int first = 0;
  while (up[first] == 0) ++first;
  int last = first;
  while (up[last + 1] != 0) ++last;
  EXPECT_EQ(Width(up[last]), 7);
  for (int r = first + 1; r <= last; ++r) {
    EXPECT_EQ(Width(up[r]), Width(up[r - 1]) + 2) << r;
    // Each row must contain all the pixels of the row above it.
    EXPECT_EQ(up[r] & up[r - 1], up[r - 1]) << r;  // same centre
  }
  // As r runs from first to last, first + last - r runs back from last to first, so the same rows
  // are compared upside down.
  for (int r = first; r <= last; ++r) EXPECT_EQ(down[first + last - r], up[r]) << r;

  const Glyph& square = kFont[125 - 32];
  int top = 0;
  while (square[top] == 0) ++top;
  const uint8_t edge = square[top];
  int lead = 0;
  while (!(edge & (0x80 >> lead))) ++lead;
  const int size = Width(edge);
  EXPECT_EQ(square[top + size - 1], edge);
  EXPECT_EQ(square[top + size], 0);
  // Column k counted from the square's own left edge, wherever the glyph stands in its byte.
  auto column = [&](int k) { return 0x80 >> (lead + k); };
  // Between the two full edges each row has the side columns and one pixel of each diagonal, k
  // from the left and k from the right.
  for (int k = 1; k < size - 1; ++k)
    EXPECT_EQ(square[top + k], column(0) | column(size - 1) | column(k) | column(size - 1 - k))
        << k;

  const Glyph& right = kFont[127 - 32];
  int rows = 0, widest = 0;
  for (uint8_t bits : right) {
    rows += bits != 0;
    widest = Width(bits) > widest ? Width(bits) : widest;
  }
  // A row width that grows by one pixel to the widest and shrinks again fits this: a widest row of
  // 4 needs 7 rows.
  EXPECT_EQ(rows, 2 * widest - 1);
  EXPECT_NE(kFont[126 - 32], Glyph{});
}

}  // namespace
}  // namespace lmr
