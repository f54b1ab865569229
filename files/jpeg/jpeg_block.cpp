#include "files/jpeg/jpeg_block.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "data/jpeg_tables.h"
#include "files/cpu_features.h"
#include "files/work_image.h"

namespace lmr {

namespace {

// floor(S / 256) kept in 16 bits, then floor((t + 1) / 2) in 16 bits.
inline int16_t Rounded(int32_t sum) {
  const int16_t t = static_cast<int16_t>(sum >> 8);
  return static_cast<int16_t>(static_cast<int16_t>(t + 1) >> 1);
}

}  // namespace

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
void InverseDctPortable(const int16_t coefficients[64], int16_t samples[64]) {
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

#if defined(__SSE2__)

namespace {

// Pairs of weights for _mm_madd_epi16 on interleaved inputs (a, b): lane
// sums wa * a + wb * b, exact in 32 bits for any 16-bit inputs.
inline __m128i Weights(int32_t wa, int32_t wb) {
  return _mm_set1_epi32(
      static_cast<int32_t>(static_cast<uint32_t>(wa & 0xFFFF) | static_cast<uint32_t>(wb) << 16));
}

// Rounded() on eight sums, four in each half, that already hold the 256
// of the "+ 1" before halving: bits 9 to 23, signed from bit 23, are the
// 16-bit floor((floor(S / 256) + 1) / 2), wrap included.
inline __m128i Round8(__m128i lo, __m128i hi) {
  lo = _mm_srai_epi32(_mm_slli_epi32(lo, 8), 17);
  hi = _mm_srai_epi32(_mm_slli_epi32(hi, 8), 17);
  return _mm_packs_epi32(lo, hi);
}

// The products of one pair of inputs, for both halves of the lanes.
struct Pair {
  __m128i lo, hi;
};
inline Pair Interleave(__m128i a, __m128i b) {
  return {_mm_unpacklo_epi16(a, b), _mm_unpackhi_epi16(a, b)};
}
inline Pair Madd(const Pair& p, __m128i w) {
  return {_mm_madd_epi16(p.lo, w), _mm_madd_epi16(p.hi, w)};
}
inline Pair Add(const Pair& a, const Pair& b) {
  return {_mm_add_epi32(a.lo, b.lo), _mm_add_epi32(a.hi, b.hi)};
}
inline Pair Sub(const Pair& a, const Pair& b) {
  return {_mm_sub_epi32(a.lo, b.lo), _mm_sub_epi32(a.hi, b.hi)};
}
inline __m128i Round(const Pair& p) { return Round8(p.lo, p.hi); }

// Lanes<N> on eight registers: x[k] holds input k of every lane. With N 4
// inputs 4 to 7 are 0 and their products are left out; on photographs
// few blocks are that sparse, and the test for it costs more than it saves.
template <int N>
inline void LanesN(const __m128i (&x)[8], __m128i (&out)[8]) {
  const __m128i zero = _mm_setzero_si128();
  const Pair x04 = Interleave(x[0], N == 8 ? x[4] : zero);
  const Pair x26 = Interleave(x[2], N == 8 ? x[6] : zero);
  const Pair x13 = Interleave(x[1], x[3]);
  // Every output takes p or q once, so they carry the rounding's 256.
  const __m128i bias = _mm_set1_epi32(256);
  const Pair p = Add(Madd(x04, Weights(c0, c0)), {bias, bias});
  const Pair q = N == 8 ? Add(Madd(x04, Weights(c0, -c0)), {bias, bias}) : p;
  const Pair r = Madd(x26, Weights(c2, c6));
  const Pair t = Madd(x26, Weights(c6, -c2));
  Pair o0 = Madd(x13, Weights(c1, c3)), o1 = Madd(x13, Weights(c3, -c7));
  Pair o2 = Madd(x13, Weights(c5, -c1)), o3 = Madd(x13, Weights(c7, -c5));
  if (N == 8) {
    const Pair x57 = Interleave(x[5], x[7]);
    o0 = Add(o0, Madd(x57, Weights(c5, c7)));
    o1 = Add(o1, Madd(x57, Weights(-c1, -c5)));
    o2 = Add(o2, Madd(x57, Weights(c7, c3)));
    o3 = Add(o3, Madd(x57, Weights(c3, -c1)));
  }
  const Pair pr = Add(p, r), ps = Sub(p, r), qt = Add(q, t), qs = Sub(q, t);
  out[0] = Round(Add(pr, o0));
  out[1] = Round(Add(qt, o1));
  out[2] = Round(Add(qs, o2));
  out[3] = Round(Add(ps, o3));
  out[4] = Round(Sub(ps, o3));
  out[5] = Round(Sub(qs, o2));
  out[6] = Round(Sub(qt, o1));
  out[7] = Round(Sub(pr, o0));
}

inline void Transpose8(const __m128i (&in)[8], __m128i (&out)[8]) {
  const __m128i a0 = _mm_unpacklo_epi16(in[0], in[1]), a1 = _mm_unpackhi_epi16(in[0], in[1]);
  const __m128i a2 = _mm_unpacklo_epi16(in[2], in[3]), a3 = _mm_unpackhi_epi16(in[2], in[3]);
  const __m128i a4 = _mm_unpacklo_epi16(in[4], in[5]), a5 = _mm_unpackhi_epi16(in[4], in[5]);
  const __m128i a6 = _mm_unpacklo_epi16(in[6], in[7]), a7 = _mm_unpackhi_epi16(in[6], in[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  out[0] = _mm_unpacklo_epi64(b0, b4);
  out[1] = _mm_unpackhi_epi64(b0, b4);
  out[2] = _mm_unpacklo_epi64(b1, b5);
  out[3] = _mm_unpackhi_epi64(b1, b5);
  out[4] = _mm_unpacklo_epi64(b2, b6);
  out[5] = _mm_unpackhi_epi64(b2, b6);
  out[6] = _mm_unpacklo_epi64(b3, b7);
  out[7] = _mm_unpackhi_epi64(b3, b7);
}

}  // namespace

// Vertical pass on the rows as they are, each register one row of eight
// lanes; the horizontal pass on the turned result, turned back after.
void InverseDct(const int16_t coefficients[64], int16_t samples[64]) {
  __m128i x[8];
  __m128i a[8];
  for (int k = 0; k < 8; ++k)
    x[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * k));
  LanesN<8>(x, a);
  Transpose8(a, x);
  LanesN<8>(x, a);
  Transpose8(a, x);
  for (int k = 0; k < 8; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + 8 * k), x[k]);
}

#else

void InverseDct(const int16_t coefficients[64], int16_t samples[64]) {
  InverseDctPortable(coefficients, samples);
}

#endif

// --- Two blocks at once with AVX2 ------------------------------------------
// The SSE2 transform's operations on 256-bit registers, one block in each
// 128-bit half: every instruction used works on the halves apart, so each
// block meets exactly what InverseDct does to it.

#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

namespace {

struct Pair256 {
  __m256i lo, hi;
};

[[gnu::target("avx2")]] inline __m256i Weights256(int32_t wa, int32_t wb) {
  return _mm256_set1_epi32(
      static_cast<int32_t>(static_cast<uint32_t>(wa & 0xFFFF) | static_cast<uint32_t>(wb) << 16));
}
[[gnu::target("avx2")]] inline __m256i Round256(const Pair256& p) {
  return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(p.lo, 8), 17),
                            _mm256_srai_epi32(_mm256_slli_epi32(p.hi, 8), 17));
}
[[gnu::target("avx2")]] inline Pair256 Interleave256(__m256i a, __m256i b) {
  return {_mm256_unpacklo_epi16(a, b), _mm256_unpackhi_epi16(a, b)};
}
[[gnu::target("avx2")]] inline Pair256 Madd256(const Pair256& p, __m256i w) {
  return {_mm256_madd_epi16(p.lo, w), _mm256_madd_epi16(p.hi, w)};
}
[[gnu::target("avx2")]] inline Pair256 Add256(const Pair256& a, const Pair256& b) {
  return {_mm256_add_epi32(a.lo, b.lo), _mm256_add_epi32(a.hi, b.hi)};
}
[[gnu::target("avx2")]] inline Pair256 Sub256(const Pair256& a, const Pair256& b) {
  return {_mm256_sub_epi32(a.lo, b.lo), _mm256_sub_epi32(a.hi, b.hi)};
}

// LanesN<8>, term for term.
[[gnu::target("avx2")]] inline void Lanes256(const __m256i (&x)[8], __m256i (&out)[8]) {
  const Pair256 x04 = Interleave256(x[0], x[4]);
  const Pair256 x26 = Interleave256(x[2], x[6]);
  const Pair256 x13 = Interleave256(x[1], x[3]);
  const Pair256 x57 = Interleave256(x[5], x[7]);
  const __m256i bias = _mm256_set1_epi32(256);
  const Pair256 p = Add256(Madd256(x04, Weights256(c0, c0)), {bias, bias});
  const Pair256 q = Add256(Madd256(x04, Weights256(c0, -c0)), {bias, bias});
  const Pair256 r = Madd256(x26, Weights256(c2, c6));
  const Pair256 t = Madd256(x26, Weights256(c6, -c2));
  const Pair256 o0 = Add256(Madd256(x13, Weights256(c1, c3)), Madd256(x57, Weights256(c5, c7)));
  const Pair256 o1 = Add256(Madd256(x13, Weights256(c3, -c7)), Madd256(x57, Weights256(-c1, -c5)));
  const Pair256 o2 = Add256(Madd256(x13, Weights256(c5, -c1)), Madd256(x57, Weights256(c7, c3)));
  const Pair256 o3 = Add256(Madd256(x13, Weights256(c7, -c5)), Madd256(x57, Weights256(c3, -c1)));
  const Pair256 pr = Add256(p, r), ps = Sub256(p, r), qt = Add256(q, t), qs = Sub256(q, t);
  out[0] = Round256(Add256(pr, o0));
  out[1] = Round256(Add256(qt, o1));
  out[2] = Round256(Add256(qs, o2));
  out[3] = Round256(Add256(ps, o3));
  out[4] = Round256(Sub256(ps, o3));
  out[5] = Round256(Sub256(qs, o2));
  out[6] = Round256(Sub256(qt, o1));
  out[7] = Round256(Sub256(pr, o0));
}

[[gnu::target("avx2")]] inline void Transpose256(const __m256i (&in)[8], __m256i (&out)[8]) {
  __m256i a[8];
  __m256i b[8];
  for (int i = 0; i < 4; ++i) {
    a[2 * i] = _mm256_unpacklo_epi16(in[2 * i], in[2 * i + 1]);
    a[2 * i + 1] = _mm256_unpackhi_epi16(in[2 * i], in[2 * i + 1]);
  }
  for (int i = 0; i < 2; ++i) {
    b[4 * i] = _mm256_unpacklo_epi32(a[4 * i], a[4 * i + 2]);
    b[4 * i + 1] = _mm256_unpackhi_epi32(a[4 * i], a[4 * i + 2]);
    b[4 * i + 2] = _mm256_unpacklo_epi32(a[4 * i + 1], a[4 * i + 3]);
    b[4 * i + 3] = _mm256_unpackhi_epi32(a[4 * i + 1], a[4 * i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    out[2 * i] = _mm256_unpacklo_epi64(b[i], b[i + 4]);
    out[2 * i + 1] = _mm256_unpackhi_epi64(b[i], b[i + 4]);
  }
}

[[gnu::target("avx2")]] void InverseDctTwo(const int16_t* a, const int16_t* b, int16_t* samplesA,
                                           int16_t* samplesB) {
  __m256i x[8];
  __m256i y[8];
  for (int k = 0; k < 8; ++k)
    x[k] = _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8 * k)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 8 * k)));
  Lanes256(x, y);
  Transpose256(y, x);
  Lanes256(x, y);
  Transpose256(y, x);
  for (int k = 0; k < 8; ++k) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(samplesA + 8 * k), _mm256_castsi256_si128(x[k]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(samplesB + 8 * k),
                     _mm256_extracti128_si256(x[k], 1));
  }
}

