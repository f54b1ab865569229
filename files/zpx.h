// ZPX, the program's own format: a short header of tagged fields, then the
// work image's rows as they are stored.
#pragma once
#include "files/refusal.h"
#include "ui/state.h"

namespace lmr {

// Writes the work image as ZPX to ChosenFileName in the current directory.
void WriteZpx(State& s);
// The ZPX reader of the extension table.
Refusal ReadZpx(State& s);

}  // namespace lmr
