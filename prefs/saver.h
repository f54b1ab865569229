// The screen saver, run by the wait for a click once the pointer has
// rested for the saver delay.
#pragma once
#include "ui/state.h"

namespace lmr {

// Returns when the mouse moves, with the screen as it was.
void RunScreenSaver(State& s);

}  // namespace lmr
