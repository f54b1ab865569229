// The program's limits that platform/ honours or tells the user about, in
// a header of their own so that it sees them without State: the pointer's
// range, which a scripted aim is clamped to as the program clamps its
// pointer, and the width limit every row buffer is sized by, which --help
// gives.
#pragma once

namespace lmr {

inline constexpr int kPointerMaxX = 629;
inline constexpr int kPointerMaxY = 386;

// Row buffers hold 1000 Y/C pairs, so a picture must be narrower than that.
inline constexpr int kRowBufferBytes = 2000;
inline constexpr int kWidthLimit = kRowBufferBytes / 2;  // the first width refused
inline constexpr int kMaxImageWidth = kWidthLimit - 1;

}  // namespace lmr
