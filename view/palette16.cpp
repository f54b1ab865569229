#include "view/palette16.h"

#include "files/image_rows.h"
#include "ui/draw.h"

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
  if (!OpenImageRows(s, file, kBoxImage, s.image.width)) return;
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

}  // namespace lmr
