// The File menu's Open, Save and Save as, and the extension table.
#pragma once
#include "ui/state.h"

namespace lmr {

using Reader = void (*)(State&);
// The reader for ChosenFileName's extension (the three bytes after the
// first full stop, compared as they are), or null.
Reader ReaderFor(const char* name);

void Open(State& s);
void Save(State& s);
void SaveAs(State& s);

}  // namespace lmr
