// File > Preferences: the display mode of the picture and the screen
// saver, for the rest of the run; nothing is stored.
#pragma once
#include "ui/state.h"

namespace lmr {

// The dialog works on copies of the display mode, the saver's on/off and
// its starting time. OK makes them the settings: true for a changed
// display mode, so that the File menu's handler shows the picture anew at
// 1:1 from its top-left corner, and OK in "B/W Minute" forgets the
// colour table and loads the grey palette. Cancel and the close box drop
// the copies. A starting time typed as 0, or Enter at once, keeps the one
// before. The dialog moves by its title bar; the screen beneath is put back
// and the main window made current in every case.
bool Preferences(State& s);

}  // namespace lmr
