#include "view/render.h"

#include <array>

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
struct RowSource {
  ImageRows rows;
  uint16_t reads = 1;  // image rows per sampled row
};

// What the columns of one screen row need.
struct RowContext {
  const uint8_t* dither = nullptr;
  uint32_t valid = 0;
  uint16_t step = 1;
  bool colour = false;
  bool oddSource = false;
};

RowSource OpenSource(State& s, const RenderRequest& q) {
  RowSource src;
  if (!OpenImageRows(s, src.rows, kBoxImage, s.image.width)) return src;
  src.reads = q.zoom > kUnit ? q.zoom / kUnit : 1;
  SeekImageRow(s, src.rows, q.sourceRow, q.sourceColumn);
  return src;
}

// A read that meets the end of the file leaves the rest of the buffer as
// it was; the last of the reads is the row shown.
void ReadRows(State& s, RowSource& src) {
  if (src.rows.handle < 0) return;
  for (uint16_t i = 0; i < src.reads; ++i) ReadImageRow(s, src.rows, s.rowBuffer);
}

uint8_t GreyColour(uint8_t y, uint8_t dither) {
  const int v = kGreyCurve[y] + dither;
  return static_cast<uint8_t>((v > kGreyCeiling ? kGreyCeiling : v) >> 4);
}

// Groups are pairs of the buffer, not of the image, so an odd source
// column finds Cr in the second member: Cr always comes from the member at
// an even image column.
uint8_t MappedColour(State& s, const RowContext& row, uint32_t p) {
  const uint32_t group = p & ~1u;
  const auto first = static_cast<int8_t>(s.rowBuffer[2 * group + 1]);
  const auto second = static_cast<int8_t>(s.rowBuffer[2 * group + 3]);
  const int8_t cr = row.oddSource ? second : first;
  const int8_t cb = row.oddSource ? first : second;
  return MapPixel(s.colour, s.rowBuffer[2 * p], cr, cb);
}

// A colour spread over four bytes, one a plane, each holding that plane's
// bit at bit 0; shifting such words left gathers eight pixels per byte.
constexpr uint32_t Spread(int colour) {
  uint32_t w = 0;
  for (int k = 0; k < kPlaneCount; ++k) w |= static_cast<uint32_t>(colour >> k & 1) << (8 * k);
  return w;
}
constexpr auto kSpread = [] {
  std::array<uint32_t, 16> t{};
  for (int c = 0; c < 16; ++c) t[c] = Spread(c);
  return t;
}();

template <bool kColour>
uint8_t FetchColour(State& s, const RowContext& row, uint32_t p, int c) {
  if (p >= row.valid) return kOutsideColour;
  if constexpr (kColour) return MappedColour(s, row, p);
  return GreyColour(s.rowBuffer[2 * p], row.dither[c & 3]);
}

// Columns enter the four plane accumulators at bit 0; every eighth column
// stores them. Stores past the end of a plane are dropped. The counters are
// ints and the planes locals: a narrower counter kept in memory, reloaded
// wider than it was stored, stalled every column on the store.
template <bool kColour>
void DrawRow(State& s, const RenderRequest& q, const RowContext& row, uint8_t* const planes[],
             int32_t& offset) {
  uint8_t* const plane0 = planes[0];
  uint8_t* const plane1 = planes[1];
  uint8_t* const plane2 = planes[2];
  uint8_t* const plane3 = planes[3];
  const int zoom = q.zoom;
  const uint32_t step = row.step;
  int32_t at = offset;
  int accumulator = kUnit;
  uint32_t p = 0;
  uint8_t colour = 0;
  for (int c = q.width; c > 0; ++at) {
    uint32_t bits = 0;
    for (int k = 0; k < 8; ++k, --c) {
      accumulator += zoom;
      if (accumulator >= kUnit) {
        accumulator = 0;
        colour = FetchColour<kColour>(s, row, p, c);
        p += step;
      }
      bits = bits << 1 | kSpread[colour & 15];
    }
    if (at >= 0 && at < kPlaneSize) {
      plane0[at] = static_cast<uint8_t>(bits);
      plane1[at] = static_cast<uint8_t>(bits >> 8);
      plane2[at] = static_cast<uint8_t>(bits >> 16);
      plane3[at] = static_cast<uint8_t>(bits >> 24);
    }
  }
  offset = at;
}

RowContext MakeContext(State& s, const RenderRequest& q) {
  RowContext row;
  row.colour = s.displayMode != 0;
  row.oddSource = (q.sourceColumn & 1) != 0;
  row.step = q.zoom > kUnit ? q.zoom / kUnit : 1;
  row.valid = q.validPixels < kBufferPixels ? q.validPixels : kBufferPixels;
  return row;
}

}  // namespace

uint16_t Render(State& s, const RenderRequest& q) {
  RowContext row = MakeContext(s, q);
  if (row.colour) PrepareColourTable(s);
  if (q.rows == 0) {
    DrawTextOverlay(s);
    return 0;
  }
  RowSource src = OpenSource(s, q);
  if (src.rows.handle < 0) row.valid = 0;

  uint8_t* planes[kPlaneCount];
  const int page = s.machine->DrawnPage();
  for (int k = 0; k < kPlaneCount; ++k) planes[k] = s.machine->Plane(page, k);
  const int32_t advance = (kScreenWidth - q.width) / 8;
  int32_t offset = q.planeOffset;

  uint16_t accumulator = kUnit;
  uint16_t r = q.rows;
  do {
    accumulator = static_cast<uint16_t>(accumulator + q.zoom);
    if (accumulator >= kUnit) {
      accumulator = 0;
      ReadRows(s, src);
    }
    if (row.colour) StartDiffusionRow(s.colour);
    row.dither = kDitherMatrix[r % 4];
    if (row.colour) {
      DrawRow<true>(s, q, row, planes, offset);
    } else {
      DrawRow<false>(s, q, row, planes, offset);
    }
    offset += advance;
    --r;
  } while (r != 0 && r > q.blankRows);

  CloseImageRows(s, src.rows);
  DrawTextOverlay(s);
  return r;
}

}  // namespace lmr
