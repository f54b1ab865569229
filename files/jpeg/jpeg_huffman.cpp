#include "files/jpeg/jpeg_huffman.h"

namespace lmr::jpeg {

namespace {

bool UsableSymbol(uint8_t symbol, bool ac) { return ac ? (symbol & 0x0F) <= 10 : symbol <= 11; }

// The codes of T.81 C.2: consecutive numbers within a length, doubled when
// the length grows; every code of a length must leave the all-ones one free.
bool PlaceCodes(const uint8_t* counts, HuffmanDecoder& d, uint16_t* code, uint8_t* length) {
  uint32_t next = 0;
  int placed = 0;
  for (int l = 1; l <= kMaxCodeLength; ++l) {
    d.count[l] = counts[l - 1];
    d.first[l] = static_cast<uint16_t>(next);
    d.index[l] = static_cast<uint16_t>(placed);
    for (int i = 0; i < counts[l - 1]; ++i, ++placed, ++next) {
      code[placed] = static_cast<uint16_t>(next);
      length[placed] = static_cast<uint8_t>(l);
    }
    if (next >= (1u << l)) return false;
    next <<= 1;
  }
  return true;
}

// Each short code over every lookup entry it begins, with its value where
// that fits too.
void Spread(HuffmanDecoder& d, int total, const uint16_t* code, const uint8_t* length, bool ac) {
  for (int i = 0; i < total; ++i) {
    if (length[i] > kLookupBits) continue;
    const uint8_t symbol = d.symbols[i];
    const int spare = kLookupBits - length[i];
    const int bits = ac ? symbol & 0x0F : symbol;
    for (int tail = 0; tail < (1 << spare); ++tail) {
      const int at = code[i] << spare | tail;
      d.codes[at] = {length[i], symbol};
      if (length[i] + bits > kLookupBits) continue;
      const int v = (tail >> (spare - bits)) & ((1 << bits) - 1);
      d.values[at] = {static_cast<int16_t>(Extend(v, bits)), static_cast<uint8_t>(length[i] + bits),
                      static_cast<uint8_t>(ac ? AcRun(symbol) : 0)};
    }
  }
}

}  // namespace

bool BuildListedDecoder(const uint8_t* counts, const uint8_t* symbols, int total, bool ac,
                        HuffmanDecoder& d) {
  int listed = 0;
  for (int l = 0; l < kMaxCodeLength; ++l) listed += counts[l];
  if (listed != total || total > 256) return false;
  d = HuffmanDecoder{};
  uint16_t code[256];
  uint8_t length[256];
  if (!PlaceCodes(counts, d, code, length)) return false;
  for (int i = 0; i < total; ++i) {
    if (!UsableSymbol(symbols[i], ac)) return false;
    d.symbols[i] = symbols[i];
  }
  Spread(d, total, code, length, ac);
  if (ac) Pair(d);
  return true;
}

}  // namespace lmr::jpeg
