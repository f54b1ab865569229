// The program in a web page: the web machine, the page's drives, and the
// calls the page makes between the program's slices.
#include <emscripten.h>

#include <cstdint>

#include "platform/host/command.h"
#include "platform/host/drives.h"
#include "platform/web/web_dos.h"
#include "platform/web/web_machine.h"
#include "shell/entry.h"

EM_JS(void, PageEnded, (int code), { lumora.ended(code); });

namespace {

constinit lmr::State gState;
lmr::WebMachine gMachine;

// Where the page mounts the drives.
constexpr int kKeptDrive = 3;  // D:
lmr::DriveMap PageDrives() {
  lmr::DriveMap map;
  map.drives[0] = {true, "/A"};
  map.drives[2] = {true, "/C"};
  map.drives[kKeptDrive] = {true, "/D"};
  return map;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void lmr_pointer(int x, int y, int w, int h) {
  gMachine.PagePointer(x, y, w, h);
}
EMSCRIPTEN_KEEPALIVE void lmr_button(int down, int x, int y, int w, int h) {
  gMachine.PageButton(down != 0, x, y, w, h);
}
EMSCRIPTEN_KEEPALIVE void lmr_key(int code) { gMachine.PageKey(static_cast<uint8_t>(code)); }
EMSCRIPTEN_KEEPALIVE void lmr_repaint() { gMachine.PageRepaint(); }
EMSCRIPTEN_KEEPALIVE void lmr_printer(int connected) { gMachine.SetPrinterConnected(connected); }
EMSCRIPTEN_KEEPALIVE void lmr_clock(int minuteOfDay) { gMachine.SetClock(minuteOfDay); }

}  // extern "C"

int main(int argc, char** argv) {
  static lmr::WebDos dos(PageDrives(), gMachine, kKeptDrive);
  dos.SetExitHook([](int code) {
    PageEnded(code);
    emscripten_force_exit(code);
  });
  return lmr::LumoraMain(gState, gMachine, dos, lmr::CommandTail(argc, argv).c_str());
}