const bool kHasAvx2 = CpuHasAvx2();

}  // namespace

bool InverseDctPairAvx2(const int16_t* a, const int16_t* b, int16_t* samplesA, int16_t* samplesB) {
  if (!kHasAvx2) return false;
  InverseDctTwo(a, b, samplesA, samplesB);
  return true;
}

#else

bool InverseDctPairAvx2(const int16_t*, const int16_t*, int16_t*, int16_t*) { return false; }

#endif

void InverseDctPair(const int16_t* a, const int16_t* b, int16_t* samplesA, int16_t* samplesB) {
  if (InverseDctPairAvx2(a, b, samplesA, samplesB)) return;
  InverseDct(a, samplesA);
  InverseDct(b, samplesB);
}

namespace {

// A sample + 128 within 0 to 255: a Y byte, or an R, G or B channel.
// Limited before the shift, so that every step stays within 16 bits.
inline uint8_t SampleByte(int16_t sample) {
  const int16_t limited = sample < -128 ? int16_t{-128} : (sample > 127 ? int16_t{127} : sample);
  return static_cast<uint8_t>(limited + 128);
}

#if defined(__SSE2__)

inline __m128i Row(const int16_t* samples, int row) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 8 * row));
}

// Y bytes of two sample rows: limited to -128 to 127 by the signed pack,
// then moved up by 128.
inline __m128i LumaBytes(__m128i a, __m128i b) {
  return _mm_xor_si128(_mm_packs_epi16(a, b), _mm_set1_epi8(static_cast<char>(0x80)));
}

