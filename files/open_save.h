// The File menu's Open, Save and Save as, and the extension table.
#pragma once
#include "files/refusal.h"
#include "ui/state.h"

namespace lmr {

// Reads ChosenFileName into the work image, or gives the refusal and
// changes nothing; the reader shows no box but the palette notice.
using Reader = Refusal (*)(State&);
// The reader for ChosenFileName's extension (the three bytes after the
// first full stop, compared as they are), or null.
Reader ReaderFor(const char* name);

// Runs the reader on ChosenFileName and shows its refusal, if any.
Refusal ReadChosenFile(State& s, Reader reader);

// Whether a picture was read: true leaves it the work image, its size also
// recorded as the previous one.
bool Open(State& s);
void Save(State& s);
void SaveAs(State& s);

}  // namespace lmr
