#include "view/palette16.h"

#include "files/cpu_features.h"
#include "files/image_rows.h"
#include "ui/draw.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace lmr {
namespace {

constexpr int kMergeStop = kColourEntries;  // candidates that may remain
constexpr int kErrorDropped = 80;           // errors this large are not passed on

struct Offset {
  int8_t y, v, u;
};
constexpr Offset kFaces[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr Offset kEdges[] = {{1, 1, 0},  {1, -1, 0},  {1, 0, 1},  {1, 0, -1},
                             {-1, 1, 0}, {-1, -1, 0}, {-1, 0, 1}, {-1, 0, -1},
                             {0, 1, 1},  {0, 1, -1},  {0, -1, 1}, {0, -1, -1}};
constexpr Offset kCorners[] = {{1, 1, 1},  {1, 1, -1},  {1, -1, 1},  {1, -1, -1},
                               {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}};
constexpr Offset kFarFaces[] = {{2, 0, 0},  {-2, 0, 0}, {0, 2, 0},
                                {0, -2, 0}, {0, 0, 2},  {0, 0, -2}};

struct Pass {
  const Offset* offsets;
  int count;
};
constexpr Pass kPasses[] = {{kFaces, 6}, {kEdges, 12}, {kCorners, 8}, {kFarFaces, 6}};

struct Sample {
  uint8_t y;
  int8_t cr;
  int8_t cb;
};

int SignedNibble(int nibble) { return nibble >= 8 ? nibble - 16 : nibble; }
int YOf(uint16_t cell) { return cell >> 8; }
int VOf(uint16_t cell) { return SignedNibble(cell >> 4 & 15); }
int UOf(uint16_t cell) { return SignedNibble(cell & 15); }

int Clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

uint16_t AddCounts(uint16_t a, uint16_t b) {
  const uint32_t sum = uint32_t{a} + b;
  return static_cast<uint16_t>(sum > 0xFFFF ? 0xFFFF : sum);
}

// Rows 0, 4, 8... and in each the pixels 0, 4, 8...; a picture too narrow
// or too short for that gives its first row or column one sample, so that
// every picture with pixels has samples.
uint16_t SampleCount(uint16_t size) { return size >= 4 ? size / 4 : (size > 0 ? 1 : 0); }

Sample SampleAt(const State& s, uint16_t column) {
  const uint8_t* pixel = &s.rowBuffer[2 * column];
  const bool partner = column + 1 < s.image.width;
  return {pixel[0], static_cast<int8_t>(pixel[1]), static_cast<int8_t>(partner ? pixel[3] : 0)};
}

// Calls use(c, sample) for every sample; stops at a row the file cannot give
// whole rather than sample a stale buffer.
template <typename Use>
void ScanSamples(State& s, Use use) {
  ImageRows file;
  if (!OpenImageRows(s, file, kWorkImageFile, s.image.width)) return;
  const uint16_t rows = SampleCount(s.image.height);
  const uint16_t columns = SampleCount(file.readLength / 2);
  for (uint32_t i = 0; i < rows; ++i) {
    SeekImageRow(s, file, 4 * i);
    if (!ReadImageRow(s, file, s.rowBuffer)) break;
    for (uint16_t j = 0; j < columns; ++j) use(s.colour, SampleAt(s, static_cast<uint16_t>(4 * j)));
  }
  CloseImageRows(s, file);
}

void SortCandidates(ColourState& c) {
  for (int i = 0; i < c.candidateCount; ++i) {
    int best = i;
    for (int j = i + 1; j < c.candidateCount; ++j)
      if (c.count[c.candidates[j]] > c.count[c.candidates[best]]) best = j;
    const uint16_t held = c.candidates[i];
    c.candidates[i] = c.candidates[best];
    c.candidates[best] = held;
  }
}

// The neighbour of a cell: luminance must stay within 0 to 15, chroma
// nibbles wrap in two's complement (7 + 1 is -8). kNoLink when off the edge.
uint16_t Neighbour(uint16_t cell, const Offset& d) {
  const int y = YOf(cell) + d.y;
  if (y < 0 || y > 15) return kNoLink;
  const int v = ((cell >> 4) + d.v) & 15;
  const int u = (cell + d.u) & 15;
  return static_cast<uint16_t>(y << 8 | v << 4 | u);
}

// One merge pass; true as soon as no more than 16 candidates remain.
bool MergePass(ColourState& c, const Pass& pass, int& n) {
  BuildCandidates(c);
  for (int i = 0; i < c.candidateCount; ++i) {
    const uint16_t cell = c.candidates[i];
    if (c.link[cell] != kNoLink) continue;
    for (int k = 0; k < pass.count; ++k) {
      const uint16_t other = Neighbour(cell, pass.offsets[k]);
      if (other == kNoLink || c.link[other] != kNoLink) continue;
      const uint16_t absorbed = c.count[other];
      c.link[other] = cell;
      c.count[other] = 0;
      c.count[cell] = AddCounts(c.count[cell], absorbed);
      if (absorbed >= kCandidateCount && --n <= kMergeStop) return true;
    }
  }
  return false;
}

// No cell reached 3 samples: the most sampled one (the first of equals)
// becomes the one palette colour, so the build always has an entry.
void PromoteLargest(ColourState& c) {
  uint16_t best = 0;
  for (uint16_t cell = 1; cell < kColourCells; ++cell)
    if (c.link[cell] == kNoLink && c.count[cell] > c.count[best]) best = cell;
  c.count[best] = kCandidateCount;
}

uint16_t RootOf(const ColourState& c, uint16_t cell) {
  for (int guard = 0; guard < kColourCells && c.link[cell] != kNoLink; ++guard) cell = c.link[cell];
  return cell;
}

int Distance(uint16_t a, uint16_t b) {
  const int dy = YOf(a) - YOf(b), dv = VOf(a) - VOf(b), du = UOf(a) - UOf(b);
  return dy * dy + dv * dv + du * du;
}

uint8_t NearestEntry(const ColourState& c, uint16_t cell) {
  uint8_t best = 0;
  for (uint8_t k = 1; k < c.n; ++k)
    if (Distance(cell, c.paletteCell[k]) < Distance(cell, c.paletteCell[best])) best = k;
  return best;
}

uint8_t EntryOfRoot(const ColourState& c, uint16_t root) {
  if (c.count[root] >= kCandidateCount)
    for (uint8_t k = 0; k < c.n; ++k)
      if (c.paletteCell[k] == root) return k;
  return NearestEntry(c, root);
}

// An entry no sample reached (only when the picture gave none) takes the
// middle of its cell.
void MeanOfCell(uint16_t cell, int mean[3]) {
  mean[kCompY] = YOf(cell) * 16 + 8;
  mean[kCompV] = VOf(cell) * 16 + 8;
  mean[kCompU] = UOf(cell) * 16 + 8;
}

uint8_t Top4(int v) { return static_cast<uint8_t>(Clamp(v, 0, 255) >> 4); }

// The differences are twice the chroma means; >> floors negative values.
PaletteEntry ColourOf(const int mean[3]) {
  const int y = mean[kCompY], rmy = 2 * mean[kCompV], bmy = 2 * mean[kCompU];
  return {Top4(y + rmy), Top4(y - (130 * rmy >> 8) - (48 * bmy >> 8)), Top4(y + bmy), 0};
}

}  // namespace

void CountSamples(State& s) {
  ColourState& c = s.colour;
  for (int cell = 0; cell < kColourCells; ++cell) {
    c.count[cell] = 0;
    c.link[cell] = kNoLink;
  }
  ScanSamples(s, [](ColourState& cs, const Sample& p) {
    uint16_t& count = cs.count[CellOf(p.y, p.cr, p.cb)];
    count = AddCounts(count, 1);
  });
}

void BuildCandidates(ColourState& c) {
  c.candidateCount = 0;
  for (uint16_t cell = 0; cell < kColourCells; ++cell)
    if (c.link[cell] == kNoLink && c.count[cell] >= kCandidateCount)
      c.candidates[c.candidateCount++] = cell;
  SortCandidates(c);
}

void MergeCells(ColourState& c) {
  BuildCandidates(c);
  int n = c.candidateCount;
  if (n == 0) {
    PromoteLargest(c);
    n = 1;
  }
  for (const Pass& pass : kPasses)
    if (n <= kMergeStop || MergePass(c, pass, n)) break;
  if (n > kMergeStop) {
    BuildCandidates(c);
    for (int i = kMergeStop; i < c.candidateCount; ++i) c.count[c.candidates[i]] = 0;
    n = kMergeStop;
  }
  c.n = static_cast<uint8_t>(n);
}

void FillColourTable(ColourState& c) {
  c.n = 0;
  for (uint16_t cell = 0; cell < kColourCells && c.n < kColourEntries; ++cell)
    if (c.link[cell] == kNoLink && c.count[cell] >= kCandidateCount) c.paletteCell[c.n++] = cell;
  for (uint16_t cell = 0; cell < kColourCells; ++cell)
    c.table[cell] = c.n == 0 ? 0 : EntryOfRoot(c, RootOf(c, cell));
}

void ComputeColours(State& s) {
  int32_t sums[kColourEntries][3] = {};
  uint32_t samples[kColourEntries] = {};
  ScanSamples(s, [&](ColourState& cs, const Sample& p) {
    const uint8_t k = cs.table[CellOf(p.y, p.cr, p.cb)];
    ++samples[k];
    sums[k][kCompY] += p.y;
    sums[k][kCompV] += p.cr;
    sums[k][kCompU] += p.cb;
  });
  ColourState& c = s.colour;
  for (int k = 0; k < c.n; ++k) {
    int mean[3];
    if (samples[k] == 0) {
      MeanOfCell(c.paletteCell[k], mean);
    } else {
      for (int i = 0; i < 3; ++i) mean[i] = sums[k][i] / static_cast<int32_t>(samples[k]);
    }
    for (int i = 0; i < 3; ++i) c.reference[k][i] = static_cast<int16_t>(mean[i]);
    c.palette[k] = ColourOf(mean);
  }
  // Entry 0 diffuses against this whatever its mean: chroma 128, not 0.
  c.reference[0][kCompY] = 0;
  c.reference[0][kCompV] = 128;
  c.reference[0][kCompU] = 128;
}

void BuildColourTable(State& s) {
  CountSamples(s);
  MergeCells(s.colour);
  FillColourTable(s.colour);
  ComputeColours(s);
}

void LoadColourPalette(State& s) { LoadPalette(s, s.colour.palette); }

void ClearErrorRow(ColourState& c) {
  for (auto& entry : c.errorRow)
    for (int16_t& e : entry) e = 0;
}

void ForgetColourTable(State& s) { s.colour.built = false; }

void PrepareColourTable(State& s) {
  if (s.colour.built) return;
  BuildColourTable(s);
  LoadColourPalette(s);
  ClearErrorRow(s.colour);
  s.colour.built = true;
}

void StartDiffusionRow(ColourState& c) {
  for (int i = 0; i < 3; ++i) {
    c.carry[i] = 0;
    c.previousQ[i] = 0;
  }
  c.errorIndex = 0;
}

// Limited sums choose the cell; the unlimited ones give the error. Three
// eighths go on along the row, three eighths and the previous pixel's
// quarter to the row below. Fetches past the error row diffuse along the
// row only.
uint8_t MapPixel(ColourState& c, uint8_t y, int8_t cr, int8_t cb) {
  int16_t* below = c.errorIndex < kErrorRowLength ? c.errorRow[c.errorIndex] : nullptr;
  const int input[3] = {y, cr, cb};
  int sum[3];
  for (int i = 0; i < 3; ++i)
    sum[i] = static_cast<int16_t>(input[i] + (below ? below[i] : 0) + c.carry[i]);
  const uint16_t cell = CellOf(static_cast<uint8_t>(Clamp(sum[kCompY], 0, 255)),
                               static_cast<int8_t>(Clamp(sum[kCompV], -128, 127)),
                               static_cast<int8_t>(Clamp(sum[kCompU], -128, 127)));
  const uint8_t k = c.table[cell];
  for (int i = 0; i < 3; ++i) {
    int e = sum[i] - c.reference[k][i];
    if (e >= kErrorDropped || e < -kErrorDropped) e = 0;
    const int q = e >> 2;
    const int d = q + (q >> 1);
    c.carry[i] = static_cast<int16_t>(d);
    if (below) below[i] = static_cast<int16_t>(d + c.previousQ[i]);
    c.previousQ[i] = static_cast<int16_t>(q);
  }
  if (c.errorIndex < 0xFFFF) ++c.errorIndex;
  return k;
}

namespace {

// The definition: each row on its own, pixel after pixel.
[[maybe_unused]] void MapRowsInTurn(ColourState& c, DiffusionBatch& b) {
  for (int k = 0; k < b.rows; ++k) {
    StartDiffusionRow(c);
    for (int j = 0; j < b.pixels; ++j)
      b.colour[j + k][k] = MapPixel(c, b.y[j + k][k], b.cr[j + k][k], b.cb[j + k][k]);
  }
}

#if defined(__SSE2__)

// One 16-bit lane a row, Y, V and U in three registers: eight rows to a
// register, or sixteen where the CPU has AVX2. Every sum stays far inside
// 16 bits (inputs of a byte, errors below 80 and their shares), so the
// wrapping adds give MapPixel's values. At step t row k maps its pixel
// t - k; its error for the row below is in its lane at the end of the
// step, where row k + 1 takes it at step t + 1 by a shift of one lane. Row
// 0 takes the error row, and the last row's errors go back to it. Lanes
// without a pixel at a step compute what nobody reads, except that a row
// must start with nothing carried: lanes not yet started are cleared.
constexpr int kLanes = 8;
static_assert(kDiffusionRows == 2 * kLanes, "a batch is one wide register or two narrow ones");

struct Lanes {
  __m128i y, v, u;
};

[[gnu::always_inline]] inline Lanes Inputs(const DiffusionBatch& b, int t) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i y = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b.y[t]));
  const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b.cr[t]));
  const __m128i u = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b.cb[t]));
  return {_mm_unpacklo_epi8(y, zero), _mm_srai_epi16(_mm_unpacklo_epi8(v, v), 8),
          _mm_srai_epi16(_mm_unpacklo_epi8(u, u), 8)};
}

