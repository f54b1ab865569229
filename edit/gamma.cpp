#include "edit/gamma.h"

#include "data/startup.h"
#include "edit/edit_pass.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/input.h"
#include "ui/modal.h"
#include "ui/text.h"
#include "view/palette16.h"

namespace lmr {
namespace {

constexpr int kLastKnob = kToneCurveCount - 1;

// A 4-bit level through the curve: read as the curve's point, back to 4
// bits.
uint8_t ToneLevel(int p, int level) {
  return static_cast<uint8_t>(kToneCurves[p][level & 15] / 16);
}

int FloorDiv8(int d) { return d >= 0 ? d / 8 : -((7 - d) / 8); }

constexpr int kDialogWidth = 200;
constexpr int kDialogHeight = 130;

// In the order the modal wait tests them; the dialog acts on the index.
enum GammaHit : uint8_t { kHitClose, kHitCancel, kHitOk, kHitSlider, kHitTitle };
constexpr HitRect kGammaHits[] = {
    {3, 3, 20, 20, nullptr},       // close box
    {110, 90, 180, 112, nullptr},  // Cancel
    {20, 90, 90, 112, nullptr},    // OK
    {44, 60, 156, 74, nullptr},    // slider
    {21, 3, 200, 20, nullptr},     // title bar: moves the dialog
};
static_assert(AllInside(kGammaHits, kDialogWidth, kDialogHeight));

constexpr TextItem kGammaTexts[] = {
    {75, 6, 0, "Gamma"}, {20, 38, 0, "Bright"},  {140, 38, 0, "Dark"},
    {48, 98, 0, "OK"},   {122, 98, 0, "Cancel"},
};

// The slider: a line with a tick at each end and at the identity, and a
// knob under it that steps 8 pixels a position.
constexpr int kLineX = 44;
constexpr int kLineY = 60;
constexpr int kLineLength = 113;
constexpr int kTickY = 56;
constexpr int kTickLength = 4;
constexpr int kTickXs[] = {44, 100, 156};
constexpr int kKnobX = 41;  // at position 0
constexpr int kKnobY = 62;
constexpr int kKnobStep = 8;
constexpr uint8_t kKnobGlyph = 123;  // the solid triangle pointing up
constexpr int kKnobColour = 6;
// Cleared before the knob is drawn again: every position's glyph cell.
constexpr int kKnobAreaX = 40;
constexpr int kKnobAreaWidth = 121;
constexpr int kKnobAreaHeight = 10;

constexpr int KnobX(int p) { return kKnobX + kKnobStep * p; }
// The knob's triangle is 7 pixels wide, its tip 3 right of the cell's edge.
static_assert(KnobX(0) + 3 == kTickXs[0] && KnobX(kIdentityCurve) + 3 == kTickXs[1] &&
              KnobX(kLastKnob) + 3 == kTickXs[2]);
static_assert(kLineX + kLineLength - 1 == kTickXs[2]);
static_assert(kKnobAreaX <= KnobX(0) && KnobX(kLastKnob) + 8 <= kKnobAreaX + kKnobAreaWidth);
static_assert(kKnobAreaX + kKnobAreaWidth <= kDialogWidth && kKnobY + 12 <= kDialogHeight);

struct Button {
  int x, y, width, height;
};
constexpr Button kButtons[] = {{20, 90, 70, 24}, {110, 90, 70, 24}};  // OK, Cancel

void DrawKnob(State& s, int p) { DrawChar(s, KnobX(p), kKnobY, kKnobGlyph, kKnobColour); }

void MoveKnob(State& s, int p) {
  Fill(s, kKnobAreaX, kKnobY, kKnobAreaWidth, kKnobAreaHeight, kBackgroundColour);
  DrawKnob(s, p);
}

void DrawGammaDialog(State& s, int p) {
  DrawWindowChrome(s, kDialogWidth, kDialogHeight);
  HLine(s, kLineX, kLineY, kLineLength, 0);
  for (int x : kTickXs) VLine(s, x, kTickY, kTickLength, 0);
  for (const Button& b : kButtons) RaisedButton(s, b.x, b.y, b.width, b.height);
  DrawTextList(s, MakeTextList(kGammaTexts));
  DrawKnob(s, p);
}

// Follows the pointer from the press while the button is held; the knob
// and the preview go along at every change of position.
void DragSlider(State& s, int& p) {
  const int x0 = s.pointer.x;
  const int p0 = p;
  for (MouseState m = ReadMouse(s); m.left; m = ReadMouse(s)) {
    const int q = DraggedKnob(p, p0, x0, m.x);
    if (q == p) continue;
    p = q;
    MoveKnob(s, p);
    PreviewGamma(s, p);
  }
}

// The dialog at its new place: the screen beneath it saved, drawn anew.
void MoveGammaDialog(State& s, int p) {
  MoveWindow(s);
  SaveScreen(s, 0, 0, kDialogWidth, kDialogHeight, kBoxScreen);
  DrawGammaDialog(s, p);
}

// The knob's position when OK was pressed, or -1 for the close box and
// Cancel.
int RunGammaDialog(State& s) {
  int p = kIdentityCurve;
  DrawGammaDialog(s, p);
  for (;;) {
    switch (ModalWait(s, MakeHitList(kGammaHits)).index) {
      case kHitClose:
      case kHitCancel:
        return -1;
      case kHitOk:
        return p;
      case kHitSlider:
        DragSlider(s, p);
        break;
      case kHitTitle:
        MoveGammaDialog(s, p);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void Gamma(State& s) {
  OpenDialogFrame(s, s.mainFrame.x + 100, s.mainFrame.y + 60, kDialogWidth, kDialogHeight);
  SaveScreen(s, 0, 0, kDialogWidth, kDialogHeight, kBoxScreen);
  const int chosen = RunGammaDialog(s);
  if (chosen >= 0) ApplyToneCurve(s, chosen);
  LoadDisplayModePalette(s);
  RestoreScreen(s, kBoxScreen);
  UseMainFrame(s);
}

void ApplyToneCurve(State& s, int p) {
  uint8_t tone[256];
  ExpandCurve(p, tone);
  const int rowBytes = 2 * s.image.width;
  uint8_t* row = s.editRows[0];
  RunEditPass(s, s.image.height, [&](EditPass& pass) {
    for (int r = 0; r < s.image.height; ++r) {
      ReadEditRow(s, pass, row);
      for (int i = 0; i < rowBytes; i += 2) row[i] = tone[row[i]];
      WriteEditRow(s, pass, row);
      CountEditRow(s, pass);
    }
  });
}

GammaPreview GammaPreviewPalette(const State& s, int p) {
  GammaPreview out{};
  if (s.option == 'N' || p < 0 || p > kLastKnob) return out;
  if (s.displayMode == 1) {
    for (int k = 0; k < kColourEntries; ++k) {
      const PaletteEntry& e = s.colour.palette[k];
      out.palette[k] = {ToneLevel(p, e.r), ToneLevel(p, e.g), ToneLevel(p, e.b), e.unused};
    }
    out.count = kColourEntries;
    return out;
  }
  for (int k = 0; k < kColourEntries - 1; ++k) {
    const uint8_t grey = ToneLevel(p, k);
    out.palette[k] = {grey, grey, grey, 0};
  }
  out.count = kColourEntries - 1;
  return out;
}

void PreviewGamma(State& s, int p) {
  const GammaPreview preview = GammaPreviewPalette(s, p);
  for (int k = 0; k < preview.count; ++k) {
    const PaletteEntry& e = preview.palette[k];
    s.machine->SetPaletteEntry(k, e.r, e.g, e.b);
  }
}

void LoadDisplayModePalette(State& s) {
  if (s.displayMode == 1)
    LoadColourPalette(s);
  else
    LoadPalette(s, s.option == 'N' ? kAlternativePalette : kGreyPalette);
}

int DraggedKnob(int p, int p0, int x0, int x) {
  const int q = p0 + FloorDiv8(x - x0);
  return q < 0 || q > kLastKnob ? p : q;
}

}  // namespace lmr
