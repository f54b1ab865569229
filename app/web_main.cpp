// The program in a web page: the web machine, the page's drives, and the
// calls the page makes between the program's slices.
#include <emscripten.h>

#include <cstdint>

#include "platform/host/command.h"
#include "platform/host/drives.h"
#include "platform/web/web_dos.h"
#include "platform/web/web_machine.h"
#include "shell/entry.h"
#include "tools/lmr_printview/print_job.h"

// clang-format off
// Tells the page, then never returns: the page offers a new start, a reload.
EM_ASYNC_JS(void, PageEnded, (int code), {
  lumora.ended(code);
  await new Promise(() => {});
});
EM_JS(void, PagePrintedCopy, (const uint8_t* rgb, int width, int height), {
  lumora.printedCopy(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
});
// clang-format on

namespace {

constinit lmr::State gState;
// The page writes typed text here, UTF-8 and NUL-ended, for lmr_text.
char gTyped[64];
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
EMSCRIPTEN_KEEPALIVE char* lmr_text_buffer() { return gTyped; }
EMSCRIPTEN_KEEPALIVE int lmr_text_capacity() { return sizeof gTyped; }
EMSCRIPTEN_KEEPALIVE void lmr_text() {
  gTyped[sizeof gTyped - 1] = '\0';
  gMachine.PageText(gTyped);
}
EMSCRIPTEN_KEEPALIVE void lmr_repaint() { gMachine.PageRepaint(); }
EMSCRIPTEN_KEEPALIVE void lmr_printer(int connected) { gMachine.SetPrinterConnected(connected); }
EMSCRIPTEN_KEEPALIVE void lmr_clock(int minuteOfDay) { gMachine.SetClock(minuteOfDay); }

// Each whole copy of a print job, as lmr_printview makes it, to the page.
EMSCRIPTEN_KEEPALIVE void lmr_show_job(const uint8_t* job, int length) {
  namespace pv = lmr::printview;
  const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
  pv::Raster r;
  for (size_t at = 0; pv::ReadHeader(job + at, size - at, r) && size - at >= r.CopySize();
       at += r.CopySize()) {
    const pv::Bytes rgb = pv::Picture(job + at + r.headerSize, r);
    PagePrintedCopy(rgb.data(), r.width, r.height);
  }
}

}  // extern "C"

int main(int argc, char** argv) {
  static lmr::WebDos dos(PageDrives(), gMachine, kKeptDrive);
  dos.SetExitHook([](int code) { PageEnded(code); });
  return lmr::LumoraMain(gState, gMachine, dos, lmr::CommandTail(argc, argv).c_str());
}
