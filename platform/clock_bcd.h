// A host's time of day as the calendar clock gives it to the program.
#pragma once
#include <cstdint>

#include "ui/machine.h"

namespace lmr {

inline ClockBcd ClockAt(int hour, int minute) {
  const auto bcd = [](int v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); };
  return {bcd(hour), bcd(minute)};
}

}  // namespace lmr
