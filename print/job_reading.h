// A print job read back: each copy's header, and its planes turned back
// into the colours the printer was asked for. The program only sends jobs;
// lmr_printview and the web page's printer show them with this.
#pragma once
#include <cstddef>
#include <cstdint>

#include "print/printer.h"

namespace lmr {

// Byte sent -> colour value: the middle of the values the ink table gives
// that byte for, or of those giving the nearest byte where it gives none.
struct InkInverse {
  uint8_t value[kPrintPlanes][256];
};
InkInverse InvertInkTables();

struct JobCopy {
  int width = 0;
  int height = 0;
  size_t headerSize = 0;
  // Header and planes of the copy.
  size_t Size() const { return headerSize + 3 * static_cast<size_t>(width) * height; }
};

// The header at `at` of the `length` bytes of `job`: its tagged fields,
// the "A" field telling the direction. False when there is none or it
// names no direction.
bool ReadJobHeader(const uint8_t* job, size_t length, size_t at, JobCopy& copy);

// The copy's three planes, from `planes` on, as RGB rows into `rgb`
// (3 x width x height bytes).
void JobCopyColours(const uint8_t* planes, const JobCopy& copy, const InkInverse& inverse,
                    uint8_t* rgb);

}  // namespace lmr
