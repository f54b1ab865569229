/*
 * Tests the gamma dialog, from its arithmetic up to whole runs driven by a scripted mouse. The
 * first tests call the curve expansion and the knob rule directly. The fixture then puts a small
 * picture and an unlike previous picture in the work files, queues mouse reports and calls Gamma,
 * which plays them, so input has to be queued before the call and in the order of use. Results are
 * read from the work files, the hardware palette and the screen as the last press found it. OK
 * writes the previous image file and sets kSwapPending; the current file keeps its bytes.
 */
#include "edit/gamma.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "data/startup.h"
#include "tests/files/work_image_fixture.h"
#include "ui/dialog_kit.h"
#include "ui/draw.h"

namespace lmr {
namespace {

using test::files::Bytes;

// A curve runs straight between points 16 inputs apart, rounding down. Curve 0 climbs from 0 to 88
// in its first segment, so input 15 gives 88 * 15 / 16 = 82. The last segment aims at 255, but
// input 255 is step 15 of 16 and falls short: curve 14 gives 216 + 39 * 15 / 16 = 252.
TEST(ExpandCurve, FollowsEachSegmentByFloorSteps) {
  struct Case {
    int p, input, output;
  };
  constexpr Case cases[] = {
      {7, 0, 0},     {7, 17, 17},    {7, 239, 239},  {7, 240, 240}, {7, 241, 240},
      {7, 247, 246}, {7, 255, 254},  {0, 1, 5},      {0, 8, 44},    {0, 15, 82},
      {0, 16, 88},   {0, 100, 178},  {0, 255, 254},  {14, 17, 0},   {14, 31, 0},
      {14, 32, 1},   {14, 200, 135}, {14, 255, 252}, {3, 255, 254}, {12, 16, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "curve " << c.p << " input " << c.input);
    uint8_t table[256];
    ExpandCurve(c.p, table);
    EXPECT_EQ(table[c.input], c.output);
  }
}

TEST(ExpandCurve, StraightLineKeepsEverythingBelow240) {
  uint8_t table[256];
  ExpandCurve(kIdentityCurve, table);
  for (int y = 0; y < 240; ++y) ASSERT_EQ(table[y], y);
  // The last segment rises by 15 over 16 steps, so even the straight line loses one from 241 up:
  // 247 gives 240 + 105 / 16 = 246.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(table[240 + i], 240 + 15 * i / 16) << i;
}

// The knob goes to p0 plus the floor of (x - x0) / 8. The floor matters to the left of the press:
// one pixel left is already a step down, 99 giving 6, and nine pixels left are two, 91 giving 5.
TEST(DraggedKnob, StepsByFloorOfEighthsAndStaysInRange) {
  struct Case {
    int p, p0, x0, x, expected;
  };
  // A target outside 0 to 14 leaves p as it is and is not clamped. From p0 = 7, x = 35 asks for 7
  // - 9 = -2, and the knob stays at 3 instead of going to 0.
  constexpr Case cases[] = {
      {7, 7, 100, 100, 7},   {7, 7, 100, 107, 7}, {7, 7, 100, 108, 8}, {7, 7, 100, 99, 6},
      {7, 7, 100, 92, 6},    {7, 7, 100, 91, 5},  {0, 0, 100, 99, 0},  {14, 14, 100, 108, 14},
      {14, 7, 100, 164, 14}, {3, 7, 100, 35, 3},  {7, 7, 100, 44, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "p " << c.p << " from " << c.p0 << " at " << c.x0 << " to " << c.x);
    EXPECT_EQ(DraggedKnob(c.p, c.p0, c.x0, c.x), c.expected);
  }
}

// Holds a 4 x 3 picture of Y/C byte pairs, 8 bytes a row, and the mouse scripts that play the
// dialog. The scripts send relative motion, so px and py must hold the pointer's place after each
// one, or the next starts from the wrong point.
class GammaTest : public test::files::WorkImageFixture {
 protected:
  static constexpr int kWidth = 4;
  static constexpr int kHeight = 3;
  // Y values whose curve outputs differ from curve to curve, and C bytes
  // that a curve would change too, so a Y/C mix-up shows.
  static constexpr uint8_t kYs[kWidth] = {100, 255, 8, 240};
  static constexpr uint8_t kCs[kHeight][kWidth] = {
      {100, 8, 255, 16}, {0x81, 0x7F, 240, 1}, {200, 30, 64, 2}};

