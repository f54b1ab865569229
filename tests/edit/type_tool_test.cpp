// The Type Tool's dialog: the colour it keeps from one opening to the next
// and shows through palette entry 13, the typing it shares with the file
// dialog, its rectangles, its move, and the bitmap OK makes.
#include "edit/type_tool.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "data/font.h"
#include "data/startup.h"
#include "tests/support/memory_dos.h"
#include "tests/support/snapping_machine.h"
#include "ui/draw.h"
#include "ui/slider.h"

namespace lmr {
namespace {

using test::Screen;
using Rgb = std::array<uint8_t, 3>;
using Colours = std::array<Rgb, 16>;

// Keeps the palette, as well as the planes, at every press.
class PressMachine : public test::SnappingMachine {
 public:
  // Saving the button state before the base call leaves one record for each press, however many
  // reads it is held for, and the palette recorded is the one before the dialog reacts.
  MouseRead ReadMouse() override {
    const bool wasHeld = held;
    const MouseRead r = SnappingMachine::ReadMouse();
    if (r.left && !wasHeld) palettes.push_back(palette);
    return r;
  }
  std::vector<Colours> palettes;
};

// Notes how many mouse reads had been made at each key read.
class WatchingDos : public test::MemoryDos {
 public:
  // The count is noted before the key is taken, so two equal counts mean that no mouse read came
  // between those two keys. Without a machine nothing is noted; the fixture sets it in its
  // constructor.
  uint8_t ReadKey() override {
    if (machine) readsAtKeys.push_back(machine->mouseReads);
    return MemoryDos::ReadKey();
  }
  test::FakeMachine* machine = nullptr;
  std::vector<long> readsAtKeys;
};

// Different in every plane and neighbouring byte.
void Paint(test::FakeMachine& m) {
  for (int p = 0; p < kPlaneCount; ++p)
    for (int i = 0; i < kPlaneSize; ++i)
      m.Plane(0, p)[i] = static_cast<uint8_t>((i * 131 + p * 59) ^ (i >> 7));
}

using test::AsRgb;

// Entry 13 is {11, 4, 2}, unlike the sample's first colour {0, 8, 0}, so a missing restore shows
// in colour mode too.
constexpr Palette kPicturePalette = {
    {15, 0, 0, 0},   {0, 0, 15, 0},   {7, 3, 12, 0},   {1, 2, 3, 0},    {4, 5, 6, 0}, {7, 8, 9, 0},
    {10, 11, 12, 0}, {13, 14, 15, 0}, {0, 15, 0, 0},   {3, 3, 3, 0},    {9, 1, 5, 0}, {2, 12, 7, 0},
    {6, 6, 0, 0},    {11, 4, 2, 0},   {14, 14, 14, 0}, {15, 15, 15, 0},
};

// Dialog points.
constexpr int kSliderYs[] = {66, 92, 118};  // red, green, blue
struct DialogPoint {
  int x, y;
};
constexpr DialogPoint kField{150, 40};
constexpr DialogPoint kOk{100, 164};
constexpr DialogPoint kCancel{250, 164};
constexpr DialogPoint kCloseBox{10, 10};
// Down, Track and Up aim 8 rows below a slider's top, inside its 16 rows. For red that is row 74
// of 66 to 81, with x in 234 to 249, 250 to 329 and 330 to 345.
constexpr DialogPoint Down(int slider) { return {240, kSliderYs[slider] + 8}; }
constexpr DialogPoint Track(int slider) { return {290, kSliderYs[slider] + 8}; }
constexpr DialogPoint Up(int slider) { return {338, kSliderYs[slider] + 8}; }

// Drives the dialog by queued mouse moves and keys. The state lives through several runs within a
// test, so colours carry over from one opening to the next, and recorded presses and palettes keep
// adding up, which the indices in the tests rely on.
class TypeToolTest : public ::testing::Test {
 protected:
  TypeToolTest() {
    s.machine = &m;
    s.dos = &dos;
    dos.machine = &m;
    Paint(m);
    LoadPalette(s, kGreyPalette);
    std::memcpy(s.colour.palette, kPicturePalette, sizeof(Palette));
    s.appFlags = kPictureLoaded;
    // A leftover name in the buffer that the typed text shares, so an opening that failed to start
    // empty would show it.
    std::strcpy(s.image.chosenFileName, "OLD.ZPX");
  }

