// The commit of the floating text: the text colour's Y, Cr and Cb in the
// glyph pixels that lie inside the picture, glyph rows 0 to 14 only, as an
// edit through the edit pass; a full work drive loses nothing.
#include "edit/text_commit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/edit/edit_fixture.h"
#include "view/text_overlay.h"

namespace lmr {
namespace {

using test::edit::Bytes;
using test::edit::Rows;

// Checks the commit of a floating text against results worked out independently in the test. The
// first test covers the colour conversion alone. The fixture ones load a picture with Give, place
// a synthetic two-character text over it with Float and run CommitText. Success is read from the
// previous-image file with the swap still pending, and Expected rebuilds those bytes pixel by
// pixel. The last test limits the incoming work file and wants both pictures kept.
struct Rgb {
  int r, g, b;
};

TEST(TextColour, TheWorkImagesArithmetic) {
  struct Case {
    Rgb colour;
    int y, cr, cb;
  };
  // Odd negative differences show the rounding: green 128 gives Y = 151 * 128 / 256 = 75, and Cr
  // is (0 - 75) / 2 = -37.5, rounded down to -38.
  constexpr Case cases[] = {
      {{0, 128, 0}, 75, -38, -38}, {{255, 255, 255}, 255, 0, 0}, {{255, 0, 0}, 76, 89, -38},
      {{0, 0, 255}, 27, -14, 114}, {{0, 0, 0}, 0, 0, 0},         {{11, 20, 19}, 17, -3, 1},
  };
  for (const Case& c : cases) {
    State::TextPlacement t;
    t.red = static_cast<uint8_t>(c.colour.r);
    t.green = static_cast<uint8_t>(c.colour.g);
    t.blue = static_cast<uint8_t>(c.colour.b);
    const YcColour yc = TextColour(t);
    EXPECT_EQ(yc.y, c.y) << c.colour.r << " " << c.colour.g << " " << c.colour.b;
    EXPECT_EQ(yc.cr, c.cr) << c.colour.r << " " << c.colour.g << " " << c.colour.b;
    EXPECT_EQ(yc.cb, c.cb) << c.colour.r << " " << c.colour.g << " " << c.colour.b;
  }
}

class TextCommitTest : public test::edit::EditFixture {
 protected:
  // A two-character text whose every glyph row, 15 included, has bits
  // set, different from row to row and character to character.
  void Float(int column, int row, Rgb colour) {
    s.text.length = 2;
    for (int r = 0; r < 16; ++r) {
      // The 0x81 keeps the outermost pixels of the first character set in every row, so an error
      // at its left or right edge shows.
      s.text.bitmap[2 * r] = static_cast<uint8_t>(0x81 | (r * 37));
      s.text.bitmap[2 * r + 1] = static_cast<uint8_t>(0x42 ^ (r * 91));
    }
    s.text.column = static_cast<uint16_t>(column);
    s.text.row = static_cast<uint16_t>(row);
    s.text.red = static_cast<uint8_t>(colour.r);
    s.text.green = static_cast<uint8_t>(colour.g);
    s.text.blue = static_cast<uint8_t>(colour.b);
    SetFlags(s, kTextEntryActive);
  }

