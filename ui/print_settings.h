// The print settings: program-wide, written by the print dialogs and by the
// picture-present menu state, read by the printer output and Page Setup's
// preview. A record of the program's one state area.
#pragma once
#include <cstdint>

namespace lmr {

struct PrintSettings {
  uint16_t copies = 1;   // 1 to 99
  uint16_t density = 7;  // 0 lightest to 14 densest; 7 the straight tone curve
  bool portrait = false;
  // The print-area rectangle in Page Setup's window coordinates.
  uint16_t areaX = 17;
  uint16_t areaY = 57;
  uint16_t areaWidth = 160;
  uint16_t areaHeight = 120;
};

}  // namespace lmr
