// The File menu's New: a blank white picture of a typed size in place of
// the current one, which is not kept for Undo.
#pragma once
#include <cstdint>

#include "files/refusal.h"
#include "ui/state.h"

namespace lmr {

// The "New File" dialog, its fields at 640 and 480 each time it opens. OK
// with both sizes above 0 writes the blank picture (below) and gives true,
// so that the File menu's handler shows it as it shows a picture just
// opened: 1:1 from the top-left corner, Undo disabled, the
// "16 Color" palette made anew. A 0 in either field, Cancel and the close
// box change nothing. The screen beneath the dialog is put back in every
// case; the dialog cannot be moved.
bool NewPicture(State& s);

// Width x height pixels (both above 0) of Y 255, C 0 as the work image,
// with both the current and the previous size recorded as that size. The
// rows are written under the incoming name and put in the work image's
// place only when all of them reached the drive. A width above
// kMaxImageWidth is refused (kTooWide), a full work drive with its own
// reason; either way the picture, its file and every size stay as they
// were.
Refusal WriteBlankPicture(State& s, uint16_t width, uint16_t height);

}  // namespace lmr
