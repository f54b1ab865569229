// The JPEG reader of the extension table: sequential and progressive files
// of Huffman-coded 8-bit samples, grey or Y, Cb and Cr, decoded straight
// into Y/C rows. The pieces are in jpeg_header.h (the marker walk),
// jpeg_scan.h (the entropy-coded data and files of one scan),
// jpeg_progressive.h and jpeg_store.h (files whose scans are gathered
// first) and jpeg_block.h (blocks to samples to pairs).
#pragma once
#include "files/refusal.h"
#include "ui/state.h"

namespace lmr {

// Loads ChosenFileName (in the current directory) into the work image, or
// gives the refusal and changes nothing.
Refusal ReadJpeg(State& s);

}  // namespace lmr
