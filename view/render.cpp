#include "view/render.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/render_tables.h"
#include "files/image_rows.h"
#include "view/palette16.h"
#include "view/text_overlay.h"

namespace lmr {
namespace {

constexpr uint16_t kUnit = 12;  // twelfths: the accumulators' whole pixel
constexpr uint16_t kBufferPixels = kRowBufferBytes / 2;

// Where the image rows come from. Without a work image file every pixel
// counts as outside the picture, so the area shows the outside colour.
//
// A read brings only the bytes the drawn columns look at. The row buffer
// must still end as whole-row reads would leave it, since later readers of
// a cut-short file see what a short read leaves in it: so the last read
// that would have been whole, if it was taken in part, is taken again whole
// at the end, and the short reads after it with it.
struct RowSource {
  ImageRows rows;
  uint16_t reads = 1;   // image rows per sampled row
  uint16_t needed = 0;  // bytes of a row the columns look at
  int32_t fileBytes = 0;
  int32_t position = 0;  // of the next read
  int32_t partWhole = -1;  // the last read that would have been whole, taken in part
  uint16_t shortAfter = 0;  // reads after it, all cut short by the file's end
};

// What the columns of one screen row need.
struct RowContext {
  const uint8_t* dither = nullptr;
  int width = 0;  // of the request, at most a screen row
  uint32_t valid = 0;
  uint16_t step = 1;
  bool colour = false;
  bool oddSource = false;
};

// The bytes from the source column that the columns look at: the last
// pixel fetched and the other member of its group.
uint16_t NeededBytes(const RowContext& row) {
  if (row.valid == 0) return 0;
  const uint32_t widest = row.width == 0 ? 0 : static_cast<uint32_t>(row.width - 1) * row.step;
  const uint32_t last = widest < row.valid - 1 ? widest : row.valid - 1;
  return static_cast<uint16_t>(2 * (last + 2));
}

// Zoomed out, a sampled row is `step` image rows down, as a fetched pixel
// is `step` pixels along.
RowSource OpenSource(State& s, const RenderRequest& q, const RowContext& row) {
  RowSource src;
  if (!OpenImageRows(s, src.rows, kWorkImageFile, s.image.width)) return src;
  src.reads = row.step;
  src.needed = NeededBytes(row);
  src.fileBytes = s.dos->Seek(src.rows.handle, 0, SeekFrom::kEnd);
  src.position = static_cast<int32_t>(src.rows.rowBytes * q.sourceRow + 2u * q.sourceColumn);
  SeekImageRow(s, src.rows, q.sourceRow, q.sourceColumn);
  return src;
}

void ReadOneRow(State& s, RowSource& src) {
  const bool wouldBeWhole = src.position + src.rows.readLength <= src.fileBytes;
  if (wouldBeWhole && src.needed < src.rows.readLength) {
    ReadImageRowPart(s, src.rows, s.rowBuffer, src.needed);
    src.partWhole = src.position;
    src.shortAfter = 0;
  } else {
    ReadImageRow(s, src.rows, s.rowBuffer);
    if (wouldBeWhole) src.partWhole = -1;
    else if (src.partWhole >= 0) ++src.shortAfter;
  }
  src.position += static_cast<int32_t>(src.rows.rowBytes);
}

// A read that meets the end of the file leaves the rest of the buffer as
// it was; the last of the reads is the row shown. When that last read would
// be whole it covers all the reads before it leave, and the rows they read
// are stepped over instead.
void ReadRows(State& s, RowSource& src) {
  if (src.rows.handle < 0) return;
  const uint16_t before = src.reads - 1;
  const int32_t skipped = static_cast<int32_t>(src.rows.rowBytes * before);
  uint16_t reads = src.reads;
  if (before > 0 && src.position + skipped + src.rows.readLength <= src.fileBytes) {
    SkipImageRows(s, src.rows, before);
    src.position += skipped;
    reads = 1;
  }
  for (uint16_t i = 0; i < reads; ++i) ReadOneRow(s, src);
}

void CloseSource(State& s, RowSource& src) {
  if (src.rows.handle >= 0 && src.partWhole >= 0) {
    s.dos->Seek(src.rows.handle, src.partWhole, SeekFrom::kStart);
    for (int i = 0; i <= src.shortAfter; ++i) ReadImageRow(s, src.rows, s.rowBuffer);
  }
  CloseImageRows(s, src.rows);
}

constexpr uint8_t GreyColour(uint8_t y, uint8_t dither) {
  const int v = kGreyCurve[y] + dither;
  return static_cast<uint8_t>((v > kGreyCeiling ? kGreyCeiling : v) >> 4);
}

// GreyColour of every Y under each dither value, looked up in the row.
constexpr auto kGreyLevels = [] {
  std::array<std::array<uint8_t, 256>, 16> t{};
  for (int d = 0; d < 16; ++d)
    for (int y = 0; y < 256; ++y)
      t[d][y] = GreyColour(static_cast<uint8_t>(y), static_cast<uint8_t>(d));
  return t;
}();

// Groups are pairs of the buffer, not of the image, so an odd source
// column finds Cr in the second member: Cr always comes from the member at
// an even image column.
struct SourcePixel {
  uint8_t y;
  int8_t cr, cb;
};
SourcePixel PixelAt(const State& s, const RowContext& row, uint32_t p) {
  const uint32_t group = p & ~1u;
  const auto first = static_cast<int8_t>(s.rowBuffer[2 * group + 1]);
  const auto second = static_cast<int8_t>(s.rowBuffer[2 * group + 3]);
  return {s.rowBuffer[2 * p], row.oddSource ? second : first, row.oddSource ? first : second};
}

uint8_t MappedColour(State& s, const RowContext& row, uint32_t p) {
  const SourcePixel pixel = PixelAt(s, row, p);
  return MapPixel(s.colour, pixel.y, pixel.cr, pixel.cb);
}

// Columns from 1:1 down each fetch a pixel, `step` source pixels apart:
// those inside the valid pixels, the first `inside` ones, take the grey of
// their dither cell; the dither column is that of the columns still to
// draw, so four columns in a row take the four cells in a fixed order.
void GreyColumns(const State& s, const RowContext& row, int inside, uint8_t* columns) {
  const int width = row.width;
  const uint32_t step = row.step;
  const uint8_t* const pixels = s.rowBuffer;
  const uint8_t* const grey0 = kGreyLevels[row.dither[width & 3]].data();
  const uint8_t* const grey1 = kGreyLevels[row.dither[(width - 1) & 3]].data();
  const uint8_t* const grey2 = kGreyLevels[row.dither[(width - 2) & 3]].data();
  const uint8_t* const grey3 = kGreyLevels[row.dither[(width - 3) & 3]].data();
  int i = 0;
  uint32_t p = 0;
  const uint32_t apart = 2 * step;  // bytes from one fetched pixel to the next
  for (; i + 8 <= inside; i += 8, p += 8 * step) {
    const uint8_t* y = pixels + 2 * p;
    columns[i] = grey0[y[0]];
    columns[i + 1] = grey1[y[apart]];
    columns[i + 2] = grey2[y[2 * apart]];
    columns[i + 3] = grey3[y[3 * apart]];
    columns[i + 4] = grey0[y[4 * apart]];
    columns[i + 5] = grey1[y[5 * apart]];
    columns[i + 6] = grey2[y[6 * apart]];
    columns[i + 7] = grey3[y[7 * apart]];
  }
  for (; i < inside; ++i, p += step)
    columns[i] = kGreyLevels[row.dither[(width - i) & 3]][pixels[2 * p]];
}

// A colour for each column of the row, left to right, from 1:1 down, where
// every column fetches a pixel, `step` source pixels apart. Magnified rows
// go by their column table instead (DrawGreyMagnified, DrawColourSideBySide).
template <bool kColour>
void FetchColumns(State& s, const RowContext& row, uint8_t* columns) {
  const int width = row.width;
  const uint32_t step = row.step;
  const uint32_t fetched = (row.valid + step - 1) / step;
  const int inside = fetched < static_cast<uint32_t>(width) ? static_cast<int>(fetched) : width;
  if constexpr (kColour) {
    for (int i = 0; i < inside; ++i) columns[i] = MappedColour(s, row, i * step);
  } else {
    GreyColumns(s, row, inside, columns);
  }
  for (int i = inside; i < width; ++i) columns[i] = kOutsideColour;
}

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
  const int bits[kPlaneCount] = {_mm_movemask_epi8(_mm_slli_epi16(v, 7)),
                                 _mm_movemask_epi8(_mm_slli_epi16(v, 6)),
                                 _mm_movemask_epi8(_mm_slli_epi16(v, 5)),
                                 _mm_movemask_epi8(_mm_slli_epi16(v, 4))};
  for (int k = 0; k < kPlaneCount; ++k) {
    plane[k][at] = static_cast<uint8_t>(bits[k]);
    plane[k][at + 1] = static_cast<uint8_t>(bits[k] >> 8);
  }
}
#endif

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

RowContext MakeContext(State& s, const RenderRequest& q) {
  RowContext row;
  row.width = q.width < kScreenWidth ? q.width : kScreenWidth;
  row.colour = s.displayMode != 0;
  row.oddSource = (q.sourceColumn & 1) != 0;
  row.step = q.zoom > kUnit ? q.zoom / kUnit : 1;
  row.valid = q.validPixels < kBufferPixels ? q.validPixels : kBufferPixels;
  return row;
}

// Calls draw(r) for each screen row, r counting down from the request's
// rows, once the source rows it shows are read; stops above the blank rows
// and returns the rows left.
template <typename Draw>
uint16_t EachRow(State& s, const RenderRequest& q, RowSource& src, Draw draw) {
  uint16_t accumulator = kUnit;
  uint16_t r = q.rows;
  do {
    accumulator = static_cast<uint16_t>(accumulator + q.zoom);
    if (accumulator >= kUnit) {
      accumulator = 0;
      ReadRows(s, src);
    }
    draw(r);
    --r;
  } while (r != 0 && r > q.blankRows);
  return r;
}

// Rows from 1:1 down, each fetched and drawn on its own.
uint16_t DrawRowsInTurn(State& s, const RenderRequest& q, RowContext& row, RowSource& src,
                        uint8_t* const planes[]) {
  const int32_t advance = (kScreenWidth - row.width) / 8;
  uint8_t columns[kScreenWidth];
  int32_t offset = q.planeOffset;
  return EachRow(s, q, src, [&](uint16_t r) {
    if (row.colour) StartDiffusionRow(s.colour);
    row.dither = kDitherMatrix[r % 4];
    if (row.colour) {
      FetchColumns<true>(s, row, columns);
    } else {
      FetchColumns<false>(s, row, columns);
    }
    StoreColumns(columns, row.width, planes, offset);
    offset += advance;
  });
}

// Where each column's colour comes from, the same for every row of a
// render: the fetched pixel it shows, or none (the outside colour), as the
// accumulator walks the columns, a column whose accumulator reaches a whole
// pixel fetching the next source pixel and the others repeating the last.
constexpr int16_t kNoPixel = -1;
struct ColumnSources {
  int16_t pixel[kScreenWidth];
  uint16_t fetchedAt[kScreenWidth];  // the column that fetches pixel j
  int pixels = 0;  // a row fetches inside the valid pixels
  bool direct = true;  // column i shows pixel i, or the outside colour after the last
};

void FindColumnSources(const RenderRequest& q, const RowContext& row, ColumnSources& m) {
  int accumulator = kUnit;
  uint32_t p = 0;
  int16_t current = kNoPixel;
  for (int i = 0; i < row.width; ++i) {
    accumulator += q.zoom;
    if (accumulator >= kUnit) {
      accumulator = 0;
      current = kNoPixel;
      if (p < row.valid) {
        m.fetchedAt[m.pixels] = static_cast<uint16_t>(i);
        current = static_cast<int16_t>(m.pixels++);
      }
      p += row.step;
    }
    m.pixel[i] = current;
    if (current != (i < m.pixels ? i : kNoPixel)) m.direct = false;
  }
}

// A magnified "B/W Minute" row shows each fetched pixel in several columns,
// all in the grey of the column that fetched it: a row takes each fetched
// pixel's grey once and spreads it by the column table.
struct Magnified {
  uint8_t cell[kScreenWidth];    // dither cell of the column that fetches pixel j
  uint16_t shows[kScreenWidth];  // the fetched pixel column i repeats; `pixels`: outside
  int repeat = 0;  // columns per fetched pixel when every one takes the same, else 0
};

// The zooms above 1:1 fetch every 12 / zoom columns from the first; the
// table says so rather than the code assuming it.
int EvenRepeat(const ColumnSources& m, int width) {
  if (m.pixels == 0 || m.pixel[0] != 0) return 0;
  int r = 1;
  while (r < width && m.pixel[r] == 0) ++r;
  if (r > 4) return 0;
  for (int i = 0; i < width; ++i)
    if (m.pixel[i] != (i / r < m.pixels ? i / r : kNoPixel)) return 0;
  return r;
}

void MakeMagnified(const ColumnSources& m, int width, Magnified& g) {
  for (int j = 0; j < m.pixels; ++j) g.cell[j] = static_cast<uint8_t>((width - m.fetchedAt[j]) & 3);
  for (int i = 0; i < width; ++i)
    g.shows[i] = static_cast<uint16_t>(m.pixel[i] == kNoPixel ? m.pixels : m.pixel[i]);
  g.repeat = EvenRepeat(m, width);
}

// Each fetched pixel's grey put down `repeat` times, then the outside
// colour. Doubled and quadrupled greys are spread sixteen at a time by
// unpacking; otherwise by one four-byte store each, the next store starting
// where the repeat ends. The last pieces may run past the row's end, into
// the slack.
constexpr int kSpreadSlack = 64;

void SpreadEvenly(int pixels, int repeat, const uint8_t* grey, int width, uint8_t* columns) {
  int j = 0;
#if defined(__SSE2__)
  if (repeat == 2 || repeat == 4) {
    for (; j < pixels; j += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + j));
      const __m128i twice[2] = {_mm_unpacklo_epi8(v, v), _mm_unpackhi_epi8(v, v)};
      auto* out = reinterpret_cast<__m128i*>(columns + j * repeat);
      for (int h = 0; h < 2; ++h) {
        if (repeat == 2) {
          _mm_storeu_si128(out + h, twice[h]);
        } else {
          _mm_storeu_si128(out + 2 * h, _mm_unpacklo_epi16(twice[h], twice[h]));
          _mm_storeu_si128(out + 2 * h + 1, _mm_unpackhi_epi16(twice[h], twice[h]));
        }
      }
    }
  }
