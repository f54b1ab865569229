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
// values, packed in 32 bits so that the two AC tables of a picture take
// little of the first-level cache and an entry comes in one load:
//   bits 0-3    total: bits of everything the entry holds (4 and 5 are 0)
//   bit 6       kPairEnd: the first symbol ends the block
//   bits 8-11   run1: zeros before the first value
//   bits 12-17  step: from the first value to the second, run2 + 1; 0 when
//               there is no second, and the second value then repeats the
//               first, so that a decode loop can store both without asking
//               which; kStepOut when the entry cannot serve the fast path
//   bits 18-24  value1, two's complement
//   bits 25-31  value2
// A symbol serves when its code and value fit the lookup and the value lies
// within -63 to 63; a second one only after a first that does not end the
// block. An entry whose first does not serve has step kStepOut, so that the
// decode loop's one bounds test sends it, and an end-of-block, to the slow
// path along with the block's real ends.
inline constexpr uint32_t kPairEnd = 1u << 6;
inline constexpr int kStepOut = 63;
inline constexpr int kMostPairValue = 63;
static_assert(kLookupBits < 16, "the total must leave bits 4 and 5 clear");

constexpr uint32_t PackPair(int total, int run1, int step, int value1, int value2) {
  return static_cast<uint32_t>(total) | static_cast<uint32_t>(run1) << 8 |
         static_cast<uint32_t>(step) << 12 | (static_cast<uint32_t>(value1) & 0x7F) << 18 |
         (static_cast<uint32_t>(value2) & 0x7F) << 25;
}
constexpr int PairTotal(uint32_t e) { return static_cast<int>(e & 15); }
constexpr int PairRun1(uint32_t e) { return static_cast<int>(e >> 8 & 15); }
constexpr int PairStep(uint32_t e) { return static_cast<int>(e >> 12 & 63); }
constexpr int PairValue1(uint32_t e) { return static_cast<int32_t>(e << 7) >> 25; }
constexpr int PairValue2(uint32_t e) { return static_cast<int32_t>(e) >> 25; }

inline constexpr uint32_t kUnfitPair = PackPair(0, 0, kStepOut, 0, 0);

constexpr bool ServesPair(const ValueEntry& e) {
  return e.total != 0 && e.value >= -kMostPairValue && e.value <= kMostPairValue;
}

// The code alone. `length` 0: the code is longer than the lookup, or no
// code starts so.
struct CodeEntry {
  uint8_t length;
  uint8_t symbol;
};

struct HuffmanDecoder {
  ValueEntry values[kLookupSize];  // DC decodes by it; AC pairs are built from it
  uint32_t pairs[kLookupSize];     // AC tables only; see PackPair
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

// The pair entries from the single lookup: a second symbol is the single
// entry for the bits after the first, when it lies wholly within the
// lookup's bits.
constexpr void Pair(HuffmanDecoder& d) {
  for (int at = 0; at < kLookupSize; ++at) {
    const ValueEntry one = d.values[at];
    uint32_t& p = d.pairs[at];
    if (!ServesPair(one)) {
      p = kUnfitPair;
      continue;
    }
    if (one.run == kEndOfBlockRun) {
      p = PackPair(one.total, 0, kStepOut, 0, 0) | kPairEnd;
      continue;
    }
    p = PackPair(one.total, one.run, 0, one.value, one.value);
    const int rest = kLookupBits - one.total;
    if (rest == 0) continue;
    const ValueEntry two = d.values[(at << one.total) & (kLookupSize - 1)];
    if (!ServesPair(two) || two.total > rest || two.run == kEndOfBlockRun) continue;
    p = PackPair(one.total + two.total, one.run, two.run + 1, one.value, two.value);
  }
}

template <int N>
constexpr HuffmanDecoder BuildAcDecoder(const HuffmanCode (&codes)[N]) {
  HuffmanDecoder d = BuildDecoder(codes, true);
  Pair(d);
  return d;
}

// Every row of a table must have been placed: a code outside its length's
// run of consecutive numbers would be lost to the per-length search.
constexpr bool AllPlaced(const HuffmanDecoder& d, int rows) {
  int placed = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) placed += d.count[length];
  return placed == rows;
}

// The pairs agree with the codes themselves, read straight from the rows
// of the table at every lookup position, the other way round from the
// single lookup they are built from.
template <int N>
constexpr bool PairsAgree(const HuffmanCode (&codes)[N], const HuffmanDecoder& d) {
  for (int at = 0; at < kLookupSize; ++at) {
    const uint32_t e = d.pairs[at];
    ValueEntry one{};
    if (!AcAt(codes, at, kLookupBits, one) || !ServesPair(one)) {
      if (e != kUnfitPair) return false;
      continue;
    }
    if (one.run == kEndOfBlockRun) {
      if (e != (PackPair(one.total, 0, kStepOut, 0, 0) | kPairEnd)) return false;
      continue;
    }
    if ((e & kPairEnd) != 0 || PairRun1(e) != one.run || PairValue1(e) != one.value) return false;
    const int rest = kLookupBits - one.total;
    ValueEntry two{};
    const bool second = rest > 0 && AcAt(codes, at & ((1 << rest) - 1), rest, two) &&
                        ServesPair(two) && two.run != kEndOfBlockRun;
    if (!second) {
      if (PairStep(e) != 0 || PairTotal(e) != one.total || PairValue2(e) != one.value) return false;
      continue;
    }
    if (PairStep(e) != two.run + 1 || PairTotal(e) != one.total + two.total ||
        PairValue2(e) != two.value)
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
static_assert(PairsAgree(kLuminanceAc, kLuminanceAcDecoder));
static_assert(PairsAgree(kChrominanceAc, kChrominanceAcDecoder));

}  // namespace lmr::jpeg
