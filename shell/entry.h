// The program's entry and exit.
#pragma once
#include "ui/dos.h"
#include "ui/machine.h"
#include "ui/state.h"

namespace lmr {

// Runs the program on the given machine with the DOS command tail (each
// argument preceded by one space; empty without arguments). Returns the
// exit code, 0 in every case the program itself decides.
int LumoraMain(Machine& machine, Dos& dos, const char* tail);
// The same on a State as constructed and never used, which the run takes
// over: a process that runs the program once can keep it in static
// storage, where pages cost nothing until they are touched.
int LumoraMain(State& fresh, Machine& machine, Dos& dos, const char* tail);

// Reads the command tail into the work drive and option. False, with the
// message printed, when the program must stop before touching the screen.
bool CheckCommandLine(State& s, const char* tail);
// Names the work files, builds the start-up directory text and the drive
// table, prepares the screen and palette, installs the critical-error
// handler.
void Initialise(State& s);
// Clears the screen, deletes the work files (not the .BAK), returns to the
// start-up drive and directory, loads the grey palette, puts back the
// critical-error vector.
void ExitCleanUp(State& s);
// The File menu's Quit and the host's close request: clean up, exit 0.
[[noreturn]] void QuitProgram(State& s);

void LoadGreyPalette(State& s);

// The Quit confirmation box; true when OK was chosen.
bool QuitConfirmation(State& s);

}  // namespace lmr