// The cells of the limited sums, as CellOf gives them: the packs' own
// saturation does the limiting, Y to a byte, V and U to a signed byte.
[[gnu::always_inline]] inline __m128i Cells(const Lanes& sum) {
  const __m128i yBytes = _mm_packus_epi16(sum.y, sum.y);
  const __m128i vuBytes = _mm_packs_epi16(sum.v, sum.u);
  const __m128i uy = _mm_unpacklo_epi8(_mm_unpackhi_epi64(vuBytes, vuBytes), yBytes);
  const __m128i v = _mm_unpacklo_epi8(vuBytes, _mm_setzero_si128());
  return _mm_or_si128(_mm_srli_epi16(_mm_and_si128(uy, _mm_set1_epi16(0xF0F0)), 4),
                      _mm_and_si128(v, _mm_set1_epi16(0xF0)));
}

// A cell's entry, put down as the pixel's colour, and its reference row.
[[gnu::always_inline]] inline __m128i Entry(const ColourState& c, const int16_t refs[][4], int cell,
                                            uint8_t& colour) {
  const uint8_t k = c.table[static_cast<uint16_t>(cell)];
  colour = k;
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(refs[k]));
}

// The cells of a register's eight lanes. On x86-64 they come to the
// general registers four at a time and are parted there by shifts, beside
// the vector work; a word taken out per lane cost the vector side two
// operations each.
struct LaneCells {
#if defined(__x86_64__)
  explicit LaneCells(__m128i cells)
      : low(static_cast<uint64_t>(_mm_cvtsi128_si64(cells))),
        high(static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(cells, cells)))) {}
  template <int kLane>
  [[nodiscard]] int At() const {
    return static_cast<uint16_t>((kLane < 4 ? low : high) >> (16 * (kLane % 4)));
  }
  uint64_t low, high;
