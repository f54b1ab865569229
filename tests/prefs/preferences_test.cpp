#include "prefs/preferences.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "data/startup.h"
#include "tests/edit/size_fixture.h"

namespace lmr {
namespace {

// Dialog points, the dialog standing at screen (104, 60).
struct At {
  int x, y;
};
constexpr At kOk{230, 52};
constexpr At kCancel{230, 84};
constexpr At kCloseBox{10, 10};
constexpr At kBlackAndWhite{40, 60};
constexpr At kSixteenColours{40, 80};
constexpr At kSaverOn{40, 130};
constexpr At kSaverOff{40, 150};
constexpr At kTimeField{180, 150};
constexpr At kTitleBar{150, 10};

// A palette that is neither grey nor the picture's.
constexpr Palette kMarked = {
    {1, 2, 3, 0}, {4, 5, 6, 0},  {7, 8, 9, 0},    {10, 11, 12, 0}, {13, 14, 15, 0}, {0, 1, 2, 0},
    {3, 4, 5, 0}, {6, 7, 8, 0},  {9, 10, 11, 0},  {12, 13, 14, 0}, {15, 0, 1, 0},   {2, 3, 4, 0},
    {5, 6, 7, 0}, {8, 9, 10, 0}, {11, 12, 13, 0}, {14, 15, 0, 0},
};

class PreferencesTest : public test::edit::SizeFixture {
 protected:
  PreferencesTest() {
    Give(12, 9, test::edit::Rows(12, 9, 3));
    // A screen that every pixel of the dialog's area differs from.
    for (int p = 0; p < kPlaneCount; ++p)
      for (int i = 0; i < kPlaneSize; ++i) m.Plane(0, p)[i] = static_cast<uint8_t>(i * 7 + p * 29);
    LoadPalette(s, kMarked);
  }

