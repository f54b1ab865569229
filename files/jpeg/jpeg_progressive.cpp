#include "files/jpeg/jpeg_progressive.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/jpeg_tables.h"
#include "files/jpeg/jpeg_bits.h"

namespace lmr {

namespace {

using jpeg::Bits;
using jpeg::Cursor;
using jpeg::HuffmanDecoder;
using jpeg::kMostPerCode;
using jpeg::Load;
using jpeg::Receive;
using jpeg::Symbol;
using jpeg::Take;

enum class Kind : uint8_t { kSequential, kDcFirst, kDcRefine, kAcFirst, kAcRefine };

Kind KindOf(const JpegHeader& header) {
  const ScanHeader& s = header.scan;
  if (!header.frame.progressive) return Kind::kSequential;
  if (s.start == 0) return s.high == 0 ? Kind::kDcFirst : Kind::kDcRefine;
  return s.high == 0 ? Kind::kAcFirst : Kind::kAcRefine;
}

// What runs on from block to block within a scan.
struct ScanState {
  explicit ScanState(const ScanHeader& s) : scan(s) {}
  const ScanHeader& scan;
  ComponentTables sequential[kMaxComponents];  // the store keeps coefficients as coded
  int16_t predictors[kMaxComponents] = {};
  // Blocks still to pass with their band's coefficients all zero (or only
  // refined).
  int endOfBand = 0;
  int interval = 0;
  int untilRestart = 0;
  int restarts = 0;
};

// The DC difference added to the predictor, standing for the bits above
// the scan's low bit.
bool DcFirst(Cursor& c, const HuffmanDecoder& d, int low, int16_t& predictor, int16_t* block) {
  int difference = 0;
  if (!jpeg::Difference(c, d, difference)) return false;
  predictor = static_cast<int16_t>(predictor + difference);
  block[0] = static_cast<int16_t>(predictor * (1 << low));
  return true;
}

void DcRefine(Cursor& c, int low, int16_t* block) {
  if (Bits(c, 1) != 0) block[0] = static_cast<int16_t>(block[0] | 1 << low);
}

// The number of blocks an end-of-band symbol of this run stands for.
int EndOfBandRun(Cursor& c, int run) { return (1 << run) + (run != 0 ? Bits(c, run) : 0); }

// A symbol whose code and value fit the value lookup comes from one entry;
// sixteen zeros there are fifteen and a zero value, stored where a zero
// stands. A run past the band goes the way of the code alone, which stops
// where the data broke the rule, before the value.
[[gnu::always_inline]] inline bool FirstBand(Cursor& c, const HuffmanDecoder& d,
                                             const ScanHeader& s, int& endOfBand, int16_t* block) {
  const int scale = 1 << s.low;
  const int end = s.end;
  for (int k = s.start; k <= end;) {
    if (c.count < kMostPerCode) Load(c);
    const jpeg::ValueEntry e = d.values[jpeg::Top(c)];
    if (e.total != 0 && e.run != jpeg::kEndOfBlockRun && k + e.run <= end) [[likely]] {
      Take(c, e.total);
      k += e.run;
      block[kZigzag[k++]] = static_cast<int16_t>(e.value * scale);
      continue;
    }
    const int symbol = Symbol(c, d);
    if (symbol < 0) return false;
    const int run = symbol >> 4;
    const int size = symbol & 0x0F;
    if (size != 0 || run == 15) {
      k += run;
      if (k > end) return false;
      block[kZigzag[k++]] = static_cast<int16_t>(Receive(c, size) * scale);
    } else {
      endOfBand = EndOfBandRun(c, run) - 1;
      break;
    }
  }
  return true;
}

// The band's first coefficients, or the first block of an end-of-band run.
// The bit reader works on a copy in registers, which a reference would not
// keep it in, and goes back whether the block is whole or not: where it
// stopped tells damaged data from data cut short.
bool AcFirst(Cursor& in, const HuffmanDecoder& d, const ScanHeader& s, int& endOfBand,
             int16_t* block) {
  if (endOfBand > 0) {
    --endOfBand;
    return true;
  }
  Cursor c = in;
  const bool good = FirstBand(c, d, s, endOfBand, block);
  in = c;
  return good;
}

// For each row of a block and each set of its coefficients that are not
// zero (bit j: column j), the zigzag positions they stand at.
struct RowPositions {
  uint64_t of[8][256];
};
constexpr RowPositions MakeRowPositions() {
  RowPositions t{};
  for (int k = 0; k < 64; ++k) {
    const int row = kZigzag[k] / 8, column = kZigzag[k] % 8;
    for (int set = 0; set < 256; ++set)
      if (set & (1 << column)) t.of[row][set] |= uint64_t{1} << k;
  }
  return t;
}
constexpr RowPositions kRowPositions = MakeRowPositions();

}  // namespace

uint64_t NonZeroMaskPlain(const int16_t block[64]) {
  uint64_t m = 0;
  for (int k = 0; k < 64; ++k) m |= uint64_t{block[kZigzag[k]] != 0} << k;
  return m;
}

uint64_t NonZeroMask(const int16_t block[64]) {
#if defined(__SSE2__)
  // Two rows at a time narrowed to bytes (saturation keeps a value off
  // zero), then each row's byte of set bits to its positions.
  const __m128i zero = _mm_setzero_si128();
  uint64_t m = 0;
  for (int row = 0; row < 8; row += 2) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * row));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 8 * row + 8));
    const __m128i zeros = _mm_cmpeq_epi8(_mm_packs_epi16(a, b), zero);
    const unsigned set = ~static_cast<unsigned>(_mm_movemask_epi8(zeros));
    m |= kRowPositions.of[row][set & 0xFF] | kRowPositions.of[row + 1][set >> 8 & 0xFF];
  }
  return m;