#else
  explicit LaneCells(__m128i c) : cells(c) {}
  template <int kLane>
  [[nodiscard]] int At() const {
    return _mm_extract_epi16(cells, kLane);
  }
  __m128i cells;
#endif
};

// Each lane's entry from the table and its reference, lanes gathered from
// four-word rows (Y, V, U, 0) by unpacking.
[[gnu::always_inline]] inline Lanes References(const ColourState& c, const int16_t refs[][4],
                                               __m128i cells, uint8_t* colours) {
  const LaneCells l(cells);
  // clang-format off
  const __m128i r[kLanes] = {Entry(c, refs, l.At<0>(), colours[0]),
                             Entry(c, refs, l.At<1>(), colours[1]),
                             Entry(c, refs, l.At<2>(), colours[2]),
                             Entry(c, refs, l.At<3>(), colours[3]),
                             Entry(c, refs, l.At<4>(), colours[4]),
                             Entry(c, refs, l.At<5>(), colours[5]),
                             Entry(c, refs, l.At<6>(), colours[6]),
                             Entry(c, refs, l.At<7>(), colours[7])};
  // clang-format on
  const __m128i a01 = _mm_unpacklo_epi16(r[0], r[1]);
  const __m128i a23 = _mm_unpacklo_epi16(r[2], r[3]);
  const __m128i a45 = _mm_unpacklo_epi16(r[4], r[5]);
  const __m128i a67 = _mm_unpacklo_epi16(r[6], r[7]);
  const __m128i yv03 = _mm_unpacklo_epi32(a01, a23);
  const __m128i u03 = _mm_unpackhi_epi32(a01, a23);
  const __m128i yv47 = _mm_unpacklo_epi32(a45, a67);
  const __m128i u47 = _mm_unpackhi_epi32(a45, a67);
  return {_mm_unpacklo_epi64(yv03, yv47), _mm_unpackhi_epi64(yv03, yv47),
          _mm_unpacklo_epi64(u03, u47)};
}

