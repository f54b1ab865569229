// The marker walk of the JPEG reader: everything before the entropy-coded
// data, read and judged before any pixel is written.
#pragma once
#include <cstdint>

#include "files/jpeg_scan.h"
#include "ui/dos.h"

namespace lmr {

enum class JpegVerdict : uint8_t {
  kDecodable,   // the file stands at the first byte of the scan's data
  kCannotOpen,  // "This JPEG File" / "cannot be Opened, Sorry."
  kTooWide,     // the width message
};

// Segments the decoder acts on are read whole into a buffer of this size;
// none of them is longer when it holds what this decoder can decode.
inline constexpr int kHeaderBufferSize = 1024;

// Reads from SOI to the end of the SOS segment and, when the file is one
// this decoder decodes exactly, fills the layout: size, sampling, and each
// component's Huffman tables and quantisation table (the chrominance ones
// at three halves).
JpegVerdict ReadJpegHeader(Dos& dos, int handle, ScanLayout& layout);

// A chrominance quantisation value as the decoder multiplies by it.
constexpr uint16_t ScaledChrominance(uint8_t v) { return static_cast<uint16_t>(3 * v / 2); }

}  // namespace lmr
