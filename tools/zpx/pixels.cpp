#include "tools/zpx/pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "files/work_image.h"

namespace lmr::zpx {
namespace {

int Clamp(int v, int low, int high) { return std::min(std::max(v, low), high); }

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int CeilDiv(int a, int b) { return -FloorDiv(-a, b); }

// Weights of the Y sum, as the work image's arithmetic has them.
constexpr int kWeightR = 77;
constexpr int kWeightG = 151;
constexpr int kWeightB = 28;

// A colour whose pair at that column is (y, own) exactly, the other
// difference as near `other` as the pair allows; false when there is none.
// The own channel is y + 2 * own or one more; for each, the other channel
// may take any value that leaves room for a G that makes the sum's high
// byte y, and G is then the lowest such.
bool SolvePair(int y, int own, int other, bool odd, Rgb& out, int& otherError) {
  bool found = false;
  for (int extra = 0; extra < 2; ++extra) {
    const int v = y + 2 * own + extra;  // R at an even column, B at an odd one
    if (v < 0 || v > 255) continue;
    const int ownWeight = odd ? kWeightB : kWeightR;
    const int otherWeight = odd ? kWeightR : kWeightB;
    const int s = 256 * y - ownWeight * v;  // G and the other channel make up the rest
    const int low = std::max(0, CeilDiv(s - kWeightG * 255, otherWeight));
    const int high = std::min(255, FloorDiv(s + 255, otherWeight));
    if (low > high) continue;
    // The other channel's best: y + 2 * other, or one more, within reach.
    const int w = Clamp(y + 2 * other, low, high);
    const int rest = s - otherWeight * w;
    const int g = std::max(0, CeilDiv(rest, kWeightG));
    if (g > 255 || kWeightG * g > rest + 255) continue;
    const Rgb c = odd ? Rgb{uint8_t(w), uint8_t(g), uint8_t(v)} : Rgb{uint8_t(v), uint8_t(g), uint8_t(w)};
    const YcColour back = EncodeRgb(c.r, c.g, c.b);
    if (back.y != y || ColumnC(back, odd) != own) continue;  // never expected; checked all the same
    const int error = std::abs((odd ? back.cr : back.cb) - other);
    if (!found || error < otherError) {
      out = c;
      otherError = error;
      found = true;
    }
  }
  return found;
}

// The program's own way back, as its printer and palette take it: R and B
// at twice the differences from Y, G by the weights' inverse, clamped.
Rgb ClampedInverse(int y, int cr, int cb) {
  const int r = y + 2 * cr;
  const int b = y + 2 * cb;
  const int g = y - (FloorDiv(260 * cr, 256) + FloorDiv(96 * cb, 256));
  return {uint8_t(Clamp(r, 0, 255)), uint8_t(Clamp(g, 0, 255)), uint8_t(Clamp(b, 0, 255))};
}

// Source spans of each output position for an area average of `from`
// positions into `to`: the first source position and the weights.
struct Span {
  int first = 0;
  std::vector<double> weights;
};

std::vector<Span> AreaSpans(int from, int to) {
  std::vector<Span> spans(to);
  const double step = static_cast<double>(from) / to;
  for (int o = 0; o < to; ++o) {
    const double start = o * step, end = (o + 1) * step;
    Span& span = spans[o];
    span.first = static_cast<int>(std::floor(start));
    for (int i = span.first; i < from && i < end; ++i) {
      const double cover = std::min(end, i + 1.0) - std::max(start, static_cast<double>(i));
      span.weights.push_back(cover / step);
    }
  }
  return spans;
}

RgbPicture Scale(const RgbPicture& picture, int width, int height) {
  const std::vector<Span> columns = AreaSpans(picture.width, width);
  const std::vector<Span> rows = AreaSpans(picture.height, height);
  // Across first, each source row once, then down.
  std::vector<double> across(static_cast<size_t>(3) * width * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* in = &picture.pixels[static_cast<size_t>(3) * picture.width * y];
    double* out = &across[static_cast<size_t>(3) * width * y];
    for (int x = 0; x < width; ++x) {
      const Span& span = columns[x];
      for (size_t k = 0; k < span.weights.size(); ++k)
        for (int c = 0; c < 3; ++c) out[3 * x + c] += span.weights[k] * in[3 * (span.first + k) + c];
    }
  }
  RgbPicture scaled;
  scaled.width = width;
  scaled.height = height;
  scaled.pixels.resize(static_cast<size_t>(3) * width * height);
  std::vector<double> sum(static_cast<size_t>(3) * width);
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0);
    const Span& span = rows[y];
    for (size_t k = 0; k < span.weights.size(); ++k) {
      const double* in = &across[static_cast<size_t>(3) * width * (span.first + k)];
      for (int i = 0; i < 3 * width; ++i) sum[i] += span.weights[k] * in[i];
    }
    uint8_t* out = &scaled.pixels[static_cast<size_t>(3) * width * y];
    for (int i = 0; i < 3 * width; ++i)
      out[i] = static_cast<uint8_t>(Clamp(static_cast<int>(std::lround(sum[i])), 0, 255));
  }
  return scaled;
}

}  // namespace

