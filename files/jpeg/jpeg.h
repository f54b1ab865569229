// The JPEG reader of the extension table: sequential and progressive files
// of Huffman-coded 8-bit samples, grey or Y, Cb and Cr, decoded straight
// into Y/C rows. The pieces are in jpeg_header.h (the marker walk),
// jpeg_scan.h (the entropy-coded data and files of one scan),
// jpeg_progressive.h and jpeg_store.h (files whose scans are gathered
// first) and jpeg_block.h (blocks to samples to pairs).
#pragma once
#include "ui/state.h"

namespace lmr {

// Loads ChosenFileName (in the current directory) into the work image, or
// refuses it with a message box, clears FileChosen and changes nothing.
void ReadJpeg(State& s);

}  // namespace lmr
