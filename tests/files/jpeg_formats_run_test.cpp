// JPEG files coded as R, G and B, made by cjpeg from a picture of
// ImageMagick's and decoded by djpeg for the pixels to compare with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/jpeg/jpeg.h"
#include "tests/files/jpeg_fixture.h"
#include "tests/files/picture_reader_fixture.h"
#include "tests/support/run_lmr.h"

namespace lmr {
namespace {

using namespace jpegtest;
using test::Shell;

// The pixels of a binary PPM as djpeg writes it.
test::Rgb ReadPpm(const std::string& bytes) {
  test::Rgb rgb;
  int max = 0, at = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &rgb.width, &rgb.height, &max, &at) == 3)
    rgb.pixels.assign(bytes.begin() + at + 1, bytes.end());
  return rgb;
}

// The file with its segments of `drop` taken out (0xFF: none), each component
// identifier of the frame and the scans replaced by `ids` when given, and
// `first` segments put in after the start marker.
Bytes Reworked(const Bytes& file, uint8_t drop, const char* ids, const Bytes& first = {}) {
  std::vector<Piece> pieces;
  for (Piece p : Pieces(file)) {
    if (p.marker == drop) continue;
    // An identifier 'R', 'G' or 'B' becomes the first, second or third of `ids`.
    const auto renamed = [ids](uint8_t& id) {
      const char* at = std::strchr("RGB", id);
      if (ids != nullptr && id != 0 && at != nullptr) id = static_cast<uint8_t>(ids[at - "RGB"]);
    };
    if (p.marker == 0xC0 || p.marker == 0xC2)
      for (int i = 0; i < 3; ++i) renamed(p.bytes.at(6 + 3 * i));
    if (p.marker == 0xDA)
      for (int i = 0; i < p.bytes.at(0); ++i) renamed(p.bytes.at(1 + 2 * i));
    pieces.push_back(p);
  }
  Bytes out = Joined(pieces);
  out.insert(out.begin() + 2, first.begin(), first.end());
  return out;
}

// A file of `cjpeg -rgb` (an Adobe marker of transform 0, components
// 'R', 'G', 'B'), baseline and progressive, comes in as the pixels djpeg
// gives, each through the readers' R, G, B to Y/C arithmetic, whichever of
// the two marks it; the transform or a JFIF marker saying otherwise makes
// it Y, Cb, Cr, exactly as the same file with identifiers 1, 2, 3.
TEST_F(JpegFile, AFileCodedAsRgbComesInAsItsPixels) {
  test::TempDir dir;
  const std::string src = dir.path() + "/src.ppm";
  ASSERT_TRUE(Shell("convert -seed 11 -size 37x21 plasma: -depth 8 " + src)) << "needs ImageMagick";
  const Bytes jfif = Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  const Bytes adobeYcc = Segment(0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 1});
  for (const char* options : {"-rgb", "-rgb -progressive"}) {
    SCOPED_TRACE(options);
    const std::string made = dir.path() + "/rgb.jpg";
    ASSERT_TRUE(Shell(std::string("cjpeg -quality 95 ") + options + " " + src + " > " + made))
        << "needs cjpeg";
    ASSERT_TRUE(Shell("djpeg -ppm " + made + " > " + dir.path() + "/rgb.ppm"));
    const test::Rgb pixels = ReadPpm(test::ReadFile(dir.path() + "/rgb.ppm"));
    ASSERT_EQ(pixels.width, 37);
    const Bytes expected = test::ExpectedPairs(pixels);
    const std::string bytes = test::ReadFile(made);
    const Bytes file(bytes.begin(), bytes.end());
    struct Case {
      const char* name;
      Bytes file;
    };
    const Case rgb[] = {
        {"as cjpeg made it", file},
        {"identifiers alone", Reworked(file, 0xEE, nullptr)},
        {"the Adobe transform alone", Reworked(file, 0xFF, "\1\2\3")},
    };
    for (const Case& c : rgb) {
      SCOPED_TRACE(c.name);
      Open(c.file);
      ASSERT_TRUE(Accepted());
      const Bytes work = WorkImage();
      ASSERT_GE(work.size(), expected.size());
      int off = 0;
      for (size_t i = 0; i < expected.size(); ++i)
        off = std::max(off, std::abs(i % 2 == 0 ? work[i] - expected[i]
                                                : int8_t(work[i]) - int8_t(expected[i])));
      EXPECT_LE(off, 1) << "the transform's rounding, no more";
    }
    Open(Reworked(file, 0xEE, "\1\2\3", adobeYcc));
    ASSERT_TRUE(Accepted());
    const Bytes ycc = WorkImage();
    const Case others[] = {
        {"a JFIF marker beside 'R', 'G', 'B'", Reworked(file, 0xEE, nullptr, jfif)},
        {"an Adobe transform of 1", Reworked(file, 0xEE, nullptr, adobeYcc)},
    };
    for (const Case& c : others) {
      SCOPED_TRACE(c.name);
      Open(c.file);
      ASSERT_TRUE(Accepted());
      EXPECT_TRUE(WorkImage() == ycc);
    }
  }
}

}  // namespace
}  // namespace lmr
