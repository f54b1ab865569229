#include "view/render_planes.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lmr::render {

namespace {

// Eight columns a byte in each plane, the leftmost at bit 7; stores past
// the end of a plane are dropped. Bit k of eight colours, one a byte, is
// gathered by one multiply: each lands on its own bit of the top byte.
void StoreEight(const uint8_t* columns, uint8_t* const plane[], int32_t at) {
  constexpr uint64_t kLowBits = 0x0101010101010101;
  constexpr uint64_t kGather = 0x8040201008040201;
  if (at < 0 || at >= kPlaneSize) return;
  uint64_t eight = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&eight, columns, sizeof eight);
  } else {
    for (int j = 0; j < 8; ++j) eight |= uint64_t{columns[j]} << (8 * j);
  }
  for (int k = 0; k < kPlaneCount; ++k)
    plane[k][at] = static_cast<uint8_t>((eight >> k & kLowBits) * kGather >> 56);
}

#if defined(__SSE2__)
// Sixteen columns, two bytes of each plane: the bytes of each half turned
// round so that the leftmost column lands on bit 7, then bit k of every
// byte taken by one mask move.
void StoreSixteen(const uint8_t* columns, uint8_t* const plane[], int32_t at) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns));
  v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B);
  const int bits[kPlaneCount] = {
      _mm_movemask_epi8(_mm_slli_epi16(v, 7)), _mm_movemask_epi8(_mm_slli_epi16(v, 6)),
      _mm_movemask_epi8(_mm_slli_epi16(v, 5)), _mm_movemask_epi8(_mm_slli_epi16(v, 4))};
  for (int k = 0; k < kPlaneCount; ++k) {
    plane[k][at] = static_cast<uint8_t>(bits[k]);
    plane[k][at + 1] = static_cast<uint8_t>(bits[k] >> 8);
  }
}
#endif

#if defined(__SSE2__)
// Sixteen steps of eight rows into the eight places from `at` of sixteen
// steps.
void TurnToSteps(const StageRows* rows, int t, Step* steps, int at) {
  __m128i a[8];
  for (int k = 0; k < 8; ++k) a[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + t));
  __m128i b[8], c[8];
  for (int k = 0; k < 4; ++k) {
    b[2 * k] = _mm_unpacklo_epi8(a[2 * k], a[2 * k + 1]);
    b[2 * k + 1] = _mm_unpackhi_epi8(a[2 * k], a[2 * k + 1]);
  }
  for (int h = 0; h < 2; ++h) {
    const int from = 4 * h;
    c[from] = _mm_unpacklo_epi16(b[from], b[from + 2]);
    c[from + 1] = _mm_unpackhi_epi16(b[from], b[from + 2]);
    c[from + 2] = _mm_unpacklo_epi16(b[from + 1], b[from + 3]);
    c[from + 3] = _mm_unpackhi_epi16(b[from + 1], b[from + 3]);
  }
  // Each register holds two steps' eight places.
  const auto put = [&](int step, __m128i two) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(steps[step] + at), two);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(steps[step + 1] + at),
                     _mm_unpackhi_epi64(two, two));
  };
  for (int i = 0; i < 4; ++i) {
    put(t + 4 * i, _mm_unpacklo_epi32(c[i], c[i + 4]));
    put(t + 4 * i + 2, _mm_unpackhi_epi32(c[i], c[i + 4]));
  }
}

// The reverse: the eight places from `at` of sixteen steps into eight rows.
void TurnToRows(const Step* steps, int t, int at, StageRows* rows) {
  __m128i p[8], q[8], u[8];
  for (int j = 0; j < 8; ++j)
    p[j] = _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(steps[t + 2 * j] + at)),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(steps[t + 2 * j + 1] + at)));
  for (int j = 0; j < 4; ++j) {
    q[2 * j] = _mm_unpacklo_epi16(p[2 * j], p[2 * j + 1]);
    q[2 * j + 1] = _mm_unpackhi_epi16(p[2 * j], p[2 * j + 1]);
  }
  for (int h = 0; h < 2; ++h) {
    const int from = 4 * h;
    u[from] = _mm_unpacklo_epi32(q[from], q[from + 2]);
    u[from + 1] = _mm_unpackhi_epi32(q[from], q[from + 2]);
    u[from + 2] = _mm_unpacklo_epi32(q[from + 1], q[from + 3]);
    u[from + 3] = _mm_unpackhi_epi32(q[from + 1], q[from + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[2 * i] + t),
                     _mm_unpacklo_epi64(u[i], u[i + 4]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[2 * i + 1] + t),
                     _mm_unpackhi_epi64(u[i], u[i + 4]));
  }
}
#else
void TurnToSteps(const StageRows*, int, Step*, int) {}
void TurnToRows(const Step*, int, int, StageRows*) {}
#endif

}  // namespace

void StoreColumns(const uint8_t* columns, int width, uint8_t* const planes[], int32_t& offset) {
  uint8_t* const plane[kPlaneCount] = {planes[0], planes[1], planes[2], planes[3]};
  int32_t at = offset;
  int i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= width && at >= 0 && at + 1 < kPlaneSize; i += 16, at += 2)
    StoreSixteen(columns + i, plane, at);
#endif
  for (; i + 8 <= width; i += 8, ++at) StoreEight(columns + i, plane, at);
  offset = at;
}

void ToSteps(const StageRows* rows, int count, int steps, Step* out) {
  for (int at = 0; at < count; at += kTurnRows) {
    int t = 0;
    for (; t + kTurnBlock <= kDiffusionSteps && t < steps; t += kTurnBlock)
      TurnToSteps(rows + at, t, out, at);
    for (; t < steps; ++t)
      for (int k = at; k < at + kTurnRows; ++k) out[t][k] = rows[k][t];
  }
}

void ToRows(const Step* in, int count, int steps, StageRows* rows) {
  for (int at = 0; at < count; at += kTurnRows) {
    int t = 0;
    for (; t + kTurnBlock <= kDiffusionSteps && t < steps; t += kTurnBlock)
      TurnToRows(in, t, at, rows + at);
    for (; t < steps; ++t)
      for (int k = at; k < at + kTurnRows; ++k) rows[k][t] = in[t][k];
  }
}

}  // namespace lmr::render
