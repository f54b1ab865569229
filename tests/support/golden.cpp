/*
 * Compares pixel indices, sizes and palettes as read back from the two PNGs, so two files that are
 * packed differently but hold the same picture still pass. The checks report through gtest: a
 * failure is recorded and this function returns, but the calling test runs on.
 */
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/indexed_png.h"

namespace lmr::test {

void ExpectMatchesGolden(const std::string& pngPath, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(LMR_SOURCE_DIR) / "tests" / "golden";
  const fs::path reference = dir / (name + ".png");
  const fs::path actualCopy = dir / (name + "-ACTUAL.png");

  std::vector<uint8_t> got, want;
  std::vector<std::array<uint8_t, 3>> gotPalette, wantPalette;
  int gw = 0, gh = 0, ww = 0, wh = 0;
  ASSERT_TRUE(ReadIndexedPng(pngPath, got, gw, gh, gotPalette)) << "cannot read " << pngPath;

  if (!fs::exists(reference)) {
    fs::create_directories(dir);
    fs::copy_file(pngPath, reference);
    ADD_FAILURE() << "no reference picture: wrote " << reference << "; review it and run again";
    return;
  }
  ASSERT_TRUE(ReadIndexedPng(reference.string(), want, ww, wh, wantPalette));
  if (got == want && gw == ww && gh == wh && gotPalette == wantPalette) {
    // A match clears the copy left by an earlier failing run.
    fs::remove(actualCopy);
    return;
  }
  // When the sizes differ no pixels are compared, and the message shows 0 pixels and (-1, -1).
  int differing = 0, firstX = -1, firstY = -1;
  if (gw == ww && gh == wh) {
    for (size_t i = 0; i < got.size(); ++i) {
      if (got[i] == want[i]) continue;
      if (differing++ == 0) {
        // Pixels lie row by row: at width 320, index 645 is x 5, y 2.
        firstX = static_cast<int>(i % gw);
        firstY = static_cast<int>(i / gw);
      }
    }
  }
  fs::copy_file(pngPath, actualCopy, fs::copy_options::overwrite_existing);
  ADD_FAILURE() << name << " differs from its reference: " << differing << " pixels (first at "
                << firstX << ", " << firstY << "), palette "
                << (gotPalette == wantPalette ? "same" : "different") << "; see " << actualCopy;
}

}  // namespace lmr::test