  GammaTest() {
    Bytes rows;
    for (int r = 0; r < kHeight; ++r)
      for (int x = 0; x < kWidth; ++x) {
        rows.push_back(kYs[x]);
        rows.push_back(kCs[r][x]);
      }
    dos.PutFile(s.workFiles[kWorkImageFile], rows);
    // Another size and another content than the current picture, so a test can tell a previous
    // image that was left alone from one that was written.
    dos.PutFile(s.workFiles[kPreviousImageFile], Bytes(10 * 2 * 5, 77));  // the Undo picture
    s.image.width = kWidth;
    s.image.height = kHeight;
    s.image.rowLength = 2 * kWidth;
    s.image.previousWidth = 10;
    s.image.previousHeight = 5;
    s.appFlags = kPictureLoaded;
    LoadPalette(s, kGreyPalette);
    // Red, green and blue differ within nearly every entry, so a preview that mixed up components
    // would show. Entry 3, for example, is (3, 12, 15).
    for (int k = 0; k < kColourEntries; ++k)
      s.colour.palette[k] = {static_cast<uint8_t>(k), static_cast<uint8_t>(15 - k),
                             static_cast<uint8_t>((k * 5) % 16), 0};
  }

  // Moves with the button up by the difference from px, py. It leaves px and py alone; the calling
  // script sets them once its own motion is known.
  void QueueMove(int x, int y) {
    m.Queue(0, 0, false, 2);
    m.QueueMotion(x - px, y - py, false);
  }
  // Presses at screen (x, y), moves by each of `steps` with the button
  // held, and lets go.
  void QueueDrag(int x, int y, const std::vector<int>& steps) {
    QueueMove(x, y);
    m.Queue(0, 0, true, 2);
    for (int step : steps) {
      m.Queue(step, 0, true);
      x += step;
    }
    m.Queue(0, 0, false);
    px = x;
    py = y;
  }
  // Presses the title bar and lets go after one move by (dx, dy).
  void QueueTitleDrag(int dx, int dy) {
    const int x = 104 + 100, y = 60 + 10;
    QueueMove(x, y);
    // The button must be down before the motion is queued, since it is a held move that drags the
    // dialog.
    m.Queue(0, 0, true, 2);
    m.Queue(dx, dy, true);
    m.Queue(0, 0, false);
    px = x + dx;
    py = y + dy;
  }
  // Dialog points in screen coordinates: the dialog stands at (104, 60).
  void QueueDialogClick(int x, int y) { QueueClick(104 + x, 60 + y); }
  void QueueOk() { QueueDialogClick(50, 100); }
  // Presses at dialog point (100, 66), the tip of the knob at position 7, where the dialog opens.
  // A drag therefore counts its eighths from 7.
  void QueueKnobDrag(const std::vector<int>& steps) { QueueDrag(104 + 100, 60 + 66, steps); }