  // Moves to the dialog point with the button up, then presses there.
  void QueuePress(DialogPoint p) {
    m.Queue(0, 0, false, 2);
    QueueMove(left + p.x - px, top + p.y - py, false);
    m.Queue(0, 0, true, 2);
  }
  void QueueMove(int dx, int dy, bool held) {
    px += dx;
    py += dy;
    m.QueueMotion(dx, dy, held);
  }
  void QueueClick(DialogPoint p) {
    QueuePress(p);
    m.Queue(0, 0, false);
  }
  // A press, `dx` pixels to the side with the button held, release.
  void QueueDrag(DialogPoint p, int dx) {
    QueuePress(p);
    QueueMove(dx, 0, true);
    m.Queue(0, 0, false);
  }
  // A press on the text field and the keys its entry will read.
  void QueueEntry(const std::vector<uint8_t>& keys) {
    // Mouse input and keys wait in separate queues, so the click must come in the same order among
    // the clicks as its keys among the keys. Each entry has to end in '\r', which is what ends the
    // typing.
    QueueClick(kField);
    dos.keys.insert(dos.keys.end(), keys.begin(), keys.end());
  }
  void QueueEntry(const std::string& keys) {
    QueueEntry(std::vector<uint8_t>(keys.begin(), keys.end()));
  }

  void Run() {
    TypeTool(s);
    EXPECT_EQ(m.mouse.size(), 1u) << "the dialog ended at the last press, before its release";
    EXPECT_TRUE(dos.keys.empty()) << "every key was read";
    // The unread release is dropped and the tracked position is taken from the program's own
    // pointer, so the next opening's relative moves start from where that pointer really is.
    m.mouse.clear();
    px = s.pointer.x;
    py = s.pointer.y;
  }

  // Uses the dialog's corner as it is at the time of the call, so after a move only presses made
  // at the new place can be read.
  int PressedPixel(size_t press, int x, int y) const {
    const Screen& screen = m.presses.at(press);
    const int at = (top + y) * kPlaneBytesPerRow + (left + x) / 8, bit = 7 - (left + x) % 8;
    int colour = 0;
    for (int p = 0; p < kPlaneCount; ++p) colour |= ((screen[p * kPlaneSize + at] >> bit) & 1) << p;
    return colour;
  }

  // The area (x, y) `width` x 12 at a press shows `text` in colour 0 on
  // colour 14, nothing else: glyph rows 0 to 11, 8 pixels a character.
  void ExpectText(size_t press, int x, int y, int width, const std::string& text) {
    // Counts mismatches to give one failure instead of one for each pixel. Cells past the end of
    // the text must be plain background, so leftover characters are caught as well.
    int wrong = 0;
    for (int r = 0; r < 12; ++r)
      for (int col = 0; col < width; ++col) {
        const size_t j = static_cast<size_t>(col / 8);
        const bool ink =
            j < text.size() && (kFont[static_cast<uint8_t>(text[j]) - 32][r] >> (7 - col % 8) & 1);
        wrong += PressedPixel(press, x + col, y + r) != (ink ? 0 : 14);
      }
    EXPECT_EQ(wrong, 0) << "'" << text << "' at " << x << ", " << y;
  }
  // The three sliders' numbers and knobs at a press.
  void ExpectSliders(size_t press, std::array<int, 3> values) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(testing::Message() << "slider " << i << " at " << values[i]);
      char number[4];
      SliderText(values[i], number);
      ExpectText(press, 200, kSliderYs[i] + 2, 24, number);
      // Four values share a knob position: 0 gives 250, 127 gives 281, 128 gives 282 and 255 gives
      // 313.
      const int knob = 234 + 16 + values[i] / 4;
      EXPECT_EQ(PressedPixel(press, knob, kSliderYs[i] + 8), 0) << "the knob's edge";
      EXPECT_EQ(PressedPixel(press, knob + 1, kSliderYs[i] + 8), 10) << "the knob's highlight";
    }
  }
  // The field's inside holds the text and no cursor.
  void ExpectField(size_t press, const std::string& text) {
    // Twenty characters take 160 of the 162 pixels. The loop below then checks the margin between
    // the text area and the frame, and its ASSERT leaves this helper at the first wrong pixel.
    ExpectText(press, 103, 34, 162, text);
    for (int y = 31; y < 49; ++y)
      for (int x = 101; x < 265; ++x)
        if (y < 34 || y >= 46 || x < 103) {
          ASSERT_EQ(PressedPixel(press, x, y), 14) << x << ", " << y;
        }
  }

