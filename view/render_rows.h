// The renderer's pieces (render.h is its door): where the image rows come
// from, what the columns of a screen row need, and the walk down the rows
// that the grey and colour paths share.
#pragma once
#include <cstdint>

#include "files/image_rows.h"
#include "view/render.h"

namespace lmr::render {

inline constexpr uint16_t kUnit = 12;  // twelfths: the accumulators' whole pixel
inline constexpr uint16_t kBufferPixels = kRowBufferBytes / 2;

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
  int32_t position = 0;     // of the next read
  int32_t partWhole = -1;   // the last read that would have been whole, taken in part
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

// Opens the work image at the request's first pixel, or leaves the handle
// below 0 when there is none.
RowSource OpenSource(State& s, const RenderRequest& q, const RowContext& row);
// The source rows of the next sampled row, the last of them in the buffer.
void ReadRows(State& s, RowSource& src);
void CloseSource(State& s, RowSource& src);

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

// Groups are pairs of the buffer, not of the image, so an odd source
// column finds Cr in the second member: Cr always comes from the member at
// an even image column.
struct SourcePixel {
  uint8_t y;
  int8_t cr, cb;
};
inline SourcePixel PixelAt(const State& s, const RowContext& row, uint32_t p) {
  const uint32_t group = p & ~1u;
  const auto first = static_cast<int8_t>(s.rowBuffer[2 * group + 1]);
  const auto second = static_cast<int8_t>(s.rowBuffer[2 * group + 3]);
  return {s.rowBuffer[2 * p], row.oddSource ? second : first, row.oddSource ? first : second};
}

// Where each column's colour comes from, the same for every row of a
// render: the fetched pixel it shows, or none (the outside colour), as the
// accumulator walks the columns, a column whose accumulator reaches a whole
// pixel fetching the next source pixel and the others repeating the last.
inline constexpr int16_t kNoPixel = -1;
struct ColumnSources {
  int16_t pixel[kScreenWidth];
  uint16_t fetchedAt[kScreenWidth];  // the column that fetches pixel j
  int pixels = 0;                    // a row fetches inside the valid pixels
  bool direct = true;                // column i shows pixel i, or the outside colour after the last
};

void FindColumnSources(const RenderRequest& q, const RowContext& row, ColumnSources& m);

// The paths: rows from 1:1 down one by one, magnified "B/W Minute" rows,
// and "16 Color" rows side by side. Each returns the rows left undrawn.
uint16_t DrawRowsInTurn(State& s, const RenderRequest& q, RowContext& row, RowSource& src,
                        uint8_t* const planes[]);
uint16_t DrawGreyMagnified(State& s, const RenderRequest& q, RowContext& row, RowSource& src,
                           uint8_t* const planes[]);
uint16_t DrawColourSideBySide(State& s, const RenderRequest& q, RowContext& row, RowSource& src,
                              uint8_t* const planes[]);

}  // namespace lmr::render
