#include "files/jpeg/jpeg_progressive.h"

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
  int endOfBand = 0;  // blocks still to pass with their band's coefficients all zero (or only refined)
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

// The band's first coefficients, or the first block of an end-of-band run.
bool AcFirst(Cursor& c, const HuffmanDecoder& d, const ScanHeader& s, int& endOfBand,
             int16_t* block) {
  if (endOfBand > 0) {
    --endOfBand;
    return true;
  }
  const int scale = 1 << s.low;
  for (int k = s.start; k <= s.end;) {
    if (c.count < kMostPerCode) Load(c);
    const int symbol = Symbol(c, d);
    if (symbol < 0) return false;
    const int run = symbol >> 4;
    const int size = symbol & 0x0F;
    if (size != 0) {
      k += run;
      if (k > s.end) return false;
      block[kZigzag[k++]] = static_cast<int16_t>(Receive(c, size) * scale);
    } else if (run == 15) {
      k += 16;
      if (k > s.end + 1) return false;
    } else {
      endOfBand = EndOfBandRun(c, run) - 1;
      break;
    }
  }
  return true;
}

// A coefficient already standing gains the scan's bit when the next bit
// says so, away from zero.
void Refine(Cursor& c, int16_t& coefficient, int bit) {
  if (Bits(c, 1) != 0 && (coefficient & bit) == 0)
    coefficient = static_cast<int16_t>(coefficient + (coefficient >= 0 ? bit : -bit));
}

// A refinement of the band: each symbol passes `run` coefficients that
// are still zero, refining those that are not, and may set the zero it
// stops at to plus or minus the scan's bit; an end-of-band run refines to
// the band's end in this block and the ones it stands for.
bool AcRefine(Cursor& c, const HuffmanDecoder& d, const ScanHeader& s, int& endOfBand,
              int16_t* block) {
  const int bit = 1 << s.low;
  int k = s.start;
  for (; endOfBand == 0 && k <= s.end; ++k) {
    if (c.count < kMostPerCode) Load(c);
    const int symbol = Symbol(c, d);
    if (symbol < 0) return false;
    int run = symbol >> 4;
    const int size = symbol & 0x0F;
    int value = 0;
    if (size == 1) {
      value = Bits(c, 1) != 0 ? bit : -bit;
    } else if (size != 0) {
      return false;
    } else if (run != 15) {
      endOfBand = EndOfBandRun(c, run);
      break;
    }
    for (;; ++k) {
      if (k > s.end) return false;
      int16_t& coefficient = block[kZigzag[k]];
      if (coefficient != 0)
        Refine(c, coefficient, bit);
      else if (run-- == 0)
        break;
    }
    if (value != 0) block[kZigzag[k]] = static_cast<int16_t>(value);
  }
  if (endOfBand == 0) return true;
  for (; k <= s.end; ++k)
    if (block[kZigzag[k]] != 0) Refine(c, block[kZigzag[k]], bit);
  --endOfBand;
  return true;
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
  for (int y = 0; y < g.codedDown; ++y)
    for (int x = 0; x < g.codedAcross; ++x) {
      if (!AtRestart(in, st) || !DecodeOne<K>(in, st, 0, StoredBlock(store, component, x, y)) ||
          ReadPastData(in))
        return false;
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
          int16_t* block = StoredBlock(store, component, column * g.h + b % g.h, row * g.v + b / g.h);
          if (!DecodeOne<K>(in, st, i, block)) return false;
        }
      }
      if (ReadPastData(in)) return false;
    }
  return true;
}

template <Kind K>
bool DecodeUnits(EntropyInput& in, ScanState& st, const CoefficientStore& store) {
  const bool whole = st.scan.count == 1 ? DecodeAlone<K>(in, st, store)
                                        : DecodeInterleaved<K>(in, st, store);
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