  std::string Typed() const { return std::string(s.image.chosenFileName, s.text.length); }

  PressMachine m;
  WatchingDos dos;
  State s;
  int px = 320, py = 200;
  int left = 104, top = 60;  // the dialog on the screen
};

TEST_F(TypeToolTest, FirstOpeningShowsTheStartColourAndTheNextOneTheValuesLeft) {
  QueueClick(kCancel);
  Run();
  ASSERT_EQ(m.presses.size(), 1u);
  EXPECT_EQ(m.palettes[0][13], (Rgb{0, 8, 0})) << "the sample in (0, 8, 0)";
  ExpectSliders(0, {0, 128, 0});
  EXPECT_EQ(m.palette, AsRgb(kGreyPalette)) << "entry 13 restored";

  // The first run recorded palette 0, so these four presses are 1 to 4. Palette 2, at the second
  // press, shows red 40 / 16 = 2. Blue 1 / 16 is still 0, and by palette 4 green 127 / 16 has
  // dropped from 8 to 7.
  QueueDrag(Track(0), 10);  // red 40
  QueueClick(Up(2));        // blue 1
  QueueClick(Down(1));      // green 127
  QueueClick(kCancel);
  Run();
  ASSERT_EQ(m.palettes.size(), 5u);
  EXPECT_EQ(m.palettes[2][13], (Rgb{2, 8, 0})) << "the sample follows each change";
  EXPECT_EQ(m.palettes[4][13], (Rgb{2, 7, 0}));
  EXPECT_EQ(m.palette, AsRgb(kGreyPalette));

  QueueClick(kCancel);
  Run();
  ASSERT_EQ(m.palettes.size(), 6u);
  EXPECT_EQ(m.palettes[5][13], (Rgb{2, 7, 0}));
  ExpectSliders(5, {40, 127, 1});
  EXPECT_EQ(s.text.red, 40);
  EXPECT_EQ(s.text.green, 127);
  EXPECT_EQ(s.text.blue, 1);
}

