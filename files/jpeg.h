// The JPEG reader of the extension table.
#pragma once
#include "ui/state.h"

namespace lmr {

// Loads ChosenFileName (in the current directory) into the work image, or
// refuses it with a message box, clears FileChosen and changes nothing.
void ReadJpeg(State& s);

}  // namespace lmr
