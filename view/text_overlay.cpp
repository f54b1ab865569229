#include "view/text_overlay.h"

namespace lmr {

// Text placement comes with the Type Tool; until then nothing floats.
void DrawTextOverlay(State&) {}
void EraseTextOverlay(State&) {}
void PictureAreaPress(State&) {}

}  // namespace lmr
