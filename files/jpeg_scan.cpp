#include "files/jpeg_scan.h"

#include <cstring>

#include "files/jpeg_block.h"

namespace lmr {

namespace {

using jpeg::HuffmanDecoder;
using jpeg::kLookupBits;

// Removes the stuffing from bytes [from, to), in place; returns the new end.
int Unstuff(EntropyInput& in, int from, int to) {
  int write = from;
  for (int i = from; i < to;) {
    if (in.heldFF) {
      in.heldFF = false;
      if (in.bytes[i++] != 0x00) {
        in.ended = true;  // a marker: the scan's data is over
        break;
      }
      in.bytes[write++] = 0xFF;
      continue;
    }
    const void* ff = std::memchr(in.bytes + i, 0xFF, static_cast<size_t>(to - i));
    const int plain =
        ff ? static_cast<int>(static_cast<const uint8_t*>(ff) - in.bytes) - i : to - i;
    if (write != i) std::memmove(in.bytes + write, in.bytes + i, static_cast<size_t>(plain));
    write += plain;
    i += plain;
    if (ff) {
      in.heldFF = true;
      ++i;
    }
  }
  return write;
}

// Reads into the free tail: once, unless the stuffing took so much that
// fewer than kLookAhead bytes are held.
void Fill(EntropyInput& in) {
  while (in.end < kInputSize && !in.ended) {
    const uint16_t got =
        in.dos->Read(in.handle, in.bytes + in.end, static_cast<uint16_t>(kInputSize - in.end));
    if (got == 0) {
      in.ended = true;
      break;
    }
    in.end = Unstuff(in, in.end, in.end + got);
    if (in.end - in.next >= kLookAhead) break;
  }
  if (in.ended && in.end < kInputSize) {
    in.dataEnd = in.end;
    std::memset(in.bytes + in.end, 0, static_cast<size_t>(kInputSize - in.end));
    in.end = kInputSize;
  }
}

// The bit reader, kept in locals while a block decodes.
struct Cursor {
  const uint8_t* next;  // the next byte for `bits`
  uint64_t bits;        // unread bits, the next one at the top
  int count;            // how many of `bits` are unread
};

// The most bits one code and its value take.
constexpr int kMostPerCode = jpeg::kMaxCodeLength + 11;

// Tops `bits` up to at least 56 unread bits from the next eight bytes; a
// byte taken in part is taken again whole next time.
[[gnu::always_inline]] inline void Load(Cursor& c) {
  const uint8_t* p = c.next;
  const uint64_t word = uint64_t{p[0]} << 56 | uint64_t{p[1]} << 48 | uint64_t{p[2]} << 40 |
                        uint64_t{p[3]} << 32 | uint64_t{p[4]} << 24 | uint64_t{p[5]} << 16 |
                        uint64_t{p[6]} << 8 | uint64_t{p[7]};
  c.bits |= word >> c.count;
  c.next += (63 - c.count) >> 3;
  c.count |= 56;
}

[[gnu::always_inline]] inline void Take(Cursor& c, int n) {
  c.bits <<= n;
  c.count -= n;
}

[[gnu::always_inline]] inline int Top(const Cursor& c) {
  return static_cast<int>(c.bits >> (64 - kLookupBits));
}

// `size` bits, extended to the value they stand for.
[[gnu::always_inline]] inline int Receive(Cursor& c, int size) {
  if (size == 0) return 0;
  const int v = static_cast<int>(c.bits >> (64 - size));
  Take(c, size);
  return jpeg::Extend(v, size);
}

// A code longer than the lookup: the codes of each length are consecutive
// numbers, so one comparison per length finds it. Its length, or 0 when
// none matches.
int LongCode(uint64_t bits, const HuffmanDecoder& d, int& symbol) {
  for (int length = kLookupBits + 1; length <= jpeg::kMaxCodeLength; ++length) {
    const uint32_t code = static_cast<uint32_t>(bits >> (64 - length));
    const uint32_t offset = code - d.first[length];
    if (d.count[length] != 0 && offset < d.count[length]) {
      symbol = d.symbols[d.index[length] + offset];
      return length;
    }
  }
  return 0;
}

// The symbol whose code stands at the top of `bits`, or -1.
[[gnu::always_inline]] inline int Symbol(Cursor& c, const HuffmanDecoder& d) {
  const jpeg::CodeEntry e = d.codes[Top(c)];
  int symbol = e.symbol;
  const int length = e.length != 0 ? e.length : LongCode(c.bits, d, symbol);
  if (length == 0) return -1;
  Take(c, length);
  return symbol;
}

// A DC code and the difference after it; false when no code matches.
[[gnu::always_inline]] inline bool Difference(Cursor& c, const HuffmanDecoder& d, int& value) {
  if (c.count < kMostPerCode) Load(c);
  const jpeg::ValueEntry e = d.values[Top(c)];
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

// An AC code and its value, as a lookup entry would give them had they
// fitted; false when no code matches.
[[gnu::always_inline]] inline bool LongAc(Cursor& c, const HuffmanDecoder& d,
                                          jpeg::ValueEntry& e) {
  const int symbol = Symbol(c, d);
  if (symbol < 0) return false;
  e.run = static_cast<uint8_t>(jpeg::AcRun(symbol));
  e.value = static_cast<int16_t>(Receive(c, symbol & 0x0F));
  return true;
}

// One AC symbol and its value, from the pair lookup's first half or, for
// a code and value longer than the lookup, by the code alone; false when
// no code matches.
[[gnu::always_inline]] inline bool OneAc(Cursor& c, const HuffmanDecoder& d,
                                         const jpeg::PairEntry& p, jpeg::ValueEntry& e) {
  if (p.total1 != 0) [[likely]] {
    Take(c, p.total1);
    e = {p.value1, p.total1, p.run1};
    return true;
  }
  return LongAc(c, d, e);
}

// The next AC symbol and its value, the input topped up first.
[[gnu::always_inline]] inline bool NextAc(Cursor& c, const HuffmanDecoder& d,
                                          jpeg::ValueEntry& e) {
  if (c.count < kMostPerCode) Load(c);
  return OneAc(c, d, d.pairs[Top(c)], e);
}

}  // namespace

void StartInput(EntropyInput& in, Dos& dos, int handle) {
  in = EntropyInput{};
  in.dos = &dos;
  in.handle = handle;
  Fill(in);
}

void TopUpInput(EntropyInput& in) {
  const int left = in.end - in.next;
  if (left >= kLookAhead) return;
  std::memmove(in.bytes, in.bytes + in.next, static_cast<size_t>(left));
  if (in.ended) in.dataEnd -= in.next;
  in.next = 0;
  in.end = left;
  if (in.ended) {
    std::memset(in.bytes + left, 0, static_cast<size_t>(kInputSize - left));
    in.end = kInputSize;
  } else {
    Fill(in);
  }
}

bool ReadPastData(const EntropyInput& in) {
  return in.ended && in.next * 8 - in.count > in.dataEnd * 8;
}

namespace {

// The coefficients of one block after its DC; the zigzag position of the
// last one placed, or -1 when the data is damaged. Two symbols at a time
// while both fit the lookup and land before position 63; one at a time
// otherwise, which is also where the block ends. Sixteen zeros place a zero
// where the block already holds one, so only the one bounds test stands
// between a code and its store; end-of-block and overruns both land past it.
[[gnu::always_inline]] inline int DecodeAc(Cursor& c, const ComponentTables& t, int16_t block[64]) {
  const HuffmanDecoder& d = *t.ac;
  int last = 0;
  int k = 1;
  int at;
  jpeg::ValueEntry e;
  for (;;) {
    if (c.count < kMostPerCode) Load(c);
    const jpeg::PairEntry p = d.pairs[Top(c)];
    const int first = k + p.run1;
    const int second = first + 1 + p.run2;
    if (p.total != 0 && second < 63) [[likely]] {
      Take(c, p.total);
      block[kZigzag[first]] = static_cast<int16_t>(p.value1 * t.quant[first]);
      block[kZigzag[second]] = static_cast<int16_t>(p.value2 * t.quant[second]);
      if (p.value1 != 0) last = first;
      if (p.value2 != 0) last = second;
      k = second + 1;
      continue;
    }
    if (!OneAc(c, d, p, e)) return -1;
    at = k + e.run;
    if (at >= 63) break;
    block[kZigzag[at]] = static_cast<int16_t>(e.value * t.quant[at]);
    if (e.value != 0) last = at;
    k = at + 1;
  }
  if (at > 63) return e.run == jpeg::kEndOfBlockRun ? last : -1;
  if (e.value != 0) {
    block[kZigzag[63]] = static_cast<int16_t>(e.value * t.quant[63]);
    return 63;
  }
  // Sixteen zeros up to 63: only an end-of-block may follow.
  if (!NextAc(c, d, e)) return -1;
  return e.run == jpeg::kEndOfBlockRun ? last : -1;
}

}  // namespace

int DecodeBlock(EntropyInput& in, const ComponentTables& t, int16_t& predictor, int16_t block[64]) {
  Cursor c{in.bytes + in.next, in.bits, in.count};
  int difference = 0;
  int last = -1;
  if (Difference(c, *t.dc, difference)) {
    predictor = static_cast<int16_t>(predictor + difference);
    block[0] = static_cast<int16_t>(predictor * t.quant[0]);
    last = DecodeAc(c, t, block);
  }
  in.next = static_cast<int>(c.next - in.bytes);
  in.bits = c.bits;
  in.count = c.count;
  return last;
}

int McuRows(const ScanLayout& layout) {
  const int tall = 8 * layout.v;
  return (layout.height + tall - 1) / tall;
}

namespace {

bool DecodeInto(EntropyInput& in, const ComponentTables& t, int16_t& predictor,
                int16_t samples[64]) {
  TopUpInput(in);
  int16_t block[64] = {};
  const int last = DecodeBlock(in, t, predictor, block);
  if (last < 0) return false;
  if (last == 0)
    FlatBlock(block[0], samples);
  else
    InverseDct(block, samples);
  return true;
}

bool DecodeMcu(EntropyInput& in, const ScanLayout& layout, int16_t (&predictors)[3],
               McuSamples& mcu) {
  const int blocks = layout.h * layout.v;
  for (int b = 0; b < blocks; ++b)
    if (!DecodeInto(in, layout.components[0], predictors[0], mcu.luma[b])) return false;
  return DecodeInto(in, layout.components[1], predictors[1], mcu.cb) &&
         DecodeInto(in, layout.components[2], predictors[2], mcu.cr) && !ReadPastData(in);
}

// Closes the rows of the strip up to the image's row length and writes
// them in one go: a file call per row costs more than the move.
void WriteStrip(State& s, NewImage& image, uint8_t* strip, int rows) {
  const int rowBytes = 2 * image.width;
  for (int r = 1; r < rows; ++r)
    std::memmove(strip + r * rowBytes, strip + r * kStripStride, static_cast<size_t>(rowBytes));
  WriteImageRows(s, image, strip, rows);
}

}  // namespace

bool DecodeScan(State& s, EntropyInput& in, const ScanLayout& layout, NewImage& image,
                ProgressBar& bar) {
  static_assert(kStripRows >= 16);
  uint8_t strip[kStripBytes];
  McuSamples mcu;
  int16_t predictors[3] = {0, 0, 0};
  const int wide = 8 * layout.h;
  const int columns = (layout.width + wide - 1) / wide;
  const int rows = McuRows(layout);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (!DecodeMcu(in, layout, predictors, mcu)) return false;
      AssembleMcu(strip, column * wide, layout.h, layout.v, layout.width, mcu);
    }
    WriteStrip(s, image, strip, 8 * layout.v);
    ProgressStep(s, bar);
  }
  return true;
}

}  // namespace lmr
