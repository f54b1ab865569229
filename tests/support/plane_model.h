// A pixel-by-pixel model of both pages for drawing tests: it shares
// nothing with the byte-mask code under test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/fake_machine.h"

namespace lmr::test {

struct PlaneModel {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(2 * kPlaneCount * kPlaneSize);

  static PlaneModel Of(FakeMachine& m) {
    PlaneModel model;
    for (int page = 0; page < 2; ++page)
      for (int p = 0; p < kPlaneCount; ++p)
        std::memcpy(model.Plane(page, p), m.Plane(page, p), kPlaneSize);
    return model;
  }
  uint8_t* Plane(int page, int p) { return &bytes[(page * kPlaneCount + p) * kPlaneSize]; }
  void Set(int x, int y, int colour, int page = 0) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
    const int offset = y * kPlaneBytesPerRow + x / 8;
    const uint8_t bit = static_cast<uint8_t>(0x80 >> x % 8);
    for (int p = 0; p < kPlaneCount; ++p) {
      uint8_t& b = Plane(page, p)[offset];
      b = (colour >> p & 1) ? (b | bit) : (b & ~bit);
    }
  }
  int Get(int x, int y, int page = 0) {
    const int offset = y * kPlaneBytesPerRow + x / 8;
    int c = 0;
    for (int p = 0; p < kPlaneCount; ++p) c |= (Plane(page, p)[offset] >> (7 - x % 8) & 1) << p;
    return c;
  }
};

// Every pixel of both pages as the model says; names the first that differ.
inline void ExpectScreen(FakeMachine& m, PlaneModel& expected) {
  int shown = 0;
  for (int page = 0; page < 2; ++page)
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (m.Pixel(x, y, page) != expected.Get(x, y, page) && shown++ < 8)
          ADD_FAILURE() << "page " << page << " pixel (" << x << ", " << y << ") is "
                        << m.Pixel(x, y, page) << ", expected " << expected.Get(x, y, page);
}

}  // namespace lmr::test
