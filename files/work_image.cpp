#include "files/work_image.h"

namespace lmr {

// A stale transient name would make the first rename fail and the other two
// scramble the pair, so it goes first.
void SwapImages(State& s) {
  Dos& dos = *s.dos;
  dos.Delete(s.workFiles[kSwapFile]);
  dos.Rename(s.workFiles[kWorkImageFile], s.workFiles[kSwapFile]);
  dos.Rename(s.workFiles[kPreviousImageFile], s.workFiles[kWorkImageFile]);
  dos.Rename(s.workFiles[kSwapFile], s.workFiles[kPreviousImageFile]);
  WorkImage& w = s.image;
  const uint16_t width = w.width, height = w.height;
  w.width = w.previousWidth;
  w.height = w.previousHeight;
  w.previousWidth = width;
  w.previousHeight = height;
  w.rowLength = static_cast<uint16_t>(2 * w.width);
}

}  // namespace lmr
