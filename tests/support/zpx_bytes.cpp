/*
 * Builds ZPX files in memory: a fixed-size header, then a Y byte and a signed C byte for each
 * pixel, row by row.
 */
#include "tests/support/zpx_bytes.h"

namespace lmr::test {

std::string BandedZpx(int width, int height) {
  std::string zpx = ZpxHeader(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int band = x / 64 + y / 48;
      zpx += static_cast<char>((x * 255 / width + (band & 1) * 64) & 0xFF);
      // Even columns stay within -60 to 59, odd ones within -50 to 49.
      const int c = (x & 1) ? (y * 100 / height) - 50 : ((band * 23) % 120) - 60;
      zpx += static_cast<char>(c);
    }
  return zpx;
}

std::string ZpxHeader(int width, int height) {
  std::string zpx = "ZPX \x03X";
  // High byte first: 640 becomes 02 80.
  zpx += static_cast<char>(width >> 8);
  zpx += static_cast<char>(width);
  zpx += "     Y";
  zpx += static_cast<char>(height >> 8);
  zpx += static_cast<char>(height);
  zpx += "     A";
  zpx += '\0';
  zpx += "      ";
  return zpx;
}

}  // namespace lmr::test
