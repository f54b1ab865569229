// The only path by which picture pixels reach the screen.
#pragma once
#include <cstdint>

#include "ui/state.h"

namespace lmr {

struct RenderRequest {
  uint16_t sourceColumn;
  uint16_t sourceRow;
  uint16_t width;  // screen pixels, a multiple of 8, at most 640
  uint16_t rows;
  uint16_t planeOffset;  // screen row * 80 + screen x / 8
  uint16_t zoom;
  uint16_t validPixels;  // of an image row, from the source column
  uint16_t blankRows;
};

// Draws the rectangle from the work image and returns the rows at its
// bottom left untouched.
uint16_t Render(State& s, const RenderRequest& request);

}  // namespace lmr
