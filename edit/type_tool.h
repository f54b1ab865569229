// The Type Tool: one line of text and its colour, typed and chosen in a
// dialog, made into a bitmap in the program's font for placing on the
// picture.
#pragma once
#include "ui/state.h"

namespace lmr {

// The Edit menu's "Text": the dialog with the text field, the red, green
// and blue sliders (their values kept from one opening to the next) and
// the sample, which shows the colour through palette entry 13. Typing
// goes into ChosenFileName, as the file dialog's does, so the text
// replaces the remembered file name. OK with text leaves the bitmap and
// the text length in s.text and sets TextPlacePending; OK without text,
// "Cancel" and the close box set nothing. Either way TextEntryActive is
// clear, the display mode's palette is loaded again and the screen
// beneath is back.
void TypeTool(State& s);

// The change action of the three sliders: palette entry 13 takes the text
// colour, each component / 16; nothing under the "N" option.
void ShowTextColour(State& s);

// The bitmap of the first s.text.length characters of ChosenFileName:
// for each glyph row 0 to 15 and each character, the font's byte for that
// row, 16 * length bytes in all.
void BuildTextBitmap(State& s);

}  // namespace lmr
