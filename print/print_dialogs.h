// The File menu's two print commands and the print settings' defaults.
// Both dialogs change PrintSettings (ui/print_settings.h) as the user
// goes; nothing is taken back on closing.
#pragma once
#include "ui/state.h"

namespace lmr {

// Part of the picture-present menu state: density 7, the print area at the
// picture's top-left corner in the landscape size, and portrait when the
// picture is narrower than it is high. Copies are left to Color Print.
void SetPrintDefaults(State& s);

// "Color Print": copies (1 at every opening, 1 to 99) and the Light/Dense
// slider; OK prints (print/printer.h) and closes, the close box and Cancel
// close. The window can be moved by its title bar.
void ColorPrint(State& s);

// "Page Setup": the picture at 1:4 with the print area's dashed rectangle
// over it, which a drag moves within its range, and the direction, which
// turns the rectangle about its top-left corner. Every change holds at
// once; OK and the close box close. The window does not move.
void PageSetup(State& s);

}  // namespace lmr