  void ClickAt(At a) { Click(a.x, a.y); }
  bool changed = false;  // what the last Preferences gave
  void Settings(uint8_t mode, uint8_t on, uint16_t delay) {
    s.displayMode = mode;
    s.saverOn = on;
    s.saverDelay = delay;
  }
  void ExpectSettings(uint8_t mode, uint8_t on, uint16_t delay) {
    EXPECT_EQ(s.displayMode, mode);
    EXPECT_EQ(s.saverOn, on);
    EXPECT_EQ(s.saverDelay, delay);
  }
  // Presses the title bar and lets go after one move by (dx, dy).
  void QueueTitleDrag(int dx, int dy) {
    ClickAt(kTitleBar);
    m.mouse.pop_back();  // the release: the button stays down for the drag
    m.Queue(dx, dy, true);
    m.Queue(0, 0, false);
    px += dx;
    py += dy;
  }
  // Whether the radio button's icon at dialog (x, y) shows its dot, at the
  // last press, with the dialog's corner at (left, top).
  bool DotAt(int x, int y, int left = 104, int top = 60) const {
    const int dot = test::edit::PixelOf(LastPress(), left + x + 3, top + y + 3);
    const int ring = test::edit::PixelOf(LastPress(), left + x + 3, top + y);
    EXPECT_EQ(ring, 0) << "the ring at " << x << ", " << y;
    return dot == 0;
  }
};

TEST_F(PreferencesTest, OkMakesTheWorkingCopiesTheSettings) {
  struct Case {
    const char* what;
    uint8_t mode, on;  // before
    std::vector<At> clicks;
    const char* typed;  // into the time field after the clicks, or null
    uint8_t wantMode, wantOn;
    uint16_t wantDelay;
    bool fileChosen;
  };
  const Case cases[] = {
      {"nothing changed", 0, 1, {}, nullptr, 0, 1, 5, false},
      {"to 16 Color", 0, 1, {kSixteenColours}, nullptr, 1, 1, 5, true},
      {"back to B/W Minute", 1, 1, {kBlackAndWhite}, nullptr, 0, 1, 5, true},
      {"there and back", 0, 1, {kSixteenColours, kBlackAndWhite}, nullptr, 0, 1, 5, false},
      {"16 Color chosen again", 1, 1, {kSixteenColours}, nullptr, 1, 1, 5, false},
      {"saver off", 0, 1, {kSaverOff}, nullptr, 0, 0, 5, false},
      {"saver on again", 1, 0, {kSaverOn}, nullptr, 1, 1, 5, false},
      {"a time typed", 0, 1, {}, "12", 0, 1, 12, false},
      {"leading zeros", 0, 1, {}, "007", 0, 1, 7, false},
      {"the longest time", 0, 1, {}, "9999", 0, 1, 9999, false},
      {"0 keeps the time", 0, 1, {}, "0", 0, 1, 5, false},
      {"Enter at once keeps the time", 0, 1, {}, "", 0, 1, 5, false},
      {"all three", 0, 1, {kSaverOff, kSixteenColours}, "30", 1, 0, 30, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings(c.mode, c.on, 5);
    s.appFlags = kPictureLoaded;
    s.colour.built = true;
    LoadPalette(s, kMarked);
    for (At a : c.clicks) ClickAt(a);
    if (c.typed) {
      ClickAt(kTimeField);
      Type(c.typed);
    }
    ClickAt(kOk);
    changed = Preferences(s);
    ExpectSettings(c.wantMode, c.wantOn, c.wantDelay);
    EXPECT_EQ(changed, c.fileChosen);
    // "B/W Minute" after OK: the grey palette and the colour table to be
    // made anew; "16 Color" leaves both to the redraw.
    EXPECT_EQ(m.palette, test::AsRgb(c.wantMode == 0 ? kGreyPalette : kMarked));
    EXPECT_EQ(s.colour.built, c.wantMode != 0);
    EXPECT_EQ(s.frame, &s.mainFrame);
    EXPECT_TRUE(dos.keys.empty());
  }
}

TEST_F(PreferencesTest, CancelAndTheCloseBoxDropTheCopies) {
  struct Case {
    const char* what;
    At end;
  };
  constexpr Case cases[] = {{"Cancel", kCancel}, {"close box", kCloseBox}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings(0, 1, 5);
    s.appFlags = kPictureLoaded;
    s.colour.built = true;
    const test::Screen screen = m.Snap();
    ClickAt(kSixteenColours);
    ClickAt(kSaverOff);
    ClickAt(kTimeField);
    Type("42");
    ClickAt(c.end);
    changed = Preferences(s);
    ExpectSettings(0, 1, 5);
    EXPECT_EQ(s.appFlags, kPictureLoaded);
    EXPECT_EQ(m.palette, test::AsRgb(kMarked));
    EXPECT_TRUE(s.colour.built);
    EXPECT_TRUE(m.Snap() == screen) << "the screen beneath the dialog is back";
    EXPECT_EQ(s.frame, &s.mainFrame);
  }
}

TEST_F(PreferencesTest, RadioButtonsShowTheWorkingCopies) {
  struct Case {
    const char* what;
    uint8_t mode, on;
    std::vector<At> clicks;
    bool dots[4];  // "B/W Minute", "16 Color", "On", "Off"
  };
  const Case cases[] = {
      {"as at start-up", 0, 1, {}, {true, false, true, false}},
      {"as set before", 1, 0, {}, {false, true, false, true}},
      {"16 Color chosen", 0, 1, {kSixteenColours}, {false, true, true, false}},
      {"Off chosen", 0, 1, {kSaverOff}, {true, false, false, true}},
      {"both, On again", 0, 1, {kSixteenColours, kSaverOff, kSaverOn}, {false, true, true, false}},
      {"beside the buttons", 0, 1, {{47, 80}, {40, 140}}, {true, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings(c.mode, c.on, 5);
    for (At a : c.clicks) ClickAt(a);
    ClickAt(kCancel);
    changed = Preferences(s);
    EXPECT_EQ(DotAt(36, 56), c.dots[0]);
    EXPECT_EQ(DotAt(36, 76), c.dots[1]);
    EXPECT_EQ(DotAt(36, 126), c.dots[2]);
    EXPECT_EQ(DotAt(36, 146), c.dots[3]);
  }
}

TEST_F(PreferencesTest, TimeFieldShowsTheDigitsAsTypedOrTheTimeKept) {
  struct Case {
    const char* what;
    uint16_t delay;
    std::vector<std::string> typed;  // one entry each
    const char* shown;               // the field at the press of OK
    uint16_t wantDelay;
  };
  const Case cases[] = {
      {"the time at opening", 5, {}, "   5", 5},
      {"a longer time at opening", 120, {}, " 120", 120},
      {"typed", 5, {"12"}, "  12", 12},
      {"as typed, leading zeros too", 5, {"007"}, " 007", 7},
      {"0 puts the time back", 5, {"0"}, "   5", 5},
      {"Enter at once puts it back", 240, {""}, " 240", 240},
      {"0 after a time typed keeps that one", 5, {"3", "0"}, "   3", 3},
      {"a fifth digit ignored", 5, {"12345"}, "1234", 1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings(0, 1, c.delay);
    for (const std::string& t : c.typed) {
      ClickAt(kTimeField);
      Type(t);
    }
    ClickAt(kOk);
    changed = Preferences(s);
    EXPECT_EQ(Field(166, 145), FieldWith(c.shown));
    EXPECT_EQ(s.saverDelay, c.wantDelay);
  }
}

TEST_F(PreferencesTest, MovedDialogIsDrawnAgainWithTheWorkingCopies) {
  Settings(0, 1, 5);
  const test::Screen screen = m.Snap();
  ClickAt(kSixteenColours);
  ClickAt(kTimeField);
  Type("0077");
  QueueTitleDrag(40, 30);
  // At the new place, 40 right and 30 down.
  Click(kOk.x + 40, kOk.y + 30);
  changed = Preferences(s);
  EXPECT_FALSE(DotAt(36, 56, 144, 90));
  EXPECT_TRUE(DotAt(36, 76, 144, 90));
  EXPECT_TRUE(DotAt(36, 126, 144, 90));
  EXPECT_EQ(test::edit::DialogArea(LastPress(), 40 + 166, 30 + 145, 32, 12), FieldWith("  77"))
      << "the working time as four characters";
  ExpectSettings(1, 1, 77);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(m.Snap() == screen) << "both places are put back";
  EXPECT_EQ(s.frame, &s.mainFrame);
}

TEST_F(PreferencesTest, DrawsTheDialogAsTabled) {
  ClickAt(kCancel);
  changed = Preferences(s);
  struct Pixel {
    int x, y, colour;
  };
  // The display-mode group: a gap for its heading, the bottom right corner
  // left open; the saver group likewise; the time field's outline, OK and
  // Cancel; the cleared radio areas and the title bar.
  constexpr Pixel pixels[] = {
      {20, 40, 0},    {25, 40, 0},   {26, 40, 14},  {129, 40, 14}, {130, 40, 0},  {179, 40, 0},
      {180, 40, 0},   {180, 95, 0},  {180, 96, 14}, {179, 96, 0},  {20, 95, 0},   {20, 96, 0},
      {20, 110, 0},   {26, 110, 14}, {130, 110, 0}, {259, 110, 0}, {260, 110, 0}, {260, 165, 0},
      {260, 166, 14}, {259, 166, 0}, {20, 166, 0},  {160, 140, 0}, {199, 160, 0}, {200, 140, 14},
      {200, 40, 0},   {259, 63, 0},  {210, 45, 8},  {200, 72, 0},  {259, 95, 0},  {205, 76, 8},
      {34, 54, 14},   {43, 93, 14},  {30, 10, 15},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(AtLastPress(p.x, p.y), p.colour) << p.x << ", " << p.y;
}

}  // namespace
}  // namespace lmr
