/*
 * Draws a slider and changes the byte behind it. The step and drag functions write that byte
 * through slider.value, then call Changed, which reads it back, repaints and runs the optional
 * action. DrawSlider paints without running it.
 */
#include "ui/slider.h"

#include "data/icons.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace lmr {

namespace {

constexpr int kSliderTrackColour = 12;
constexpr int kMaxValue = 255;

void DrawNumber(State& s, const Slider& slider, int value) {
  char text[4];
  SliderText(value, text);
  DrawString(s, slider.x + kNumberOffset, slider.y + 2, text, kInkColour);
}

void ClearNumber(State& s, const Slider& slider) {
  Fill(s, slider.x + kNumberOffset, slider.y + 2, kNumberWidth, 16, kBackgroundColour);
}

void FillTrack(State& s, const Slider& slider) {
  Fill(s, slider.x + 17, slider.y + 1, 78, 14, kSliderTrackColour);
}

// Knob and number anew for the value now stored, then the change action.
void Changed(State& s, const Slider& slider) {
  const int value = slider.value(s);
  // The track is filled before the knob is drawn; the other order would paint over the knob.
  FillTrack(s, slider);
  ClearNumber(s, slider);
  DrawKnob(s, slider.x + kKnobOrigin, slider.y, value);
  DrawNumber(s, slider, value);
  // Runs last, so the action finds the new byte stored and drawn.
  if (slider.changed) slider.changed(s);
}

int Limit(int v) { return v < 0 ? 0 : (v > kMaxValue ? kMaxValue : v); }

}  // namespace

void SliderText(int value, char (&text)[4]) {
  text[0] = value >= 100 ? static_cast<char>('0' + value / 100) : ' ';
  // Tests the whole value, so 105 keeps its inner 0.
  text[1] = value >= 10 ? static_cast<char>('0' + value / 10 % 10) : ' ';
  text[2] = static_cast<char>('0' + value % 10);
  text[3] = '\0';
}

// Four values share a pixel: 7 stands at x + 1, 255 at x + 63.
void DrawKnob(State& s, int x, int y, int value) { RaisedButton(s, x + value / 4, y, 16, 16); }

void DrawSlider(State& s, const Slider& slider) {
  const int x = slider.x, y = slider.y;
  Outline(s, x, y, kSliderWidth, kSliderHeight, kInkColour);
  RaisedButton(s, x, y, 16, 16);
  DrawIcon(s, x + 4, y + 5, kLeftArrowIcon);
  RaisedButton(s, x + 95, y, 16, 16);
  DrawIcon(s, x + 99, y + 5, kRightArrowIcon);
  FillTrack(s, slider);
  const int value = slider.value(s);
  DrawKnob(s, x + kKnobOrigin, y, value);
  ClearNumber(s, slider);
  DrawNumber(s, slider, value);
}

void SliderStepDown(State& s, const Slider& slider) {
  uint8_t& v = slider.value(s);
  // Without this, --v would wrap 0 to 255.
  if (v == 0) return;
  --v;
  Changed(s, slider);
}

void SliderStepUp(State& s, const Slider& slider) {
  uint8_t& v = slider.value(s);
  if (v == kMaxValue) return;
  ++v;
  Changed(s, slider);
}

void SliderDrag(State& s, const Slider& slider, Point press) {
  // Moves are measured from the press, so limiting loses nothing: from 100, 60 pixels right give
  // 255, and coming back to 10 gives 140.
  const int start = slider.value(s);
  int lastX = press.x;
  for (MouseState m = ReadMouseRelative(s); m.left; m = ReadMouseRelative(s)) {
    if (m.x == lastX) continue;
    lastX = m.x;
    // Limited while still an int, as the cast alone would turn 340 into 84.
    slider.value(s) = static_cast<uint8_t>(Limit(start + 4 * (m.x - press.x)));
    Changed(s, slider);
  }
}

}  // namespace lmr