PairPicture EncodePicture(const RgbPicture& picture) {
  PairPicture out;
  out.width = picture.width;
  out.height = picture.height;
  out.pairs.resize(static_cast<size_t>(2) * picture.width * picture.height);
  size_t at = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x, at += 2) {
      const uint8_t* p = &picture.pixels[(static_cast<size_t>(picture.width) * y + x) * 3];
      const YcColour c = EncodeRgb(p[0], p[1], p[2]);
      out.pairs[at] = c.y;
      out.pairs[at + 1] = static_cast<uint8_t>(ColumnC(c, x));
    }
  }
  return out;
}

Rgb PairToRgb(uint8_t y, int8_t own, int8_t other, bool oddColumn) {
  Rgb exact{0, 0, 0};
  int otherError = 0;
  if (SolvePair(y, own, other, oddColumn, exact, otherError)) return exact;
  // No colour makes this pair (a JPEG's ringing at a saturated edge, say):
  // the colour the program itself prints for it.
  return oddColumn ? ClampedInverse(y, other, own) : ClampedInverse(y, own, other);
}

RgbPicture DecodePicture(const PairPicture& picture) {
  RgbPicture out;
  out.width = picture.width;
  out.height = picture.height;
  out.pixels.resize(static_cast<size_t>(3) * picture.width * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* row = &picture.pairs[static_cast<size_t>(2) * picture.width * y];
    uint8_t* rgb = &out.pixels[static_cast<size_t>(3) * picture.width * y];
    for (int x = 0; x < picture.width; ++x) {
      const bool odd = (x & 1) != 0;
      const int partner = odd ? x - 1 : x + 1;
      const int8_t other = partner < picture.width ? static_cast<int8_t>(row[2 * partner + 1]) : 0;
      const Rgb c = PairToRgb(row[2 * x], static_cast<int8_t>(row[2 * x + 1]), other, odd);
      rgb[3 * x] = c.r;
      rgb[3 * x + 1] = c.g;
      rgb[3 * x + 2] = c.b;
    }
  }
  return out;
}

RgbPicture FitWidth(const RgbPicture& picture, int width) {
  if (picture.width <= width) return picture;
  const long height = std::lround(static_cast<double>(picture.height) * width / picture.width);
  return Scale(picture, width, static_cast<int>(std::max(1L, height)));
}

RgbPicture FitInside(const RgbPicture& picture, int side) {
  if (picture.width <= side && picture.height <= side) return picture;
  if (picture.width >= picture.height) return FitWidth(picture, side);
  const long width = std::lround(static_cast<double>(picture.width) * side / picture.height);
  return Scale(picture, static_cast<int>(std::max(1L, width)), side);
}

}  // namespace lmr::zpx
