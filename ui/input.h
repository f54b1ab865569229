// The mouse, the pointer, the wait for a click and the idle count.
#pragma once
#include <cstdint>

#include "ui/limits.h"
#include "ui/state.h"

namespace lmr {

struct MouseState {
  int x;
  int y;
  bool left;
};

// Adds the mouse motion to the pointer position (x 0 to 629, y 0 to 386)
// and reports it in screen coordinates with the left button.
MouseState ReadMouse(State& s);
// As ReadMouse, relative to the current WindowFrame; negatives become 0.
MouseState ReadMouseRelative(State& s);
// The only input of the modal loop: a click, relative to the current
// WindowFrame. Draws the pointer while waiting, runs the screen saver after
// the saver delay.
struct Point {
  int x;
  int y;
};
Point WaitForClick(State& s);

// hour * 60 + minute from the calendar clock.
int MinutesOfDay(State& s);
// Starts the idle count from now.
void StartIdleCount(State& s);
// Adds the forward difference of a new reading (across midnight).
void UpdateIdleCount(State& s, int minuteOfDay);

void DrawPointer(State& s, int x, int y);
void ErasePointer(State& s);

}  // namespace lmr