#else
  return NonZeroMaskPlain(block);
#endif
}

namespace {

// The passes of a refinement go by the coefficients that are not zero,
// found at once from this mask rather than asked one position at a time.
// Positions past 63 hold none.
constexpr uint64_t From(int k) { return k >= 64 ? 0 : ~uint64_t{0} << k; }
constexpr uint64_t Through(int k) { return k >= 63 ? ~uint64_t{0} : (uint64_t{1} << (k + 1)) - 1; }

// Each coefficient at a position of `m`, lowest first, gains the scan's
// bit, away from zero, when its next bit says so and it lacks that bit.
// Branch-free: the bits are as good as random.
[[gnu::always_inline]] inline void RefineEach(Cursor& c, uint64_t m, int bit, int16_t* block) {
  for (; m != 0; m &= m - 1) {
    if (c.count == 0) Load(c);
    const int says = static_cast<int>(c.bits >> 63);
    Take(c, 1);
    int16_t& v = block[kZigzag[std::countr_zero(m)]];
    const int gain = (says & static_cast<int>((v & bit) == 0)) * bit;
    const int sign = v >> 15;  // 0 or -1: the gain negated below zero
    v = static_cast<int16_t>(v + ((gain ^ sign) - sign));
  }
}

// The lowest set bit of `m` after its `n` lowest are cleared; the short
// runs most symbols carry go with no branch to mispredict.
[[gnu::always_inline]] inline uint64_t PastSetBits(uint64_t m, int n) {
  m &= m - static_cast<uint64_t>(n > 0);
  m &= m - static_cast<uint64_t>(n > 1);
  m &= m - static_cast<uint64_t>(n > 2);
  m &= m - static_cast<uint64_t>(n > 3);
  m &= m - static_cast<uint64_t>(n > 4);
  for (; n > 5 && m != 0; --n) m &= m - 1;
  return m;
}

// The position of the zero that `run` zeros at or after `k` lead to, the
// nonzero coefficients passed on the way refined; -1 when the band ends
// first.
[[gnu::always_inline]] inline int PassZeros(Cursor& c, uint64_t nonZero, uint64_t band, int k,
                                            int run, int bit, int16_t* block) {
  const uint64_t zeros = PastSetBits(~nonZero & band & From(k), run);
  if (zeros == 0) {  // past the band: its coefficients take their bits first
    RefineEach(c, nonZero & band & From(k), bit, block);
    return -1;
  }
  const int at = std::countr_zero(zeros);
  RefineEach(c, nonZero & From(k) & ((uint64_t{1} << at) - 1), bit, block);
  return at;
}

// A refinement symbol with its sign bit by the value lookup where both fit
// it: `value` -1, 0 or 1, `run` as AcRun gives it; false, past its code
// alone, for a symbol no refinement holds. An end-of-band run is left for
// EndOfBandRun, with `run` its own.
[[gnu::always_inline]] inline bool RefineSymbol(Cursor& c, const HuffmanDecoder& d, int& run,
                                                int& value) {
  if (c.count < kMostPerCode) Load(c);
  const jpeg::ValueEntry e = d.values[jpeg::Top(c)];
  if (e.total != 0 && e.run != jpeg::kEndOfBlockRun && e.value >= -1 && e.value <= 1) {
    Take(c, e.total);  // a value 0 here is sixteen zeros
    run = e.run;
    value = e.value;
    return true;
  }
  const int symbol = Symbol(c, d);
  if (symbol < 0) return false;
  run = symbol >> 4;
  const int size = symbol & 0x0F;
  if (size > 1) return false;
  value = size == 0 ? 0 : (Bits(c, 1) != 0 ? 1 : -1);
  if (size == 0 && run != 15) run = jpeg::kEndOfBlockRun | run;
  return true;
}

// A refinement of the band: each symbol passes `run` coefficients that
// are still zero, refining those that are not, and may set the zero it
// stops at to plus or minus the scan's bit; an end-of-band run refines to
// the band's end in this block and the ones it stands for.
[[gnu::always_inline]] inline bool RefineBand(Cursor& c, const HuffmanDecoder& d,
                                              const ScanHeader& s, int& endOfBand, int16_t* block) {
  const int bit = 1 << s.low;
  const uint64_t band = From(s.start) & Through(s.end);
  const uint64_t nonZero = NonZeroMask(block);
  int k = s.start;
  const int end = s.end;
  int eob = endOfBand;
  for (; eob == 0 && k <= end; ++k) {
    int run = 0, value = 0;
    if (!RefineSymbol(c, d, run, value)) return false;
    if (run >= jpeg::kEndOfBlockRun) {
      eob = EndOfBandRun(c, run & 15);
      break;
    }
    k = PassZeros(c, nonZero, band, k, run, bit, block);
    if (k < 0) return false;
    // Sixteen zeros store a zero where one stands: no test to mispredict.
    block[kZigzag[k]] = static_cast<int16_t>(value * bit);
  }
  if (eob != 0) {
    RefineEach(c, nonZero & band & From(k), bit, block);
    --eob;
  }
  endOfBand = eob;
  return true;
}

// The bit reader on a copy, as for AcFirst.
bool AcRefine(Cursor& in, const HuffmanDecoder& d, const ScanHeader& s, int& endOfBand,
              int16_t* block) {
  Cursor c = in;
  const bool good = RefineBand(c, d, s, endOfBand, block);
  in = c;
  return good;
}

// One block of scan component `i`, with the input topped up first.
template <Kind K>
bool DecodeOne(EntropyInput& in, ScanState& st, int i, int16_t* block) {
  TopUpInput(in);
  if constexpr (K == Kind::kSequential) {
    return DecodeBlock(in, st.sequential[i], st.predictors[i], block) >= 0;
  } else {
    Cursor c{in.bytes + in.next, in.bits, in.count};
    bool good = true;
    const ScanHeader& s = st.scan;
    if constexpr (K == Kind::kDcFirst) good = DcFirst(c, *s.dc[i], s.low, st.predictors[i], block);
    if constexpr (K == Kind::kDcRefine) DcRefine(c, s.low, block);
    if constexpr (K == Kind::kAcFirst) good = AcFirst(c, *s.ac[0], s, st.endOfBand, block);
    if constexpr (K == Kind::kAcRefine) good = AcRefine(c, *s.ac[0], s, st.endOfBand, block);
    in.next = static_cast<int>(c.next - in.bytes);
    in.bits = c.bits;
    in.count = c.count;
    return good;
  }
}

// Before each MCU: at the end of an interval, which no end-of-band run
// may pass, the next restart marker, and the predictors start again.
bool AtRestart(EntropyInput& in, ScanState& st) {
  if (st.interval == 0) return true;
  if (st.untilRestart == 0) {
    if (st.endOfBand != 0 || !NextInterval(in, st.restarts++)) return false;
    for (int16_t& p : st.predictors) p = 0;
    st.untilRestart = st.interval;
  }
  --st.untilRestart;
  return true;
}

// A scan of one component codes its blocks within the picture, row by
// row, each an MCU of its own.
template <Kind K>
bool DecodeAlone(EntropyInput& in, ScanState& st, const CoefficientStore& store) {
  const int component = st.scan.component[0];
  const StoreGrid& g = store.grids[component];
  for (int y = 0; y < g.codedDown; ++y) {
    int16_t* const row = StoredBlock(store, component, 0, y);  // a row's blocks lie in turn
    for (int x = 0; x < g.codedAcross; ++x) {
      if (!AtRestart(in, st) || !DecodeOne<K>(in, st, 0, row + 64 * x) || ReadPastData(in))
        return false;
    }
  }
  return true;
}

// An interleaved scan codes whole MCUs, the blocks past the edge too.
template <Kind K>
bool DecodeInterleaved(EntropyInput& in, ScanState& st, const CoefficientStore& store) {
  for (int row = 0; row < store.mcuRows; ++row)
    for (int column = 0; column < store.mcuColumns; ++column) {
      if (!AtRestart(in, st)) return false;
      for (int i = 0; i < st.scan.count; ++i) {
        const int component = st.scan.component[i];
        const StoreGrid& g = store.grids[component];
        for (int b = 0; b < g.h * g.v; ++b) {
          int16_t* block =
              StoredBlock(store, component, column * g.h + b % g.h, row * g.v + b / g.h);
          if (!DecodeOne<K>(in, st, i, block)) return false;
        }
      }
      if (ReadPastData(in)) return false;
    }
  return true;
}

template <Kind K>
bool DecodeUnits(EntropyInput& in, ScanState& st, const CoefficientStore& store) {
  const bool whole =
      st.scan.count == 1 ? DecodeAlone<K>(in, st, store) : DecodeInterleaved<K>(in, st, store);
  return whole && st.endOfBand == 0;
}

}  // namespace

bool DecodeIntoStore(EntropyInput& in, const JpegHeader& header, const CoefficientStore& store) {
  ScanState st{header.scan};
  st.interval = header.restartInterval;
  st.untilRestart = header.restartInterval;
  for (int i = 0; i < header.scan.count; ++i) {
    ComponentTables& t = st.sequential[i];
    t.dc = header.scan.dc[i];
    t.ac = header.scan.ac[i];
  }
  switch (KindOf(header)) {
    case Kind::kSequential:
      return DecodeUnits<Kind::kSequential>(in, st, store);
    case Kind::kDcFirst:
      return DecodeUnits<Kind::kDcFirst>(in, st, store);
    case Kind::kDcRefine:
      return DecodeUnits<Kind::kDcRefine>(in, st, store);
    case Kind::kAcFirst:
      return DecodeUnits<Kind::kAcFirst>(in, st, store);
    case Kind::kAcRefine:
      return DecodeUnits<Kind::kAcRefine>(in, st, store);
  }
  return false;
}

}  // namespace lmr
