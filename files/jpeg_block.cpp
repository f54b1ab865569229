#include "files/jpeg_block.h"

#include <bit>
#include <cstring>

#include "data/jpeg_tables.h"

namespace lmr {

namespace {

// floor(S / 256) kept in 16 bits, then floor((t + 1) / 2) in 16 bits.
inline int16_t Rounded(int32_t sum) {
  const int16_t t = static_cast<int16_t>(sum >> 8);
  return static_cast<int16_t>(static_cast<int16_t>(t + 1) >> 1);
}

// Limited before the shift, so that every step stays within 16 bits.
inline uint8_t LumaByte(int16_t sample) {
  const int16_t limited = sample < -128 ? int16_t{-128} : (sample > 127 ? int16_t{127} : sample);
  return static_cast<uint8_t>(limited + 128);
}

inline uint8_t ChromaByte(int16_t sample) {
  const int16_t half = static_cast<int16_t>(sample >> 1);
  return static_cast<uint8_t>(half < -127 ? -127 : (half > 127 ? 127 : half));
}

}  // namespace

void Dequantise(int16_t block[64], const uint16_t table[64]) {
  for (int i = 0; i < 64; ++i)
    if (block[i] != 0) block[i] = static_cast<int16_t>(block[i] * table[i]);
}

namespace {

// The weights by frequency, as output position 0 has them.
constexpr int32_t c0 = kCosine[0][0], c1 = kCosine[0][1], c2 = kCosine[0][2], c3 = kCosine[0][3];
constexpr int32_t c5 = kCosine[0][5], c6 = kCosine[0][6], c7 = kCosine[0][7];

// The butterfly below forms exactly the sums of the eight products: it
// only gathers equal weights, which these symmetries of the table allow.
constexpr bool Symmetric() {
  for (int n = 0; n < 4; ++n)
    for (int k = 0; k < 8; ++k)
      if (kCosine[7 - n][k] != (k % 2 == 0 ? kCosine[n][k] : -kCosine[n][k])) return false;
  const int32_t rows[4][8] = {
      {c0, c1, c2, c3, c0, c5, c6, c7},
      {c0, c3, c6, -c7, -c0, -c1, -c2, -c5},
      {c0, c5, -c6, -c1, -c0, c7, c2, c3},
      {c0, c7, -c2, -c5, c0, c3, -c6, -c1},
  };
  for (int n = 0; n < 4; ++n)
    for (int k = 0; k < 8; ++k)
      if (kCosine[n][k] != rows[n][k]) return false;
  return kCosine[0][4] == c0;
}
static_assert(Symmetric());

// Eight one-dimensional transforms side by side: lane i turns in[8k + i]
// (k = 0 to 7) into out[8n + i]. With N 4, inputs 4 to 7 are known to be
// 0 and their products, which add nothing, are not formed.
template <int N>
void Lanes(const int16_t* __restrict in, int16_t* __restrict out) {
  for (int i = 0; i < 8; ++i) {
    const int32_t x0 = in[i], x1 = in[8 + i], x2 = in[16 + i], x3 = in[24 + i];
    const int32_t x4 = N == 8 ? in[32 + i] : 0, x5 = N == 8 ? in[40 + i] : 0;
    const int32_t x6 = N == 8 ? in[48 + i] : 0, x7 = N == 8 ? in[56 + i] : 0;
    const int32_t p = c0 * x0 + c0 * x4;
    const int32_t q = c0 * x0 - c0 * x4;
    const int32_t r = c2 * x2 + c6 * x6;
    const int32_t t = c6 * x2 - c2 * x6;
    const int32_t o0 = c1 * x1 + c3 * x3 + c5 * x5 + c7 * x7;
    const int32_t o1 = c3 * x1 - c7 * x3 - c1 * x5 - c5 * x7;
    const int32_t o2 = c5 * x1 - c1 * x3 + c7 * x5 + c3 * x7;
    const int32_t o3 = c7 * x1 - c5 * x3 + c3 * x5 - c1 * x7;
    out[i] = Rounded(p + r + o0);
    out[8 + i] = Rounded(q + t + o1);
    out[16 + i] = Rounded(q - t + o2);
    out[24 + i] = Rounded(p - r + o3);
    out[32 + i] = Rounded(p - r - o3);
    out[40 + i] = Rounded(q - t - o2);
    out[48 + i] = Rounded(q + t - o1);
    out[56 + i] = Rounded(p + r - o0);
  }
}

// True when rows 4 to 7 of the block are 0, or with `columns` its columns
// 4 to 7.
bool HighHalfZero(const int16_t* in, bool columns) {
  int16_t any = 0;
  for (int r = 0; r < 8; ++r)
    for (int c = 4; c < 8; ++c)
      any = static_cast<int16_t>(any | (columns ? in[8 * r + c] : in[8 * c + r]));
  return any == 0;
}

void Transpose(const int16_t* in, int16_t* out) {
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) out[8 * c + r] = in[8 * r + c];
}

}  // namespace

