// Work images for the renderer and palette tests: rows of Y/C pairs put
// straight into a MemoryDos, with the picture's record set to match.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/memory_dos.h"
#include "ui/state.h"

namespace lmr::test {

struct YcPixel {
  uint8_t y;
  int8_t c;
};
using PixelAt = std::function<YcPixel(int x, int y)>;

// One colour stored as the work image stores it: Cr at even columns,
// Cb at odd.
inline YcPixel Stored(int x, uint8_t y, int8_t cr, int8_t cb) { return {y, (x & 1) ? cb : cr}; }

// `fileRows` below `height` makes a file that ends early.
inline void PutPicture(MemoryDos& dos, State& s, uint16_t width, uint16_t height,
                       const PixelAt& pixel, int fileRows = -1) {
  if (fileRows < 0) fileRows = height;
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(2) * width * fileRows);
  for (int y = 0; y < fileRows; ++y)
    for (int x = 0; x < width; ++x) {
      const YcPixel p = pixel(x, y);
      bytes.push_back(p.y);
      bytes.push_back(static_cast<uint8_t>(p.c));
    }
  dos.PutFile(s.workFiles[kWorkImageFile], bytes);
  s.image.width = width;
  s.image.height = height;
  s.image.rowLength = static_cast<uint16_t>(2 * width);
}

}  // namespace lmr::test
