// The bit reader of the entropy-coded data and the Huffman symbol decoding
// on it, shared by the scan decoders. A block's bits are read from local
// copies of the input's state, which the caller stores back after it.
#pragma once
#include <cstdint>

#include "files/jpeg/jpeg_huffman.h"

namespace lmr::jpeg {

struct Cursor {
  const uint8_t* next;  // the next byte for `bits`
  uint64_t bits;        // unread bits, the next one at the top
  int count;            // how many of `bits` are unread
};

// The most bits one code and its value take.
inline constexpr int kMostPerCode = kMaxCodeLength + 11;

// Tops `bits` up to at least 56 unread bits from the next eight bytes; a
// byte taken in part is taken again whole next time.
[[gnu::always_inline]] inline void Load(Cursor& c) {
  const uint8_t* p = c.next;
  const uint64_t word = uint64_t{p[0]} << 56 | uint64_t{p[1]} << 48 | uint64_t{p[2]} << 40 |
                        uint64_t{p[3]} << 32 | uint64_t{p[4]} << 24 | uint64_t{p[5]} << 16 |
                        uint64_t{p[6]} << 8 | uint64_t{p[7]};
  c.bits |= word >> c.count;
  c.next += static_cast<unsigned>(63 - c.count) >> 3;  // count is at most 63
  c.count |= 56;
}

[[gnu::always_inline]] inline void Take(Cursor& c, int n) {
  c.bits <<= n;
  c.count -= n;
}

// Unsigned, so that it indexes a table with no widening.
[[gnu::always_inline]] inline unsigned Top(const Cursor& c) {
  return static_cast<unsigned>(c.bits >> (64 - kLookupBits));
}

// `n` bits (1 to 16) as a number, the input topped up first.
[[gnu::always_inline]] inline int Bits(Cursor& c, int n) {
  if (c.count < n) Load(c);
  const int v = static_cast<int>(c.bits >> (64 - n));
  Take(c, n);
  return v;
}

// `size` bits, extended to the value they stand for.
[[gnu::always_inline]] inline int Receive(Cursor& c, int size) {
  if (size == 0) return 0;
  const int v = static_cast<int>(c.bits >> (64 - size));
  Take(c, size);
  return Extend(v, size);
}

// A code longer than the lookup: the codes of each length are consecutive
// numbers, so one comparison per length finds it. Its length, or 0 when
// none matches.
inline int LongCode(uint64_t bits, const HuffmanDecoder& d, int& symbol) {
  for (int length = kLookupBits + 1; length <= kMaxCodeLength; ++length) {
    const uint32_t code = static_cast<uint32_t>(bits >> (64 - length));
    const uint32_t offset = code - d.first[length];
    if (d.count[length] != 0 && offset < d.count[length]) {
      symbol = d.symbols[d.index[length] + offset];
      return length;
    }
  }
  return 0;
}

// The symbol whose code stands at the top of `bits`, or -1. The caller has
// topped the input up.
[[gnu::always_inline]] inline int Symbol(Cursor& c, const HuffmanDecoder& d) {
  const CodeEntry e = d.codes[Top(c)];
  int symbol = e.symbol;
  const int length = e.length != 0 ? e.length : LongCode(c.bits, d, symbol);
  if (length == 0) return -1;
  Take(c, length);
  return symbol;
}

// A DC code and the difference after it; false when no code matches.
[[gnu::always_inline]] inline bool Difference(Cursor& c, const HuffmanDecoder& d, int& value) {
  if (c.count < kMostPerCode) Load(c);
  const ValueEntry e = d.values[Top(c)];
  if (e.total != 0) [[likely]] {
    Take(c, e.total);
    value = e.value;
    return true;
  }
  const int symbol = Symbol(c, d);
  if (symbol < 0) return false;
  value = Receive(c, symbol);
  return true;
}

}  // namespace lmr::jpeg
