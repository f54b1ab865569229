#include "edit/tuning.h"

#include <iterator>

#include "edit/edit_pass.h"
#include "ui/dialog_kit.h"
#include "ui/draw.h"
#include "ui/slider.h"
#include "ui/text.h"

namespace lmr {

namespace {

// ---- Arithmetic ----------------------------------------------------------

// Every product is exact and taken down by a shift: the floor, negatives
// included.
constexpr int Scale(int a, int b) { return (a * b) >> 8; }

constexpr int LimitY(int y) { return y < 0 ? 0 : (y > 255 ? 255 : y); }

// -127, not -128, below the range: the colour differences stay symmetric.
constexpr int SaturateC(int c) { return c > 127 ? 127 : (c < -128 ? -127 : c); }

// A palette component from a value in the scale 256 per step.
constexpr int PaletteLevel(int n) {
  if (n < 0) return 0;
  return (n >> 8) < 15 ? (n >> 8) : 15;
}

// The Cb taken for the last pixel of an odd width, which has no partner:
// no colour difference, so its Cr alone is scaled and turned.
constexpr int kMissingCb = 0;

// ---- The dialog ------------------------------------------------------------

struct TuningDialog {};

constexpr DialogPlace kPlace{100, 60, 278, 204};
static_assert(FitsScreen(kPlace));
constexpr Box kOkButton{40, 164, 80, 20};
constexpr Box kCancelButton{158, 164, 80, 20};

uint8_t& Brightness(State& s) { return s.tuning.brightness; }
uint8_t& Contrast(State& s) { return s.tuning.contrast; }
uint8_t& ColourGain(State& s) { return s.tuning.colourGain; }
uint8_t& Tint(State& s) { return s.tuning.tint; }

constexpr Slider kBrightness{144, 42, Brightness, PreviewTuning};
constexpr Slider kContrast{144, 72, Contrast, PreviewTuning};
constexpr Slider kColourGain{144, 102, ColourGain, PreviewTuning};
constexpr Slider kTint{144, 132, Tint, PreviewTuning};
constexpr const Slider* kSliders[] = {&kBrightness, &kContrast, &kColourGain, &kTint};

constexpr TextItem kTexts[] = {
    {20, 44, 0, "Brightness"},      {20, 74, 0, "Contrast"}, {20, 104, 0, "Color Gain"},
    {20, 134, 0, "Tint"},           {70, 170, 0, "OK"},      {176, 170, 0, "Cancel"},
    {50, 6, 0, "Parameter Tuning"},
};

void DrawTuning(State& s, TuningDialog&) {
  for (const Slider* slider : kSliders) DrawSlider(s, *slider);
  for (const Box& b : {kOkButton, kCancelButton}) RaisedButton(s, b.x, b.y, b.width, b.height);
  DrawTextList(s, MakeTextList(kTexts));
}

// The settings are applied while the dialog is still shown; the swap's
// redraw shows the result once it has gone.
DialogStep Ok(State& s, TuningDialog&, Point) {
  ApplyTuning(s);
  return DialogStep::kEnds;
}

constexpr DialogHit<TuningDialog> kHits[] = {
    CloseBoxHit<TuningDialog>(EndDialog<TuningDialog>),
    BoxHit<TuningDialog>(kCancelButton, EndDialog<TuningDialog>),
    BoxHit<TuningDialog>(kOkButton, Ok),
    StepDownHit<TuningDialog, kBrightness>(),
    DragHit<TuningDialog, kBrightness>(),
    StepUpHit<TuningDialog, kBrightness>(),
    StepDownHit<TuningDialog, kContrast>(),
    DragHit<TuningDialog, kContrast>(),
    StepUpHit<TuningDialog, kContrast>(),
    StepDownHit<TuningDialog, kColourGain>(),
    DragHit<TuningDialog, kColourGain>(),
    StepUpHit<TuningDialog, kColourGain>(),
    StepDownHit<TuningDialog, kTint>(),
    DragHit<TuningDialog, kTint>(),
    StepUpHit<TuningDialog, kTint>(),
    TitleBarHit<TuningDialog, DrawTuning>(kPlace.width),
};
static_assert(HitsInside(kHits, kPlace.width, kPlace.height));
static_assert(std::size(kHits) == 16);

}  // namespace

TuningParameters DeriveTuning(const State::TuningSettings& t) {
  const int saturation = t.colourGain + 128;
  const int angle = t.tint - 128;
  return {static_cast<int16_t>((t.brightness - 128) >> 1), static_cast<int16_t>(t.contrast + 128),
          static_cast<int16_t>(Scale(saturation, angle)),
          static_cast<int16_t>(Scale(saturation, 256 - angle * angle / 512))};
}

// One pass over the picture, row by row in place in one buffer.
void ApplyTuning(State& s) {
  const TuningParameters p = DeriveTuning(s.tuning);
  const int width = s.image.width;
  const int height = s.image.height;
  uint8_t* row = s.editRows[0];
  RunEditPass(s, height, [&](EditPass& pass) {
    for (int r = 0; r < height; ++r) {
      ReadEditRow(s, pass, row);
      TuneRow(p, row, width);
      WriteEditRow(s, pass, row);
      CountEditRow(s, pass);
    }
  });
}

void TuneRow(const TuningParameters& p, uint8_t* row, int width) {
  for (int x = 0; x < width; ++x)
    row[2 * x] = static_cast<uint8_t>(LimitY(Scale(row[2 * x], p.gc) + p.boff));
  for (int x = 0; x < width; x += 2) {
    const bool paired = x + 1 < width;
    const int cr = static_cast<int8_t>(row[2 * x + 1]);
    const int cb = paired ? static_cast<int8_t>(row[2 * x + 3]) : kMissingCb;
    row[2 * x + 1] = static_cast<uint8_t>(SaturateC(Scale(cr, p.kc) - Scale(cb, p.ks)));
    if (paired) row[2 * x + 3] = static_cast<uint8_t>(SaturateC(Scale(cr, p.ks) + Scale(cb, p.kc)));
  }
}

int GreyPreviewLevel(const TuningParameters& p, int k) {
  return LimitY(Scale(16 * k, p.gc) + p.boff) / 16;
}

PaletteEntry TunedEntry(const TuningParameters& p, const PaletteEntry& e) {
  const int yq = 77 * e.r + 151 * e.g + 28 * e.b;
  const int v = 256 * e.r - yq;
  const int u = 256 * e.b - yq;
  const int y = Scale(yq, p.gc) + 16 * p.boff;
  const int v2 = Scale(p.kc, v) - Scale(p.ks, u);
  const int u2 = Scale(p.ks, v) + Scale(p.kc, u);
  return {static_cast<uint8_t>(PaletteLevel(y + v2)),
          static_cast<uint8_t>(PaletteLevel(y - (Scale(130, v2) + Scale(48, u2)))),
          static_cast<uint8_t>(PaletteLevel(y + u2)), 0};
}

void PreviewTuning(State& s) {
  if (s.option == 'N') return;
  const TuningParameters p = DeriveTuning(s.tuning);
  if (s.displayMode == 0) {
    // Entry 15 is none of the picture's 15 greys (title bars, lit items):
    // it keeps its colour.
    for (int k = 14; k >= 0; --k) {
      const int level = GreyPreviewLevel(p, k);
      s.machine->SetPaletteEntry(k, level, level, level);
    }
    return;
  }
  Palette tuned;
  for (int k = 0; k < 16; ++k) tuned[k] = TunedEntry(p, s.colour.palette[k]);
  LoadPalette(s, tuned);
}

void Tuning(State& s) {
  s.tuning = {};
  TuningDialog d;
  OpenDialog(s, kPlace);
  DrawTuning(s, d);
  RunDialog(s, d, kHits);
  RestoreDisplayPalette(s);
  CloseDialog(s);
}

}  // namespace lmr
