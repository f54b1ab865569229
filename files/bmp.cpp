#include "files/bmp.h"

#include <array>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "files/cpu_features.h"
#include "files/messages.h"
#include "files/work_image.h"
#include "ui/dialog.h"

namespace lmr {

// --- The converters shared with the TIFF reader ----------------------------

void ConvertPalette(PaletteStore& palette, int n, ByteOrder order) {
  const int first = order == ByteOrder::kBlueFirst ? 2 : 0;
  for (int i = 0; i < n && i < 256; ++i) {
    uint8_t* e = palette.entry[i];
    const YcColour c = EncodeRgb(e[first], e[1], e[2 - first]);
    e[0] = c.y;
    e[1] = static_cast<uint8_t>(c.cr);
    e[2] = static_cast<uint8_t>(c.cb);
  }
}

uint32_t RowBytes(uint32_t width, int bits) {
  return static_cast<uint32_t>((static_cast<uint64_t>(width) * bits + 7) / 8);
}

namespace {

// A pair of pixels a turn, Cr taken from the even one and Cb from the odd,
// the byte order fixed at compile time.
template <int kRed>
void ConvertFullColourPairs(int x, int width, const uint8_t* in, uint8_t* out) {
  constexpr int kBlue = 2 - kRed;
  in += 3 * x;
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
    const __m128i y = _mm_srli_epi16(sum, 8);
    const __m128i cr = _mm_srai_epi16(_mm_sub_epi16(r, y), 1);
    const __m128i cb = _mm_srai_epi16(_mm_sub_epi16(b, y), 1);
    const __m128i c = _mm_or_si128(_mm_and_si128(cr, evenLanes), _mm_andnot_si128(evenLanes, cb));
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
  const uint32_t stored = static_cast<uint32_t>(layout.bottomUp ? height - 1 - row : row);
  return static_cast<uint64_t>(layout.stripOffsets[stored / layout.rowsPerStrip]) +
         static_cast<uint64_t>(stored % layout.rowsPerStrip) * layout.stride;
}

// The last row of each strip is the one that must still be in the file.
bool RowsInFile(const FileReader& file, const RowLayout& layout, const RowFormat& format) {
  if (layout.rowsPerStrip == 0) return false;
  const uint32_t used = RowBytes(format.width, format.bits);
  for (uint32_t first = 0; first < format.height; first += layout.rowsPerStrip) {
    const uint32_t rows = format.height - first < layout.rowsPerStrip ? format.height - first
                                                                       : layout.rowsPerStrip;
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

// --- The BMP reader ----------------------------------------------------------

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // OS/2 and Windows 2: 16-bit sizes
constexpr uint32_t kInfoHeaderSize = 40;  // and every later one, which begins alike
constexpr int32_t kMaxHeight = 65535;  // what WorkImage can record

struct BmpHeader {
  uint32_t dataOffset = 0;
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;  // negative: stored top row first
  uint16_t bits = 0;
  uint32_t compression = 0;
  uint8_t entrySize = 4;  // palette entry: blue, green, red (, reserved)
};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | static_cast<uint32_t>(Le16(p + 2)) << 16; }

bool ReadCoreHeader(FileReader& file, BmpHeader& h) {
  const uint8_t* p = ReadAt(file, 18, 8);
  if (p == nullptr) return false;
  h.width = Le16(p);
  h.height = Le16(p + 2);
  h.bits = Le16(p + 6);
  h.entrySize = 3;
  return true;
}

// The full 32-bit fields, not their low halves: a width of 65536 + 5 is not 5.
bool ReadInfoHeader(FileReader& file, BmpHeader& h) {
  const uint8_t* p = ReadAt(file, 18, 16);
  if (p == nullptr) return false;
  h.width = static_cast<int32_t>(Le32(p));
  h.height = static_cast<int32_t>(Le32(p + 4));
  h.bits = Le16(p + 10);
  h.compression = Le32(p + 12);
  return true;
}

// The 12-byte header is read in its own layout; every header of 40 bytes
// or more begins with the 40-byte one. Other sizes are not BMPs we know.
bool ReadBmpHeader(FileReader& file, BmpHeader& h) {
  const uint8_t* p = ReadAt(file, 0, 18);
  if (p == nullptr || p[0] != 'B' || p[1] != 'M') return false;
  h.dataOffset = Le32(p + 10);
  h.headerSize = Le32(p + 14);
  if (!FileHolds(file, kFileHeaderSize, h.headerSize)) return false;
  if (h.headerSize == kCoreHeaderSize) return ReadCoreHeader(file, h);
  return h.headerSize >= kInfoHeaderSize && ReadInfoHeader(file, h);
}

// Compressed and bit-field files, and depths other than 1, 4, 8 and 24, are
// refused rather than guessed at; so is a size no work image can have.
bool BmpShapeKnown(const BmpHeader& h) {
  const bool depthKnown = h.bits == 4 || h.bits == 8 || h.bits == 24;
  return depthKnown && h.compression == 0 && h.width > 0 && h.height != 0 &&
         h.height >= -kMaxHeight && h.height <= kMaxHeight;
}

uint64_t PaletteStart(const BmpHeader& h) { return kFileHeaderSize + uint64_t{h.headerSize}; }

// 2^bits entries, fewer when the pixel data begins sooner (files that keep
// only the colours they use): the palette never reaches into the rows.
uint32_t PaletteEntries(const BmpHeader& h) {
  const uint32_t n = 1u << h.bits;
  const uint64_t start = PaletteStart(h);
  const uint64_t room = h.dataOffset > start ? (h.dataOffset - start) / h.entrySize : 0;
  return room < n ? static_cast<uint32_t>(room) : n;
}

bool PaletteInFile(const FileReader& file, const BmpHeader& h) {
  const uint32_t n = PaletteEntries(h);
  return n > 0 && FileHolds(file, PaletteStart(h), uint64_t{n} * h.entrySize);
}

void ReadBmpPalette(FileReader& file, const BmpHeader& h, PaletteStore& palette) {
  const uint32_t n = PaletteEntries(h);
  const uint8_t* p = ReadAt(file, static_cast<uint32_t>(PaletteStart(h)),
                            static_cast<uint16_t>(n * h.entrySize));
  if (p == nullptr) return;  // PaletteInFile has made sure it is there
  for (uint32_t i = 0; i < n; ++i, p += h.entrySize)
    for (int c = 0; c < 3; ++c) palette.entry[i][c] = p[c];
  ConvertPalette(palette, static_cast<int>(n), ByteOrder::kBlueFirst);
}

RowFormat BmpFormat(const BmpHeader& h) {
  RowFormat f;
  f.bits = static_cast<uint8_t>(h.bits);
  f.order = ByteOrder::kBlueFirst;
  f.width = static_cast<uint16_t>(h.width);  // meaningful below the width limit only
  f.height = static_cast<uint16_t>(h.height < 0 ? -h.height : h.height);
  return f;
}

// Rows are padded to 4 bytes. A negative height stores the top row first,
// and reading it that way is all it takes.
RowLayout BmpLayout(const BmpHeader& h) {
  RowLayout l;
  l.stripOffsets = &h.dataOffset;
  l.rowsPerStrip = BmpFormat(h).height;
  l.stride = (RowBytes(static_cast<uint32_t>(h.width), h.bits) + 3) & ~3u;
  l.bottomUp = h.height > 0;
  return l;
}

// The palette notice is shown on the way, before the width is judged.
Refusal LoadBmp(State& s, FileReader& file, PaletteStore& palette) {
  BmpHeader h;
  if (!ReadBmpHeader(file, h)) return Refusal::kBmpHeader;
  if (h.bits == 1) return Refusal::kMonochrome;
  if (!BmpShapeKnown(h)) return Refusal::kBmpShape;
  const bool indexed = h.bits != 24;
  if (indexed && !PaletteInFile(file, h)) return Refusal::kBmpPalette;
  const RowFormat format = BmpFormat(h);
  const RowLayout layout = BmpLayout(h);
  if (h.width < kWidthLimit && !RowsInFile(file, layout, format)) return Refusal::kBmpRowsOutside;
  if (indexed) {
    MessageBox(s, kPaletteNotice);
    ReadBmpPalette(file, h, palette);
  }
  if (h.width >= kWidthLimit) return Refusal::kTooWide;
  return ConvertRows(s, file, palette, format, layout, Refusal::kBmpRowUnread);
}

}  // namespace

Refusal ReadPictureFile(State& s, PictureLoader load, Refusal notOpened) {
  FileReader file;
  PaletteStore palette;
  const Refusal refusal =
      OpenFileReader(*s.dos, file, s.image.chosenFileName) ? load(s, file, palette) : notOpened;
  CloseFileReader(file);
  return refusal;
}

Refusal ReadBmp(State& s) { return ReadPictureFile(s, LoadBmp, Refusal::kBmpNotOpened); }

}  // namespace lmr
