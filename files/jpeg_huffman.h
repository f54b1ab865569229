// Decode tables for Huffman tables: the four standard ones built from the
// code rows of data/jpeg_tables.h while compiling, a file's own built from
// its DHT segment when it is read. They give exactly what the bit-serial
// search over the codes gives: a lookup of the next eleven bits for the
// short codes (for AC, up to two symbols at once), a search per code length
// for the long ones.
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
// What the next kLookupBits bits say about up to two AC symbols with their
// values, the first as a ValueEntry would. A second is there when both fit
// and the first does not end the block; `run2` -1 means none, and then
// `value2` repeats `value1`, so that a decode loop can store both without
// asking which. `total` 0: the first does not fit (see `codes`); its
// `run1` is then kEndOfBlockRun, so that the loop's one bounds test sends
// it to the slow path with the block's real ends.
// `total` comes first: the decode loop shifts its bits by the entry's low
// byte as loaded, with no step to take it out.
struct PairEntry {
  uint8_t total;   // bits of everything the entry holds
  uint8_t total1;  // bits of the first symbol and its value
  uint8_t run1;    // as ValueEntry::run
  int8_t run2;     // zeros between the two values, or -1
  int16_t value1;
  int16_t value2;
};

// The entry of a first symbol that does not fit the lookup.
inline constexpr PairEntry kUnfitPair = {0, 0, kEndOfBlockRun, -1, 0, 0};

// The code alone. `length` 0: the code is longer than the lookup, or no
// code starts so.
struct CodeEntry {
  uint8_t length;
  uint8_t symbol;
};

struct HuffmanDecoder {
  ValueEntry values[kLookupSize];  // DC decodes by it; AC pairs are checked against it
  PairEntry pairs[kLookupSize];  // AC tables only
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

// The code of `codes` that the top bits of `window` (`bits` wide) start
// with, or -1.
template <int N>
constexpr int CodeAt(const HuffmanCode (&codes)[N], int window, int bits) {
  for (int i = 0; i < N; ++i)
    if (codes[i].length <= bits && window >> (bits - codes[i].length) == codes[i].code) return i;
  return -1;
}

// The symbol at the top of `window` with its value, as a lookup entry:
// false when it does not fit in `bits`.
template <int N>
constexpr bool AcAt(const HuffmanCode (&codes)[N], int window, int bits, ValueEntry& e) {
  const int i = CodeAt(codes, window, bits);
  if (i < 0) return false;
  const int size = codes[i].symbol & 0x0F;
  const int total = codes[i].length + size;
  if (total > bits) return false;
  const int v = (window >> (bits - total)) & ((1 << size) - 1);
  e = {static_cast<int16_t>(Extend(v, size)), static_cast<uint8_t>(total),
       static_cast<uint8_t>(AcRun(codes[i].symbol))};
  return true;
}

template <int N>
constexpr void BuildPairs(const HuffmanCode (&codes)[N], HuffmanDecoder& d) {
  for (int at = 0; at < kLookupSize; ++at) {
    ValueEntry first{};
    if (!AcAt(codes, at, kLookupBits, first)) {
      d.pairs[at] = kUnfitPair;
      continue;
    }
    PairEntry& p = d.pairs[at];
    p = {first.total, first.total, first.run, -1, first.value, first.value};
    const int rest = kLookupBits - first.total;
    ValueEntry second{};
    if (first.run == kEndOfBlockRun || rest == 0) continue;
    if (!AcAt(codes, at & ((1 << rest) - 1), rest, second) || second.run == kEndOfBlockRun)
      continue;
    p.value2 = second.value;
    p.total = static_cast<uint8_t>(first.total + second.total);
    p.run2 = static_cast<int8_t>(second.run);
  }
}

template <int N>
constexpr HuffmanDecoder BuildAcDecoder(const HuffmanCode (&codes)[N]) {
  HuffmanDecoder d = BuildDecoder(codes, true);
  BuildPairs(codes, d);
  return d;
}

// Every row of a table must have been placed: a code outside its length's
// run of consecutive numbers would be lost to the per-length search.
constexpr bool AllPlaced(const HuffmanDecoder& d, int rows) {
  int placed = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) placed += d.count[length];
  return placed == rows;
}

// The pairs agree with the single lookup, which is built the other way
// round (from each code out to its tails): the first half is its entry, a
// second half is its entry for the bits after the first.
constexpr bool PairsAgree(const HuffmanDecoder& d) {
  for (int at = 0; at < kLookupSize; ++at) {
    const PairEntry& p = d.pairs[at];
    const ValueEntry& one = d.values[at];
    if (p.total1 != one.total || (one.total != 0 && (p.value1 != one.value || p.run1 != one.run)))
      return false;
    if (one.total == 0 && p.run1 != kEndOfBlockRun) return false;
    if (p.run2 < 0) {
      if (p.total != p.total1 || p.value2 != p.value1) return false;
      continue;
    }
    const ValueEntry& two = d.values[(at << p.total1) & (kLookupSize - 1)];
    if (two.total != p.total - p.total1 || two.value != p.value2 || two.run != p.run2 ||
        one.run == kEndOfBlockRun || two.run == kEndOfBlockRun)
      return false;
  }
  return true;
}

// The decode tables of a table as a DHT segment gives it: the number of
// codes of each length 1 to 16, then `total` symbols in code order. False
// when those make no prefix code (a length runs out of codes, or the code
// of all ones is taken) or hold a symbol no scan of 8-bit samples uses: a
// DC category above 11, an AC size above 10.
bool BuildListedDecoder(const uint8_t* counts, const uint8_t* symbols, int total, bool ac,
                        HuffmanDecoder& d);

inline constexpr HuffmanDecoder kLuminanceDcDecoder = BuildDecoder(kLuminanceDc, false);
inline constexpr HuffmanDecoder kChrominanceDcDecoder = BuildDecoder(kChrominanceDc, false);
inline constexpr HuffmanDecoder kLuminanceAcDecoder = BuildAcDecoder(kLuminanceAc);
inline constexpr HuffmanDecoder kChrominanceAcDecoder = BuildAcDecoder(kChrominanceAc);
static_assert(AllPlaced(kLuminanceDcDecoder, 12));
static_assert(AllPlaced(kChrominanceDcDecoder, 12));
static_assert(AllPlaced(kLuminanceAcDecoder, 162));
static_assert(AllPlaced(kChrominanceAcDecoder, 162));
static_assert(PairsAgree(kLuminanceAcDecoder));
static_assert(PairsAgree(kChrominanceAcDecoder));

}  // namespace lmr::jpeg
