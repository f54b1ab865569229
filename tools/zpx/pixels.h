// Pictures as the zpx tool handles them: R, G, B pixels, the work image's
// Y/C pairs, and the way between them in both directions.
#pragma once
#include <cstdint>
#include <vector>

namespace lmr::zpx {

struct Rgb {
  uint8_t r, g, b;
};

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // r, g, b per pixel, rows top to bottom
};

// The work image's form: rows of width Y/C pairs (Cr at even columns, Cb at
// odd ones), as ZPX stores them.
struct PairPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pairs;  // 2 * width bytes a row
};

// Every pixel through the program's own R, G, B to Y/C function, as its
// readers do, so a picture comes in exactly as a BMP of the same pixels.
PairPicture EncodePicture(const RgbPicture& picture);

// The colour of a work-image pixel: y and its own C byte `own` (Cr at an
// even column, Cb at an odd one) and the group partner's C byte `other`.
// Where colours exist whose pair (y, own) comes back exactly, one of them,
// with the other difference as near `other` as it can be; else (a pair no
// colour makes) the inverse the program's printer takes: R = Y + 2 Cr,
// B = Y + 2 Cb, G = Y - (floor(260 Cr / 256) + floor(96 Cb / 256)), each
// clamped to 0 to 255.
Rgb PairToRgb(uint8_t y, int8_t own, int8_t other, bool oddColumn);

// Each pixel as PairToRgb gives it, the group's Cr and Cb shared by its
// two pixels (the last pixel of an odd width has no partner: its other
// difference is taken as 0).
RgbPicture DecodePicture(const PairPicture& picture);

// Scaled down, an area average (each output pixel the mean of the source
// pixels under it, weighted by how much of each it covers), to `width`
// wide and the height that keeps the shape (at least 1), when wider; a
// picture no wider comes back as it is.
RgbPicture FitWidth(const RgbPicture& picture, int width);
// The same so that neither side exceeds `side`.
RgbPicture FitInside(const RgbPicture& picture, int side);

}  // namespace lmr::zpx
