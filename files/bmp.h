// The BMP reader of the extension table.
#pragma once
#include "files/refusal.h"
#include "ui/state.h"

namespace lmr {

// Loads ChosenFileName (in the current directory) into the work image, or
// gives the refusal and changes nothing.
Refusal ReadBmp(State& s);

}  // namespace lmr
