// A host's time of day to the calendar clock's reading, and back.
#pragma once
#include <cstdint>

#include "ui/machine.h"

namespace lmr {

inline constexpr int kMinutesPerDay = 24 * 60;

inline ClockBcd ClockAt(int hour, int minute) {
  const auto bcd = [](int v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); };
  return {bcd(hour), bcd(minute)};
}

inline int MinuteOfDay(const ClockBcd& c) {
  const auto number = [](uint8_t v) { return (v >> 4) * 10 + (v & 15); };
  return number(c.hour) * 60 + number(c.minute);
}

}  // namespace lmr
