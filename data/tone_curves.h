// The fifteen tone curves: Gamma brightens or darkens the luminance through
// one of them, and printing picks one by its density. Curve p is close to
// 256 * (k / 16)^g, g rising from about 0.385 (p 0, brightest) to 2.6
// (p 14, darkest); the points themselves are the reference, not the formula.
#pragma once
#include <cstdint>

namespace lmr {

inline constexpr int kToneCurveCount = 15;
inline constexpr int kToneCurvePoints = 17;  // point k is the output for input 16 * k
inline constexpr int kIdentityCurve = 7;     // the straight line, where Gamma opens

inline constexpr uint8_t kToneCurves[kToneCurveCount][kToneCurvePoints] = {
    {0, 88, 115, 134, 150, 164, 176, 186, 196, 205, 214, 222, 229, 236, 243, 250, 255},
    {0, 72, 99, 119, 136, 150, 163, 175, 186, 197, 206, 216, 224, 233, 241, 249, 255},
    {0, 58, 84, 104, 122, 137, 151, 164, 177, 188, 199, 209, 219, 229, 238, 247, 255},
    {0, 46, 71, 91, 109, 125, 140, 154, 167, 179, 192, 203, 214, 225, 236, 246, 255},
    {0, 36, 59, 79, 97, 113, 128, 143, 157, 171, 184, 197, 209, 221, 233, 245, 255},
    {0, 28, 49, 68, 85, 101, 117, 133, 147, 162, 176, 190, 204, 217, 230, 243, 255},
    {0, 21, 40, 57, 74, 90, 106, 122, 138, 153, 168, 183, 198, 213, 227, 242, 255},
    {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 255},
    {0, 11, 24, 38, 52, 68, 83, 99, 116, 132, 149, 167, 184, 202, 220, 238, 255},
    {0, 7, 17, 29, 42, 56, 71, 87, 103, 121, 139, 157, 176, 195, 215, 235, 255},
    {0, 4, 12, 21, 33, 45, 59, 75, 91, 109, 127, 147, 167, 188, 210, 233, 255},
    {0, 2, 8, 15, 24, 36, 48, 63, 79, 96, 115, 136, 157, 180, 204, 229, 255},
    {0, 1, 5, 10, 17, 27, 38, 52, 67, 84, 103, 124, 147, 171, 198, 226, 255},
    {0, 1, 2, 6, 12, 19, 29, 40, 54, 71, 90, 111, 135, 161, 190, 222, 255},
    {0, 0, 1, 3, 7, 12, 20, 30, 42, 57, 75, 97, 121, 149, 181, 216, 255},
};

// The curve numbered p (limited to 0 to 14) for every input: segment s
// runs from point s by floor(i * (point s + 1 - point s) / 16) for i 0 to
// 15, so entry 16s is point s and point 16 is never an entry itself.
constexpr void ExpandCurve(int p, uint8_t (&table)[256]) {
  const uint8_t* curve = kToneCurves[p < 0 ? 0 : (p >= kToneCurveCount ? kToneCurveCount - 1 : p)];
  for (int s = 0; s < kToneCurvePoints - 1; ++s) {
    const int a = curve[s];
    const int d = curve[s + 1] - a;
    for (int i = 0; i < 16; ++i) table[16 * s + i] = static_cast<uint8_t>(a + i * d / 16);
  }
}

namespace tone_checks {

constexpr bool EndsFixed() {
  for (const auto& curve : kToneCurves)
    if (curve[0] != 0 || curve[kToneCurvePoints - 1] != 255) return false;
  return true;
}

// Never falling along a curve, so the segments' steps are never negative
// and the floor above is a plain division.
constexpr bool Rising() {
  for (const auto& curve : kToneCurves)
    for (int k = 1; k < kToneCurvePoints; ++k)
      if (curve[k] < curve[k - 1]) return false;
  return true;
}

// Each curve is at no point brighter than the one before it.
constexpr bool DarkerInTurn() {
  for (int p = 1; p < kToneCurveCount; ++p)
    for (int k = 0; k < kToneCurvePoints; ++k)
      if (kToneCurves[p][k] > kToneCurves[p - 1][k]) return false;
  return true;
}

constexpr bool IdentityIsStraight() {
  for (int k = 0; k < kToneCurvePoints; ++k)
    if (kToneCurves[kIdentityCurve][k] != (16 * k > 255 ? 255 : 16 * k)) return false;
  return true;
}

// The straight line keeps every input below 240 and takes 255 to 254.
constexpr bool IdentityExpands() {
  uint8_t table[256] = {};
  ExpandCurve(kIdentityCurve, table);
  for (int y = 0; y < 240; ++y)
    if (table[y] != y) return false;
  return table[255] == 254;
}

}  // namespace tone_checks

static_assert(tone_checks::EndsFixed());
static_assert(tone_checks::Rising());
static_assert(tone_checks::DarkerInTurn());
static_assert(tone_checks::IdentityIsStraight());
static_assert(tone_checks::IdentityExpands());

}  // namespace lmr