#endif
  for (; j < pixels; ++j) {
    const uint32_t four = grey[j] * 0x01010101u;
    std::memcpy(columns + j * repeat, &four, sizeof four);
  }
  const int i = pixels * repeat;
  if (i < width) std::memset(columns + i, kOutsideColour, static_cast<size_t>(width - i));
}

// Every fetched pixel's grey under the dither cell of the column that
// fetched it. With an even repeat the cells come round every four pixels,
// so the four levels are looked up once a row.
void MagnifiedGreys(const State& s, const ColumnSources& m, const Magnified& g,
                    const uint8_t* dither, uint16_t step, uint8_t* grey) {
  const uint8_t* const y = s.rowBuffer;
  int j = 0;
  if (g.repeat != 0 && m.pixels >= 4) {
    const uint8_t* const levels[4] = {
        kGreyLevels[dither[g.cell[0]]].data(), kGreyLevels[dither[g.cell[1]]].data(),
        kGreyLevels[dither[g.cell[2]]].data(), kGreyLevels[dither[g.cell[3]]].data()};
    for (; j + 4 <= m.pixels; j += 4)
      for (int k = 0; k < 4; ++k) grey[j + k] = levels[k][y[2 * (j + k) * step]];
  }
  for (; j < m.pixels; ++j) grey[j] = kGreyLevels[dither[g.cell[j]]][y[2 * j * step]];
}

