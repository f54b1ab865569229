#include "print/print_dialogs.h"

#include "data/tone_curves.h"
#include "print/printer.h"
#include "ui/dialog_kit.h"
#include "ui/draw.h"
#include "ui/text.h"
#include "view/render.h"

namespace lmr {
namespace {

// Empty because all that the handlers change is in s.print; the dialog templates still need a
// type.
struct PageSetupDialog {};

constexpr DialogPlace kPlace{35, 14, 500, 372};
// The largest area any pop-up saves comes back whole when its file fails.
static_assert(FitsScreen(kPlace) && KeptWhole(kPlace.width, kPlace.height));

// clang-format off
constexpr TextItem kTexts[] = {
    {230, 6, 0, "Page Setup"},
    {32, 38, 0, "Print Area"},
    {340, 42, 0, "Printer"},
    {344, 64, 0, "Tolvarene TQS-4"},
    {340, 94, 0, "Paper Size"},
    {344, 116, 0, "5.83*3.94 inch"},
    {340, 146, 0, "Paper Source"},
    {344, 168, 0, "Automatic Tray"},
    {340, 218, 0, "Direction"},
    {360, 242, 0, "Portrait"},
    {360, 270, 0, "Landscape"},
    {400, 331, 0, "OK"},
};
// clang-format on

constexpr Box kOutlines[] = {
    {12, 32, 314, 328},   // Print Area
    {16, 56, 306, 300},   // the preview's frame
    {332, 32, 156, 160},  // Printer
    {340, 60, 140, 20},  {340, 112, 140, 20},
    {340, 164, 140, 20}, {332, 204, 156, 96},  // Direction
};
constexpr Box kOkButton{360, 324, 100, 24};

constexpr int kRadioX = 344, kPortraitY = 242, kLandscapeY = 270;
constexpr int kRadioAreaHeight = 40;

// The preview: the picture at 1:4, its top-left pixel at the print area's
// origin.
constexpr int kPreviewX = kAreaOriginX, kPreviewY = kAreaOriginY;
constexpr int kPreviewWidth = 304, kPreviewRows = 298;
constexpr int kPreviewBottom = kPreviewY + kPreviewRows;  // first row below it
// In units of 12: 48 / 12 = 4 picture pixels to one preview pixel.
constexpr uint16_t kQuarterZoom = 48;
constexpr int kZoomUnit = 12;
static_assert(kQuarterZoom / kZoomUnit == kAreaScale);

// The corner's range, and the rectangle's sides: the raster's at one
// preview pixel for 4 picture pixels.
constexpr int kAreaXMax = 161, kAreaYMax = 195;
constexpr int kLongSide = kRasterLong / kAreaScale, kShortSide = kRasterShort / kAreaScale;
static_assert(kLongSide == 160 && kShortSide == 120);
// At its rightmost the landscape rectangle covers columns 161 to 320, and the preview's last
// column is 17 + 304 - 1 = 320.
static_assert(kAreaXMax + kLongSide <= kPreviewX + kPreviewWidth + 1);
// Turned to portrait at its lowest, the rectangle still ends inside the frame.
static_assert(kAreaYMax + kLongSide == kPreviewBottom);

// A press on the rectangle waits this long before it follows the mouse.
constexpr uint32_t kSettleTurns = 65536;

// Call this after a change of direction and while the outline is off the screen: ToggleArea can
// erase only with the sides it was drawn with.
void SetAreaSize(State& s) {
  s.print.areaWidth = s.print.portrait ? kShortSide : kLongSide;
  s.print.areaHeight = s.print.portrait ? kLongSide : kShortSide;
}

// Exclusive-or: drawn once it shows, drawn again it is gone.
void ToggleArea(State& s) {
  DashedOutline(s, s.print.areaX, s.print.areaY, s.print.areaWidth, s.print.areaHeight);
}

void DrawDirection(State& s) {
  // One fill of 40 rows from 242 reaches row 281, so it wipes both marks, the lower starting at
  // 270, before they are drawn anew.
  Fill(s, kRadioX, kPortraitY, 8, kRadioAreaHeight, kBackgroundColour);
  DrawIcon(s, kRadioX, kPortraitY, s.print.portrait ? kRingWithDotIcon : kEmptyRingIcon);
  DrawIcon(s, kRadioX, kLandscapeY, s.print.portrait ? kEmptyRingIcon : kRingWithDotIcon);
}

void DrawPreview(State& s) {
  const WindowFrame& f = *s.frame;
  const int height = s.image.height;
  // The rows the picture fills: a height of 400 gives 400 * 12 / 48 = 100, so the request's last
  // value is 298 - 100 = 198. From 1192 rows on it is 0.
  const int shown = height * kZoomUnit / kQuarterZoom;
  const RenderRequest request{
      0,
      0,
      kPreviewWidth,
      kPreviewRows,
      static_cast<uint16_t>((f.y + kPreviewY) * kPlaneBytesPerRow + (f.x + kPreviewX) / 8),
      kQuarterZoom,
      s.image.width,
      static_cast<uint16_t>(shown < kPreviewRows ? kPreviewRows - shown : 0),
  };
  const int blank = Render(s, request);
  // Counted up from the bottom: 198 blank rows start at 355 - 198 = 157, right below the picture's
  // 100 rows.
  if (blank != 0) Fill(s, kPreviewX, kPreviewBottom - blank, kPreviewWidth, blank, kOutsideColour);
}

void DrawPageSetup(State& s) {
  for (const Box& b : kOutlines) Outline(s, b.x, b.y, b.width, b.height, kInkColour);
  RaisedButton(s, kOkButton.x, kOkButton.y, kOkButton.width, kOkButton.height);
  DrawTextList(s, MakeTextList(kTexts));
  DrawDirection(s);
  DrawPreview(s);
  SetAreaSize(s);
  ToggleArea(s);
}

// The far edges are outside: a corner at 17 with width 160 takes x from 17 to 176.
bool InsideArea(const PrintSettings& p, Point at) {
  return p.areaX <= at.x && at.x < p.areaX + p.areaWidth && p.areaY <= at.y &&
         at.y < p.areaY + p.areaHeight;
}

// The corner follows the pointer from the press, each coordinate only
// while it stays in its range.
DialogStep DragArea(State& s, PageSetupDialog&, Point press) {
  PrintSettings& p = s.print;
  if (!InsideArea(p, press)) return DialogStep::kGoesOn;
  // Only differences between mouse positions are used below, so the pointer and the corner need
  // not count from the same origin.
  const int pressX = s.pointer.x, pressY = s.pointer.y;
  const int cornerX = p.areaX, cornerY = p.areaY;
  s.machine->Pause(kSettleTurns);
  int lastX = pressX, lastY = pressY;
  for (MouseState m = ReadMouse(s); m.left; m = ReadMouse(s)) {
    // Without this a mouse held still would make the outline flicker.
    if (m.x == lastX && m.y == lastY) continue;
    lastX = m.x;
    lastY = m.y;
    ToggleArea(s);
    // Counting from the press instead of the last reading keeps the corner from drifting after the
    // mouse has been out of range. A value past the limit is dropped, not clamped: with x at 150,
    // a jump to 165 leaves it at 150.
    const int x = cornerX + (m.x - pressX), y = cornerY + (m.y - pressY);
    if (kPreviewX <= x && x <= kAreaXMax) p.areaX = static_cast<uint16_t>(x);
    if (kPreviewY <= y && y <= kAreaYMax) p.areaY = static_cast<uint16_t>(y);
    ToggleArea(s);
  }
  return DialogStep::kGoesOn;
}

template <bool kPortrait>
DialogStep ChooseDirection(State& s, PageSetupDialog&, Point) {
  if (s.print.portrait == kPortrait) return DialogStep::kGoesOn;
  // This toggle erases with the old sides, so it must come before the direction changes. The
  // corner needs no adjusting, since its range suits both directions.
  ToggleArea(s);
  s.print.portrait = kPortrait;
  SetAreaSize(s);
  ToggleArea(s);
  DrawDirection(s);
  return DialogStep::kGoesOn;
}

// The drag entry covers the whole preview frame, because the rectangle moves and cannot stand in a
// constant table; DragArea tests for it.
constexpr DialogHit<PageSetupDialog> kHits[] = {
    CloseBoxHit<PageSetupDialog>(EndDialog<PageSetupDialog>),
    {360, 324, 460, 348, EndDialog<PageSetupDialog>},  // OK
    {16, 56, 322, 356, DragArea},
    {344, 242, 352, 250, ChooseDirection<true>},
    {344, 270, 352, 278, ChooseDirection<false>},
};
static_assert(HitsInside(kHits, kPlace.width, kPlace.height));

}  // namespace

void SetPrintDefaults(State& s) {
  s.print.density = kIdentityCurve;
  s.print.areaX = kPreviewX;
  s.print.areaY = kPreviewY;
  s.print.areaWidth = kLongSide;
  s.print.areaHeight = kShortSide;
  // A square picture counts as landscape.
  s.print.portrait = s.image.width < s.image.height;
}

void PageSetup(State& s) {
  PageSetupDialog d;
  OpenDialog(s, kPlace);
  DrawPageSetup(s);
  RunDialog(s, d, kHits);
  CloseDialog(s);
}

}  // namespace lmr