TEST_F(TypeToolTest, DialogIsDrawnWithItsOutlinesButtonsAndLabels) {
  QueueClick(kCloseBox);  // the pointer stands there at the press
  Run();
  struct Case {
    int x, y, colour;
  };
  constexpr Case cases[] = {
      {0, 0, 0},     {371, 193, 0}, {300, 10, 15},                 // window, title bar
      {100, 30, 0},  {265, 49, 0},  {150, 40, 14},                 // text field
      {288, 28, 0},  {353, 51, 0},  {290, 30, 0},   {351, 49, 0},  // the sample's frames
      {289, 40, 14}, {70, 60, 0},   {149, 79, 0},   {70, 90, 0},   // font and style boxes
      {70, 120, 0},  {99, 139, 0},  {100, 130, 14},                // size box
      {170, 60, 0},  {351, 139, 0}, {175, 130, 14},                // colour group
      {60, 154, 0},  {159, 173, 0}, {80, 168, 8},                  // OK
      {212, 154, 0}, {311, 173, 0}, {300, 168, 8},                 // Cancel
      {234, 66, 0},  {344, 81, 0},  {270, 74, 12},                 // red slider
  };
  for (const Case& c : cases) EXPECT_EQ(PressedPixel(0, c.x, c.y), c.colour) << c.x << ", " << c.y;
  struct Label {
    int x, y;
    const char* text;
    int colour;
  };
  constexpr Label labels[] = {
      {60, 34, "Text", 0},        {20, 64, "Font", 0},      {76, 64, "Fixedsys", 0},
      {20, 94, "Style", 0},       {76, 94, "Plane", 0},     {20, 124, "Size", 0},
      {76, 124, "16  points", 0}, {180, 68, "R=", 0},       {180, 94, "G=", 0},
      {180, 120, "B=", 0},        {296, 34, "ABCabc", 13},  {100, 160, "OK", 0},
      {240, 160, "Cancel", 0},    {140, 6, "Type Tool", 0},
  };
  // Only the set bits of the glyphs are compared, since the labels stand on different backgrounds.
  // The count of inked pixels keeps a label with no set bits from passing unseen.
  for (const Label& l : labels) {
    int inked = 0, wrong = 0;
    for (int r = 0; r < 12; ++r)
      for (int col = 0; col < 8 * static_cast<int>(std::strlen(l.text)); ++col) {
        const char ch = l.text[col / 8];
        if (kFont[ch - 32][r] >> (7 - col % 8) & 1) {
          ++inked;
          wrong += PressedPixel(0, l.x + col, l.y + r) != l.colour;
        }
      }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(wrong, 0) << l.text;
  }
  ExpectField(0, "");
}