uint16_t DrawGreyMagnified(State& s, const RenderRequest& q, RowContext& row, RowSource& src,
                           uint8_t* const planes[]) {
  ColumnSources m;
  FindColumnSources(q, row, m);
  Magnified g;
  MakeMagnified(m, row.width, g);
  const int32_t advance = (kScreenWidth - row.width) / 8;
  // Of each fetched pixel, then the outside colour; the rest is read by the
  // last piece of a spread.
  uint8_t grey[kScreenWidth + 16] = {};
  grey[m.pixels] = kOutsideColour;
  uint8_t columns[kScreenWidth + kSpreadSlack];
  int32_t offset = q.planeOffset;
  return EachRow(s, q, src, [&](uint16_t r) {
    MagnifiedGreys(s, m, g, kDitherMatrix[r % 4], row.step, grey);
    if (g.repeat != 0)
      SpreadEvenly(m.pixels, g.repeat, grey, row.width, columns);
    else
      for (int i = 0; i < row.width; ++i) columns[i] = grey[g.shows[i]];
    StoreColumns(columns, row.width, planes, offset);
    offset += advance;
  });
}

// Rows gathered for MapRows, with where each goes on the planes. Each row
// is put down whole, pixel j of row k at [k][j + k], and the batch is
// turned round into MapRows's layout, and its colours back, a block of
// steps at a time: far cheaper than a byte at a time across the rows.
struct ColourRows {
  DiffusionBatch batch;
  int32_t offsets[kDiffusionRows];
  uint8_t y[kDiffusionRows][kDiffusionSteps];
  uint8_t cr[kDiffusionRows][kDiffusionSteps];
  uint8_t cb[kDiffusionRows][kDiffusionSteps];
  uint8_t colour[kDiffusionRows][kDiffusionSteps];
};

