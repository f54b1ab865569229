/*
 * Saves the screen beneath the current frame before the chrome covers it; both steps take their
 * size from that frame, so OpenDialog sets it first, and after a move ReopenDialog alone is
 * enough.
 */
#include "ui/dialog_kit.h"

#include "ui/draw.h"

namespace lmr {

void OpenDialog(State& s, const DialogPlace& place) {
  OpenDialogFrame(s, s.mainFrame.x + place.left, s.mainFrame.y + place.top, place.width,
                  place.height);
  ReopenDialog(s);
}

void ReopenDialog(State& s) {
  const WindowFrame& f = *s.frame;
  SaveScreen(s, 0, 0, f.width, f.height, kScreenSaveFile);
  DrawWindowChrome(s, f.width, f.height);
}

void CloseDialog(State& s) {
  RestoreScreen(s, kScreenSaveFile);
  UseMainFrame(s);
}

void RestoreDisplayPalette(State& s) {
  if (s.displayMode != 0)
    LoadPalette(s, s.colour.palette);
  else
    LoadStartupPalette(s);
}

}  // namespace lmr