// Half of each chroma sample within -127 to 127, still 16 bits wide.
inline __m128i ChromaHalves(__m128i samples) {
  const __m128i half = _mm_srai_epi16(samples, 1);
  return _mm_min_epi16(_mm_max_epi16(half, _mm_set1_epi16(-127)), _mm_set1_epi16(127));
}

// The C bytes of one strip row: Cr at even columns, Cb at odd ones, from
// chroma row `row`; with H 2 each sample serves two columns.
template <int H>
inline __m128i ChromaBytes(const McuSamples& mcu, int row) {
  const __m128i cr = ChromaHalves(Row(mcu.cr, row));
  const __m128i cb = ChromaHalves(Row(mcu.cb, row));
  if (H == 2) return _mm_unpacklo_epi8(_mm_packs_epi16(cr, cr), _mm_packs_epi16(cb, cb));
  const __m128i even = _mm_set1_epi32(0xFFFF);
  const __m128i both = _mm_or_si128(_mm_and_si128(cr, even), _mm_andnot_si128(even, cb));
  return _mm_packs_epi16(both, both);
}

// Stores the pairs of one strip row, `columns` of them when the MCU is cut
// by the picture's edge.
template <int N>
inline void StorePairs(uint8_t* to, const __m128i (&pairs)[N], int columns) {
  if (columns == 8 * N) {
    for (int i = 0; i < N; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * i), pairs[i]);
    return;
  }
  uint8_t held[16 * N];
  for (int i = 0; i < N; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(held + 16 * i), pairs[i]);
  std::memcpy(to, held, 2 * static_cast<size_t>(columns));
}