void FlatBlock(int16_t dc, int16_t samples[64]) {
  const int16_t v = Rounded(c0 * Rounded(c0 * dc));
  for (int i = 0; i < 64; ++i) samples[i] = v;
}

// Vertical pass, then horizontal: the second runs on the turned block so
// that both work on eight lanes at once.
void InverseDct(const int16_t coefficients[64], int16_t samples[64]) {
  int16_t a[64];
  int16_t b[64];
  if (HighHalfZero(coefficients, false))
    Lanes<4>(coefficients, a);
  else
    Lanes<8>(coefficients, a);
  Transpose(a, b);
  // A column of zero coefficients leaves a column of zeros.
  if (HighHalfZero(coefficients, true))
    Lanes<4>(b, a);
  else
    Lanes<8>(b, a);
  Transpose(a, samples);
}

namespace {

// A Y/C pair as one 16-bit word that lands in memory Y first.
constexpr int kYShift = std::endian::native == std::endian::little ? 0 : 8;
constexpr int kCShift = 8 - kYShift;

// The chrominance half of each pair of one strip row: Cr at even columns,
// Cb at odd ones, from the samples of one chrominance row.
template <int H>
void ChromaRow(const uint16_t* cr, const uint16_t* cb, uint16_t* out) {
  for (int c = 0; c < 8 * H; c += 2) {
    out[c] = cr[H == 2 ? c / 2 : c];
    out[c + 1] = cb[H == 2 ? c / 2 : c + 1];
  }
}

template <int H, int V>
void Place(uint8_t* strip, int left, int columns, const McuSamples& mcu) {
  uint16_t y[H * V][64];
  uint16_t cr[64];
  uint16_t cb[64];
  for (int b = 0; b < H * V; ++b)
    for (int i = 0; i < 64; ++i)
      y[b][i] = static_cast<uint16_t>(LumaByte(mcu.luma[b][i]) << kYShift);
  for (int i = 0; i < 64; ++i) {
    cr[i] = static_cast<uint16_t>(ChromaByte(mcu.cr[i]) << kCShift);
    cb[i] = static_cast<uint16_t>(ChromaByte(mcu.cb[i]) << kCShift);
  }
  uint16_t chroma[8 * H];
  uint16_t pairs[8 * H];
  for (int row = 0; row < 8 * V; ++row) {
    if (V == 1 || row % 2 == 0) ChromaRow<H>(cr + (row / V) * 8, cb + (row / V) * 8, chroma);
    for (int half = 0; half < H; ++half) {
      const uint16_t* luma = y[(row >> 3) * H + half] + (row & 7) * 8;
      for (int c = 0; c < 8; ++c) pairs[8 * half + c] = luma[c] | chroma[8 * half + c];
    }
    uint8_t* to = strip + row * kStripStride + 2 * left;
    if (columns == 8 * H)
      std::memcpy(to, pairs, sizeof pairs);
    else
      std::memcpy(to, pairs, static_cast<size_t>(2 * columns));
  }
}

}  // namespace

void AssembleMcu(uint8_t* strip, int left, int h, int v, int width, const McuSamples& mcu) {
  const int inside = width - left;
  const int columns = inside < 8 * h ? inside : 8 * h;
  if (h == 1)
    Place<1, 1>(strip, left, columns, mcu);
  else if (v == 1)
    Place<2, 1>(strip, left, columns, mcu);
  else
    Place<2, 2>(strip, left, columns, mcu);
}

}  // namespace lmr
