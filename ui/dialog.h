// Dialog windows over the main window: the screen beneath is saved to a
// work file before drawing and put back on closing.
#pragma once
#include "ui/state.h"
#include "ui/tables.h"

namespace lmr {

// Saves the area (relative to the current WindowFrame) to the work file:
// start offset, bytes per row (width / 8 + 2), rows, then the B, R, G and I
// plane bytes row by row. When the file cannot be created or takes less
// than all of it (a full work drive), the file is deleted and the area is
// kept in State instead, if KeptWhole says it fits; a larger area is not
// kept at all, and its restore changes nothing.
void SaveScreen(State& s, int x, int y, int width, int height, WorkFile file);
// Puts the bytes of the file's last save back where they came from,
// whatever the current WindowFrame: from State when the save was kept
// there, else from the file; a damaged or missing file changes nothing.
void RestoreScreen(State& s, WorkFile file);
// A save's bytes per row: those the width covers and two more, for an
// area that starts or ends inside a byte.
constexpr int SavedBytesPerRow(int width) { return width / 8 + 2; }
// Whether a save of a width x height area still comes back whole when its
// work file fails; every pop-up's area should.
constexpr bool KeptWhole(int width, int height) {
  return kPlaneCount * height * SavedBytesPerRow(width) <= int{sizeof(State::KeptScreen::bytes)};
}

// Background, borders, close box, title bar and its two decoration buttons
// in the current WindowFrame.
void DrawWindowChrome(State& s, int width, int height);
// Exclusive-or outline on the I plane; drawing it twice removes it.
void DashedOutline(State& s, int x, int y, int width, int height);
// Drags the current dialog by its title bar until release, kept inside
// x 8..631 and y 4..396, restores the screen beneath it from the screen
// work file and moves the frame. The caller saves and draws anew.
void MoveWindow(State& s);
// Shows the message in a box, beeps and waits for one click anywhere.
void MessageBox(State& s, const TextList& message);
void Beep(State& s);

// Makes the dialog frame current at screen (x, y) with the given size.
void OpenDialogFrame(State& s, int x, int y, int width, int height);
// Makes the main window's frame current again.
void UseMainFrame(State& s);

}  // namespace lmr
