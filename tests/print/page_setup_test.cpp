/*
 * Drives the page setup dialog with a scripted mouse and checks the print area, the pixels on
 * screen and one printed job. A test first queues its presses and drags, ending with a click that
 * closes the window, and only then calls PageSetup, which works through them. The machine keeps a
 * snapshot of the screen at each press, from before that press acts, so the effect of one press is
 * looked for in the snapshot of a later one. The area's corner is held in window points, with 17,
 * 57 standing for the picture's top-left pixel.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "print/print_dialogs.h"
#include "print/printer.h"
#include "tests/print/print_fixture.h"

namespace lmr {
namespace {

using test::Screen;
using test::print::Even;
using test::print::ExpectedJob;
using test::print::Patterned;
using test::print::Picture;
using test::print::SameBytes;

constexpr int kX = test::print::kPageSetupX, kY = test::print::kPageSetupY;

// Window pixels the dashed outline inverts: counted down from each line's
// length, those whose count has bit 2 set; a corner two lines invert is
// back as it was.
std::set<std::pair<int, int>> Dashes(int x, int y, int width, int height) {
  std::set<std::pair<int, int>> out;
  // A second flip of the same point fails to insert and erases it, so the set holds the points
  // inverted an odd number of times.
  auto flip = [&](int px, int py) {
    if (!out.insert({px, py}).second) out.erase({px, py});
  };
  // The sides used here, 120 and 160, are multiples of 8, so offset 0 stays as it was, offsets 1
  // to 4 are inverted and 5 to 8 are not, and so on. At 160 the counts 159 to 156 have the bit and
  // 155 to 152 lack it.
  for (int count = height; count > 0; --count)
    if (count & 4) flip(x, y + height - count);
  for (int count = width; count > 0; --count)
    if (count & 4) flip(x + width - count, y);
  for (int count = width; count > 0; --count)
    if (count & 4) flip(x + width - count, y + height - 1);
  for (int count = height; count > 0; --count)
    if (count & 4) flip(x + width - 1, y + height - count);
  return out;
}

struct Rect {
  int x, y, width, height;
};

class PageSetupTest : public test::print::PrintFixture {
 protected:
  // Y and C are 0 throughout, so the picture shows as plain colour 0 in the preview and stands out
  // from the 9 around it.
  PageSetupTest() { Give(Even(200, 100, 0, 0)); }

  void Click(int x, int y) { QueueClick(kX + x, kY + y); }
  void Ok() { Click(410, 336); }
  void Portrait() { Click(348, 246); }
  void Landscape() { Click(348, 274); }
  void Drag(int x, int y, const std::vector<Step>& steps) { QueueDrag(kX + x, kY + y, steps); }

  void Start(bool portrait, int x, int y) {
    s.print.portrait = portrait;
    s.print.areaX = static_cast<uint16_t>(x);
    s.print.areaY = static_cast<uint16_t>(y);
  }

  // Inside the preview's frame, `later` differs from `earlier` by the
  // rectangle having moved from `from` to `to` on the I plane, and by
  // nothing else.
  void ExpectMoved(const Screen& earlier, const Screen& later, Rect from, Rect to) {
    const auto a = Dashes(from.x, from.y, from.width, from.height);
    const auto b = Dashes(to.x, to.y, to.width, to.height);
    int wrong = 0;
    // The bounds take in the frame's own lines, columns 16 and 321 and rows 56 and 355, so an
    // outline drawn over them counts as wrong.
    for (int y = 56; y < 356; ++y)
      for (int x = 16; x < 322; ++x) {
        // A pixel dashed in both places is inverted twice and keeps its colour; with `from` equal
        // to `to` the two snapshots must match entirely.
        const bool flipped = (a.count({x, y}) != 0) != (b.count({x, y}) != 0);
        const int expected = At(earlier, kX + x, kY + y) ^ (flipped ? 8 : 0);
        if (At(later, kX + x, kY + y) != expected) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
  // The radio glyphs: the dot's pixel is set only in the chosen one.
  void ExpectDirectionShown(const Screen& screen, bool portrait) {
    // Colour 0 at 3, 3 is the dot; the two checks at 0, 3 hold for the ring, which is there
    // whether chosen or not.
    EXPECT_EQ(At(screen, kX + 344 + 3, kY + 242 + 3) == 0, portrait);
    EXPECT_EQ(At(screen, kX + 344 + 3, kY + 270 + 3) == 0, !portrait);
    EXPECT_EQ(At(screen, kX + 344, kY + 242 + 3), 0);
    EXPECT_EQ(At(screen, kX + 344, kY + 270 + 3), 0);
  }
};

TEST_F(PageSetupTest, PreviewShowsThePictureAtOneToFourAndColour9Beyond) {
  // 200 x 100 at 1:4 takes 50 x 25 preview pixels from 17, 57.
  Ok();
  PageSetup(s);
  const Screen& shown = m.presses.back();
  struct Case {
    int x, y, colour;
  };
  // The preview's last pixel is 66, 81, from 17 + 50 - 1 and 57 + 25 - 1; its neighbours to the
  // right and below are already 9.
  constexpr Case cases[] = {
      {30, 70, 0},  {66, 81, 0},   {67, 81, 9}, {66, 82, 9},   {30, 100, 9},
      {250, 70, 9}, {320, 354, 9}, {16, 56, 0}, {321, 355, 0}, {17, 200, 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(At(shown, kX + c.x, kY + c.y), c.colour) << c.x << ", " << c.y;
}

TEST_F(PageSetupTest, RectangleFollowsADragWithinItsRange) {
  struct Case {
    const char* name;
    bool portrait;
    int pressX, pressY;  // window point
    std::vector<Step> steps;
    int x, y;  // the corner after it
  };
  // The corner may go from 17 to 161 across and 57 to 195 down, and each axis is judged alone.
  // From 117 another 100 would give 217, so x stays at 117; 184 + 12 is 196, one too far, so y
  // stays at 184.
  const Case cases[] = {
      {"inside, moved", false, 60, 100, {{10, 5}}, 27, 62},
      {"pressed outside it", false, 250, 300, {{10, 5}}, 17, 57},
      {"pressed on its right edge, which is outside", false, 177, 100, {{10, 5}}, 17, 57},
      {"on to the far corner", false, 60, 100, {{127, 127}, {17, 11}}, 161, 195},
      {"past the right end is passed over", false, 60, 100, {{100, 0}, {100, 0}}, 117, 57},
      {"x out, y goes on", false, 60, 100, {{-5, 20}}, 17, 77},
      {"one past the lowest", false, 60, 100, {{0, 127}, {0, 12}}, 17, 184},
      {"portrait to its lowest", true, 60, 100, {{0, 127}, {0, 11}}, 17, 195},
      {"there and back", false, 60, 100, {{30, 30}, {-30, -30}}, 17, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.presses.clear();
    Start(c.portrait, 17, 57);
    // A quarter of the printed raster: 640 x 480 lying, 480 x 640 upright.
    const int w = c.portrait ? 120 : 160, h = c.portrait ? 160 : 120;
    (c.portrait ? Portrait() : Landscape());  // chosen already: nothing changes
    Drag(c.pressX, c.pressY, c.steps);
    Ok();
    PageSetup(s);
    EXPECT_EQ(s.print.areaX, c.x);
    EXPECT_EQ(s.print.areaY, c.y);
    EXPECT_EQ(s.print.areaWidth, w);
    EXPECT_EQ(s.print.areaHeight, h);
    // The presses are the radio button, the drag and OK, so the last snapshot shows the rectangle
    // after the drag.
    ASSERT_EQ(m.presses.size(), 3u);
    ExpectMoved(m.presses[0], m.presses[2], {17, 57, w, h}, {c.x, c.y, w, h});
  }
}

// The rectangle turns about its top-left corner; choosing the direction
// already chosen does nothing.
TEST_F(PageSetupTest, DirectionTurnsTheRectangleAboutItsCorner) {
  struct Case {
    const char* name;
    bool portrait;
    int x, y;
    bool clickPortrait;
    bool after;
  };
  // Landscape stops at y 195 although it would fit lower, which leaves room to turn: 195 + 160 is
  // 355, just touching the frame's bottom line.
  constexpr Case cases[] = {
      {"to portrait", false, 40, 90, true, true},
      {"to landscape", true, 40, 90, false, false},
      {"landscape again", false, 40, 90, false, false},
      {"portrait again", true, 40, 90, true, true},
      {"portrait from the lowest landscape place", false, 100, 195, true, true},
      {"landscape from the far corner", true, 161, 195, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.presses.clear();
    Start(c.portrait, c.x, c.y);
    (c.clickPortrait ? Portrait() : Landscape());
    Ok();
    PageSetup(s);
    EXPECT_EQ(s.print.portrait, c.after);
    EXPECT_EQ(s.print.areaX, c.x);
    EXPECT_EQ(s.print.areaY, c.y);
    const Rect before{c.x, c.y, c.portrait ? 120 : 160, c.portrait ? 160 : 120};
    const Rect now{c.x, c.y, c.after ? 120 : 160, c.after ? 160 : 120};
    EXPECT_EQ(s.print.areaWidth, now.width);
    EXPECT_EQ(s.print.areaHeight, now.height);
    EXPECT_LE(now.y + now.height, 355) << "inside the preview's frame";
    ASSERT_EQ(m.presses.size(), 2u);
    ExpectDirectionShown(m.presses[0], c.portrait);
    ExpectDirectionShown(m.presses[1], c.after);
    ExpectMoved(m.presses[0], m.presses[1], before, now);
  }
}

TEST_F(PageSetupTest, ClosingPutsTheScreenBack) {
  // Bytes that change along each plane make a blank or shifted restore differ from the snapshot.
  for (int p = 0; p < kPlaneCount; ++p)
    for (int i = 0; i < kPlaneSize; ++i) m.Plane(0, p)[i] = static_cast<uint8_t>(i * 37 + p * 101);
  const Screen before = m.Snap();
  struct Case {
    const char* name;
    int x, y;
  };
  constexpr Case cases[] = {{"OK", 410, 336}, {"close box", 10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Portrait();
    Click(c.x, c.y);
    PageSetup(s);
    EXPECT_EQ(m.Snap(), before);
    EXPECT_EQ(s.frame, &s.mainFrame);
    EXPECT_TRUE(s.print.portrait) << "changes hold without a Cancel";
    // Back to landscape, or the next case would find portrait set without its click having done
    // anything.
    s.print.portrait = false;
  }
}

// Dragged past a small picture's preview, the area prints the picture
// where it has one and zeros everywhere else.
TEST_F(PageSetupTest, AreaBeyondASmallPicturePrintsZerosThere) {
  const Picture p = Patterned(200, 150);
  Give(p);
  Start(false, 17, 57);
  Drag(60, 100, {{30, 20}});
  Ok();
  PageSetup(s);
  // The drag must have landed before the job means anything: 47, 77 starts the raster at picture
  // column 120 and row 80, leaving 80 columns and 70 rows of picture in its top-left corner.
  ASSERT_EQ(s.print.areaX, 47);
  ASSERT_EQ(s.print.areaY, 77);
  // Print is called here without ColorPrint, so the test opens a frame at that window's place
  // itself.
  OpenDialogFrame(s, test::print::kColorPrintX, test::print::kColorPrintY, 352, 192);
  Print(s);
  EXPECT_TRUE(SameBytes(Sent(), ExpectedJob(p, {.areaX = 47, .areaY = 77})));
}

}  // namespace
}  // namespace lmr
