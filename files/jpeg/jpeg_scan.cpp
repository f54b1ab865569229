#include "files/jpeg/jpeg_scan.h"

#include <cstring>

#include "files/jpeg/jpeg_bits.h"
#include "files/jpeg/jpeg_block.h"

namespace lmr {

namespace {

using jpeg::Cursor;
using jpeg::Difference;
using jpeg::HuffmanDecoder;
using jpeg::kMostPerCode;
using jpeg::Load;
using jpeg::Receive;
using jpeg::Symbol;
using jpeg::Take;
using jpeg::Top;

// The raw bytes after a marker, kept for what comes after it: they go
// before any spare bytes still unread, which follow them in the file.
void KeepSpare(EntropyInput& in, const uint8_t* from, int n) {
  const int unread = in.spareEnd - in.spareAt;
  std::memmove(in.spare + n, in.spare + in.spareAt, static_cast<size_t>(unread));
  std::memcpy(in.spare, from, static_cast<size_t>(n));
  in.spareAt = 0;
  in.spareEnd = n + unread;
}

// Removes the stuffing from bytes [from, to), in place; returns the new end.
int Unstuff(EntropyInput& in, int from, int to) {
  int write = from;
  for (int i = from; i < to;) {
    if (in.heldFF) {
      const uint8_t b = in.bytes[i++];
      if (b == 0xFF) continue;  // fill before a marker: still after a 0xFF
      in.heldFF = false;
      if (b != 0x00) {
        in.marker = b;  // the scan's data, or the interval's, is over
        in.ended = true;
        KeepSpare(in, in.bytes + i, to - i);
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

// Up to `count` raw bytes: those kept after a marker first, then the file's.
uint16_t ReadRaw(EntropyInput& in, uint8_t* into, int count) {
  const int kept = in.spareEnd - in.spareAt;
  if (kept == 0 && in.handoff != nullptr) return TakeHanded(*in.handoff, into, count);
  if (kept == 0) return in.dos->Read(in.handle, into, static_cast<uint16_t>(count));
  const int n = kept < count ? kept : count;
  std::memcpy(into, in.spare + in.spareAt, static_cast<size_t>(n));
  in.spareAt += n;
  return static_cast<uint16_t>(n);
}

// Reads into the free tail: once, unless the stuffing took so much that
// fewer than kLookAhead bytes are held.
void Fill(EntropyInput& in) {
  while (in.end < kInputSize && !in.ended) {
    const uint16_t got = ReadRaw(in, in.bytes + in.end, kInputSize - in.end);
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

// Reads on, dropping the data, until a marker or the file's end.
void SkipData(EntropyInput& in) {
  while (!in.ended) {
    in.next = 0;
    in.end = 0;
    Fill(in);
  }
}

// An AC code and its value, as a lookup entry would give them had they
// fitted; false when no code matches.
[[gnu::always_inline]] inline bool LongAc(Cursor& c, const HuffmanDecoder& d, jpeg::ValueEntry& e) {
  const int symbol = Symbol(c, d);
  if (symbol < 0) return false;
  e.run = static_cast<uint8_t>(jpeg::AcRun(symbol));
  e.value = static_cast<int16_t>(Receive(c, symbol & 0x0F));
  return true;
}

// The next AC symbol and its value, the input topped up first.
[[gnu::always_inline]] inline bool NextAc(Cursor& c, const HuffmanDecoder& d, jpeg::ValueEntry& e) {
  if (c.count < kMostPerCode) Load(c);
  return LongAc(c, d, e);
}

}  // namespace

void StartInput(EntropyInput& in, Dos& dos, int handle) {
  in = EntropyInput{};
  in.dos = &dos;
  in.handle = handle;
  Fill(in);
}

void RefillInput(EntropyInput& in) {
  const int left = in.end - in.next;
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

// The bits left in the interval's last byte are its padding; the next
// interval starts afresh after the marker.
bool NextInterval(EntropyInput& in, int number) {
  SkipData(in);
  if (in.marker != 0xD0 + (number & 7)) {
    in.refusal = Refusal::kJpegRestart;
    return false;
  }
  in.next = 0;
  in.end = 0;
  in.dataEnd = kInputSize;
  in.ended = false;
  in.heldFF = false;
  in.marker = 0;
  in.bits = 0;
  in.count = 0;
  Fill(in);
  return true;
}

uint8_t FinishData(EntropyInput& in) {
  SkipData(in);
  const int unread = in.spareEnd - in.spareAt;
  if (unread > 0) in.dos->Seek(in.handle, -unread, SeekFrom::kCurrent);
  in.spareAt = in.spareEnd = 0;
  return in.marker;
}

namespace {

// Places the two values of a pair entry and moves past them; false, with
// nothing done, when the entry cannot serve: its first symbol does not fit
// the fast path, ends the block, or it reaches position 63 or past it. On
// the way through the end flag is clear, so the entry's low six bits are
// its total as the shift takes it, with no step to take them out.
// Positions are unsigned so that they index with no widening.
[[gnu::always_inline]] inline bool PlacePair(Cursor& c, uint32_t p, unsigned& k,
                                             int16_t block[64]) {
  const unsigned first = k + static_cast<unsigned>(jpeg::PairRun1(p));
  const unsigned second = first + static_cast<unsigned>(jpeg::PairStep(p));
  if (second >= 63) [[unlikely]]
    return false;
  c.bits <<= (p & 63);
  c.count -= jpeg::PairTotal(p);
  block[kZigzag[first]] = static_cast<int16_t>(jpeg::PairValue1(p));
  block[kZigzag[second]] = static_cast<int16_t>(jpeg::PairValue2(p));
  k = second + 1;
  return true;
}

// Pair lookups between two loads of the input: a load leaves at least 56
// bits, enough for four lookups of kLookupBits with no test of the bits
// held; the slow path tops up for itself.
inline constexpr int kPairsPerLoad = 4;
static_assert(56 - (kPairsPerLoad - 1) * jpeg::kLookupBits >= jpeg::kLookupBits);

// The coefficients of one block after its DC, as coded; the zigzag
// position the codes reached (the last one placed, a zero value or not), or
// -1 when the data is damaged. Two symbols at a time while both serve the
// pair lookup and land before position 63; one at a time by the code
// otherwise, which is also where the block ends. Sixteen zeros place a zero
// where the block already holds one, so only the one bounds test stands
// between a code and its store; end-of-block and overruns both land past
// it.
[[gnu::always_inline]] inline int DecodeAc(Cursor& c, const HuffmanDecoder& d, int16_t block[64]) {
  unsigned k = 1;
  int at;
  jpeg::ValueEntry e;
  for (;;) {
    Load(c);
    uint32_t p;
    int placed = 0;
#pragma GCC unroll 4
    for (; placed < kPairsPerLoad; ++placed) {
      p = d.pairs[Top(c)];
      if (!PlacePair(c, p, k, block)) break;
    }
    if (placed == kPairsPerLoad) continue;
    if ((p & jpeg::kPairEnd) != 0) {
      Take(c, jpeg::PairTotal(p));
      return static_cast<int>(k) - 1;
    }
    if (!NextAc(c, d, e)) return -1;
    at = static_cast<int>(k) + e.run;
    if (at >= 63) break;
    block[kZigzag[at]] = e.value;
    k = static_cast<unsigned>(at) + 1;
  }
  if (at > 63) return e.run == jpeg::kEndOfBlockRun ? static_cast<int>(k) - 1 : -1;
  if (e.value != 0) {
    block[kZigzag[63]] = e.value;
    return 63;
  }
  // Sixteen zeros up to 63: only an end-of-block may follow.
  if (!NextAc(c, d, e)) return -1;
  return e.run == jpeg::kEndOfBlockRun ? 63 : -1;
}

[[gnu::always_inline]] inline int DecodeWith(Cursor& c, const ComponentTables& t,
                                             int16_t& predictor, int16_t block[64]) {
  int difference = 0;
  if (!Difference(c, *t.dc, difference)) return -1;
  predictor = static_cast<int16_t>(predictor + difference);
  block[0] = predictor;
  return DecodeAc(c, *t.ac, block);
}

// The input's bit reader in registers while blocks decode, and back.
[[gnu::always_inline]] inline Cursor CursorOf(const EntropyInput& in) {
  return {in.bytes + in.next, in.bits, in.count};
}
[[gnu::always_inline]] inline void PutCursor(EntropyInput& in, const Cursor& c) {
  in.next = static_cast<int>(c.next - in.bytes);
  in.bits = c.bits;
  in.count = c.count;
}

}  // namespace

int DecodeBlock(EntropyInput& in, const ComponentTables& t, int16_t& predictor, int16_t block[64]) {
  Cursor c = CursorOf(in);
  const int reached = DecodeWith(c, t, predictor, block);
  PutCursor(in, c);
  return reached;
}

ScanLayout StreamedLayout(const JpegHeader& header) {
  const JpegFrame& f = header.frame;
  ScanLayout layout;
  layout.width = f.width;
  layout.height = f.height;
  layout.h = f.h;
  layout.v = f.v;
  layout.count = f.count;
  layout.rgb = f.rgb;
  layout.restartInterval = header.restartInterval;
  for (int i = 0; i < f.count; ++i) {
    ComponentTables& t = layout.components[i];
    t.dc = header.scan.dc[i];
    t.ac = header.scan.ac[i];
    for (int k = 0; k < 64; ++k) t.quant[kZigzag[k]] = header.quant[i][k];
  }
  return layout;
}

int McuRows(const ScanLayout& layout) {
  const int tall = 8 * layout.v;
  return (layout.height + tall - 1) / tall;
}

namespace {

int BlocksPerMcu(const ScanLayout& layout) {
  return layout.count == 1 ? 1 : layout.h * layout.v + 2;
}

// Where one MCU's blocks are decoded to.
struct McuSlot {
  int16_t (*blocks)[64];
  bool* ac;
};

// One MCU's blocks: a block of DC alone is flat; the others are
// dequantised and go through the transform in twos. The decoded blocks
// are only read: on two threads, the decoder's next stores into them then
// find no other core's writes to fetch first.
void TransformMcu(const ScanLayout& layout, const int16_t (*blocks)[64], const bool* ac,
                  McuSamples& mcu) {
  const int luma = layout.count == 1 ? 1 : layout.h * layout.v;
  const int count = BlocksPerMcu(layout);
  int16_t coefficients[2][64];
  int16_t* waiting = nullptr;
  for (int b = 0; b < count; ++b) {
    const int component = b < luma ? 0 : b - luma + 1;
    const uint16_t* quant = layout.components[component].quant;
    int16_t* samples = component == 0 ? mcu.luma[b] : (component == 1 ? mcu.cb : mcu.cr);
    if (!ac[b]) {
      FlatBlock(static_cast<int16_t>(blocks[b][0] * quant[0]), samples);
      continue;
    }
    Dequantise(blocks[b], quant, coefficients[waiting == nullptr ? 0 : 1]);
    if (waiting == nullptr) {
      waiting = samples;
    } else {
      InverseDctPair(coefficients[0], coefficients[1], waiting, samples);
      waiting = nullptr;
    }
  }
  if (waiting != nullptr) InverseDct(coefficients[0], waiting);
}

// The MCU's blocks in their order, luminance first, with the bit reader
// in registers from one block to the next: it goes back to the input only
// where the input must be topped up, and after the last block.
template <bool kGrey>
[[gnu::always_inline]] inline bool DecodeMcu(EntropyInput& in, const ScanLayout& layout,
                                             int16_t (&predictors)[3], int16_t (*blocks)[64],
                                             bool* ac) {
  const int luma = kGrey ? 1 : layout.h * layout.v;
  const int count = kGrey ? 1 : luma + 2;
  Cursor c = CursorOf(in);
  for (int b = 0; b < count; ++b) {
    const int component = b < luma ? 0 : b - luma + 1;
    if (c.next - in.bytes > in.end - kLookAhead) {
      PutCursor(in, c);
      TopUpInput(in);
      c = CursorOf(in);
    }
    ClearBlock(blocks[b]);
    const int reached =
        DecodeWith(c, layout.components[component], predictors[component], blocks[b]);
    if (reached < 0) return false;
    ac[b] = reached != 0;
  }
  PutCursor(in, c);
  return !ReadPastData(in);
}

// Every `interval` MCUs a restart marker, numbered on from 0, and the
// predictors start again from 0.
bool AtRestart(EntropyInput& in, Restarts& r, int16_t (&predictors)[3]) {
  if (r.left == 0) {
    if (!NextInterval(in, r.number++)) return false;
    predictors[0] = predictors[1] = predictors[2] = 0;
    r.left = r.interval;
  }
  --r.left;
  return true;
}

// One MCU's samples into the strip at image column `left`.
void PlaceMcu(const ScanLayout& layout, const int16_t (*blocks)[64], const bool* ac, int left,
              uint8_t* strip) {
  McuSamples mcu;
  TransformMcu(layout, blocks, ac, mcu);
  if (layout.count == 1)
    AssembleGrey(strip, left, layout.width, mcu.luma[0]);
  else if (layout.rgb)
    AssembleRgb(strip, left, layout.width, mcu);
  else
    AssembleMcu(strip, left, layout.h, layout.v, layout.width, mcu);
}

// The MCUs of one row, from the left, each into the blocks `slot` gives
// for its number, then handed to `decoded` with its left column.
template <bool kGrey, typename Slot, typename Decoded>
bool DecodeRow(EntropyInput& in, const ScanLayout& layout, RowDecoder& d, Slot slot,
               Decoded decoded) {
  const int wide = 8 * layout.h;
  Restarts& restarts = d.restarts;
  for (int left = 0, m = 0; left < layout.width; left += wide, ++m) {
    if (restarts.interval != 0 && !AtRestart(in, restarts, d.predictors)) return false;
    const McuSlot at = slot(m);
    if (!DecodeMcu<kGrey>(in, layout, d.predictors, at.blocks, at.ac)) return false;
    decoded(at, left);
  }
  return true;
}

template <typename Slot, typename Decoded>
bool DecodeRowOf(EntropyInput& in, const ScanLayout& layout, RowDecoder& d, Slot slot,
                 Decoded decoded) {
  return layout.count == 1 ? DecodeRow<true>(in, layout, d, slot, decoded)
                           : DecodeRow<false>(in, layout, d, slot, decoded);
}

}  // namespace

RowDecoder StartRows(const ScanLayout& layout) {
  RowDecoder d;
  d.restarts = {layout.restartInterval, layout.restartInterval};
  return d;
}

bool DecodeMcuRow(EntropyInput& in, const ScanLayout& layout, RowDecoder& decoder,
                  CoefficientRow& row) {
  const int per = BlocksPerMcu(layout);
  return DecodeRowOf(
      in, layout, decoder,
      [&](int m) {
        return McuSlot{row.blocks + m * per, row.ac + m * per};
      },
      [](const McuSlot&, int) {});
}

// Each MCU is placed while its blocks are still in the cache.
bool DecodeAndPlaceMcuRow(EntropyInput& in, const ScanLayout& layout, RowDecoder& decoder,
                          uint8_t* strip) {
  int16_t blocks[6][64];
  bool ac[6];
  return DecodeRowOf(
      in, layout, decoder,
      [&](int) {
        return McuSlot{blocks, ac};
      },
      [&](const McuSlot& at, int left) { PlaceMcu(layout, at.blocks, at.ac, left, strip); });
}

void PlaceMcuRow(const ScanLayout& layout, const CoefficientRow& row, uint8_t* strip) {
  const int per = BlocksPerMcu(layout);
  const int wide = 8 * layout.h;
  for (int left = 0, b = 0; left < layout.width; left += wide, b += per)
    PlaceMcu(layout, row.blocks + b, row.ac + b, left, strip);
}

// The rows in one go: a file call per row costs more.
void WriteStrip(State& s, NewImage& image, const uint8_t* strip, int rows) {
  WriteImageRows(s, image, strip, rows);
}

}  // namespace lmr
