// The four pull-down menus of the main window.
#pragma once
#include "ui/state.h"

namespace lmr {

// Menu-title handlers of the main HitList.
void FileMenu(State& s);
void EditMenu(State& s);
void ImageMenu(State& s);
void FilterMenu(State& s);

// Item states as the picture comes and goes.
void SetPicturePresentState(State& s);
void SetNoPictureState(State& s);
void SetTextPlacementState(State& s);

// Initial item colours.
void ResetMenus(State& s);

}  // namespace lmr
