/*
 * Turns stored picture rows into Y/C pairs and carries them into a new work image. ReadPictureFile
 * opens the chosen file and passes it to a loader, which describes the rows and hands over to
 * ConvertRows. That goes from the picture's top row down: RowOffset finds a row, ConvertRow
 * encodes it into the state's row buffer, and the buffer is written out. Indexed rows need a
 * palette already put through ConvertPalette.
 */
#include "files/row_formats.h"

#include <array>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "files/cpu_features.h"
#include "files/work_image.h"

namespace lmr {

void ConvertPalette(PaletteStore& palette, int n, ByteOrder order) {
  const int first = order == ByteOrder::kBlueFirst ? 2 : 0;
  for (int i = 0; i < n && i < 256; ++i) {
    uint8_t* e = palette.entry[i];
    // All three colours are read before the entry is overwritten, so this works in place; a second
    // call would encode Y, Cr and Cb as if they were colours. Entries from n on can stay
    // untouched, since black encodes to three zero bytes.
    const YcColour c = EncodeRgb(e[first], e[1], e[2 - first]);
    e[0] = c.y;
    e[1] = static_cast<uint8_t>(c.cr);
    e[2] = static_cast<uint8_t>(c.cb);
  }
}

uint32_t RowBytes(uint32_t width, int bits) {
  // Rounds up to whole bytes: 5 pixels of 4 bits are 20 bits and take 3 bytes. The product is
  // formed in 64 bits so that a large width cannot wrap.
  return static_cast<uint32_t>((static_cast<uint64_t>(width) * bits + 7) / 8);
}

namespace {

// A pair of pixels a turn, Cr taken from the even one and Cb from the odd,
// the byte order fixed at compile time.
template <int kRed>
void ConvertFullColourPairs(int x, int width, const uint8_t* in, uint8_t* out) {
  constexpr int kBlue = 2 - kRed;
  in += 3 * x;
  // x must come in even, or Cr and Cb would change places; the lane version hands over a multiple
  // of 8.
  out += 2 * x;
  for (; x + 2 <= width; x += 2, in += 6, out += 4) {
    const YcColour even = EncodeRgb(in[kRed], in[1], in[kBlue]);
    const YcColour odd = EncodeRgb(in[3 + kRed], in[4], in[3 + kBlue]);
    out[0] = even.y;
    out[1] = static_cast<uint8_t>(even.cr);
    out[2] = odd.y;
    out[3] = static_cast<uint8_t>(odd.cb);
  }
  if (x < width) {
    const YcColour last = EncodeRgb(in[kRed], in[1], in[kBlue]);
    out[0] = last.y;
    out[1] = static_cast<uint8_t>(last.cr);
  }
}

#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

// The byte shuffle that spreads one colour of pixels 0 to 3 (from the
// first load) or 4 to 7 (from the second, 8 bytes on) over 16-bit lanes.
template <int kColour, bool kHigh>
constexpr std::array<int8_t, 16> Spread() {
  std::array<int8_t, 16> m{};
  for (int lane = 0; lane < 8; ++lane) {
    const bool mine = kHigh ? lane >= 4 : lane < 4;
    // Pixel 4 starts at byte 12 of the 24, which is byte 4 of the second load; the highest index
    // is 21 + 2 - 8 = 15. An index with its top bit set makes the shuffle write zero, which widens
    // the colour to 16 bits and leaves the other load's lanes empty for the OR in Colour.
    m[2 * lane] = mine ? static_cast<int8_t>(3 * lane + kColour - (kHigh ? 8 : 0)) : int8_t{-128};
    m[2 * lane + 1] = -128;
  }
  return m;
}

template <int kColour, bool kHigh>
[[gnu::target("ssse3")]] inline __m128i Lanes(__m128i bytes) {
  static constexpr std::array<int8_t, 16> kMask = Spread<kColour, kHigh>();
  return _mm_shuffle_epi8(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMask.data())));
}

template <int kColour>
[[gnu::target("ssse3")]] inline __m128i Colour(__m128i first, __m128i second) {
  return _mm_or_si128(Lanes<kColour, false>(first), Lanes<kColour, true>(second));
}

// Eight pixels a turn in 16-bit lanes, EncodeRgb's sums and shifts exactly
// (the weighted sum stays below 65536), from two overlapping 16-byte loads
// of the 24 bytes; the rest as pairs.
template <int kRed>
[[gnu::target("ssse3")]] void ConvertFullColourLanes(int width, const uint8_t* in, uint8_t* out) {
  constexpr int kBlue = 2 - kRed;
  const __m128i evenLanes = _mm_set1_epi32(0xFFFF);
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x + 8));
    const __m128i r = Colour<kRed>(first, second);
    const __m128i g = Colour<1>(first, second);
    const __m128i b = Colour<kBlue>(first, second);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(77)),
                                                    _mm_mullo_epi16(g, _mm_set1_epi16(151))),
                                      _mm_mullo_epi16(b, _mm_set1_epi16(28)));
    // This shift must be the unsigned one: pure green sums to 151 * 255 = 38505, negative as a
    // signed lane, and has to give 150. The differences below are signed and need the arithmetic
    // shift, which floors as EncodeRgb does.
    const __m128i y = _mm_srli_epi16(sum, 8);
    const __m128i cr = _mm_srai_epi16(_mm_sub_epi16(r, y), 1);
    const __m128i cb = _mm_srai_epi16(_mm_sub_epi16(b, y), 1);
    const __m128i c = _mm_or_si128(_mm_and_si128(cr, evenLanes), _mm_andnot_si128(evenLanes, cb));
    // Moving C up a byte drops its sign extension, which would otherwise spoil Y; the low byte is
    // stored first, so Y precedes C.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x),
                     _mm_or_si128(y, _mm_slli_epi16(c, 8)));
  }
  ConvertFullColourPairs<kRed>(x, width, in, out);
}