// The steps a batch of rows takes: each row starts one step after the one
// above it.
int BatchSteps(const DiffusionBatch& b) { return b.pixels + b.rows - 1; }

// The turns take eight rows at a time, the batch's rows in groups.
constexpr int kTurnRows = 8;
static_assert(kDiffusionRows % kTurnRows == 0);
using StageRows = uint8_t[kDiffusionSteps];
using Step = uint8_t[kDiffusionRows];

#if defined(__SSE2__)
constexpr int kTurnBlock = 16;  // steps a turn takes at once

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
    _mm_storel_epi64(reinterpret_cast<__m128i*>(steps[step + 1] + at), _mm_unpackhi_epi64(two, two));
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
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[2 * i] + t), _mm_unpacklo_epi64(u[i], u[i + 4]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[2 * i + 1] + t),
                     _mm_unpackhi_epi64(u[i], u[i + 4]));
  }
}
#else
constexpr int kTurnBlock = kDiffusionSteps + 1;  // no block: every step one by one
void TurnToSteps(const StageRows*, int, Step*, int) {}
void TurnToRows(const Step*, int, int, StageRows*) {}
#endif

// Rows [0, rows) in groups of eight, steps [0, steps).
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

// Places no pixel fills keep what an earlier row left, or the zeros they
// start with: MapRows reads none of them into a pixel. Only the steps a
// turn reads for a batch of such rows are cleared.
void StartColourRows(ColourRows& rows, int pixels) {
  rows.batch.rows = 0;
  rows.batch.pixels = pixels;
  const int steps = pixels + kDiffusionRows - 1;
  const int blocks = (steps + kTurnBlock - 1) / kTurnBlock * kTurnBlock;
  const auto turned = static_cast<size_t>(blocks < kDiffusionSteps ? blocks : kDiffusionSteps);
  for (int k = 0; k < kDiffusionRows; ++k) {
    std::memset(rows.y[k], 0, turned);
    std::memset(rows.cr[k], 0, turned);
    std::memset(rows.cb[k], 0, turned);
  }
}