// The error as MapPixel keeps it: dropped from 80 on either side. The
// error with its bits turned over when negative is below 80 just when the
// error is from -80 to 79.
[[gnu::always_inline]] inline __m128i Kept(__m128i sum, __m128i reference) {
  const __m128i e = _mm_sub_epi16(sum, reference);
  const __m128i folded = _mm_xor_si128(e, _mm_srai_epi16(e, 15));
  return _mm_and_si128(e, _mm_cmplt_epi16(folded, _mm_set1_epi16(80)));
}

// Row k's share from above is row k - 1's, one lane down; row 0's the
// error row's.
[[gnu::always_inline]] inline __m128i Above(__m128i below, int16_t errorRow) {
  return _mm_insert_epi16(_mm_slli_si128(below, 2), errorRow, 0);
}

int16_t Lane(__m128i v, int lane) {
  alignas(16) int16_t words[kLanes];
  _mm_store_si128(reinterpret_cast<__m128i*>(words), v);
  return words[lane];
}

struct Diffusion {
  Lanes carry, quarter, below;
};

// One step of every row. Until every row has started, the lanes of those
// that have not are kept clear of what they would carry.
template <bool kStarting>
[[gnu::always_inline]] inline void MapStep(const ColourState& c, const int16_t refs[][4],
                                           DiffusionBatch& b, int t, Diffusion& f) {
  const int16_t* up = t < b.pixels ? c.errorRow[t] : nullptr;
  const Lanes in = Inputs(b, t);
  const Lanes sum = {
      _mm_add_epi16(_mm_add_epi16(in.y, Above(f.below.y, up ? up[0] : 0)), f.carry.y),
      _mm_add_epi16(_mm_add_epi16(in.v, Above(f.below.v, up ? up[1] : 0)), f.carry.v),
      _mm_add_epi16(_mm_add_epi16(in.u, Above(f.below.u, up ? up[2] : 0)), f.carry.u)};
  const Lanes ref = References(c, refs, Cells(sum), b.colour[t]);
  const Lanes q = {_mm_srai_epi16(Kept(sum.y, ref.y), 2), _mm_srai_epi16(Kept(sum.v, ref.v), 2),
                   _mm_srai_epi16(Kept(sum.u, ref.u), 2)};
  const Lanes d = {_mm_add_epi16(q.y, _mm_srai_epi16(q.y, 1)),
                   _mm_add_epi16(q.v, _mm_srai_epi16(q.v, 1)),
                   _mm_add_epi16(q.u, _mm_srai_epi16(q.u, 1))};
  f.below = {_mm_add_epi16(d.y, f.quarter.y), _mm_add_epi16(d.v, f.quarter.v),
             _mm_add_epi16(d.u, f.quarter.u)};
  if constexpr (kStarting) {
    const __m128i started = _mm_cmplt_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                                            _mm_set1_epi16(static_cast<int16_t>(t + 1)));
    f.carry = {_mm_and_si128(d.y, started), _mm_and_si128(d.v, started),
               _mm_and_si128(d.u, started)};
    f.quarter = {_mm_and_si128(q.y, started), _mm_and_si128(q.v, started),
                 _mm_and_si128(q.u, started)};
  } else {
    f.carry = d;
    f.quarter = q;
  }
}

