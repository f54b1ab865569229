#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/render_tables.h"
#include "view/palette16.h"
#include "view/render_planes.h"
#include "view/render_rows.h"

// The "B/W Minute" path: greys by the dither matrix; and the rows from 1:1
// down fetched one by one, which "16 Color" rows too wide to batch take.
namespace lmr::render {

namespace {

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

// A magnified "B/W Minute" row shows each fetched pixel in several columns,
// all in the grey of the column that fetched it: a row takes each fetched
// pixel's grey once and spreads it by the column table.
struct Magnified {
  uint8_t cell[kScreenWidth];    // dither cell of the column that fetches pixel j
  uint16_t shows[kScreenWidth];  // the fetched pixel column i repeats; `pixels`: outside
  int repeat = 0;                // columns per fetched pixel when every one takes the same, else 0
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

// EachRow kept out of line: inlined into DrawRowsInTurn, the grey loop
// spilt its pointers and merged its eight stores into one, a third slower.
template <typename Draw>
[[gnu::noinline]] uint16_t EachRowApart(State& s, const RenderRequest& q, RowSource& src,
                                        Draw draw) {
  return EachRow(s, q, src, draw);
}

}  // namespace

// Rows from 1:1 down, each fetched and drawn on its own.
uint16_t DrawRowsInTurn(State& s, const RenderRequest& q, RowContext& row, RowSource& src,
                        uint8_t* const planes[]) {
  const int32_t advance = (kScreenWidth - row.width) / 8;
  uint8_t columns[kScreenWidth];
  int32_t offset = q.planeOffset;
  return EachRowApart(s, q, src, [&](uint16_t r) {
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

}  // namespace lmr::render
