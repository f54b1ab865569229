#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "view/palette16.h"
#include "view/render_planes.h"
#include "view/render_rows.h"

// The "16 Color" path: rows gathered in batches for the colour diffusion.
namespace lmr::render {

namespace {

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
      _mm_storel_epi64(reinterpret_cast<__m128i*>(y + j),
                       _mm_packus_epi16(_mm_and_si128(w, low), zero));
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

}  // namespace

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

}  // namespace lmr::render
