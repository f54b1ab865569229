#include "print/print_dialogs.h"

#include "data/tone_curves.h"
#include "print/printer.h"
#include "ui/dialog_kit.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace lmr {
namespace {

constexpr int kMaxCopies = 99;
constexpr int kDensityTop = kToneCurveCount - 1;

struct ColorPrintDialog {};

constexpr DialogPlace kPlace{100, 60, 352, 192};
static_assert(FitsScreen(kPlace));

constexpr int kGreyed = 10;

constexpr TextItem kTexts[] = {
    {160, 6, 0, "PRINT"},
    {20, 34, 0, "Printer:Tolvarine TQS-4"},
    {20, 64, 0, "Quality"},
    {94, 64, 0, "High Quality"},
    {20, 94, 0, "Print as"},
    {94, 94, 0, "Full Color"},
    {24, 124, 0, "Print Range"},
    {56, 144, 0, "All"},
    {56, 164, kGreyed, "Selection"},
    {242, 68, 0, "Copies"},
    {222, 28, 0, "Light"},
    {306, 28, 0, "Dense"},
    {268, 114, 0, "Cancel"},
    {282, 154, 0, "OK"},
};

constexpr Box kOutlines[] = {
    {90, 60, 130, 20}, {90, 90, 130, 20}, {20, 120, 210, 60}, {300, 62, 29, 25}};
// Copies up, copies down, Cancel, OK.
constexpr Box kButtons[] = {
    {328, 62, 13, 13}, {328, 74, 13, 13}, {250, 106, 80, 24}, {250, 146, 80, 24}};

// Print Range shows its one choice; neither glyph reacts.
constexpr int kRadioX = 40, kAllY = 144, kSelectionY = 164;

// The copies number: two digit cells, a leading zero shown as a space.
constexpr int kTensX = 307, kUnitsX = 315, kDigitsY = 68;
constexpr int kDigitsWidth = 16, kDigitsHeight = 12;
constexpr int kArrowX = 331, kUpArrowY = 66, kDownArrowY = 79;

// The Light/Dense scale: a knob under a line, 8 pixels a step, with ticks
// at both ends and at the straight tone curve.
constexpr int kLineX = 228, kLineY = 45, kLineLength = 113;
constexpr int kTickXs[] = {228, 284, 340};
constexpr int kTickY = 41, kTickLength = 4;
constexpr int kKnobX = 225, kKnobY = 47, kKnobStep = 8;
constexpr uint8_t kKnobGlyph = '{';
constexpr int kKnobColour = 6;
constexpr int kKnobAreaX = 224, kKnobAreaY = 46, kKnobAreaWidth = 121, kKnobAreaHeight = 10;

constexpr int KnobX(int density) { return kKnobX + kKnobStep * density; }
// The up-pointing triangle is 7 pixels wide, its tip 3 right of the cell's edge.
static_assert(KnobX(0) + 3 == kTickXs[0] && KnobX(kIdentityCurve) + 3 == kTickXs[1] &&
              KnobX(kDensityTop) + 3 == kTickXs[2]);
static_assert(kLineX + kLineLength - 1 == kTickXs[2]);
static_assert(kKnobAreaX <= KnobX(0) && KnobX(kDensityTop) + 8 <= kKnobAreaX + kKnobAreaWidth);
static_assert(kKnobAreaX + kKnobAreaWidth <= kPlace.width);

int FloorDiv8(int d) { return d >= 0 ? d / 8 : -((7 - d) / 8); }

void DrawCopies(State& s) {
  const int copies = s.print.copies;
  Fill(s, kTensX, kDigitsY, kDigitsWidth, kDigitsHeight, kBackgroundColour);
  const int tens = copies / 10 % 10;
  DrawChar(s, kTensX, kDigitsY, tens == 0 ? ' ' : static_cast<uint8_t>('0' + tens), kInkColour);
  DrawChar(s, kUnitsX, kDigitsY, static_cast<uint8_t>('0' + copies % 10), kInkColour);
}

void DrawKnob(State& s) {
  Fill(s, kKnobAreaX, kKnobAreaY, kKnobAreaWidth, kKnobAreaHeight, kBackgroundColour);
  DrawChar(s, KnobX(s.print.density), kKnobY, kKnobGlyph, kKnobColour);
}

// Everything inside the chrome, with the values as they stand.
void DrawColorPrint(State& s, ColorPrintDialog&) {
  for (const Box& b : kOutlines) Outline(s, b.x, b.y, b.width, b.height, kInkColour);
  for (const Box& b : kButtons) RaisedButton(s, b.x, b.y, b.width, b.height);
  DrawIcon(s, kRadioX, kAllY, kRingWithDotIcon);
  DrawIcon(s, kRadioX, kSelectionY, kEmptyRingIcon);
  DrawChar(s, kArrowX, kUpArrowY, '{', kInkColour);
  DrawChar(s, kArrowX, kDownArrowY, '|', kInkColour);
  HLine(s, kLineX, kLineY, kLineLength, kInkColour);
  for (int x : kTickXs) VLine(s, x, kTickY, kTickLength, kInkColour);
  DrawTextList(s, MakeTextList(kTexts));
  DrawCopies(s);
  DrawKnob(s);
}

DialogStep CopiesUp(State& s, ColorPrintDialog&, Point) {
  if (s.print.copies + 1 <= kMaxCopies) {
    ++s.print.copies;
    DrawCopies(s);
  }
  return DialogStep::kGoesOn;
}

DialogStep CopiesDown(State& s, ColorPrintDialog&, Point) {
  if (s.print.copies - 1 != 0) {
    --s.print.copies;
    DrawCopies(s);
  }
  return DialogStep::kGoesOn;
}

// One step per 8 pixels from the press, while the button is held; places
// outside the scale are passed over.
DialogStep DragDensity(State& s, ColorPrintDialog&, Point) {
  const int pressX = s.pointer.x;  // screen x: the pointer may leave the window
  const int pressDensity = s.print.density;
  for (MouseState m = ReadMouse(s); m.left; m = ReadMouse(s)) {
    const int d = pressDensity + FloorDiv8(m.x - pressX);
    if (d < 0 || d > kDensityTop || d == s.print.density) continue;
    s.print.density = static_cast<uint16_t>(d);
    DrawKnob(s);
  }
  return DialogStep::kGoesOn;
}

DialogStep PrintAndClose(State& s, ColorPrintDialog&, Point) {
  Print(s);
  return DialogStep::kEnds;
}

constexpr DialogHit<ColorPrintDialog> kHits[] = {
    CloseBoxHit<ColorPrintDialog>(EndDialog<ColorPrintDialog>),
    {250, 106, 330, 130, EndDialog<ColorPrintDialog>},  // Cancel
    {328, 62, 341, 75, CopiesUp},
    {328, 74, 341, 87, CopiesDown},
    {222, 44, 344, 56, DragDensity},
    {250, 146, 330, 170, PrintAndClose},
    TitleBarHit<ColorPrintDialog, DrawColorPrint>(kPlace.width),
};
static_assert(HitsInside(kHits, kPlace.width, kPlace.height));

}  // namespace

void ColorPrint(State& s) {
  ColorPrintDialog d;
  s.print.copies = 1;
  OpenDialog(s, kPlace);
  DrawColorPrint(s, d);
  RunDialog(s, d, kHits);
  CloseDialog(s);
}

}  // namespace lmr
