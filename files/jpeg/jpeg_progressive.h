// The scans of files that are gathered into the coefficient store: the
// scans of a sequential file of several scans (each with some of its
// components, whole), and the scans of a progressive file (the DC of any
// components or one band of one component's AC, first or refined by one
// bit; end-of-band runs).
#pragma once
#include <cstdint>

#include "files/jpeg/jpeg_header.h"
#include "files/jpeg/jpeg_scan.h"
#include "files/jpeg/jpeg_store.h"

namespace lmr {

// Decodes the scan the header stands at, from its data's first byte, into
// the store, with restart markers every header.restartInterval MCUs (of a
// one-component scan, blocks). False when the data is damaged or ends
// before the scan's last block, a restart marker is missing or out of
// order, a run of zeros passes the band's end, or an end-of-band run
// passes a restart marker or the scan's last block.
bool DecodeIntoStore(EntropyInput& in, const JpegHeader& header, const CoefficientStore& store);

// Bit k set where the coefficient at zigzag position k of a block (in
// natural order) is not zero; with vector instructions where there are any.
uint64_t NonZeroMask(const int16_t block[64]);
// The same one position at a time, the form the other is checked against.
uint64_t NonZeroMaskPlain(const int16_t block[64]);

}  // namespace lmr
