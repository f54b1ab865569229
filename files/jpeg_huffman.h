// Decode tables for the four standard Huffman tables, built from the code
// rows of data/jpeg_tables.h while compiling, so nothing is built at run
// time. They give exactly what the bit-serial search over the rows gives:
// a lookup of the next eleven bits for the short codes, a search per code
// length for the long ones.
#pragma once
#include <cstdint>

#include "data/jpeg_tables.h"

namespace lmr::jpeg {

inline constexpr int kLookupBits = 11;
inline constexpr int kLookupSize = 1 << kLookupBits;
inline constexpr int kMaxCodeLength = 16;

// What the next kLookupBits bits say about a code and the value after it.
// `total` 0: they do not fit the lookup together (see `codes`).
struct ValueEntry {
  int16_t value;  // the value the extension gives (0 for EOB and ZRL)
  uint8_t total;  // bits of the code and its value together
  uint8_t run;    // AC: zeros before the value; see AcRun
};

// An end-of-block's run: far enough past position 63 that the one bounds
// test of the decode loop catches it along with real overruns.
inline constexpr int kEndOfBlockRun = 0x80;

// The run an AC symbol stands for. Sixteen zeros are fifteen zeros and a
// zero value, so the decode loop needs no case of its own for them; any
// other symbol of size 0 ends the block.
constexpr int AcRun(int symbol) {
  if (symbol == 0xF0) return 15;
  return (symbol & 0x0F) == 0 ? kEndOfBlockRun : symbol >> 4;
}
// The code alone. `length` 0: the code is longer than the lookup, or no
// code starts so.
struct CodeEntry {
  uint8_t length;
  uint8_t symbol;
};

struct HuffmanDecoder {
  ValueEntry values[kLookupSize];
  CodeEntry codes[kLookupSize];
  // Codes of one length are consecutive numbers from `first`; `index` is
  // where their symbols start in `symbols`.
  uint16_t count[kMaxCodeLength + 1];
  uint16_t first[kMaxCodeLength + 1];
  uint16_t index[kMaxCodeLength + 1];
  uint8_t symbols[256];
};

// The value of `size` bits v read after a symbol of that size category
// (T.81 F.2.2.1): a first bit of 0 means a negative value.
constexpr int Extend(int v, int size) {
  return size == 0 ? 0 : (v < (1 << (size - 1)) ? v - (1 << size) + 1 : v);
}

template <int N>
constexpr HuffmanDecoder BuildDecoder(const HuffmanCode (&codes)[N], bool ac) {
  HuffmanDecoder d{};
  int next = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) {
    d.index[length] = static_cast<uint16_t>(next);
    int lowest = 0xFFFF;
    for (const HuffmanCode& c : codes)
      if (c.length == length && c.code < lowest) lowest = c.code;
    d.first[length] = static_cast<uint16_t>(lowest);
    // Codes of this length in ascending order; the standard's are
    // consecutive, which the per-length search relies on.
    for (int code = lowest; code < (1 << length); ++code) {
      bool found = false;
      for (const HuffmanCode& c : codes)
        if (c.length == length && c.code == code) {
          d.symbols[next++] = c.symbol;
          found = true;
        }
      if (!found) break;
      ++d.count[length];
    }
  }
  for (const HuffmanCode& c : codes) {
    if (c.length > kLookupBits) continue;
    const int spare = kLookupBits - c.length;
    const int size = c.symbol & 0x0F;
    const int bits = ac ? size : c.symbol;
    for (int tail = 0; tail < (1 << spare); ++tail) {
      const int at = c.code << spare | tail;
      d.codes[at] = {c.length, c.symbol};
      if (c.length + bits > kLookupBits) continue;
      const int v = (tail >> (spare - bits)) & ((1 << bits) - 1);
      ValueEntry& e = d.values[at];
      e.value = static_cast<int16_t>(Extend(v, bits));
      e.total = static_cast<uint8_t>(c.length + bits);
      e.run = static_cast<uint8_t>(ac ? AcRun(c.symbol) : 0);
    }
  }
  return d;
}

// Every row of a table must have been placed: a code outside its length's
// run of consecutive numbers would be lost to the per-length search.
constexpr bool AllPlaced(const HuffmanDecoder& d, int rows) {
  int placed = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) placed += d.count[length];
  return placed == rows;
}

inline constexpr HuffmanDecoder kLuminanceDcDecoder = BuildDecoder(kLuminanceDc, false);
inline constexpr HuffmanDecoder kChrominanceDcDecoder = BuildDecoder(kChrominanceDc, false);
inline constexpr HuffmanDecoder kLuminanceAcDecoder = BuildDecoder(kLuminanceAc, true);
inline constexpr HuffmanDecoder kChrominanceAcDecoder = BuildDecoder(kChrominanceAc, true);
static_assert(AllPlaced(kLuminanceDcDecoder, 12));
static_assert(AllPlaced(kChrominanceDcDecoder, 12));
static_assert(AllPlaced(kLuminanceAcDecoder, 162));
static_assert(AllPlaced(kChrominanceAcDecoder, 162));

}  // namespace lmr::jpeg
