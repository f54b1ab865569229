// Whether the desktop has a window manager to make a window full screen.
#pragma once

struct SDL_Window;

namespace lmr {

// False only on an X display where no window manager runs (none names
// itself on the root window, as window managers do): there SDL's desktop
// full screen changes nothing but SDL's own idea of the window's size.
// True elsewhere, and wherever the X library cannot be asked.
bool WindowManagerRuns(SDL_Window* window);

}  // namespace lmr