// From the step where the last row starts, its errors go back to the row.
void PutBack(ColourState& c, const Diffusion& f, int t, int last) {
  if (t < last) return;
  int16_t* out = c.errorRow[t - last];
  if (last == kLanes - 1) {  // a whole batch: its lane known while compiling
    out[0] = static_cast<int16_t>(_mm_extract_epi16(f.below.y, kLanes - 1));
    out[1] = static_cast<int16_t>(_mm_extract_epi16(f.below.v, kLanes - 1));
    out[2] = static_cast<int16_t>(_mm_extract_epi16(f.below.u, kLanes - 1));
    return;
  }
  out[0] = Lane(f.below.y, last);
  out[1] = Lane(f.below.v, last);
  out[2] = Lane(f.below.u, last);
}

// The references as four-word rows, for loading one whole.
struct References4 {
  alignas(16) int16_t words[kColourEntries][4];
};
void FillReferences(const ColourState& c, References4& r) {
  for (int k = 0; k < kColourEntries; ++k) {
    for (int i = 0; i < 3; ++i) r.words[k][i] = c.reference[k][i];
    r.words[k][3] = 0;
  }
}

// What the last row leaves, as MapPixel would have left it.
void LeaveAsLastRow(ColourState& c, int n, const int16_t (&carry)[3], const int16_t (&q)[3]) {
  StartDiffusionRow(c);
  if (n == 0) return;
  for (int i = 0; i < 3; ++i) {
    c.carry[i] = carry[i];
    c.previousQ[i] = q[i];
  }
  c.errorIndex = static_cast<uint16_t>(n);
}

