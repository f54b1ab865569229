#include "view/render_rows.h"

namespace lmr::render {

namespace {

// The bytes from the source column that the columns look at: the last
// pixel fetched and the other member of its group.
uint16_t NeededBytes(const RowContext& row) {
  if (row.valid == 0) return 0;
  const uint32_t widest = row.width == 0 ? 0 : static_cast<uint32_t>(row.width - 1) * row.step;
  const uint32_t last = widest < row.valid - 1 ? widest : row.valid - 1;
  return static_cast<uint16_t>(2 * (last + 2));
}

}  // namespace

// Zoomed out, a sampled row is `step` image rows down, as a fetched pixel
// is `step` pixels along.
RowSource OpenSource(State& s, const RenderRequest& q, const RowContext& row) {
  RowSource src;
  if (!OpenImageRows(s, src.rows, kWorkImageFile, s.image.width)) return src;
  src.reads = row.step;
  src.needed = NeededBytes(row);
  src.fileBytes = ImageRowsLength(s, src.rows);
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
    if (wouldBeWhole)
      src.partWhole = -1;
    else if (src.partWhole >= 0)
      ++src.shortAfter;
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
    SeekImageRowsByte(s, src.rows, src.partWhole);
    for (int i = 0; i <= src.shortAfter; ++i) ReadImageRow(s, src.rows, s.rowBuffer);
  }
  CloseImageRows(s, src.rows);
}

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

}  // namespace lmr::render
