// ZPX files made byte by byte, as the program saves them.
#pragma once
#include <string>

namespace lmr::test {

// The 29-byte ZPX header the program writes for a picture of that size
// (fields X, Y and A), to which a test appends the rows.
std::string ZpxHeader(int width, int height);
// A ZPX file in bands of grey and of both chroma signs, so that a picture
// shown shifted, mirrored or with Cr and Cb exchanged looks different, and
// its sixteen colours are no grey ramp.
std::string BandedZpx(int width, int height);

}  // namespace lmr::test
