// Reviewed reference pictures kept in tests/golden/.
#pragma once
#include <string>

namespace lmr::test {

// Compares an indexed PNG (pixels and palette) with tests/golden/NAME.png.
// A missing reference is written from the picture and the check fails, so
// that somebody looks at it before it counts; a differing picture is
// written beside the reference as NAME-ACTUAL.png.
void ExpectMatchesGolden(const std::string& pngPath, const std::string& name);

}  // namespace lmr::test
