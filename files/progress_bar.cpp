#include "files/progress_bar.h"

#include "ui/draw.h"
#include "ui/layout.h"

namespace lmr {

namespace {

// The bar fills the status field of the main window.
constexpr int kBarX = kStatusX;
constexpr int kBarY = kStatusY;
constexpr int kBarMaxWidth = kStatusWidth;
constexpr int kBarHeight = kStatusHeight;
constexpr int kBarSpan = 182;

// The bar is drawn in main-window coordinates whichever frame is current.
void FillMain(State& s, int x, int y, int width, int height, int colour) {
  WindowFrame* const was = s.frame;
  s.frame = &s.mainFrame;
  Fill(s, x, y, width, height, colour);
  s.frame = was;
}

}  // namespace

// k of 0 (fewer than 16 rows, or a multiple of 256 after the modulo) stands
// for 256, whose step is 0: the bar does not grow and nothing divides by 0.
ProgressBar StartProgress(int k) {
  const int kept = k & 0xFF;
  ProgressBar bar;
  bar.step = static_cast<uint16_t>(kept == 0 ? 0 : kBarSpan / kept);
  bar.width = 1;
  return bar;
}

void ProgressRow(State& s, ProgressBar& bar, int rowsLeft) {
  if (rowsLeft % 16 == 0) ProgressStep(s, bar);
}

// The modulo lets k wrap for tall pictures, so the bar would outgrow its
// field; it stops at the field's edge instead of drawing across the screen.
void ProgressStep(State& s, ProgressBar& bar) {
  const int grown = bar.width + bar.step;
  bar.width = static_cast<uint16_t>(grown < kBarMaxWidth ? grown : kBarMaxWidth);
  FillMain(s, kBarX, kBarY, bar.width, kBarHeight, 0);
}

void EndProgress(State& s) { FillMain(s, kBarX, kBarY, kBarMaxWidth, kBarHeight, kStatusColour); }

Refusal EndProgressRefusing(State& s, Refusal reason) {
  EndProgress(s);
  return reason;
}

}  // namespace lmr
