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
    const Rgb c =
        odd ? Rgb{uint8_t(w), uint8_t(g), uint8_t(v)} : Rgb{uint8_t(v), uint8_t(g), uint8_t(w)};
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

// What colours make, as runs: for each Y and Cr the Cb that go with them
// (lo to hi, empty when lo > hi), for each Y and Cb the Cr, and for each Y
// all the Cr and all the Cb. For a fixed R the blues that leave room for a
// G are one run, and the two reds of a Cr overlap theirs, so the Cb are a
// run too, and so on for the others. Made from all 16.7 million colours,
// once, when a pair no colour makes first needs them.
struct Run {
  int8_t lo = 127, hi = -128;
  void Take(int8_t v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool Empty() const { return lo > hi; }
};

struct Runs {
  Run cbOf[256][256];  // [y][cr + 128]
  Run crOf[256][256];  // [y][cb + 128]
  Run cr[256], cb[256];
};

const Runs& MadeRuns() {
  static const Runs* runs = [] {
    auto* t = new Runs;
    for (int r = 0; r < 256; ++r)
      for (int g = 0; g < 256; ++g)
        for (int b = 0; b < 256; ++b) {
          const YcColour c = EncodeRgb(uint8_t(r), uint8_t(g), uint8_t(b));
          t->cbOf[c.y][c.cr + 128].Take(c.cb);
          t->crOf[c.y][c.cb + 128].Take(c.cr);
          t->cr[c.y].Take(c.cr);
          t->cb[c.y].Take(c.cb);
        }
    return t;
  }();
  return *runs;
}

// How far a pixel's pair that comes back is from its own: the larger of
// the Y and own C differences, then how many of the two differ, then their
// sum; the partner's C decides between pairs that tie.
struct Miss {
  int worst, changed, sum;
  bool operator==(const Miss& o) const = default;
  bool operator<(const Miss& o) const {
    if (worst != o.worst) return worst < o.worst;
    if (changed != o.changed) return changed < o.changed;
    return sum < o.sum;
  }
};

// A colour whose pair is (y, cr, cb) exactly; the runs say one exists.
Rgb ColourOf(int y, int cr, int cb) {
  for (int r = y + 2 * cr; r <= y + 2 * cr + 1; ++r)
    for (int b = y + 2 * cb; b <= y + 2 * cb + 1; ++b) {
      if (r < 0 || r > 255 || b < 0 || b > 255) continue;
      for (int g = 0; g < 256; ++g) {
        const YcColour c = EncodeRgb(uint8_t(r), uint8_t(g), uint8_t(b));
        if (c.y == y && c.cr == cr && c.cb == cb) return {uint8_t(r), uint8_t(g), uint8_t(b)};
      }
    }
  return {uint8_t(y), uint8_t(y), uint8_t(y)};  // never reached
}

// For each Y the own C nearest the pixel's, and of the nearest of those
// pairs the one whose partner C comes nearest.
Rgb NearestColour(int y, int own, int other, bool odd) {
  const Runs& runs = MadeRuns();
  Miss best{256, 3, 512};
  int bestY = 0, bestOwn = 0, bestOther = 0, bestOtherMiss = 256;
  for (int candidate = 0; candidate < 256; ++candidate) {
    const Run& owns = odd ? runs.cb[candidate] : runs.cr[candidate];
    const int c = Clamp(own, owns.lo, owns.hi);
    const int dy = std::abs(candidate - y), dOwn = std::abs(c - own);
    const Miss miss{std::max(dy, dOwn), (dy != 0) + (dOwn != 0), dy + dOwn};
    if (best < miss) continue;
    const Run& others = odd ? runs.crOf[candidate][c + 128] : runs.cbOf[candidate][c + 128];
    const int partner = Clamp(other, others.lo, others.hi);
    if (miss == best && std::abs(partner - other) >= bestOtherMiss) continue;
    best = miss, bestY = candidate, bestOwn = c, bestOther = partner;
    bestOtherMiss = std::abs(partner - other);
  }
  return odd ? ColourOf(bestY, bestOther, bestOwn) : ColourOf(bestY, bestOwn, bestOther);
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

// Source row `y` averaged across into `out`.
void Across(const RgbPicture& picture, const std::vector<Span>& columns, int y, double* out) {
  const uint8_t* in = &picture.pixels[static_cast<size_t>(3) * picture.width * y];
  for (size_t x = 0; x < columns.size(); ++x, out += 3) {
    const Span& span = columns[x];
    out[0] = out[1] = out[2] = 0.0;
    for (size_t k = 0; k < span.weights.size(); ++k)
      for (int c = 0; c < 3; ++c) out[c] += span.weights[k] * in[3 * (span.first + k) + c];
  }
}

// Across, then down, an output row at a time: only the source rows under
// it are held across, one of them kept for the next output row, which may
// share it.
RgbPicture Scale(const RgbPicture& picture, int width, int height) {
  const std::vector<Span> columns = AreaSpans(picture.width, width);
  const std::vector<Span> rows = AreaSpans(picture.height, height);
  RgbPicture scaled;
  scaled.width = width;
  scaled.height = height;
  scaled.pixels.resize(static_cast<size_t>(3) * width * height);
  const size_t rowSize = static_cast<size_t>(3) * width;
  std::vector<double> sum(rowSize), held(rowSize), across(rowSize);
  int heldRow = -1;
  for (int y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0);
    const Span& span = rows[y];
    for (size_t k = 0; k < span.weights.size(); ++k) {
      const int source = span.first + static_cast<int>(k);
      const bool last = k + 1 == span.weights.size();
      double* in = source == heldRow ? held.data() : (last ? held.data() : across.data());
      if (source != heldRow) Across(picture, columns, source, in);
      if (last) heldRow = source;
      for (size_t i = 0; i < rowSize; ++i) sum[i] += span.weights[k] * in[i];
    }
    // The sums are means of bytes, 0 to 255 give or take rounding: half
    // up and cut, which lround took a tenth of a photo's import for.
    uint8_t* out = &scaled.pixels[rowSize * y];
    for (size_t i = 0; i < rowSize; ++i)
      out[i] = static_cast<uint8_t>(Clamp(static_cast<int>(sum[i] + 0.5), 0, 255));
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
  // the one whose pair comes back nearest.
  return NearestColour(y, own, other, oddColumn);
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