void MapRowsSideBySide(ColourState& c, DiffusionBatch& b) {
  const int n = b.pixels;
  const int last = b.rows - 1;
  References4 refs;
  FillReferences(c, refs);
  const __m128i zero = _mm_setzero_si128();
  Diffusion f = {{zero, zero, zero}, {zero, zero, zero}, {zero, zero, zero}};
  const int steps = n + last;
  int t = 0;
  for (; t < steps && t < kLanes - 1; ++t) {
    MapStep<true>(c, refs.words, b, t, f);
    PutBack(c, f, t, last);
  }
  for (; t < steps; ++t) {
    MapStep<false>(c, refs.words, b, t, f);
    PutBack(c, f, t, last);
  }
  LeaveAsLastRow(c, n, {Lane(f.carry.y, last), Lane(f.carry.v, last), Lane(f.carry.u, last)},
                 {Lane(f.quarter.y, last), Lane(f.quarter.v, last), Lane(f.quarter.u, last)});
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// The same steps sixteen rows to a register, each operation of the eight-
// row form done on both halves at once; only the shift from row 7 to row 8
// crosses the halves.
struct Wide {
  __m256i y, v, u;
};

[[gnu::target("avx2")]] inline Wide WideInputs(const DiffusionBatch& b, int t) {
  return {_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.y[t]))),
          _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.cr[t]))),
          _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b.cb[t])))};
}