const bool kHasSsse3 = CpuHasSsse3();

#endif

template <int kRed>
void ConvertFullColour(int width, const uint8_t* in, uint8_t* out) {
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  if (kHasSsse3) {
    ConvertFullColourLanes<kRed>(width, in, out);
    return;
  }
#endif
  ConvertFullColourPairs<kRed>(0, width, in, out);
}

// 4-bit pixels: the high half of each byte is the even column.
int PaletteIndex(const RowFormat& f, const uint8_t* in, int x) {
  // Any depth but 8 is read as 4 bits: byte 0x3A gives 3 at column 0 and 10 at column 1.
  if (f.bits == 8) return in[x];
  const uint8_t pair = in[x / 2];
  return (x & 1) ? pair & 0x0F : pair >> 4;
}

void ConvertIndexed(const RowFormat& f, const PaletteStore& p, const uint8_t* in, uint8_t* out) {
  for (int x = 0; x < f.width; ++x) {
    const uint8_t* e = p.entry[PaletteIndex(f, in, x)];
    out[2 * x] = e[0];
    out[2 * x + 1] = (x & 1) ? e[2] : e[1];
  }
}

}  // namespace

void ConvertRow(const RowFormat& format, const PaletteStore& palette, const uint8_t* fileRow,
                uint8_t* pairs) {
  if (format.bits == 24 && format.order == ByteOrder::kBlueFirst)
    ConvertFullColour<2>(format.width, fileRow, pairs);
  else if (format.bits == 24)
    ConvertFullColour<0>(format.width, fileRow, pairs);
  else
    ConvertIndexed(format, palette, fileRow, pairs);
}

uint64_t RowOffset(const RowLayout& layout, int row, int height) {
  // rowsPerStrip must not be 0, which RowsInFile refuses. With 8 rows a strip, stored row 19 is
  // row 3 of strip 2; bottom-up, picture row 0 of 100 is stored row 99.
  const uint32_t stored = static_cast<uint32_t>(layout.bottomUp ? height - 1 - row : row);
  return static_cast<uint64_t>(layout.stripOffsets[stored / layout.rowsPerStrip]) +
         static_cast<uint64_t>(stored % layout.rowsPerStrip) * layout.stride;
}

// The last row of each strip is the one that must still be in the file.
bool RowsInFile(const FileReader& file, const RowLayout& layout, const RowFormat& format) {
  if (layout.rowsPerStrip == 0) return false;
  const uint32_t used = RowBytes(format.width, format.bits);
  for (uint32_t first = 0; first < format.height; first += layout.rowsPerStrip) {
    const uint32_t rows =
        format.height - first < layout.rowsPerStrip ? format.height - first : layout.rowsPerStrip;
    // For 20 rows in strips of 8 the last strip has 4 rows, so its offset plus 3 strides is
    // tested. Only the pixel bytes count, so padding may be missing after the final row.
    const uint64_t last = static_cast<uint64_t>(layout.stripOffsets[first / layout.rowsPerStrip]) +
                          static_cast<uint64_t>(rows - 1) * layout.stride;
    if (!FileHolds(file, last, used)) return false;
  }
  return true;
}

Refusal ConvertRows(State& s, FileReader& file, const PaletteStore& palette,
                    const RowFormat& format, const RowLayout& layout, Refusal unread) {
  NewImage image;
  const Refusal begun = BeginNewImage(s, image, format.width, format.height);
  if (Refused(begun)) return begun;
  const uint16_t used = static_cast<uint16_t>(RowBytes(format.width, format.bits));
  ProgressBar bar = StartProgress(format.height / 16);
  for (int row = 0; row < format.height; ++row) {
    const uint64_t at = RowOffset(layout, row, format.height);
    // The offset may pass 32 bits, and cutting it down would read from some other place; it counts
    // as unreadable instead.
    const uint8_t* bytes =
        at <= UINT32_MAX ? ReadAt(file, static_cast<uint32_t>(at), used) : nullptr;
    if (bytes == nullptr) {
      AbandonNewImage(s, image);
      EndProgress(s);
      return unread;
    }
    ConvertRow(format, palette, bytes, s.rowBuffer);
    WriteImageRow(s, image, s.rowBuffer);
    ProgressRow(s, bar, format.height - row);
  }
  const Refusal committed = CommitNewImage(s, image);
  EndProgress(s);
  return committed;
}

Refusal ReadPictureFile(State& s, PictureLoader load, Refusal notOpened) {
  FileReader file;
  PaletteStore palette;
  // A failed open skips the loader yet still goes through the close below.
  const Refusal refusal =
      OpenFileReader(*s.dos, file, s.image.chosenFileName) ? load(s, file, palette) : notOpened;
  CloseFileReader(file);
  return refusal;
}

}  // namespace lmr
