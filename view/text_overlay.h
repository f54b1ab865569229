// The Type Tool's floating text over the picture.
#pragma once
#include "ui/state.h"

namespace lmr {

// Draws the floating text where it stands, if text is being placed.
void DrawTextOverlay(State& s);
// Removes it before the screen contents move.
void EraseTextOverlay(State& s);
// The picture area's handler of the main HitList.
void PictureAreaPress(State& s);

}  // namespace lmr
