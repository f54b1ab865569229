/*
 * Decodes a print job for viewing, undoing the ink conversion done while printing. ReadJobHeader
 * comes first for a copy: its headerSize tells where the planes start, and JobCopyColours takes
 * their size from its width and height. The inverse tables do not depend on the job, so one
 * InkInverse serves any number of copies.
 */
#include "print/job_reading.h"

#include <cstdlib>

#include "print/ink_tables.h"

namespace lmr {

InkInverse InvertInkTables() {
  InkInverse inv{};
  for (int p = 0; p < kPrintPlanes; ++p)
    for (int b = 0; b < 256; ++b) {
      int best = 256, first = 0, last = 0;
      for (int v = 0; v < 256; ++v) {
        const int d = std::abs(kInkTables[p][v] - b);
        // The tables never rise, so the values at the least distance lie side by side and first
        // and last give their middle. Blue byte 231 comes from values 24 and 25 and gives 24; red
        // byte 255, above that table's top of 220, gives 0.
        if (d < best) {
          best = d;
          first = last = v;
        } else if (d == best) {
          last = v;
        }
      }
      inv.value[p][b] = static_cast<uint8_t>((first + last) / 2);
    }
  return inv;
}

bool ReadJobHeader(const uint8_t* job, size_t length, size_t at, JobCopy& copy) {
  // The test of at comes first because length - at is unsigned and would wrap round.
  if (at > length || length - at < 5 || job[at] != 'Z' || job[at + 1] != 'P' ||
      job[at + 2] != 'X' || job[at + 3] != ' ')
    return false;
  const size_t fields = job[at + 4];
  copy.headerSize = 5 + 8 * fields;
  if (length - at < copy.headerSize) return false;
  int direction = -1;
  // Each field is 8 bytes, tag then value; of several A fields the last counts.
  for (size_t i = 0; i < fields; ++i)
    if (job[at + 5 + 8 * i] == 'A') direction = job[at + 6 + 8 * i];
  if (direction == kLandscapeMark) {
    copy.width = kRasterLong;
    copy.height = kRasterShort;
  } else if (direction == kPortraitMark) {
    copy.width = kRasterShort;
    copy.height = kRasterLong;
  } else {
    return false;
  }
  return true;
}

void JobCopyColours(const uint8_t* planes, const JobCopy& copy, const InkInverse& inverse,
                    uint8_t* rgb) {
  const size_t area = static_cast<size_t>(copy.width) * copy.height;
  const uint8_t* blue = planes;
  const uint8_t* green = blue + area;
  const uint8_t* red = green + area;
  for (size_t i = 0; i < area; ++i) {
    rgb[3 * i] = inverse.value[kRedPlane][red[i]];
    rgb[3 * i + 1] = inverse.value[kGreenPlane][green[i]];
    rgb[3 * i + 2] = inverse.value[kBluePlane][blue[i]];
  }
}

}  // namespace lmr
