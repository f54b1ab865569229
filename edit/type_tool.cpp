#include "edit/type_tool.h"

#include <iterator>

#include "data/font.h"
#include "files/file_dialog.h"
#include "ui/dialog_kit.h"
#include "ui/draw.h"
#include "ui/slider.h"
#include "ui/text.h"

namespace lmr {

namespace {

// Everything the dialog shows lives in s.text and ChosenFileName, so that
// a move can draw it again.
struct TypeToolDialog {};

constexpr DialogPlace kPlace{100, 60, 372, 194};
static_assert(FitsScreen(kPlace));
static_assert(KeptWhole(kPlace.width, kPlace.height));

constexpr int kSwatchEntry = 13;

uint8_t& Red(State& s) { return s.text.red; }
uint8_t& Green(State& s) { return s.text.green; }
uint8_t& Blue(State& s) { return s.text.blue; }

constexpr Slider kRed{234, 66, Red, ShowTextColour};
constexpr Slider kGreen{234, 92, Green, ShowTextColour};
constexpr Slider kBlue{234, 118, Blue, ShowTextColour};
constexpr const Slider* kSliders[] = {&kRed, &kGreen, &kBlue};

// This dialog's slider rectangles meet edge to edge: the track from the
// left arrow's right edge to the right arrow's left edge.
constexpr SliderRect DownRect(const Slider& s) { return {s.x, s.y, s.x + 16, s.y + 16}; }
constexpr SliderRect DragRect(const Slider& s) { return {s.x + 16, s.y, s.x + 96, s.y + 16}; }
constexpr SliderRect UpRect(const Slider& s) { return {s.x + 96, s.y, s.x + 112, s.y + 16}; }

// The text field, the sample's two frames, the font, style and size boxes
// and the colour group.
constexpr Box kOutlines[] = {
    {100, 30, 166, 20}, {288, 28, 66, 24}, {290, 30, 62, 20},  {70, 60, 80, 20},
    {70, 90, 80, 20},   {70, 120, 30, 20}, {170, 60, 182, 80},
};
constexpr Box kOkButton{60, 154, 100, 20};
constexpr Box kCancelButton{212, 154, 100, 20};

// clang-format off
constexpr TextItem kTexts[] = {
    {60, 34, 0, "Text"},       {20, 64, 0, "Font"},   {76, 64, 0, "Fixedsys"},
    {20, 94, 0, "Style"},      {76, 94, 0, "Plane"},  {20, 124, 0, "Size"},
    {76, 124, 0, "16  points"}, {180, 68, 0, "R="},   {180, 94, 0, "G="},
    {180, 120, 0, "B="},       {296, 34, kSwatchEntry, "ABCabc"},
    {100, 160, 0, "OK"},       {240, 160, 0, "Cancel"}, {140, 6, 0, "Type Tool"},
};
// clang-format on

// Where the field shows the typed text.
constexpr int kTextX = 103;
constexpr int kTextY = 34;

// The characters typed, as far as the NUL the typing stored after them.
uint16_t TypedLength(const State& s) {
  uint16_t n = 0;
  while (n < State::kMaxTextLength && s.image.chosenFileName[n] != '\0') ++n;
  return n;
}

void DrawTypedText(State& s) {
  char shown[State::kMaxTextLength + 1] = {};
  for (int i = 0; i < s.text.length; ++i) shown[i] = s.image.chosenFileName[i];
  DrawString(s, kTextX, kTextY, shown, kInkColour);
}

void DrawTypeTool(State& s, TypeToolDialog&) {
  for (const Box& b : kOutlines) Outline(s, b.x, b.y, b.width, b.height, kInkColour);
  for (const Slider* slider : kSliders) DrawSlider(s, *slider);
  RaisedButton(s, kOkButton.x, kOkButton.y, kOkButton.width, kOkButton.height);
  RaisedButton(s, kCancelButton.x, kCancelButton.y, kCancelButton.width, kCancelButton.height);
  DrawTextList(s, MakeTextList(kTexts));
  if (s.text.length != 0) DrawTypedText(s);
}

// The file dialog's typing, entered where it clears the field: with
// TextEntryActive set, Enter only ends it. Only the keyboard is read
// until then, so a click meanwhile has no effect.
DialogStep EnterText(State& s, TypeToolDialog&, Point) {
  s.text.length = 0;
  TypeName(s);
  s.text.length = TypedLength(s);
  return DialogStep::kGoesOn;
}

DialogStep Ok(State& s, TypeToolDialog&, Point) {
  if (s.text.length == 0) return DialogStep::kEnds;
  BuildTextBitmap(s);
  SetFlags(s, kTextPlacePending);
  return DialogStep::kEnds;
}

using Hit = DialogHit<TypeToolDialog>;

template <const Slider& S>
constexpr Hit DownHit() {
  return MakeHit<TypeToolDialog>(DownRect(S), StepDownAction<TypeToolDialog, S>);
}
template <const Slider& S>
constexpr Hit TrackHit() {
  return MakeHit<TypeToolDialog>(DragRect(S), DragAction<TypeToolDialog, S>);
}
template <const Slider& S>
constexpr Hit UpHit() {
  return MakeHit<TypeToolDialog>(UpRect(S), StepUpAction<TypeToolDialog, S>);
}

constexpr Hit kHits[] = {
    CloseBoxHit<TypeToolDialog>(EndDialog<TypeToolDialog>),
    {212, 154, 312, 174, EndDialog<TypeToolDialog>},
    {60, 154, 160, 174, Ok},
    {100, 30, 266, 50, EnterText},
    DownHit<kRed>(),
    TrackHit<kRed>(),
    UpHit<kRed>(),
    DownHit<kGreen>(),
    TrackHit<kGreen>(),
    UpHit<kGreen>(),
    DownHit<kBlue>(),
    TrackHit<kBlue>(),
    UpHit<kBlue>(),
    TitleBarHit<TypeToolDialog, DrawTypeTool>(kPlace.width),
};
static_assert(HitsInside(kHits, kPlace.width, kPlace.height));
static_assert(std::size(kHits) == 14);
// The buttons' rectangles are the buttons drawn.
static_assert(kHits[1].x1 == kCancelButton.x &&
              kHits[1].y2 == kCancelButton.y + kCancelButton.height);
static_assert(kHits[2].x2 == kOkButton.x + kOkButton.width && kHits[2].y1 == kOkButton.y);

uint8_t GlyphRow(char c, int row) {
  const int code = static_cast<uint8_t>(c);
  if (code < kFirstGlyphCode || code >= kFirstGlyphCode + kGlyphCount) return 0;
  return kFont[code - kFirstGlyphCode][row];
}

}  // namespace

void ShowTextColour(State& s) {
  if (s.option == 'N') return;
  s.machine->SetPaletteEntry(kSwatchEntry, s.text.red / 16, s.text.green / 16, s.text.blue / 16);
}

void BuildTextBitmap(State& s) {
  State::TextPlacement& t = s.text;
  if (t.length > State::kMaxTextLength) t.length = State::kMaxTextLength;
  for (int r = 0; r < State::kTextBitmapRows; ++r)
    for (int j = 0; j < t.length; ++j)
      t.bitmap[r * t.length + j] = GlyphRow(s.image.chosenFileName[j], r);
}

void TypeTool(State& s) {
  TypeToolDialog d;
  s.text.length = 0;
  OpenDialog(s, kPlace);
  DrawTypeTool(s, d);
  ShowTextColour(s);
  SetFlags(s, kTextEntryActive);
  RunDialog(s, d, kHits);
  ClearFlags(s, kTextEntryActive);
  RestoreDisplayPalette(s);
  CloseDialog(s);
}

}  // namespace lmr
