// The four pull-down menus of the main window.
#pragma once
#include "shell/menu_tables.h"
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
// After the commit of the floating text: the picture-present state, then
// the swap, redraw and Undo enabled when the commit wrote its result; a
// commit the work drive refused leaves Undo as it was before the placing.
void EndTextPlacement(State& s);
// Every swap of the images makes Undo choosable.
void EnableUndo(State& s);

// Initial item colours.
void ResetMenus(State& s);

// Opens the menu under its title, waits until a click chooses an enabled
// item or closes the menu, and leaves the chosen item lit. The screen
// beneath stays saved in the screen work file for the caller to restore.
inline constexpr int kNothingChosen = -1;
int PullDown(State& s, MenuIndex menu);

// File > Close: no picture from here on; the File title handler clears
// the picture area. The work files stay on the work drive.
void ClosePicture(State& s);

}  // namespace lmr
