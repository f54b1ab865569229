// Zoom, scroll bars and the status field of the main window.
#pragma once
#include <cstdint>

#include "ui/state.h"

namespace lmr {

// Fills the status field and writes the zoom label.
void DrawStatus(State& s);
// Shows the work image at the current view and redraws both bars.
void FullRedraw(State& s);
// The origin at the picture's top-left corner, the zoom as it is; the next
// full redraw shows it there. For a picture whose size changed.
void ViewFromCorner(State& s);
// Low byte of AppFlags to PictureLoaded alone, "1:1" at the top-left
// corner, full redraw.
void ResetView(State& s);
uint16_t DrawThumb(State& s, int x, int y, int trackLength, int total, int position, int visible,
                   bool vertical);

// Handlers of the main HitList.
void ZoomOut(State& s);
void ZoomIn(State& s);
void ScrollLeft(State& s);
void ScrollRight(State& s);
void ScrollUp(State& s);
void ScrollDown(State& s);
void HorizontalTrack(State& s);
void VerticalTrack(State& s);

}  // namespace lmr
