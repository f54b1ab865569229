// The JPEG reader of the extension table: baseline files of three
// components coded with the standard Huffman tables, decoded straight into
// Y/C rows. The pieces are in jpeg_header.h (the marker walk), jpeg_scan.h
// (the entropy-coded data) and jpeg_block.h (blocks to samples to pairs).
#pragma once
#include "ui/state.h"

namespace lmr {

// Loads ChosenFileName (in the current directory) into the work image, or
// refuses it with a message box, clears FileChosen and changes nothing.
void ReadJpeg(State& s);

}  // namespace lmr
