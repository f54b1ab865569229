// A picture's size as its file's own header gives it, read here without
// the program's readers, so that a reader that loads a picture can be held
// to the size the file states. False when the header is not one these
// plain walks understand; the size is then not checked.
#pragma once
#include <cstddef>
#include <cstdint>

namespace lmr::fuzz {

struct PictureSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

using HeaderSize = bool (*)(const uint8_t* data, size_t size, PictureSize& out);

inline uint32_t Le(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

inline uint32_t Be(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// Width at 18 and height at 22 (32 bits, negative for top row first), or
// 16-bit ones at 18 and 20 in the 12-byte header.
inline bool BmpSize(const uint8_t* d, size_t n, PictureSize& out) {
  if (n < 26 || d[0] != 'B' || d[1] != 'M') return false;
  if (Le(d + 14, 4) == 12) {
    out = {Le(d + 18, 2), Le(d + 20, 2)};
    return true;
  }
  const auto height = static_cast<int32_t>(Le(d + 22, 4));
  out = {Le(d + 18, 4),
         height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height)};
  return true;
}

// ImageWidth (256) and ImageLength (257) of the first directory, the last
// of each winning; the first value, in the entry or where it points.
inline bool TiffSize(const uint8_t* d, size_t n, PictureSize& out) {
  if (n < 8 || !((d[0] == 'I' && d[1] == 'I') || (d[0] == 'M' && d[1] == 'M'))) return false;
  const bool big = d[0] == 'M';
  auto get = [&](size_t at, int bytes) { return big ? Be(d + at, bytes) : Le(d + at, bytes); };
  const uint64_t dir = get(4, 4);
  if (dir + 2 > n) return false;
  const uint64_t count = get(static_cast<size_t>(dir), 2);
  bool width = false, height = false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = dir + 2 + 12 * i;
    if (at + 12 > n) return false;
    const uint32_t tag = get(static_cast<size_t>(at), 2);
    if (tag != 256 && tag != 257) continue;
    const uint32_t type = get(static_cast<size_t>(at + 2), 2);
    const int bytes = type == 1 ? 1 : type == 3 ? 2 : type == 4 ? 4 : 0;
    const uint64_t values = get(static_cast<size_t>(at + 4), 4);
    if (bytes == 0 || values == 0) return false;
    uint64_t where = at + 8;
    if (values * bytes > 4) where = get(static_cast<size_t>(at + 8), 4);
    if (where + bytes > n) return false;
    const uint32_t v = get(static_cast<size_t>(where), bytes);
    (tag == 256 ? out.width : out.height) = v;
    (tag == 256 ? width : height) = true;
  }
  return width && height;
}

// The frame header of the first SOF0 or SOF1, walking the segments from
// the start of image; any byte between segments stops the walk.
inline bool JpegSize(const uint8_t* d, size_t n, PictureSize& out) {
  if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
  size_t at = 2;
  while (at + 1 < n) {
    if (d[at] != 0xFF) return false;
    while (at + 1 < n && d[at + 1] == 0xFF) ++at;
    if (at + 1 >= n) return false;
    const uint8_t marker = d[at + 1];
    at += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || at + 2 > n) return false;
    const size_t length = Be(d + at, 2);
    if (length < 2 || at + length > n) return false;
    if ((marker == 0xC0 || marker == 0xC1) && length >= 7) {
      out = {Be(d + at + 5, 2), Be(d + at + 3, 2)};
      return true;
    }
    at += length;
  }
  return false;
}

// "ZP", a field count, fields of 8 bytes: the last "X" and the last "Y".
inline bool ZpxSize(const uint8_t* d, size_t n, PictureSize& out) {
  if (n < 5 || d[0] != 'Z' || d[1] != 'P') return false;
  bool width = false, height = false;
  for (size_t i = 0; i < d[4] && 5 + 8 * (i + 1) <= n; ++i) {
    const uint8_t* field = d + 5 + 8 * i;
    if (field[0] == 'X') out.width = Be(field + 1, 2), width = true;
    if (field[0] == 'Y') out.height = Be(field + 1, 2), height = true;
  }
  return width && height;
}

}  // namespace lmr::fuzz
