#include "edit/gamma.h"

#include "edit/edit_pass.h"
#include "ui/dialog_kit.h"
#include "ui/draw.h"
#include "ui/input.h"
#include "ui/text.h"

namespace lmr {
namespace {

constexpr int kLastKnob = kToneCurveCount - 1;

// A 4-bit level through the curve: read as the curve's point, back to 4
// bits.
uint8_t ToneLevel(int p, int level) {
  return static_cast<uint8_t>(kToneCurves[p][level & 15] / 16);
}

int FloorDiv8(int d) { return d >= 0 ? d / 8 : -((7 - d) / 8); }

// Nothing of the dialog outlives it: the knob starts at the straight line
// at every opening.
struct GammaDialog {
  int p = kIdentityCurve;
  bool ok = false;
};

constexpr DialogPlace kGammaPlace{100, 60, 200, 130};
static_assert(FitsScreen(kGammaPlace));

constexpr TextItem kGammaTexts[] = {
    {75, 6, 0, "Gamma"}, {20, 38, 0, "Bright"},  {140, 38, 0, "Dark"},
    {48, 98, 0, "OK"},   {122, 98, 0, "Cancel"},
};

// The slider: a line with a tick at each end and at the straight line, and
// a knob under it that steps 8 pixels a position.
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
// The triangle is 7 pixels wide, its tip 3 right of the glyph's edge.
static_assert(KnobX(0) + 3 == kTickXs[0] && KnobX(kIdentityCurve) + 3 == kTickXs[1] &&
              KnobX(kLastKnob) + 3 == kTickXs[2]);
static_assert(kLineX + kLineLength - 1 == kTickXs[2]);
static_assert(kKnobAreaX <= KnobX(0) && KnobX(kLastKnob) + 8 <= kKnobAreaX + kKnobAreaWidth);
static_assert(kKnobAreaX + kKnobAreaWidth <= kGammaPlace.width &&
              kKnobY + 12 <= kGammaPlace.height);

struct Button {
  int x, y, width, height;
};
constexpr Button kButtons[] = {{20, 90, 70, 24}, {110, 90, 70, 24}};  // OK, Cancel

void DrawKnob(State& s, int p) { DrawChar(s, KnobX(p), kKnobY, kKnobGlyph, kKnobColour); }

void MoveKnob(State& s, int p) {
  Fill(s, kKnobAreaX, kKnobY, kKnobAreaWidth, kKnobAreaHeight, kBackgroundColour);
  DrawKnob(s, p);
}

// Everything inside the chrome.
void DrawGammaDialog(State& s, GammaDialog& d) {
  HLine(s, kLineX, kLineY, kLineLength, kInkColour);
  for (int x : kTickXs) VLine(s, x, kTickY, kTickLength, kInkColour);
  for (const Button& b : kButtons) RaisedButton(s, b.x, b.y, b.width, b.height);
  DrawTextList(s, MakeTextList(kGammaTexts));
  DrawKnob(s, d.p);
}

// Follows the pointer from the press while the button is held; the knob
// and the preview go along at every change of position.
DialogStep DragSlider(State& s, GammaDialog& d, Point) {
  const int x0 = s.pointer.x;  // screen x: the pointer may leave the dialog
  const int p0 = d.p;
  for (MouseState m = ReadMouse(s); m.left; m = ReadMouse(s)) {
    const int q = DraggedKnob(d.p, p0, x0, m.x);
    if (q == d.p) continue;
    d.p = q;
    MoveKnob(s, d.p);
    PreviewGamma(s, d.p);
  }
  return DialogStep::kGoesOn;
}

DialogStep ChooseOk(State&, GammaDialog& d, Point) {
  d.ok = true;
  return DialogStep::kEnds;
}

constexpr DialogHit<GammaDialog> kGammaHits[] = {
    CloseBoxHit<GammaDialog>(EndDialog<GammaDialog>),
    {110, 90, 180, 112, EndDialog<GammaDialog>},  // Cancel
    {20, 90, 90, 112, ChooseOk},
    {44, 60, 156, 74, DragSlider},
    TitleBarHit<GammaDialog, DrawGammaDialog>(kGammaPlace.width),
};
static_assert(HitsInside(kGammaHits, kGammaPlace.width, kGammaPlace.height));

}  // namespace

void Gamma(State& s) {
  GammaDialog d;
  OpenDialog(s, kGammaPlace);
  DrawGammaDialog(s, d);
  RunDialog(s, d, kGammaHits);
  if (d.ok) ApplyToneCurve(s, d.p);
  RestoreDisplayPalette(s);
  CloseDialog(s);
}

namespace {

// The bound and the table come by value: a byte store may alias anything,
// so through the lambda's references both were read again at every pixel.
void ToneRow(const uint8_t* tone, uint8_t* row, int width) {
  for (int x = 0; x < width; ++x) row[2 * x] = tone[row[2 * x]];
}

}  // namespace

void ApplyToneCurve(State& s, int p) {
  uint8_t tone[256];
  ExpandCurve(p, tone);
  const int width = s.image.width;
  uint8_t* row = s.editRows[0];
  RunEditPass(s, s.image.height, [&](EditPass& pass) {
    for (int r = 0; r < s.image.height; ++r) {
      ReadEditRow(s, pass, row);
      ToneRow(tone, row, width);
      WriteEditRow(s, pass, row);
      CountEditRow(s, pass);
    }
  });
}

GammaPreview GammaPreviewPalette(const State& s, int p) {
  GammaPreview out{};
  if (s.option == 'N' || p < 0 || p > kLastKnob) return out;
  if (s.displayMode != 0) {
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

int DraggedKnob(int p, int p0, int x0, int x) {
  const int q = p0 + FloorDiv8(x - x0);
  return q < 0 || q > kLastKnob ? p : q;
}

}  // namespace lmr
