// A picture as the tests work it out: its Y and C bytes row by row, in two
// planes, with the pairs the work image and a ZPX file hold.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/zpx_bytes.h"

namespace lmr::test {

struct YcPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> y;  // y[row * width + x]
  std::vector<int8_t> c;
  uint8_t& Y(int x, int r) { return y[r * width + x]; }
  int8_t& C(int x, int r) { return c[r * width + x]; }
  uint8_t Y(int x, int r) const { return y[r * width + x]; }
  int8_t C(int x, int r) const { return c[r * width + x]; }
  // Y, C pairs row by row, as the work image holds them.
  std::vector<uint8_t> Rows() const {
    std::vector<uint8_t> out;
    out.reserve(2 * y.size());
    for (size_t i = 0; i < y.size(); ++i) {
      out.push_back(y[i]);
      out.push_back(static_cast<uint8_t>(c[i]));
    }
    return out;
  }
};

// The ZPX file the program saves for the picture.
inline std::string Zpx(const YcPicture& p) {
  const std::vector<uint8_t> rows = p.Rows();
  return ZpxHeader(p.width, p.height) + std::string(rows.begin(), rows.end());
}

}  // namespace lmr::test