// The packs and unpacks work within each half, so the lanes stay in order.
[[gnu::target("avx2")]] inline __m256i WideCells(const Wide& sum) {
  const __m256i yBytes = _mm256_packus_epi16(sum.y, sum.y);
  const __m256i vuBytes = _mm256_packs_epi16(sum.v, sum.u);
  const __m256i uy = _mm256_unpacklo_epi8(_mm256_unpackhi_epi64(vuBytes, vuBytes), yBytes);
  const __m256i v = _mm256_unpacklo_epi8(vuBytes, _mm256_setzero_si256());
  return _mm256_or_si256(_mm256_srli_epi16(_mm256_and_si256(uy, _mm256_set1_epi16(0xF0F0)), 4),
                         _mm256_and_si256(v, _mm256_set1_epi16(0xF0)));
}

[[gnu::target("avx2")]] inline Wide WideReferences(const ColourState& c, const int16_t refs[][4],
                                                   __m256i cells, uint8_t* colours) {
  const Lanes low = References(c, refs, _mm256_castsi256_si128(cells), colours);
  const Lanes high = References(c, refs, _mm256_extracti128_si256(cells, 1), colours + kLanes);
  return {_mm256_set_m128i(high.y, low.y), _mm256_set_m128i(high.v, low.v),
          _mm256_set_m128i(high.u, low.u)};
}

[[gnu::target("avx2")]] inline __m256i WideKept(__m256i sum, __m256i reference) {
  const __m256i e = _mm256_sub_epi16(sum, reference);
  const __m256i folded = _mm256_xor_si256(e, _mm256_srai_epi16(e, 15));
  return _mm256_and_si256(e, _mm256_cmpgt_epi16(_mm256_set1_epi16(80), folded));
}

// One lane down across the whole register: the low half's last lane goes
// to the high half's first.
[[gnu::target("avx2")]] inline __m256i WideAbove(__m256i below, int16_t errorRow) {
  const __m256i lowInHigh = _mm256_permute2x128_si256(below, below, 0x08);
  const __m256i shifted = _mm256_alignr_epi8(below, lowInHigh, 14);
  return _mm256_or_si256(
      shifted, _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<uint16_t>(errorRow))));
}

[[gnu::target("avx2")]] int16_t WideLane(__m256i v, int lane) {
  alignas(32) int16_t words[kDiffusionRows];
  _mm256_store_si256(reinterpret_cast<__m256i*>(words), v);
  return words[lane];
}

struct WideDiffusion {
  Wide carry, quarter, below;
};

template <bool kStarting>
[[gnu::target("avx2"), gnu::always_inline]] inline void WideStep(const ColourState& c,
                                                                 const int16_t refs[][4],
                                                                 DiffusionBatch& b, int t,
                                                                 WideDiffusion& f) {
  const int16_t* up = t < b.pixels ? c.errorRow[t] : nullptr;
  const Wide in = WideInputs(b, t);
  const Wide sum = {
      _mm256_add_epi16(_mm256_add_epi16(in.y, WideAbove(f.below.y, up ? up[0] : 0)), f.carry.y),
      _mm256_add_epi16(_mm256_add_epi16(in.v, WideAbove(f.below.v, up ? up[1] : 0)), f.carry.v),
      _mm256_add_epi16(_mm256_add_epi16(in.u, WideAbove(f.below.u, up ? up[2] : 0)), f.carry.u)};
  const Wide ref = WideReferences(c, refs, WideCells(sum), b.colour[t]);
  const Wide q = {_mm256_srai_epi16(WideKept(sum.y, ref.y), 2),
                  _mm256_srai_epi16(WideKept(sum.v, ref.v), 2),
                  _mm256_srai_epi16(WideKept(sum.u, ref.u), 2)};
  const Wide d = {_mm256_add_epi16(q.y, _mm256_srai_epi16(q.y, 1)),
                  _mm256_add_epi16(q.v, _mm256_srai_epi16(q.v, 1)),
                  _mm256_add_epi16(q.u, _mm256_srai_epi16(q.u, 1))};
  f.below = {_mm256_add_epi16(d.y, f.quarter.y), _mm256_add_epi16(d.v, f.quarter.v),
             _mm256_add_epi16(d.u, f.quarter.u)};
  if constexpr (kStarting) {
    const __m256i started =
        _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<int16_t>(t + 1)),
                           _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    f.carry = {_mm256_and_si256(d.y, started), _mm256_and_si256(d.v, started),
               _mm256_and_si256(d.u, started)};
    f.quarter = {_mm256_and_si256(q.y, started), _mm256_and_si256(q.v, started),
                 _mm256_and_si256(q.u, started)};
  } else {
    f.carry = d;
    f.quarter = q;
  }
}

