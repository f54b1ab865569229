/*
 * Turns a request into a row context, opens the picture's rows, hands them to the drawing path
 * that suits display mode and zoom, then closes them and draws the text overlay over the result.
 */
#include "view/render.h"

#include "view/palette16.h"
#include "view/render_rows.h"
#include "view/text_overlay.h"

namespace lmr {

namespace {

using namespace render;

RowContext MakeContext(State& s, const RenderRequest& q) {
  RowContext row;
  row.width = q.width < kScreenWidth ? q.width : kScreenWidth;
  row.colour = s.displayMode != 0;
  row.oddSource = (q.sourceColumn & 1) != 0;
  // Whole source pixels per column: a zoom of 2 * kUnit takes every second pixel, while magnified
  // zooms keep 1 and repeat pixels through the column table.
  row.step = q.zoom > kUnit ? q.zoom / kUnit : 1;
  row.valid = q.validPixels < kBufferPixels ? q.validPixels : kBufferPixels;
  return row;
}

}  // namespace

uint16_t Render(State& s, const RenderRequest& q) {
  RowContext row = MakeContext(s, q);
  // Comes before the early return, so even a request for no rows loads the palette.
  if (row.colour) PrepareColourTable(s);
  if (q.rows == 0) {
    DrawTextOverlay(s);
    return 0;
  }
  RowSource src = OpenSource(s, q, row);
  // With no valid pixels FetchColumns fetches nothing and fills the row with kOutsideColour.
  if (src.rows.handle < 0) row.valid = 0;

  uint8_t* planes[kPlaneCount];
  const int page = s.machine->DrawnPage();
  for (int k = 0; k < kPlaneCount; ++k) planes[k] = s.machine->Plane(page, k);
  // Colour goes first at any zoom, as its path itself falls back to DrawRowsInTurn for rows wider
  // than the error row; grey at exactly kUnit counts as unmagnified.
  const uint16_t left = row.colour       ? DrawColourSideBySide(s, q, row, src, planes)
                        : q.zoom < kUnit ? DrawGreyMagnified(s, q, row, src, planes)
                                         : DrawRowsInTurn(s, q, row, src, planes);
  CloseSource(s, src);
  DrawTextOverlay(s);
  return left;
}

}  // namespace lmr
