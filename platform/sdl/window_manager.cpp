/*
 * Looks for the property by which a window manager announces itself on the X root window, through
 * Xlib functions found at run time, and answers true when the question cannot be put.
 */
#include "platform/sdl/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace lmr {
namespace {

// The X library is SDL's to load; a few of its calls are looked up in it
// rather than linked, so the window program needs nothing SDL does not.
struct Xlib {
  using Intern = Atom (*)(Display*, const char*, Bool);
  using Root = Window (*)(Display*);
  using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  void* library = nullptr;
  Intern intern = nullptr;
  Root root = nullptr;
  GetProperty getProperty = nullptr;
  Free free = nullptr;

  Xlib() : library(SDL_LoadObject("libX11.so.6")) {
    if (library == nullptr) return;
    intern = reinterpret_cast<Intern>(SDL_LoadFunction(library, "XInternAtom"));
    root = reinterpret_cast<Root>(SDL_LoadFunction(library, "XDefaultRootWindow"));
    getProperty = reinterpret_cast<GetProperty>(SDL_LoadFunction(library, "XGetWindowProperty"));
    free = reinterpret_cast<Free>(SDL_LoadFunction(library, "XFree"));
  }
  ~Xlib() {
    if (library != nullptr) SDL_UnloadObject(library);
  }
  // A failed load or lookup leaves null pointers, so this one test must pass before the first call
  // through them.
  bool Usable() const { return intern && root && getProperty && free; }
};

}  // namespace

bool WindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  const Xlib x;
  if (!x.Usable()) return true;
  Display* display = info.info.x11.display;
  // True asks for an existing atom only: None means that no client has created the name on this
  // server, so no window manager can have set the property.
  const Atom check = x.intern(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = x.getProperty(display, x.root(display), check, 0, 1, False, XA_WINDOW, &type,
                                   &format, &count, &after, &data);
  // A missing property still gives Success, with a count of 0, so the status alone proves nothing.
  const bool named = status == Success && data != nullptr && count == 1;
  if (data != nullptr) x.free(data);
  return named;
}

}  // namespace lmr