// Pixels [j, pixels) of a row fetched one for one, from a buffer whose
// groups start at j's.
void PutPixelsInTurn(const State& s, const RowContext& row, int j, int pixels, uint8_t* y,
                     uint8_t* cr, uint8_t* cb) {
  for (; j < pixels; ++j) {
    const SourcePixel pixel = PixelAt(s, row, static_cast<uint32_t>(j) * row.step);
    y[j] = pixel.y;
    cr[j] = static_cast<uint8_t>(pixel.cr);
    cb[j] = static_cast<uint8_t>(pixel.cb);
  }
}

// Eight pixels at a time where every column fetches the next pixel: a
// group's first member's C is its Cr, the second's its Cb, unless the
// source column is odd.
void PutPixels(const State& s, const RowContext& row, int pixels, uint8_t* y, uint8_t* cr,
               uint8_t* cb) {
  int j = 0;
#if defined(__SSE2__)
  if (row.step == 1) {
    const __m128i low = _mm_set1_epi16(0xFF);
    for (; j + 8 <= pixels; j += 8) {
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.rowBuffer + 2 * j));
      const __m128i c = _mm_srli_epi16(w, 8);
      const __m128i first = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xA0), 0xA0);
      const __m128i second = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xF5), 0xF5);
      const __m128i zero = _mm_setzero_si128();
      _mm_storel_epi64(reinterpret_cast<__m128i*>(y + j), _mm_packus_epi16(_mm_and_si128(w, low), zero));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(cr + j),
                       _mm_packus_epi16(row.oddSource ? second : first, zero));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(cb + j),
                       _mm_packus_epi16(row.oddSource ? first : second, zero));
    }
  }