  // The picture with the text written in, worked out pixel by pixel.
  Bytes Expected(int width, int height, Rgb c) const {
    Bytes out = given;
    const int y = (77 * c.r + 151 * c.g + 28 * c.b) / 256;
    // Floor, because integer division would round towards zero: -75 / 2 is -37, not the -38
    // wanted.
    const int cr = static_cast<int>(std::floor((c.r - y) / 2.0));
    const int cb = static_cast<int>(std::floor((c.b - y) / 2.0));
    for (int r = 0; r < height; ++r)
      for (int x = 0; x < width; ++x) {
        const int gr = r - s.text.row, gx = x - s.text.column;
        if (gr < 0 || gr > 14 || gx < 0 || gx >= 16) continue;
        if (!(s.text.bitmap[2 * gr + gx / 8] >> (7 - gx % 8) & 1)) continue;
        out[2 * (r * width + x)] = static_cast<uint8_t>(y);
        // Each pixel is a Y byte and one chroma byte, Cr at even x and Cb at odd. The parity is
        // that of the picture's x, not the glyph's, which the odd-column case checks.
        out[2 * (r * width + x) + 1] = static_cast<uint8_t>(x % 2 ? cb : cr);
      }
    return out;
  }
};

TEST_F(TextCommitTest, GlyphPixelsInsideThePictureTakeTheTextColour) {
  struct Case {
    const char* what;
    int width, height;
    int column, row;
    Rgb colour;
  };
  // At width 21, column 9 leaves 12 of the 16 glyph columns inside; at height 9, row 4 leaves
  // glyph rows 0 to 4. The last two cases start exactly on the edge, so the picture must come out
  // unchanged.
  constexpr Case cases[] = {
      {"all inside, glyph row 15 on the picture", 21, 19, 2, 3, {200, 40, 90}},
      {"past the right edge, odd width", 21, 19, 9, 0, {0, 128, 0}},
      {"past the right edge, even width", 20, 19, 10, 1, {255, 0, 0}},
      {"past the bottom edge", 21, 9, 3, 4, {0, 0, 255}},
      {"from an odd column", 21, 19, 5, 1, {11, 20, 19}},
      {"wholly right of the picture", 8, 19, 8, 1, {255, 255, 255}},
      {"wholly below it", 21, 5, 1, 5, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Give(c.width, c.height, Rows(c.width, c.height, 60));
    Float(c.column, c.row, c.colour);
    CommitText(s);
    EXPECT_EQ(WorkBytes(kPreviousImageFile), Expected(c.width, c.height, c.colour));
    EXPECT_EQ(s.image.previousWidth, c.width);
    EXPECT_EQ(s.image.previousHeight, c.height);
    EXPECT_EQ(s.appFlags, kPictureLoaded | kSwapPending) << "placing over, the swap asked for";
    ExpectClosedAndClean();
  }
}

// Glyph row 15 of every character is set; the row of the picture under it
// keeps its bytes.
TEST_F(TextCommitTest, GlyphRow15IsNeverWritten) {
  Give(16, 20, Rows(16, 20, 70));
  Float(0, 2, {0, 0, 0});
  CommitText(s);
  const Bytes result = WorkBytes(kPreviousImageFile);
  ASSERT_EQ(result.size(), given.size());
  const int row15 = 2 + 15;
  EXPECT_TRUE(std::equal(result.begin() + 32 * row15, result.begin() + 32 * (row15 + 1),
                         given.begin() + 32 * row15));
  // Without this a commit that wrote nothing would pass. A row is 16 pixels of 2 bytes, hence 32.
  EXPECT_FALSE(
      std::equal(result.begin() + 32 * 16, result.begin() + 32 * 17, given.begin() + 32 * 16))
      << "glyph row 14 is written";
}

TEST_F(TextCommitTest, TheFloatingTextComesOffTheScreenFirst) {
  Give(21, 19, Rows(21, 19, 80));
  Float(2, 3, {1, 2, 3});
  const test::Screen clean = m.Snap();
  DrawTextOverlay(s);
  // Proves that the overlay did change the screen, or the comparison below would mean nothing.
  ASSERT_FALSE(m.Snap() == clean);
  CommitText(s);
  // The picture area's rows; the progress bar has been below them.
  const test::Screen after = m.Snap();
  for (int p = 0; p < kPlaneCount; ++p)
    for (int i = 36 * kPlaneBytesPerRow; i < 381 * kPlaneBytesPerRow; ++i)
      ASSERT_EQ(after[p * kPlaneSize + i], clean[p * kPlaneSize + i])
          << "plane " << p << " byte " << i;
}

TEST_F(TextCommitTest, AFullWorkDriveSaysSoAndKeepsBothPictures) {
  struct Case {
    const char* what;
    int width, height;
    long room;
  };
  // A 21-pixel row takes 42 bytes, so the second limit is one byte short of the whole picture. At
  // width 999 a row takes 1998, and 5000 bytes end inside the third row.
  constexpr Case cases[] = {
      {"nothing fits", 21, 19, 0},
      {"the last row short", 21, 19, 42 * 19 - 1},
      {"wide, short in the first piece", 999, 40, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Give(c.width, c.height, Rows(c.width, c.height, 90));
    Float(3, 2, {200, 40, 90});
    m.presses.clear();
    dos.Limit(s.workFiles[kIncomingFile], c.room);
    // Queued before the commit, since the message box takes its dismissing click while CommitText
    // runs.
    QueueDismiss();
    CommitText(s);
    ExpectRefused(c.width, c.height);
    EXPECT_FALSE(AnyFlag(s, kTextEntryActive)) << "the placing is over";
    EXPECT_EQ(m.presses.size(), 1u) << "said once";
    // Lifts the limit so that the next case can set up its picture.
    dos.limiting = false;
  }
}

}  // namespace
}  // namespace lmr
