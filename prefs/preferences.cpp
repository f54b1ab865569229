/*
 * Runs the Preferences dialog on a working copy of the display mode and the saver settings, and
 * changes State's settings only after OK. The hit table ties each sensitive rectangle to an
 * action, which alters the copy, redraws what it affects and says whether the dialog goes on or
 * ends. Drawing reads the same copy, so the screen shows choices not yet applied. The layout
 * tables are checked against the dialog's size at compile time, so a misplaced item stops the
 * build.
 */
#include "prefs/preferences.h"

#include "data/startup.h"
#include "ui/dialog_kit.h"
#include "ui/draw.h"
#include "ui/numeric.h"
#include "ui/text.h"
#include "view/palette16.h"

namespace lmr {
namespace {

constexpr uint8_t kBlackAndWhite = 0;  // "B/W Minute"
constexpr uint8_t kSixteenColours = 1;

// The working copies, dropped unless OK.
struct PrefsDialog {
  uint8_t displayMode = kBlackAndWhite;
  uint8_t saverOn = 1;
  uint16_t saverDelay = 5;
  bool ok = false;
};

// The tables below count from this dialog's top-left corner, not from the screen's.
constexpr DialogPlace kPrefsPlace{100, 60, 280, 186};
static_assert(FitsScreen(kPrefsPlace));

constexpr TextItem kPrefsTexts[] = {
    {30, 34, 0, "Display Mode"}, {50, 54, 0, "B/W Minute"},  {50, 74, 0, "16 Color"},
    {224, 48, 0, "OK"},          {207, 80, 0, "Cancel"},     {30, 104, 0, "Screen Saver"},
    {50, 128, 0, "On"},          {50, 148, 0, "Off"},        {140, 124, 0, "Starting Time"},
    {204, 148, 0, "min"},        {100, 6, 0, "Preferences"},
};

// `length` runs right from (x, y), or down when `vertical`; the line is one pixel thick.
struct Line {
  int16_t x, y, length;
  bool vertical;
};
// Each group's frame leaves a gap for its heading on the top line.
constexpr Line kGroupLines[] = {
    {20, 40, 6, false},   {130, 40, 50, false},  {20, 40, 56, true},     {180, 40, 56, true},
    {20, 96, 160, false}, {20, 110, 6, false},   {130, 110, 130, false}, {20, 110, 56, true},
    {260, 110, 56, true}, {20, 166, 240, false},
};

constexpr Box kTimeOutline{160, 140, 40, 21};
constexpr Box kOkButton{200, 40, 60, 24};
constexpr Box kCancelButton{200, 72, 60, 24};
// Cleared before the radio buttons are drawn: one area for each pair.
constexpr Box kRadioAreas[] = {{34, 54, 10, 40}, {34, 124, 10, 40}};

// The 8 x 8 icons of the four radio buttons.
struct Radio {
  int16_t x, y;
};
constexpr Radio kBlackAndWhiteRadio{36, 56};
constexpr Radio kSixteenColoursRadio{36, 76};
constexpr Radio kSaverOnRadio{36, 126};
constexpr Radio kSaverOffRadio{36, 146};

// The starting time: four characters from (166, 145), typed with the last
// digit at 190.
constexpr int kTimeX = 166;
constexpr int kTimeY = 145;
constexpr int kEntryX = 190;
// Clearing covers rows 145 to 159 and so stops just above the outline's bottom row, 140 + 21 - 1 =
// 160. A height of 16 would wipe part of the outline and fail the assertion below.
constexpr int kTimeClearHeight = 15;
// Drawing starts from the first digit's cell and typing from the last one's: 190 - 8 * 3 = 166.
// Move one and the other must follow.
static_assert(kEntryX - 8 * (kNumberDigits - 1) == kTimeX);
static_assert(kTimeOutline.x < kTimeX &&
              kTimeX + kNumberFieldWidth < kTimeOutline.x + kTimeOutline.width &&
              kTimeOutline.y < kTimeY &&
              kTimeY + kTimeClearHeight < kTimeOutline.y + kTimeOutline.height);

// A constexpr count, so that TableInside can run at compile time.
constexpr int TextLength(const char* text) {
  int n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

// A character cell is taken as 8 x 12 pixels: "Starting Time" has 13 characters from x 140, so it
// ends at 140 + 104 = 244, within the width of 280.
constexpr bool TableInside() {
  for (const TextItem& t : kPrefsTexts)
    if (t.x < 0 || t.y < 0 || t.x + 8 * TextLength(t.text) > kPrefsPlace.width ||
        t.y + 12 > kPrefsPlace.height)
      return false;
  for (const Line& l : kGroupLines) {
    // Both ends are exclusive, so a line may reach the last column or row but not pass it.
    const int right = l.vertical ? l.x + 1 : l.x + l.length;
    const int bottom = l.vertical ? l.y + l.length : l.y + 1;
    if (l.x < 0 || l.y < 0 || right > kPrefsPlace.width || bottom > kPrefsPlace.height)
      return false;
  }
  return true;
}
static_assert(TableInside());

void DrawRadio(State& s, Radio r, bool chosen) {
  DrawIcon(s, r.x, r.y, chosen ? kRingWithDotIcon : kEmptyRingIcon);
}

void DrawRadios(State& s, const PrefsDialog& d) {
  // Both pairs are cleared and drawn again whichever one changed. Each area is 10 x 40 and holds
  // both icons of its pair: the first spans rows 54 to 93, with icons at 56 and 76.
  for (const Box& b : kRadioAreas) Fill(s, b.x, b.y, b.width, b.height, kBackgroundColour);
  // A display mode other than these two would leave both rings empty, while a nonzero saverOn of
  // whatever value shows as "On".
  DrawRadio(s, kBlackAndWhiteRadio, d.displayMode == kBlackAndWhite);
  DrawRadio(s, kSixteenColoursRadio, d.displayMode == kSixteenColours);
  DrawRadio(s, kSaverOnRadio, d.saverOn != 0);
  DrawRadio(s, kSaverOffRadio, d.saverOn == 0);
}

// Everything inside the chrome, with the working copies.
void DrawPrefsDialog(State& s, PrefsDialog& d) {
  for (const Line& l : kGroupLines) {
    if (l.vertical)
      VLine(s, l.x, l.y, l.length, kInkColour);
    else
      HLine(s, l.x, l.y, l.length, kInkColour);
  }
  Outline(s, kTimeOutline.x, kTimeOutline.y, kTimeOutline.width, kTimeOutline.height, kInkColour);
  RaisedButton(s, kOkButton.x, kOkButton.y, kOkButton.width, kOkButton.height);
  RaisedButton(s, kCancelButton.x, kCancelButton.y, kCancelButton.width, kCancelButton.height);
  // The radios and the time come from `d`, not from State, so drawing again after the dialog has
  // moved keeps the choices made so far.
  DrawRadios(s, d);
  DrawTextList(s, MakeTextList(kPrefsTexts));
  DrawNumber(s, kTimeX, kTimeY, d.saverDelay);
}

// A radio button sets its setting; choosing what is chosen already draws
// nothing.
template <uint8_t PrefsDialog::*Setting, uint8_t Value>
DialogStep Choose(State& s, PrefsDialog& d, Point) {
  // Setting and value are template arguments, so each instance is a plain function that fits the
  // action pointer of a hit entry.
  if (d.*Setting == Value) return DialogStep::kGoesOn;
  d.*Setting = Value;
  DrawRadios(s, d);
  return DialogStep::kGoesOn;
}

// A typed time stays shown as typed; a 0 puts the time before back.
DialogStep TypeTime(State& s, PrefsDialog& d, Point) {
  // The entry works in the field itself, so when it yields 0 the old number must be drawn again.
  // Even an accepted time goes only into the copy.
  const uint16_t typed = NumericEntry(s, kEntryX, kTimeY);
  if (typed == 0)
    RedrawNumber(s, kTimeX, kTimeY, d.saverDelay, kTimeClearHeight);
  else
    d.saverDelay = typed;
  return DialogStep::kGoesOn;
}

DialogStep ChooseOk(State&, PrefsDialog& d, Point) {
  // Only marks the copy as accepted; Preferences applies it once RunDialog has returned.
  d.ok = true;
  return DialogStep::kEnds;
}

// A radio button answers 2 pixels around its icon.
constexpr DialogHit<PrefsDialog> RadioHit(Radio r,
                                          DialogStep (*action)(State&, PrefsDialog&, Point)) {
  // The icon is 8 x 8, hence 10 = 8 + 2 on the far sides: the one at (36, 56) answers from (34,
  // 54) to (46, 66). The labels start at x 50, so a click on the text does not choose.
  return {static_cast<int16_t>(r.x - 2), static_cast<int16_t>(r.y - 2),
          static_cast<int16_t>(r.x + 10), static_cast<int16_t>(r.y + 10), action};
}

// The close box and Cancel share one action. The plain entry for the time gives left, top, right
// and bottom, and must be kept in step with kTimeOutline by hand.
constexpr DialogHit<PrefsDialog> kPrefsHits[] = {
    CloseBoxHit<PrefsDialog>(EndDialog<PrefsDialog>),
    BoxHit<PrefsDialog>(kCancelButton, EndDialog<PrefsDialog>),
    BoxHit<PrefsDialog>(kOkButton, ChooseOk),
    RadioHit(kBlackAndWhiteRadio, Choose<&PrefsDialog::displayMode, kBlackAndWhite>),
    RadioHit(kSixteenColoursRadio, Choose<&PrefsDialog::displayMode, kSixteenColours>),
    RadioHit(kSaverOnRadio, Choose<&PrefsDialog::saverOn, 1>),
    RadioHit(kSaverOffRadio, Choose<&PrefsDialog::saverOn, 0>),
    {160, 140, 200, 160, TypeTime},
    TitleBarHit<PrefsDialog, DrawPrefsDialog>(kPrefsPlace.width),
};
static_assert(HitsInside(kPrefsHits, kPrefsPlace.width, kPrefsPlace.height));

// Whether the display mode changed.
bool Apply(State& s, const PrefsDialog& d) {
  // Compared before the assignment below, which would make the two equal.
  const bool changed = d.displayMode != s.displayMode;
  s.displayMode = d.displayMode;
  s.saverOn = d.saverOn;
  s.saverDelay = d.saverDelay;
  // Done on each OK in black and white, even when the mode was that already. For 16 colours no
  // palette is loaded here; a changed mode is only reported to the caller.
  if (s.displayMode == kBlackAndWhite) {
    ForgetColourTable(s);
    LoadPalette(s, kGreyPalette);
  }
  return changed;
}

}  // namespace

bool Preferences(State& s) {
  // Filled by position, so the order must match the fields of PrefsDialog. `ok` keeps its default
  // of false until ChooseOk sets it.
  PrefsDialog d{s.displayMode, s.saverOn, s.saverDelay};
  OpenDialog(s, kPrefsPlace);
  DrawPrefsDialog(s, d);
  RunDialog(s, d, kPrefsHits);
  // Without OK, Apply is not called and the result is false. With OK the saver settings are stored
  // even when the result is false because the display mode stayed the same.
  const bool changed = d.ok && Apply(s, d);
  CloseDialog(s);
  return changed;
}

}  // namespace lmr