#endif
  PutPixelsInTurn(s, row, j, pixels, y, cr, cb);
}

void AddColourRow(const State& s, const RowContext& row, ColourRows& rows, int32_t offset) {
  DiffusionBatch& b = rows.batch;
  const int k = b.rows++;
  rows.offsets[k] = offset;
  PutPixels(s, row, b.pixels, rows.y[k] + k, rows.cr[k] + k, rows.cb[k] + k);
}

void DrawColourRows(State& s, const RowContext& row, const ColumnSources& m, ColourRows& rows,
                    uint8_t* const planes[]) {
  DiffusionBatch& b = rows.batch;
  const int steps = BatchSteps(b);
  ToSteps(rows.y, b.rows, steps, b.y);
  ToSteps(rows.cr, b.rows, steps, reinterpret_cast<Step*>(b.cr));
  ToSteps(rows.cb, b.rows, steps, reinterpret_cast<Step*>(b.cb));
  MapRows(s.colour, b);
  ToRows(b.colour, b.rows, steps, rows.colour);
  uint8_t columns[kScreenWidth];
  if (m.direct)
    std::memset(columns + m.pixels, kOutsideColour, static_cast<size_t>(row.width - m.pixels));
  for (int k = 0; k < b.rows; ++k) {
    const uint8_t* mapped = rows.colour[k] + k;
    if (m.direct)
      std::memcpy(columns, mapped, static_cast<size_t>(m.pixels));
    else
      for (int i = 0; i < row.width; ++i)
        columns[i] = m.pixel[i] == kNoPixel ? kOutsideColour : mapped[m.pixel[i]];
    int32_t at = rows.offsets[k];
    StoreColumns(columns, row.width, planes, at);
  }
  b.rows = 0;
}

// "16 Color" rows mapped BatchRows() at a time; rows too wide for the
// error row are left to DrawRowsInTurn. Kept out of line: its batches are
// large, and a "B/W Minute" render should not touch their stack pages.
[[gnu::noinline]] uint16_t DrawColourSideBySide(State& s, const RenderRequest& q, RowContext& row,
                                                RowSource& src, uint8_t* const planes[]) {
  ColumnSources m;
  FindColumnSources(q, row, m);
  // Only rows from 1:1 down can fetch more pixels than the error row holds,
  // and those are what DrawRowsInTurn's fetch takes.
  static_assert(kErrorRowLength >= (kScreenWidth * (kUnit - 1) + kUnit - 1) / kUnit);
  if (m.pixels > kErrorRowLength) return DrawRowsInTurn(s, q, row, src, planes);
  ColourRows rows;
  StartColourRows(rows, m.pixels);
  const int batchRows = BatchRows();

  const int32_t rowStride = row.width / 8 + (kScreenWidth - row.width) / 8;
  int32_t offset = q.planeOffset;
  const uint16_t left = EachRow(s, q, src, [&](uint16_t) {
    AddColourRow(s, row, rows, offset);
    offset += rowStride;
    if (rows.batch.rows == batchRows) DrawColourRows(s, row, m, rows, planes);
  });
  if (rows.batch.rows > 0) DrawColourRows(s, row, m, rows, planes);
  return left;
}

}  // namespace

uint16_t Render(State& s, const RenderRequest& q) {
  RowContext row = MakeContext(s, q);
  if (row.colour) PrepareColourTable(s);
  if (q.rows == 0) {
    DrawTextOverlay(s);
    return 0;
  }
  RowSource src = OpenSource(s, q, row);
  if (src.rows.handle < 0) row.valid = 0;

  uint8_t* planes[kPlaneCount];
  const int page = s.machine->DrawnPage();
  for (int k = 0; k < kPlaneCount; ++k) planes[k] = s.machine->Plane(page, k);
  const uint16_t left = row.colour          ? DrawColourSideBySide(s, q, row, src, planes)
                        : q.zoom < kUnit ? DrawGreyMagnified(s, q, row, src, planes)
                                         : DrawRowsInTurn(s, q, row, src, planes);
  CloseSource(s, src);
  DrawTextOverlay(s);
  return left;
}

}  // namespace lmr
