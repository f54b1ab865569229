// The value slider of the parameter dialogs: a byte 0 to 255 set with two
// arrows or by dragging in the track, its number shown to the left.
#pragma once
#include <cstdint>

#include "ui/input.h"
#include "ui/state.h"

namespace lmr {

// x, y: the slider's top-left corner in the dialog. The byte lives in the
// State, so that a dialog's values can outlast it; `changed` runs after
// every change of the value and may be null.
struct Slider {
  int16_t x;
  int16_t y;
  uint8_t& (*value)(State&);
  void (*changed)(State&);
};

// The slider's parts relative to its corner.
inline constexpr int kSliderWidth = 111;
inline constexpr int kSliderHeight = 16;
inline constexpr int kKnobOrigin = 16;     // knob x at value 0
inline constexpr int kNumberOffset = -34;  // number x
inline constexpr int kNumberWidth = 24;

// Click rectangles of the three parts, x1, y1, x2, y2 relative to the
// dialog; the track's lies between the two arrows'.
struct SliderRect {
  int x1, y1, x2, y2;
};
constexpr SliderRect DownArrowRect(const Slider& s) { return {s.x, s.y, s.x + 16, s.y + 16}; }
constexpr SliderRect TrackRect(const Slider& s) { return {s.x + 17, s.y, s.x + 96, s.y + 16}; }
constexpr SliderRect UpArrowRect(const Slider& s) { return {s.x + 97, s.y, s.x + 112, s.y + 16}; }

// The knob's left edge for a value: it travels 64 pixels over 0 to 255.
constexpr int KnobX(const Slider& s, int value) { return s.x + kKnobOrigin + value / 4; }

// The value in 3 characters, right-aligned with spaces: "  5", " 42".
void SliderText(int value, char (&text)[4]);

// Outline, arrows, track, knob and number; the change action is not run.
void DrawSlider(State& s, const Slider& slider);
// The knob for `value` with its left edge at x + value / 4.
void DrawKnob(State& s, int x, int y, int value);

// One step; nothing at 0 (down) or 255 (up). Otherwise redraws and runs
// the change action.
void SliderStepDown(State& s, const Slider& slider);
void SliderStepUp(State& s, const Slider& slider);
// Follows the pointer while the button stays down: the value becomes the
// value at the press + 4 per pixel from the press x (window-relative),
// limited to 0 to 255, at every change of x. A press that does not move
// changes nothing.
void SliderDrag(State& s, const Slider& slider, Point press);

}  // namespace lmr
