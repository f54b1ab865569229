// Block reconstruction of the JPEG decoder: coefficients to samples in
// fixed point with exactly defined rounding, and one MCU's samples to the
// Y/C pairs of the strip buffer.
#pragma once
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ui/layout.h"

namespace lmr {

// The strip: 16 rows of the picture as its work image holds them, one
// after the other; pixel x of strip row r is the Y/C pair at
// 2 * (r * width + x), so that whole rows go to the file as they stand.
inline constexpr int kStripRows = 16;
inline constexpr int kStripBytes = kStripRows * kRowBufferBytes;

// Zeroes a block of coefficients, with vector stores where there are
// any: the compiler's string store for it costs more than the decoding of
// a typical block's codes.
inline void ClearBlock(int16_t block[64]) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < 64; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(block + i), zero);
#else
  std::memset(block, 0, 64 * sizeof block[0]);
#endif
}

// Each coefficient that is not 0 is multiplied by the table's value at the
// same position; the product's low 16 bits are kept as a signed value.
// All three in natural order (8 * v + u); `to` may be `from`. The table is
// 16-bit because the chrominance values, three halves of the file's, may
// pass 255. A zero stays zero by itself, so the vector form multiplies
// them all.
inline void Dequantise(const int16_t from[64], const uint16_t table[64], int16_t to[64]) {
#if defined(__SSE2__)
  for (int i = 0; i < 64; i += 8) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_mullo_epi16(c, q));
  }
#else
  for (int i = 0; i < 64; ++i) to[i] = static_cast<int16_t>(from[i] * table[i]);
#endif
}
inline void Dequantise(int16_t block[64], const uint16_t table[64]) {
  Dequantise(block, table, block);
}

// Vertical pass, then horizontal, each rounding as floor((floor(S / 256)
// + 1) / 2) in 16 bits. Coefficients in natural order, samples row by row.
void InverseDct(const int16_t coefficients[64], int16_t samples[64]);
// The same without vector instructions; InverseDct uses it where SSE2 is
// missing.
void InverseDctPortable(const int16_t coefficients[64], int16_t samples[64]);

// InverseDct of two blocks; both at once where the processor has AVX2.
void InverseDctPair(const int16_t* a, const int16_t* b, int16_t* samplesA, int16_t* samplesB);
// The AVX2 form alone: false, and nothing done, where the processor or the
// build lacks it.
bool InverseDctPairAvx2(const int16_t* a, const int16_t* b, int16_t* samplesA, int16_t* samplesB);

// What InverseDct gives for a block whose only coefficient is the DC.
void FlatBlock(int16_t dc, int16_t samples[64]);

// One MCU's sample blocks: up to four luminance blocks (top-left,
// top-right, bottom-left, bottom-right), one Cb, one Cr.
struct McuSamples {
  int16_t luma[4][64];
  int16_t cb[64];
  int16_t cr[64];
};

// Places an MCU of h x v luminance blocks (1 x 1, 2 x 1, 2 x 2, 1 x 2 or
// 4 x 1) whose left edge is image column `left` into the strip: Y = sample
// + 128 within 0 to 255; C = half the chroma sample (floor) within -127 to
// 127, Cr at even columns and Cb at odd ones, each pixel taking the chroma
// sample that covers it (column / h, row / v within the MCU). Columns at or
// past `width` are dropped; strip rows are `width` pixels long.
void AssembleMcu(uint8_t* strip, int left, int h, int v, int width, const McuSamples& mcu);

// Places one block of a grey picture: Y as above, every C byte 0, rows as
// above.
void AssembleGrey(uint8_t* strip, int left, int width, const int16_t samples[64]);

// Places one MCU of a picture coded as R, G and B, one block each (in
// luma[0], cb and cr, in the frame's order): each channel the sample + 128
// within 0 to 255, the pixel through the readers' R, G, B to Y/C
// arithmetic, as a BMP of those pixels comes in. Columns and rows as above.
void AssembleRgb(uint8_t* strip, int left, int width, const McuSamples& mcu);

}  // namespace lmr