template <int H, int V>
void Place(uint8_t* strip, int stride, int left, int columns, const McuSamples& mcu) {
  for (int row = 0; row < 8 * V; ++row) {
    const int16_t* luma = mcu.luma[(row >> 3) * H];
    const __m128i y =
        LumaBytes(Row(luma, row & 7), H == 2 ? Row(luma + 64, row & 7) : Row(luma, row & 7));
    const __m128i c = ChromaBytes<H>(mcu, row / V);
    uint8_t* to = strip + row * stride + 2 * left;
    if (H == 1) {
      const __m128i pairs[1] = {_mm_unpacklo_epi8(y, c)};
      StorePairs(to, pairs, columns);
    } else {
      const __m128i pairs[2] = {_mm_unpacklo_epi8(y, c), _mm_unpackhi_epi8(y, c)};
      StorePairs(to, pairs, columns);
    }
  }
}

// Four luminance blocks side by side; each chroma sample serves four
// columns, Cr at the even ones and Cb at the odd ones among them.
template <>
void Place<4, 1>(uint8_t* strip, int stride, int left, int columns, const McuSamples& mcu) {
  for (int row = 0; row < 8; ++row) {
    const __m128i y01 = LumaBytes(Row(mcu.luma[0], row), Row(mcu.luma[1], row));
    const __m128i y23 = LumaBytes(Row(mcu.luma[2], row), Row(mcu.luma[3], row));
    const __m128i cr = ChromaHalves(Row(mcu.cr, row));
    const __m128i cb = ChromaHalves(Row(mcu.cb, row));
    const __m128i crTwice = _mm_unpacklo_epi8(_mm_packs_epi16(cr, cr), _mm_packs_epi16(cr, cr));
    const __m128i cbTwice = _mm_unpacklo_epi8(_mm_packs_epi16(cb, cb), _mm_packs_epi16(cb, cb));
    const __m128i c01 = _mm_unpacklo_epi8(crTwice, cbTwice);
    const __m128i c23 = _mm_unpackhi_epi8(crTwice, cbTwice);
    const __m128i pairs[4] = {_mm_unpacklo_epi8(y01, c01), _mm_unpackhi_epi8(y01, c01),
                              _mm_unpacklo_epi8(y23, c23), _mm_unpackhi_epi8(y23, c23)};
    StorePairs(strip + row * stride + 2 * left, pairs, columns);
  }
}

void PlaceGrey(uint8_t* strip, int stride, int left, int columns, const int16_t* samples) {
  for (int row = 0; row < 8; ++row) {
    const __m128i y = LumaBytes(Row(samples, row), Row(samples, row));
    const __m128i pairs[1] = {_mm_unpacklo_epi8(y, _mm_setzero_si128())};
    StorePairs(strip + row * stride + 2 * left, pairs, columns);
  }
}