// Each opening starts with no text, whatever ChosenFileName holds; each
// press on the field starts the text anew.
TEST_F(TypeToolTest, KeysMakeTheTextAsTheFileDialogTypesANameAndOkMakesItsBitmap) {
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  struct Case {
    const char* what;
    std::vector<std::string> entries;  // one press on the field each
    std::string text;
  };
  // Accepted characters run from the space to '~', the text holds at most 20, and Backspace
  // removes one if there is one. "ABC", two Backspaces and X therefore leave "AX". Ignored keys
  // are still read, as Run checks that none is left.
  const Case cases[] = {
      {"as typed, no case changed", {"Hi, World $~\r"}, "Hi, World $~"},
      {"the 21st key ignored", {twenty + "UV\r"}, twenty},
      {"Backspace at 0 ignored", {"\b\bQ\r"}, "Q"},
      {"Backspace takes back", {"ABC\b\bX\r"}, "AX"},
      {"Escape and other control keys ignored", {std::string("A\x1b\tB\x80\xff") + "\r"}, "AB"},
      {"a second press starts anew", {"ABCDEF\r", "XY\r"}, "XY"},
      {"a second press left empty", {"ABC\r", "\r"}, ""},
      {"Enter at once", {"\r"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.presses.clear();
    // OK with text adds kTextPlacePending, which would otherwise carry over into the next case and
    // spoil its exact comparison of the flags.
    s.appFlags = kPictureLoaded;
    for (const std::string& keys : c.entries) QueueEntry(keys);
    QueueClick(kOk);
    Run();
    EXPECT_EQ(s.text.length, c.text.size());
    EXPECT_EQ(Typed(), c.text);
    EXPECT_EQ(s.image.chosenFileName[c.text.size()], '\0') << "ChosenFileName holds the text";
    ExpectField(m.presses.size() - 1, c.text);
    EXPECT_EQ(s.appFlags, c.text.empty() ? kPictureLoaded : kPictureLoaded | kTextPlacePending)
        << "FileChosen untouched, TextEntryActive cleared";
  }
}

TEST_F(TypeToolTest, TheMouseIsNotReadWhileTextIsTyped) {
  QueueEntry("ABC\r");
  QueueClick(Up(0));  // after Enter: taken
  QueueEntry("DE\r");
  QueueClick(kOk);
  Run();
  // "ABC" and Enter are reads 0 to 3, "DE" and Enter reads 4 to 6. Equal counts at both ends of an
  // entry cover the keys between them, because the count only grows.
  ASSERT_EQ(dos.readsAtKeys.size(), 7u);
  EXPECT_EQ(dos.readsAtKeys[0], dos.readsAtKeys[3]) << "no mouse read from the first key to Enter";
  EXPECT_EQ(dos.readsAtKeys[4], dos.readsAtKeys[6]);
  EXPECT_GT(dos.readsAtKeys[4], dos.readsAtKeys[3]) << "the slider's press between the entries";
  EXPECT_EQ(s.text.red, 1);
  EXPECT_EQ(Typed(), "DE");
}

// The rectangles as tabled: the slider's three meet edge to edge.
TEST_F(TypeToolTest, RectanglesActInTheirOrder) {
  struct Case {
    int x, y;
    std::array<int, 3> after;  // red, green, blue from 10, 128, 250
  };
  // On the track, at 250 and 329, a press without motion changes nothing, while 249 and 330
  // already belong to the arrows. Columns 233 and 346 and rows 82 and 134 lie just outside.
  constexpr Case cases[] = {
      {234, 66, {9, 128, 250}},   {249, 81, {9, 128, 250}},   {250, 66, {10, 128, 250}},
      {329, 81, {10, 128, 250}},  {330, 66, {11, 128, 250}},  {345, 81, {11, 128, 250}},
      {346, 70, {10, 128, 250}},  {233, 70, {10, 128, 250}},  {240, 82, {10, 128, 250}},
      {234, 92, {10, 127, 250}},  {340, 107, {10, 129, 250}}, {240, 118, {10, 128, 249}},
      {345, 133, {10, 128, 251}}, {345, 134, {10, 128, 250}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "press at " << c.x << ", " << c.y);
    // The dialog keeps its colours between openings, so they are set again for each case. Three
    // different values show which slider a press reached.
    s.text.red = 10;
    s.text.green = 128;
    s.text.blue = 250;
    QueueClick({c.x, c.y});
    QueueClick(kCancel);
    Run();
    EXPECT_EQ((std::array<int, 3>{s.text.red, s.text.green, s.text.blue}), c.after);
  }
}

// A step up from 255 or down from 0 must stay put, not wrap to the other end.
TEST_F(TypeToolTest, SlidersStopAtTheirEnds) {
  s.text.red = 255;
  s.text.blue = 0;
  QueueClick(Up(0));
  QueueClick(Down(2));
  QueueDrag(Track(1), 40);  // 128 + 160
  QueueClick(kCancel);
  Run();
  EXPECT_EQ(s.text.red, 255);
  EXPECT_EQ(s.text.green, 255);
  EXPECT_EQ(s.text.blue, 0);
  ExpectSliders(m.presses.size() - 1, {255, 255, 0});
}

TEST_F(TypeToolTest, MovingTheDialogKeepsTheTextAndTheValues) {
  const Screen screen = m.Snap();
  QueueEntry("Hi$\r");
  QueueClick(Up(0));
  QueuePress({150, 10});  // the title bar, 30 right and 20 down
  QueueMove(30, 20, true);
  m.Queue(0, 0, false);
  // Changed after the title bar drag is queued, so that drag starts at the old corner while OK and
  // the pixel checks below use the new one.
  left += 30;
  top += 20;
  QueueClick(kOk);  // at the new place
  Run();
  const size_t last = m.presses.size() - 1;
  ExpectField(last, "Hi$");
  ExpectSliders(last, {1, 128, 0});
  EXPECT_EQ(PressedPixel(last, 0, 0), 0) << "the window's corner at its new place";
  EXPECT_EQ(Typed(), "Hi$");
  EXPECT_TRUE(AnyFlag(s, kTextPlacePending));
  EXPECT_EQ(s.text.red, 1);
  EXPECT_TRUE(m.Snap() == screen) << "the screen beneath is back";
}

TEST_F(TypeToolTest, BitmapOfADollarSignIs32BytesWithTheDescenderInRow12) {
  QueueEntry("A$\r");
  QueueClick(kOk);
  Run();
  ASSERT_EQ(s.text.length, 2);
  const Glyph& a = kFont['A' - 32];
  const Glyph& dollar = kFont['$' - 32];
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(s.text.bitmap[2 * r], a[r]) << "row " << r;
    EXPECT_EQ(s.text.bitmap[2 * r + 1], dollar[r]) << "row " << r;
  }
  // The dialog's own text shows glyph rows 0 to 11 only, so a descender in row 12 can be checked
  // in the bitmap but not on the screen. A has nothing there, which also shows that the two
  // columns are not swapped.
  EXPECT_NE(s.text.bitmap[2 * 12 + 1], 0) << "the descender of $";
  EXPECT_EQ(s.text.bitmap[2 * 12], 0);
}

TEST_F(TypeToolTest, LeavingWithoutTextSetsNothingAndRestoresThePaletteAndScreen) {
  struct Case {
    const char* what;
    uint8_t mode;
    DialogPoint leave;
    std::string keys;  // typed first, when not empty
  };
  const Case cases[] = {
      {"Cancel", 0, kCancel, "AB\r"},  {"close box", 0, kCloseBox, "AB\r"},
      {"OK without text", 0, kOk, ""}, {"Cancel", 1, kCancel, "AB\r"},
      {"close box", 1, kCloseBox, ""}, {"OK without text", 1, kOk, "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " in mode " << int(c.mode));
    s.displayMode = c.mode;
    LoadPalette(s, c.mode ? s.colour.palette : kGreyPalette);
    const Colours palette = m.palette;
    const Screen screen = m.Snap();
    s.appFlags = kPictureLoaded;
    // Makes a change before leaving, so there is something that could be left behind. Green
    // becomes 129, and 129 / 16 is still 8, which is why the sample below remains {0, 8, 0}.
    QueueClick(Up(1));
    if (!c.keys.empty()) QueueEntry(c.keys);
    QueueClick(c.leave);
    Run();
    EXPECT_EQ(m.palettes.back()[13], (Rgb{0, 8, 0})) << "the sample was shown";
    EXPECT_EQ(m.palette, palette);
    EXPECT_TRUE(m.Snap() == screen);
    EXPECT_EQ(s.appFlags, kPictureLoaded);
    EXPECT_EQ(s.frame, &s.mainFrame);
    // The stepped value outlives the dialog even after Cancel; this gives the next case the same
    // start.
    s.text.green = 128;
  }
}

// The option suppresses only the palette change. The slider still works, and 20 pixels take red
// from 0 to 80, which would have shown as 5 in entry 13.
TEST_F(TypeToolTest, OptionNLeavesTheSwatchAlone) {
  s.option = 'N';
  LoadPalette(s, kAlternativePalette);
  const Colours before = m.palette;
  QueueDrag(Track(0), 20);
  QueueClick(kCancel);
  Run();
  for (const Colours& shown : m.palettes) EXPECT_EQ(shown, before);
  EXPECT_EQ(s.text.red, 80);
  EXPECT_EQ(m.palette, before);
}

TEST(TextBitmap, RowAfterRowOneByteACharacter) {
  State s;
  std::strcpy(s.image.chosenFileName, "a~ Z");
  // The length, not the terminator, decides how wide a row is: three bytes, so row r starts at 3 *
  // r. The 0xEE fill below makes the space's zero bytes count, since they have to be written and
  // not merely left alone.
  s.text.length = 3;  // the fourth is not part of the text
  std::memset(s.text.bitmap, 0xEE, sizeof s.text.bitmap);
  BuildTextBitmap(s);
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(s.text.bitmap[3 * r], kFont['a' - 32][r]);
    EXPECT_EQ(s.text.bitmap[3 * r + 1], kFont['~' - 32][r]);
    EXPECT_EQ(s.text.bitmap[3 * r + 2], 0) << "a space";
  }
  EXPECT_EQ(s.text.bitmap[48], 0xEE) << "48 bytes and no more";
}

}  // namespace
}  // namespace lmr
