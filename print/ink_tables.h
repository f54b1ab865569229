// What the printer is sent for a colour value of each plane: the three
// ink tables, made from the printer's telling entries (every 16th value,
// and 255). Between two telling entries a table runs on the straight line
// joining them, rounded to the nearest byte, a half to the lower one; so
// each table falls or stays level from one value to the next and passes
// through every telling entry. The print viewer in tools/ inverts them.
#pragma once
#include <array>
#include <cstdint>

namespace lmr {

// In the order the planes are sent.
enum PrintPlane : uint8_t { kBluePlane = 0, kGreenPlane = 1, kRedPlane = 2 };
inline constexpr int kPrintPlanes = 3;

inline constexpr int kTellingEntries = 17;
// Entry k stands for value 16 * k, the last for 255.
inline constexpr int TellingIndex(int k) { return k == kTellingEntries - 1 ? 255 : 16 * k; }

inline constexpr uint8_t kTellingInk[kPrintPlanes][kTellingEntries] = {
    {255, 239, 224, 209, 193, 174, 154, 135, 116, 101, 87, 73, 59, 44, 29, 14, 0},
    {255, 239, 224, 209, 193, 176, 158, 140, 123, 111, 99, 88, 76, 63, 49, 29, 10},
    {220, 208, 196, 184, 172, 156, 141, 125, 110, 99, 87, 76, 65, 53, 41, 25, 10},
};

using InkTable = std::array<uint8_t, 256>;

constexpr InkTable FillInk(const uint8_t (&telling)[kTellingEntries]) {
  InkTable table{};
  for (int k = 0; k + 1 < kTellingEntries; ++k) {
    const int from = TellingIndex(k), to = TellingIndex(k + 1);
    const int span = to - from;
    const int drop = telling[k] - telling[k + 1];
    for (int i = 0; i <= span; ++i)
      table[from + i] = static_cast<uint8_t>(telling[k] - (2 * i * drop + span) / (2 * span));
  }
  return table;
}

inline constexpr InkTable kInkTables[kPrintPlanes] = {
    FillInk(kTellingInk[kBluePlane]),
    FillInk(kTellingInk[kGreenPlane]),
    FillInk(kTellingInk[kRedPlane]),
};

namespace ink_checks {

constexpr bool NeverRising() {
  for (const InkTable& t : kInkTables)
    for (int v = 1; v < 256; ++v)
      if (t[v] > t[v - 1]) return false;
  return true;
}

constexpr bool ThroughTellingEntries() {
  for (int p = 0; p < kPrintPlanes; ++p)
    for (int k = 0; k < kTellingEntries; ++k)
      if (kInkTables[p][TellingIndex(k)] != kTellingInk[p][k]) return false;
  return true;
}

}  // namespace ink_checks

static_assert(ink_checks::NeverRising());
static_assert(ink_checks::ThroughTellingEntries());

}  // namespace lmr