[[gnu::target("avx2")]] void WidePutBack(ColourState& c, const WideDiffusion& f, int t, int last) {
  if (t < last) return;
  int16_t* out = c.errorRow[t - last];
  if (last == kDiffusionRows - 1) {
    out[0] = static_cast<int16_t>(_mm256_extract_epi16(f.below.y, kDiffusionRows - 1));
    out[1] = static_cast<int16_t>(_mm256_extract_epi16(f.below.v, kDiffusionRows - 1));
    out[2] = static_cast<int16_t>(_mm256_extract_epi16(f.below.u, kDiffusionRows - 1));
    return;
  }
  out[0] = WideLane(f.below.y, last);
  out[1] = WideLane(f.below.v, last);
  out[2] = WideLane(f.below.u, last);
}

[[gnu::target("avx2")]] void MapRowsWideSideBySide(ColourState& c, DiffusionBatch& b) {
  const int n = b.pixels;
  const int last = b.rows - 1;
  References4 refs;
  FillReferences(c, refs);
  const __m256i zero = _mm256_setzero_si256();
  WideDiffusion f = {{zero, zero, zero}, {zero, zero, zero}, {zero, zero, zero}};
  const int steps = n + last;
  int t = 0;
  for (; t < steps && t < kDiffusionRows - 1; ++t) {
    WideStep<true>(c, refs.words, b, t, f);
    WidePutBack(c, f, t, last);
  }
  for (; t < steps; ++t) {
    WideStep<false>(c, refs.words, b, t, f);
    WidePutBack(c, f, t, last);
  }
  LeaveAsLastRow(
      c, n, {WideLane(f.carry.y, last), WideLane(f.carry.v, last), WideLane(f.carry.u, last)},
      {WideLane(f.quarter.y, last), WideLane(f.quarter.v, last), WideLane(f.quarter.u, last)});
}
#endif

#endif

bool Fits(const DiffusionBatch& b, int rows) {
  return b.rows > 0 && b.rows <= rows && b.pixels <= kErrorRowLength;
}

#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
const bool kWide = CpuHasAvx2();
#else
constexpr bool kWide = false;
#endif

}  // namespace

int BatchRows() { return kWide ? kDiffusionRows : kDiffusionRows / 2; }

bool MapRowsNarrow(ColourState& c, DiffusionBatch& b) {
#if defined(__SSE2__)
  if (!Fits(b, kDiffusionRows / 2)) return false;
  MapRowsSideBySide(c, b);
  return true;
#else
  return false;
#endif
}

bool MapRowsWide(ColourState& c, DiffusionBatch& b) {
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  if (!kWide || !Fits(b, kDiffusionRows)) return false;
  MapRowsWideSideBySide(c, b);
  return true;
#else
  return false;
#endif
}

void MapRows(ColourState& c, DiffusionBatch& b) {
  if (MapRowsNarrow(c, b) || MapRowsWide(c, b)) return;
  MapRowsInTurn(c, b);
}

}  // namespace lmr