  std::array<PaletteEntry, 16> Hardware() const {
    std::array<PaletteEntry, 16> out{};
    for (int k = 0; k < 16; ++k) out[k] = {m.palette[k][0], m.palette[k][1], m.palette[k][2], 0};
    return out;
  }
  // Compares red, green and blue and ignores the fourth member, which Hardware fills with 0
  // because the fake machine has three components.
  static bool Same(const std::array<PaletteEntry, 16>& a, const Palette& b) {
    for (int k = 0; k < 16; ++k)
      if (a[k].r != b[k].r || a[k].g != b[k].g || a[k].b != b[k].b) return false;
    return true;
  }
  // Colour of a screen pixel as the last press found it.
  int AtLastPress(int x, int y) const {
    const test::Screen& screen = m.presses.back();
    // The snapshot is planar: the planes follow one another, and the leftmost pixel of a byte is
    // its top bit. For x = 204 that is byte 25 of the row and bit 3; plane p then gives bit p of
    // the colour.
    const int at = y * kPlaneBytesPerRow + x / 8, bit = 7 - x % 8;
    int colour = 0;
    for (int p = 0; p < kPlaneCount; ++p) colour |= ((screen[p * kPlaneSize + at] >> bit) & 1) << p;
    return colour;
  }
};

TEST_F(GammaTest, BlackAndWhitePreviewSetsGreysAndLeavesEntry15) {
  struct Case {
    int p, k, level;
  };
  constexpr Case cases[] = {
      {7, 0, 0},   {7, 9, 9},  {7, 14, 14},  {0, 1, 5},
      {0, 14, 15}, {14, 1, 0}, {14, 14, 11}, {4, 6, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "curve " << c.p << " entry " << c.k);
    // Marks entry 15 with a colour that is no grey, so the checks below can tell an untouched
    // entry from one the preview wrote.
    s.machine->SetPaletteEntry(15, 3, 9, 1);
    PreviewGamma(s, c.p);
    EXPECT_EQ(m.palette[c.k][0], c.level);
    EXPECT_EQ(m.palette[c.k][1], c.level);
    EXPECT_EQ(m.palette[c.k][2], c.level);
    EXPECT_EQ(m.palette[15][0], 3);
    EXPECT_EQ(m.palette[15][1], 9);
    EXPECT_EQ(m.palette[15][2], 1);
  }
}

// In this mode each component c goes through the curve at input 16 * c and is divided by 16 again,
// entry 15 included. The result goes to the hardware alone; the picture's own palette must stay,
// as it is what a cancelled dialog restores.
TEST_F(GammaTest, ColourPreviewPassesEveryComponentAndKeepsThePicturesPalette) {
  s.displayMode = 1;
  Palette before;
  std::memcpy(before, s.colour.palette, sizeof before);
  PreviewGamma(s, 0);
  // Entry 3 is (3, 12, 15): curve 0 points 134, 229 and 250 over 16.
  EXPECT_EQ(m.palette[3][0], 8);
  EXPECT_EQ(m.palette[3][1], 14);
  EXPECT_EQ(m.palette[3][2], 15);
  // Entry 15 is (15, 0, 11): 250, 0 and 222 over 16.
  EXPECT_EQ(m.palette[15][0], 15);
  EXPECT_EQ(m.palette[15][1], 0);
  EXPECT_EQ(m.palette[15][2], 13);
  EXPECT_EQ(std::memcmp(before, s.colour.palette, sizeof before), 0);
}

TEST_F(GammaTest, AlternativePaletteIsNeverPreviewed) {
  s.option = 'N';
  for (uint8_t mode : {0, 1}) {
    s.displayMode = mode;
    LoadPalette(s, kAlternativePalette);
    PreviewGamma(s, 0);
    // The unary plus turns the uint8_t into an int, so the message shows a number and not a
    // control character.
    EXPECT_TRUE(Same(Hardware(), kAlternativePalette)) << "mode " << +mode;
    EXPECT_EQ(GammaPreviewPalette(s, 0).count, 0);
  }
}

// OK with the knob unmoved is not a shortcut. The curve still runs, and because it gives 254 for
// 255 the written picture differs from the current one.
TEST_F(GammaTest, OkAtTheStraightLineStillWritesThePreviousImage) {
  const Bytes current = WorkBytes(kWorkImageFile);
  QueueOk();
  Gamma(s);
  Bytes expected = current;
  expected[2 * 1] = 254;  // Y 255 of each row; 240 stays 240
  expected[2 * 1 + 8] = 254;
  expected[2 * 1 + 16] = 254;
  EXPECT_EQ(WorkBytes(kPreviousImageFile), expected);
  EXPECT_EQ(WorkBytes(kWorkImageFile), current);
  EXPECT_TRUE(AnyFlag(s, kSwapPending));
  EXPECT_EQ(s.image.previousWidth, kWidth);
  EXPECT_EQ(s.image.previousHeight, kHeight);
  EXPECT_EQ(s.frame, &s.mainFrame);
  EXPECT_EQ(dos.OpenHandles(), 0);
}

// The knob follows drags from the middle; the result is the picture through
// the curve it stopped at, C bytes as they were.
TEST_F(GammaTest, DragThenOkWritesThePictureThroughTheKnobsCurve) {
  struct Case {
    const char* name;
    std::vector<int> steps;
    int p;
    uint8_t ys[kWidth];  // kYs through curve p
  };
  const Case cases[] = {
      {"7 right", {7}, 7, {100, 254, 8, 240}},
      {"1 left", {-1}, 6, {110, 254, 10, 242}},
      {"1 then 8 left", {-1, -8}, 5, {121, 254, 14, 243}},
      {"far left", std::vector<int>(10, -8), 0, {178, 254, 44, 250}},
      {"far right", std::vector<int>(10, 8), 14, {22, 252, 0, 216}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before left the flag set, and the check after OK would pass on that old value. The
    // picture needs no reset, because Gamma does not change the current file and no swap runs
    // here.
    ClearFlags(s, kSwapPending);
    QueueKnobDrag(c.steps);
    QueueOk();
    Gamma(s);
    // The knob stood at its new place when OK was pressed, and only there.
    const int tip = 104 + 41 + 3, tipY = 60 + 62 + 4;
    // Position q has its tip 8 * q pixels right of dialog x 44, so 7 stands at 100. Testing all
    // positions also proves that the old knob was erased.
    for (int q = 0; q < kToneCurveCount; ++q)
      EXPECT_EQ(AtLastPress(tip + 8 * q, tipY), q == c.p ? 6 : 14) << "position " << q;
    Bytes expected;
    for (int r = 0; r < kHeight; ++r)
      for (int x = 0; x < kWidth; ++x) {
        expected.push_back(c.ys[x]);
        expected.push_back(kCs[r][x]);
      }
    EXPECT_EQ(WorkBytes(kPreviousImageFile), expected);
    EXPECT_TRUE(AnyFlag(s, kSwapPending));
    EXPECT_TRUE(Same(Hardware(), kGreyPalette));
  }
}

TEST_F(GammaTest, CancelAndCloseBoxLeaveEverythingAndRestoreThePalette) {
  struct Case {
    const char* name;
    int x, y;  // in the dialog
    uint8_t displayMode;
  };
  constexpr Case cases[] = {
      {"Cancel", 140, 100, 0},
      {"close box", 10, 10, 0},
      {"Cancel in 16 Color", 179, 111, 1},
      {"close box in 16 Color", 3, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.displayMode = c.displayMode;
    // Loads the palette that belongs to this case's mode first, so the comparison at the end is
    // against a state that really held before the dialog.
    RestoreDisplayPalette(s);
    const Bytes current = WorkBytes(kWorkImageFile), previous = WorkBytes(kPreviousImageFile);
    const test::Screen screen = m.Snap();
    const uint16_t flags = s.appFlags;
    // Two steps left, to position 5, so there is a preview and a moved knob for the cancel to take
    // back.
    QueueKnobDrag({-16});
    QueueDialogClick(c.x, c.y);
    Gamma(s);
    EXPECT_EQ(WorkBytes(kWorkImageFile), current);
    EXPECT_EQ(WorkBytes(kPreviousImageFile), previous);
    EXPECT_EQ(s.appFlags, flags);
    EXPECT_EQ(s.image.previousWidth, 10);
    EXPECT_EQ(s.image.previousHeight, 5);
    EXPECT_TRUE(Same(Hardware(), c.displayMode == 1 ? s.colour.palette : kGreyPalette));
    EXPECT_TRUE(m.Snap() == screen) << "the screen beneath the dialog is back";
    EXPECT_EQ(s.frame, &s.mainFrame);
  }
}

TEST_F(GammaTest, DrawsTheDialogAsTabled) {
  // Cancel ends the run, but the snapshot is taken at its press, while the complete dialog is
  // still on the screen.
  QueueDialogClick(140, 100);
  Gamma(s);
  struct Pixel {
    int x, y, colour;
  };
  constexpr Pixel pixels[] = {
      {43, 60, 14}, {44, 60, 0},   {156, 60, 0},  {157, 60, 14},  // the line
      {44, 56, 0},  {100, 55, 14}, {100, 56, 0},  {100, 59, 0},   {156, 57, 0}, {101, 57, 14},
      {100, 66, 6}, {97, 69, 6},   {103, 69, 6},  {104, 69, 14},  {96, 69, 14},  // the knob at 7
      {40, 95, 8},  {20, 90, 0},   {89, 113, 0},  {89, 114, 14},                 // OK
      {115, 95, 8}, {110, 90, 0},  {179, 113, 0}, {180, 100, 14},                // Cancel
      {30, 10, 15}, {5, 5, 10},  // title bar, close box
  };
  for (const Pixel& p : pixels)
    EXPECT_EQ(AtLastPress(104 + p.x, 60 + p.y), p.colour) << p.x << ", " << p.y;
  struct Label {
    const char* text;
    int x, y;
  };
  constexpr Label labels[] = {
      {"Gamma", 75, 6}, {"Bright", 20, 38}, {"Dark", 140, 38}, {"OK", 48, 98}, {"Cancel", 122, 98}};
  for (const Label& l : labels) {
    // Counts black pixels in the label's box of 8 x 12 a character and asks for more than four a
    // character. This finds a missing or misplaced label without fixing the shape of the font.
    int inked = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 8 * static_cast<int>(std::strlen(l.text)); ++x)
        inked += AtLastPress(104 + l.x + x, 60 + l.y + y) == 0;
    EXPECT_GT(inked, 4 * static_cast<int>(std::strlen(l.text))) << l.text;
  }
}

TEST_F(GammaTest, FullWorkDriveLosesNothing) {
  const Bytes current = WorkBytes(kWorkImageFile), previous = WorkBytes(kPreviousImageFile);
  // The picture takes 4 * 3 * 2 = 24 bytes, so a limit of 10 makes the write fail partway.
  dos.Limit("A:\\BOX00006", 10);
  QueueKnobDrag({-8});
  QueueOk();
  QueueDismiss();
  Gamma(s);
  // The message box opens over the dialog, placed by the dialog's frame.
  EXPECT_EQ(m.buzzerOns, 1);
  EXPECT_EQ(AtLastPress(104 + 45 + 8, 60 + 70 + 8), 12);
  EXPECT_EQ(WorkBytes(kWorkImageFile), current);
  EXPECT_EQ(WorkBytes(kPreviousImageFile), previous);
  EXPECT_FALSE(AnyFlag(s, kSwapPending));
  EXPECT_EQ(s.image.previousWidth, 10);
  EXPECT_EQ(s.image.previousHeight, 5);
  EXPECT_TRUE(Same(Hardware(), kGreyPalette));
  EXPECT_EQ(dos.OpenHandles(), 0);
}

// A move by the title bar draws the dialog anew at its place, knob where
// it was, and the close puts back what lay beneath both places.
TEST_F(GammaTest, TitleBarMovesTheDialogWithItsKnob) {
  const test::Screen screen = m.Snap();
  QueueKnobDrag({-8});
  QueueTitleDrag(40, 24);
  QueueClick(104 + 40 + 140, 60 + 24 + 100);  // Cancel at the new place
  Gamma(s);
  // The knob's place is worked out from the moved dialog's corner, (144, 84). The drag by -8 put
  // it at 6, so position 7 must be empty after the redraw.
  const int tip = 104 + 40 + 41 + 3, tipY = 60 + 24 + 62 + 4;
  EXPECT_EQ(AtLastPress(tip + 8 * 6, tipY), 6);
  EXPECT_EQ(AtLastPress(tip + 8 * 7, tipY), 14);
  EXPECT_EQ(AtLastPress(104 + 40 + 1, 60 + 24 + 1), 12) << "the chrome at the new place";
  EXPECT_FALSE(AnyFlag(s, kSwapPending));
  EXPECT_TRUE(m.Snap() == screen);
  EXPECT_EQ(s.frame, &s.mainFrame);
}

}  // namespace
}  // namespace lmr