#else

inline uint8_t ChromaByte(int16_t sample) {
  const int16_t half = static_cast<int16_t>(sample >> 1);
  return static_cast<uint8_t>(half < -127 ? -127 : (half > 127 ? 127 : half));
}

// A Y/C pair as one 16-bit word that lands in memory Y first.
constexpr int kYShift = std::endian::native == std::endian::little ? 0 : 8;
constexpr int kCShift = 8 - kYShift;

// The chrominance half of each pair of one strip row: Cr at even columns,
// Cb at odd ones, from the samples of one chrominance row; with H above 1
// each sample serves H columns.
template <int H>
void ChromaRow(const uint16_t* cr, const uint16_t* cb, uint16_t* out) {
  for (int c = 0; c < 8 * H; c += 2) {
    out[c] = cr[H == 1 ? c : c / H];
    out[c + 1] = cb[H == 1 ? c + 1 : c / H];
  }
}

template <int H, int V>
void Place(uint8_t* strip, int stride, int left, int columns, const McuSamples& mcu) {
  uint16_t y[H * V][64];
  uint16_t cr[64];
  uint16_t cb[64];
  for (int b = 0; b < H * V; ++b)
    for (int i = 0; i < 64; ++i)
      y[b][i] = static_cast<uint16_t>(SampleByte(mcu.luma[b][i]) << kYShift);
  for (int i = 0; i < 64; ++i) {
    cr[i] = static_cast<uint16_t>(ChromaByte(mcu.cr[i]) << kCShift);
    cb[i] = static_cast<uint16_t>(ChromaByte(mcu.cb[i]) << kCShift);
  }
  uint16_t chroma[8 * H] = {};
  uint16_t pairs[8 * H];
  for (int row = 0; row < 8 * V; ++row) {
    if (V == 1 || row % 2 == 0) ChromaRow<H>(cr + (row / V) * 8, cb + (row / V) * 8, chroma);
    for (int half = 0; half < H; ++half) {
      const uint16_t* luma = y[(row >> 3) * H + half] + (row & 7) * 8;
      for (int c = 0; c < 8; ++c) pairs[8 * half + c] = luma[c] | chroma[8 * half + c];
    }
    uint8_t* to = strip + row * stride + 2 * left;
    if (columns == 8 * H)
      std::memcpy(to, pairs, sizeof pairs);
    else
      std::memcpy(to, pairs, static_cast<size_t>(2 * columns));
  }
}

void PlaceGrey(uint8_t* strip, int stride, int left, int columns, const int16_t* samples) {
  for (int row = 0; row < 8; ++row) {
    uint16_t pairs[8];
    for (int c = 0; c < 8; ++c)
      pairs[c] = static_cast<uint16_t>(SampleByte(samples[8 * row + c]) << kYShift);
    std::memcpy(strip + row * stride + 2 * left, pairs, static_cast<size_t>(2 * columns));
  }
}

#endif

}  // namespace

void AssembleMcu(uint8_t* strip, int left, int h, int v, int width, const McuSamples& mcu) {
  const int inside = width - left;
  const int columns = inside < 8 * h ? inside : 8 * h;
  const int stride = 2 * width;
  if (h == 4)
    Place<4, 1>(strip, stride, left, columns, mcu);
  else if (h == 2)
    v == 1 ? Place<2, 1>(strip, stride, left, columns, mcu)
           : Place<2, 2>(strip, stride, left, columns, mcu);
  else
    v == 1 ? Place<1, 1>(strip, stride, left, columns, mcu)
           : Place<1, 2>(strip, stride, left, columns, mcu);
}

void AssembleGrey(uint8_t* strip, int left, int width, const int16_t samples[64]) {
  const int inside = width - left;
  PlaceGrey(strip, 2 * width, left, inside < 8 ? inside : 8, samples);
}

void AssembleRgb(uint8_t* strip, int left, int width, const McuSamples& mcu) {
  const int inside = width - left;
  const int columns = inside < 8 ? inside : 8;
  for (int row = 0; row < 8; ++row) {
    uint8_t* to = strip + 2 * (row * width + left);
    for (int c = 0; c < columns; ++c) {
      const int i = 8 * row + c;
      const YcColour colour =
          EncodeRgb(SampleByte(mcu.luma[0][i]), SampleByte(mcu.cb[i]), SampleByte(mcu.cr[i]));
      to[2 * c] = colour.y;
      to[2 * c + 1] = static_cast<uint8_t>(ColumnC(colour, left + c));
    }
  }
}

}  // namespace lmr
