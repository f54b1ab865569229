// The entry lmr looks up when it loads the window module.
#include "platform/host/window_module.h"
#include "platform/sdl/sdl_machine.h"

extern "C" __attribute__((visibility("default"))) bool LmrOpenWindow(lmr::WindowMachine* out) {
  std::unique_ptr<lmr::SdlMachine> window = lmr::SdlMachine::Create();
  if (!window) return false;
  out->keys = window.get();
  out->machine = window.release();
  return true;
}
