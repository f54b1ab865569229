/*
 * Checks picture tuning in two halves: the arithmetic that turns four slider values into
 * parameters and applies them to rows and palette entries, and the dialog that collects those
 * values. The dialog tests queue mouse input in dialog coordinates and then call Run, where Tuning
 * plays the queue until a press on OK, Cancel or the close box ends it. What was shown is read
 * afterwards from the screens and palettes recorded at the presses, the outcome from the state and
 * the in-memory files. The queue helpers share a running pointer position and the dialog's corner,
 * so the order of calls matters.
 */
#include "edit/tuning.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/startup.h"
#include "tests/files/work_image_fixture.h"
#include "ui/draw.h"
#include "ui/slider.h"

namespace lmr {
namespace {

using test::Screen;
using test::files::Bytes;
using test::files::Rows;
using Rgb = std::array<uint8_t, 3>;

// Takes brightness, contrast, colour gain and tint in that order, each from 0 to 255. The casts
// keep only the low 8 bits; without them the braces would reject the narrowing from int.
State::TuningSettings Settings(int b, int c, int g, int t) {
  return {static_cast<uint8_t>(b), static_cast<uint8_t>(c), static_cast<uint8_t>(g),
          static_cast<uint8_t>(t)};
}

TEST(TuningArithmetic, SettingsGiveTheirDerivedParameters) {
  struct Case {
    int b, c, g, t;
    // The expected values. boff is half of b - 128 rounded down, so 127 gives -1 but 129 gives 0.
    // gc is c + 128, a gain in 256ths. ks and kc hold tint and colour gain together: t 255 alone
    // gives 127 and 225, and gain 255 scales both by 383/256 to 190 and 336.
    int boff, gc, ks, kc;
  };
  constexpr Case cases[] = {
      {128, 128, 128, 128, 0, 256, 0, 256},   {255, 128, 128, 128, 63, 256, 0, 256},
      {0, 128, 128, 128, -64, 256, 0, 256},   {129, 0, 128, 128, 0, 128, 0, 256},
      {127, 255, 128, 128, -1, 383, 0, 256},  {128, 128, 255, 128, 0, 256, 0, 383},
      {128, 128, 128, 255, 0, 256, 127, 225}, {128, 128, 128, 0, 0, 256, -128, 224},
      {128, 128, 255, 255, 0, 256, 190, 336}, {128, 128, 255, 0, 0, 256, -192, 335},
      {128, 128, 0, 129, 0, 256, 0, 128},
  };
  for (const Case& c : cases) {
    const TuningParameters p = DeriveTuning(Settings(c.b, c.c, c.g, c.t));
    SCOPED_TRACE(testing::Message() << c.b << " " << c.c << " " << c.g << " " << c.t);
    EXPECT_EQ(p.boff, c.boff);
    EXPECT_EQ(p.gc, c.gc);
    EXPECT_EQ(p.ks, c.ks);
    EXPECT_EQ(p.kc, c.kc);
  }
}

// Y is unsigned and C signed, with Cr on even pixels and Cb on odd ones, so a tint mixes two
// neighbours. Y stops at its ends: 200 + 63 gives 255 and 50 - 64 gives 0. A C pushed below -128
// comes out as -127, though an unscaled -128 stays -128.
TEST(TuningArithmetic, RowsGetTheGainOffsetAndRotation) {
  struct Case {
    const char* what;
    int b, c, g, t;
    std::vector<int> in;  // Y, C, Y, C, ...
    std::vector<int> out;
  };
  // At tint 255 a Cr of 40 becomes 40 * 225/256 = 35 and adds 40 * 127/256 = 19 to Cb. A Cb of 40
  // alone gives Cr -19, not -20, because the product is rounded down before it is subtracted.
  const Case cases[] = {
      {"all at 128", 128, 128, 128, 128, {0, -128, 255, 127, 17, -1}, {0, -128, 255, 127, 17, -1}},
      {"brightness 255", 255, 128, 128, 128, {200, 50, 100, -30}, {255, 50, 163, -30}},
      {"brightness 0", 0, 128, 128, 128, {50, 50, 200, -30}, {0, 50, 136, -30}},
      {"contrast 0", 128, 0, 128, 128, {201, 0, 255, 0}, {100, 0, 127, 0}},
      {"gain 255",
       128,
       128,
       255,
       128,
       {9, 50, 8, 0, 7, 100, 6, -100},
       {9, 74, 8, 0, 7, 127, 6, -127}},
      {"gain 255 on Cr below", 128, 128, 255, 128, {9, -100, 8, 0}, {9, -127, 8, 0}},
      {"tint 255", 128, 128, 128, 255, {9, 40, 8, 0}, {9, 35, 8, 19}},
      {"tint 0", 128, 128, 128, 0, {9, 40, 8, 0}, {9, 35, 8, -20}},
      {"tint 255, Cb alone", 128, 128, 128, 255, {9, 0, 8, 40}, {9, -19, 8, 35}},
      // The last pixel's Cb is taken as 0.
      {"odd width, gain 255", 128, 128, 255, 128, {9, 10, 8, 20, 7, 50}, {9, 14, 8, 29, 7, 74}},
      {"odd width, tint 255", 128, 128, 128, 255, {9, 0, 8, 0, 7, 40}, {9, 0, 8, 0, 7, 35}},
      {"one pixel", 128, 0, 128, 0, {201, 40}, {100, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> row;
    for (int v : c.in) row.push_back(static_cast<uint8_t>(v));
    row.push_back(0xA5);  // past the row
    TuneRow(DeriveTuning(Settings(c.b, c.c, c.g, c.t)), row.data(),
            static_cast<int>(c.in.size() / 2));
    // Odd bytes are C and are read back signed, so 0x81 compares as -127; even bytes are Y and
    // stay unsigned.
    for (size_t i = 0; i < c.out.size(); ++i)
      EXPECT_EQ(i % 2 ? int(static_cast<int8_t>(row[i])) : int(row[i]), c.out[i]) << "byte " << i;
    EXPECT_EQ(row.back(), 0xA5) << "the row is not extended";
  }
}

// Components run from 0 to 15 here, and rounding can cost a step even with every setting at 128:
// {7, 3, 12} comes back as {7, 2, 12}.
TEST(TuningArithmetic, PreviewColoursAndLevels) {
  struct Case {
    const char* what;
    int b, c, g, t;
    PaletteEntry in;
    Rgb out;
  };
  const Case cases[] = {
      {"all at 128", 128, 128, 128, 128, {7, 3, 12, 0}, {7, 2, 12}},
      {"brightness 255", 255, 128, 128, 128, {15, 0, 0, 0}, {15, 3, 3}},
      {"contrast 0", 128, 0, 128, 128, {0, 0, 15, 0}, {0, 0, 14}},
      {"tint 255", 128, 128, 128, 255, {15, 0, 0, 0}, {15, 0, 5}},
      {"brightness 0 on black", 0, 128, 128, 128, {0, 0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PaletteEntry e = TunedEntry(DeriveTuning(Settings(c.b, c.c, c.g, c.t)), c.in);
    EXPECT_EQ((Rgb{e.r, e.g, e.b}), c.out) << c.what;
  }
  // For greys, 14 * 128/256 is 7 and 1 * 128/256 drops to 0. With brightness and contrast at 255,
  // level 0 rises to 3 and level 14 stops at 15. Colour gain and tint at 0 leave level 9 as it is.
  const TuningParameters contrast0 = DeriveTuning(Settings(128, 0, 128, 128));
  EXPECT_EQ(GreyPreviewLevel(contrast0, 14), 7);
  EXPECT_EQ(GreyPreviewLevel(contrast0, 1), 0);
  const TuningParameters bright = DeriveTuning(Settings(255, 255, 128, 128));
  EXPECT_EQ(GreyPreviewLevel(bright, 0), 3);
  EXPECT_EQ(GreyPreviewLevel(bright, 14), 15);
  EXPECT_EQ(GreyPreviewLevel(DeriveTuning(Settings(128, 128, 0, 0)), 9), 9);
}

// ---- The dialog --------------------------------------------------------------

// Keeps the palette, as well as the planes, at every press.
class PressMachine : public test::SnappingMachine {
 public:
  // The button state is saved before the base class reads on, so only the change from up to down
  // records a palette and a held button counts once. The dialog has not yet acted on that press,
  // so palettes[n] shows the effect of the presses before it.
  MouseRead ReadMouse() override {
    const bool wasHeld = held;
    const MouseRead r = SnappingMachine::ReadMouse();
    if (r.left && !wasHeld) palettes.push_back(palette);
    return r;
  }
  std::vector<std::array<Rgb, 16>> palettes;
};

// Different in every plane and neighbouring byte.
void Paint(test::FakeMachine& m) {
  // The pattern makes a strip put back at the wrong place or in the wrong plane show up when
  // screens are compared, which a plain fill would hide.
  for (int p = 0; p < kPlaneCount; ++p)
    for (int i = 0; i < kPlaneSize; ++i)
      m.Plane(0, p)[i] = static_cast<uint8_t>((i * 131 + p * 59) ^ (i >> 7));
}

using test::AsRgb;

// Colours of a picture's palette, each component different.
constexpr Palette kPicturePalette = {
    {15, 0, 0, 0},   {0, 0, 15, 0},   {7, 3, 12, 0},   {1, 2, 3, 0},    {4, 5, 6, 0}, {7, 8, 9, 0},
    {10, 11, 12, 0}, {13, 14, 15, 0}, {0, 15, 0, 0},   {3, 3, 3, 0},    {9, 1, 5, 0}, {2, 12, 7, 0},
    {6, 6, 0, 0},    {11, 4, 2, 0},   {14, 14, 14, 0}, {15, 15, 15, 0},
};

class TuningTest : public ::testing::Test {
 protected:
  TuningTest() {
    s.machine = &m;
    s.dos = &dos;
    Paint(m);
    LoadPalette(s, kGreyPalette);
    std::memcpy(s.colour.palette, kPicturePalette, sizeof(Palette));
    GivePicture(5, 3);
    dos.PutFile(s.workFiles[kPreviousImageFile], Bytes{1, 2, 3, 4});
  }
  // The previous size is set to 31 by 17, unlike any picture used here, so a test can tell whether
  // a run wrote it. appFlags is assigned, not added to, which also drops a pending swap.
  void GivePicture(int width, int height) {
    picture = Rows(width, height, 11);
    dos.PutFile(s.workFiles[kWorkImageFile], picture);
    s.image.width = static_cast<uint16_t>(width);
    s.image.height = static_cast<uint16_t>(height);
    s.image.rowLength = static_cast<uint16_t>(2 * width);
    s.image.previousWidth = 31;
    s.image.previousHeight = 17;
    s.appFlags = kPictureLoaded;
  }
  // Moves to the dialog point with the button up, then presses there.
  void QueuePress(int x, int y) {
    // Mouse input is relative, so the step is the target's screen position less the tracked one.
    // The first move to Cancel is 104 + 200 - 320 = -16 across and 60 + 174 - 200 = 34 down.
    m.Queue(0, 0, false, 2);
    QueueMove(left + x - px, top + y - py, false);
    m.Queue(0, 0, true, 2);
  }
  void QueueMove(int dx, int dy, bool held) {
    px += dx;
    py += dy;
    m.QueueMotion(dx, dy, held);
  }
  void QueueClick(int x, int y) {
    QueuePress(x, y);
    m.Queue(0, 0, false);
  }
  // A press at (x, y), `dx` pixels to the side with the button held, release.
  void QueueDrag(int x, int y, int dx) {
    QueuePress(x, y);
    QueueMove(dx, 0, true);
    m.Queue(0, 0, false);
  }
  void QueueCancel() { QueueClick(200, 174); }
  void QueueOk() { QueueClick(80, 174); }

  void Run() {
    // Leaving happens on the press itself, so exactly one queued entry, the release, must remain.
    // In tests that open the dialog repeatedly it stays in the queue ahead of the next opening's
    // input.
    Tuning(s);
    EXPECT_EQ(m.mouse.size(), 1u) << "the dialog ended at the last press, before its release";
  }
  // Every file but the screen save, which each opening writes anew.
  std::map<std::string, Bytes> Files() const {
    std::map<std::string, Bytes> out;
    for (const std::string& name : dos.FileNames())
      if (name != s.workFiles[kScreenSaveFile]) out[name] = dos.FileBytes(name);
    return out;
  }
  int PressedPixel(size_t press, int x, int y) const {
    const Screen& screen = m.presses.at(press);
    // Eight pixels share a byte with the leftmost in the top bit: dialog x 193 is screen x 297,
    // byte 37, bit 6. Each plane then supplies one bit of the colour number.
    const int at = (top + y) * kPlaneBytesPerRow + (left + x) / 8, bit = 7 - (left + x) % 8;
    int colour = 0;
    for (int p = 0; p < kPlaneCount; ++p) colour |= ((screen[p * kPlaneSize + at] >> bit) & 1) << p;
    return colour;
  }

  PressMachine m;
  test::MemoryDos dos;
  State s;
  Bytes picture;
  int px = 320, py = 200;
  int left = 104, top = 60;  // the dialog on the screen
};

TEST_F(TuningTest, DialogIsDrawnWithEverySliderAt128) {
  s.tuning = Settings(1, 2, 3, 4);  // each opening starts again from 128
  QueueCancel();
  Run();
  ASSERT_EQ(m.presses.size(), 1u);
  struct Case {
    int x, y, colour;
  };
  constexpr Case cases[] = {
      {0, 0, 0},     {277, 203, 0}, {200, 10, 15},                   // window and title bar
      {40, 164, 0},  {119, 183, 0}, {80, 178, 8},                    // OK button
      {158, 164, 0}, {237, 183, 0}, {220, 178, 8},                   // Cancel button
      {144, 42, 0},  {254, 57, 0},  {170, 44, 12},                   // Brightness slider
      {193, 50, 10}, {193, 80, 10}, {193, 110, 10}, {193, 140, 10},  // knobs at 144 + 16 + 32
      {110, 46, 14}, {133, 59, 14},                                  // beside the number
  };
  for (const Case& c : cases) EXPECT_EQ(PressedPixel(0, c.x, c.y), c.colour) << c.x << ", " << c.y;
  auto inked = [&](int x, int y, int width) {
    for (int r = y; r < y + 12; ++r)
      for (int col = x; col < x + width; ++col)
        if (PressedPixel(0, col, r) == 0) return true;
    return false;
  };
  EXPECT_TRUE(inked(50, 6, 8)) << "title";
  EXPECT_TRUE(inked(20, 134, 8)) << "Tint";
  EXPECT_TRUE(inked(70, 170, 8)) << "OK";
  EXPECT_TRUE(inked(176, 170, 8)) << "Cancel";
  for (int y : {44, 74, 104, 134})
    EXPECT_TRUE(inked(110, y, 8)) << "the number's hundreds at " << y;
}

TEST_F(TuningTest, RectanglesActInTheirOrder) {
  struct Case {
    int x, y;
    State::TuningSettings after;
  };
  // The points sit on the edges of the arrows, whose bounds are inclusive: 144 and 159 still step
  // down, 255 steps up and 256 does nothing. The sliders lie 30 rows apart, and row 147 is the
  // last of Tint's.
  const Case cases[] = {
      {144, 42, Settings(127, 128, 128, 128)},  {159, 57, Settings(127, 128, 128, 128)},
      {160, 50, Settings(128, 128, 128, 128)},  // between arrow and track
      {241, 42, Settings(129, 128, 128, 128)},  {255, 57, Settings(129, 128, 128, 128)},
      {256, 50, Settings(128, 128, 128, 128)},  {150, 72, Settings(128, 127, 128, 128)},
      {250, 87, Settings(128, 129, 128, 128)},  {144, 117, Settings(128, 128, 127, 128)},
      {241, 102, Settings(128, 128, 129, 128)}, {150, 147, Settings(128, 128, 128, 127)},
      {150, 148, Settings(128, 128, 128, 128)}, {250, 140, Settings(128, 128, 128, 129)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.x << ", " << c.y);
    QueueClick(c.x, c.y);
    QueueCancel();
    Run();
    EXPECT_EQ(s.tuning.brightness, c.after.brightness);
    EXPECT_EQ(s.tuning.contrast, c.after.contrast);
    EXPECT_EQ(s.tuning.colourGain, c.after.colourGain);
    EXPECT_EQ(s.tuning.tint, c.after.tint);
  }
}

TEST_F(TuningTest, DragsInTheTrackMoveFourPerPixel) {
  struct Case {
    int dx, value;
  };
  // The value moves by the drag's distance, not to the pressed point: 128 + 10 * 4 is 168, and a
  // press at x 170 without motion leaves 128. 288 and -32 stop at 255 and 0.
  constexpr Case cases[] = {{10, 168}, {40, 255}, {-40, 0}, {0, 128}};
  for (const Case& c : cases) {
    QueueDrag(170, 50, c.dx);
    QueueCancel();
    Run();
    EXPECT_EQ(s.tuning.brightness, c.value) << "dragged " << c.dx;
  }
}

// Entry 15 gets a colour no grey has, so a preview that wrote to it would show. Entry 13 becomes
// 13 * 128/256 = 6.5, rounded down to 6. The palette of the second press, on Cancel, is the one
// that carries the preview.
TEST_F(TuningTest, GreyPreviewWithContrast0ShowsLevel7InEntry14) {
  m.SetPaletteEntry(15, 1, 2, 3);
  const auto start = m.palette;
  QueueDrag(200, 80, -40);  // Contrast to 0
  QueueCancel();
  Run();
  ASSERT_EQ(m.palettes.size(), 2u);
  const std::array<Rgb, 16>& shown = m.palettes[1];
  EXPECT_EQ(shown[14], (Rgb{7, 7, 7}));
  EXPECT_EQ(shown[13], (Rgb{6, 6, 6}));
  EXPECT_EQ(shown[15], (Rgb{1, 2, 3})) << "entry 15 is not touched";
  EXPECT_EQ(m.palettes[0], start) << "no preview while first drawn";
  EXPECT_EQ(m.palette, AsRgb(kGreyPalette)) << "the start-up palette again";
}

// The picture's palette is the source of both the preview and the restore, so the preview may go
// only to the machine. Tuned values stored in s.colour.palette would come back at closing.
TEST_F(TuningTest, ColourPreviewTunesThePicturesPaletteAndLeavesItForTheRestore) {
  s.displayMode = 1;
  LoadPalette(s, s.colour.palette);
  QueueDrag(200, 140, 40);  // Tint to 255
  QueueCancel();
  Run();
  ASSERT_EQ(m.palettes.size(), 2u);
  EXPECT_EQ(m.palettes[1][0], (Rgb{15, 0, 5}));
  const TuningParameters p = DeriveTuning(Settings(128, 128, 128, 255));
  for (int k = 0; k < 16; ++k) {
    const PaletteEntry e = TunedEntry(p, kPicturePalette[k]);
    EXPECT_EQ(m.palettes[1][k], (Rgb{e.r, e.g, e.b})) << "entry " << k;
  }
  EXPECT_EQ(AsRgb(s.colour.palette), AsRgb(kPicturePalette));
  EXPECT_EQ(m.palette, AsRgb(kPicturePalette));
}

TEST_F(TuningTest, OptionNTurnsThePreviewOff) {
  s.option = 'N';
  for (uint8_t mode : {0, 1}) {
    s.displayMode = mode;
    LoadPalette(s, mode ? s.colour.palette : kAlternativePalette);
    const auto before = m.palette;
    QueueDrag(200, 50, 20);
    QueueDrag(200, 80, -20);
    QueueCancel();
    Run();
    for (const auto& shown : m.palettes) EXPECT_EQ(shown, before) << "mode " << int(mode);
    EXPECT_EQ(m.palette, before);
    // The recorded palettes of this mode would otherwise be compared with the other mode's
    // starting palette.
    m.palettes.clear();
  }
}

TEST_F(TuningTest, CancelAndCloseBoxLeaveEverythingAsItWas) {
  struct Case {
    const char* what;
    uint8_t mode;
    int x, y;
  };
  constexpr Case cases[] = {
      {"Cancel", 0, 200, 174},
      {"close box", 0, 10, 10},
      {"Cancel", 1, 158, 164},
      {"close box", 1, 19, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " in mode " << int(c.mode));
    s.displayMode = c.mode;
    LoadPalette(s, c.mode ? s.colour.palette : kGreyPalette);
    const auto palette = m.palette;
    const Screen screen = m.Snap();
    const auto files = Files();
    const uint16_t flags = s.appFlags;
    QueueDrag(170, 50, 30);
    QueueClick(250, 110);
    QueueClick(c.x, c.y);
    Run();
    // The last recorded palette belongs to the press that leaves the dialog, taken before the
    // restore. This keeps the comparison below from passing merely because nothing had changed.
    EXPECT_NE(m.palettes.back(), palette) << "the preview was shown";
    EXPECT_EQ(m.palette, palette);
    EXPECT_EQ(m.Snap(), screen);
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(s.appFlags, flags);
    EXPECT_EQ(s.image.width, 5);
    EXPECT_EQ(s.image.previousWidth, 31);
    EXPECT_EQ(s.image.previousHeight, 17);
    EXPECT_EQ(s.frame, &s.mainFrame);
    EXPECT_EQ(dos.OpenHandles(), 0);
  }
}

// The previous-image file held four other bytes and the previous size was 31 by 17, so both
// matches prove that OK wrote them even though no pixel value changes.
TEST_F(TuningTest, OkWithEverythingAt128WritesTheSamePictureAndSwaps) {
  const Screen screen = m.Snap();
  QueueOk();
  Run();
  EXPECT_EQ(dos.FileBytes(s.workFiles[kPreviousImageFile]), picture);
  EXPECT_EQ(dos.FileBytes(s.workFiles[kWorkImageFile]), picture);
  EXPECT_TRUE(AnyFlag(s, kSwapPending));
  EXPECT_EQ(s.image.previousWidth, 5);
  EXPECT_EQ(s.image.previousHeight, 3);
  EXPECT_EQ(m.Snap(), screen);
  EXPECT_EQ(m.palette, AsRgb(kGreyPalette));
  EXPECT_EQ(dos.OpenHandles(), 0);
}

// Contrast to 0 by a drag, Brightness and Color Gain one step up each
// (offset 0, gain 257: every colour difference a little further out).
TEST_F(TuningTest, OkAppliesTheSettingsToEveryPixel) {
  GivePicture(7, 20);
  // Stepping by 37 over 140 pixels gives C every odd byte value, so both signs are covered.
  // Rounding down at 257/256 leaves 0 to 127 alone and takes negative values one lower: -37
  // becomes -37.14 and then -38.
  for (size_t i = 1; i < picture.size(); i += 2) picture[i] = static_cast<uint8_t>(i * 37);
  dos.PutFile(s.workFiles[kWorkImageFile], picture);
  QueueDrag(200, 80, -40);
  QueueClick(250, 50);
  QueueClick(250, 110);
  QueueOk();
  Run();
  Bytes expected = picture;
  for (size_t i = 0; i < expected.size(); i += 2) {
    expected[i] = static_cast<uint8_t>(expected[i] / 2);
    const double c = std::floor(static_cast<int8_t>(expected[i + 1]) * 257 / 256.0);
    expected[i + 1] = static_cast<uint8_t>(static_cast<int>(c < -128 ? -127 : (c > 127 ? 127 : c)));
  }
  EXPECT_EQ(dos.FileBytes(s.workFiles[kPreviousImageFile]), expected);
  EXPECT_EQ(dos.FileBytes(s.workFiles[kWorkImageFile]), picture);
  EXPECT_TRUE(AnyFlag(s, kSwapPending));
  EXPECT_EQ(s.image.previousWidth, 7);
  EXPECT_EQ(s.image.previousHeight, 20);
  EXPECT_EQ(s.image.width, 7) << "the swap is the menu's";
  EXPECT_EQ(m.palette, AsRgb(kGreyPalette));
}

TEST_F(TuningTest, MovedDialogIsDrawnAgainWithItsValues) {
  const Screen screen = m.Snap();
  QueueDrag(170, 50, 10);  // Brightness 168
  QueuePress(100, 10);     // the title bar, 20 right and 10 down
  QueueMove(20, 10, true);
  m.Queue(0, 0, false);
  // The corner changes only after the title bar drag is queued, so that press still aims at the
  // old place and the later click and pixel reads at the new one.
  left += 20;
  top += 10;
  QueueClick(10, 10);  // the close box at the new place
  Run();
  ASSERT_EQ(m.presses.size(), 3u);
  // At the last press, the knob at 144 + 16 + 168 / 4 of the moved dialog.
  const int knob = 144 + 16 + 168 / 4;
  // The knob's edge is at 202 and its highlight at 203. Ten pixels left, at 192, is where the knob
  // for 128 would stand; track colour there shows that the redraw used 168.
  EXPECT_EQ(PressedPixel(2, knob + 1, 50), 10);
  EXPECT_EQ(PressedPixel(2, knob - 10, 50), 12);
  EXPECT_EQ(PressedPixel(2, 0, 0), 0) << "the window's corner";
  EXPECT_EQ(m.palettes[2], m.palettes[1]) << "the move keeps the preview and runs no change action";
  EXPECT_EQ(s.tuning.brightness, 168);
  EXPECT_EQ(m.Snap(), screen);
}

}  // namespace
}  // namespace lmr
