#include "files/jpeg/jpeg_store.h"

#include <algorithm>
#include <cstring>

#include "data/jpeg_tables.h"
#include "files/jpeg/jpeg_block.h"
#include "files/jpeg/jpeg_scan.h"

namespace lmr {

namespace {

int16_t coefficients[kStoreBlocks][64];
// Blocks past this have never been written since the program started and
// are zero as the system gave them: a picture clears only what one before
// it left, so that its first touch of the rest is not a store of zeros.
int usedBlocks = 0;

int Up(int n, int d) { return (n + d - 1) / d; }

// Dequantised (a zero stays zero, the product keeps its low 16 bits) into
// `block`; false when it has no AC, and InverseDct would give it flat.
bool Dequantised(const int16_t* stored, const uint16_t* table, int16_t* block) {
  int16_t ac = 0;
  for (int i = 1; i < 64; ++i) ac = static_cast<int16_t>(ac | stored[i]);
  Dequantise(stored, table, block);
  return ac != 0;
}

// Blocks with AC wait here to go through the transform two at a time.
struct Waiting {
  int16_t block[2][64];
  int16_t* samples = nullptr;
  int turn = 0;
};

void Reconstruct(const int16_t* stored, const uint16_t* table, int16_t* samples, Waiting& w) {
  int16_t* block = w.block[w.turn];
  if (!Dequantised(stored, table, block)) {
    FlatBlock(block[0], samples);
    return;
  }
  if (w.samples == nullptr) {
    w.samples = samples;
    w.turn ^= 1;
    return;
  }
  InverseDctPair(w.block[w.turn ^ 1], block, w.samples, samples);
  w.samples = nullptr;
}

int16_t* SamplesFor(McuSamples& mcu, int component, int block) {
  if (component == 0) return mcu.luma[block];
  return component == 1 ? mcu.cb : mcu.cr;
}

// One MCU's sample blocks. `previousDc` follows the blocks in MCU order,
// as an encoder fills the blocks past the edge.
void ReconstructMcu(const CoefficientStore& store, const uint16_t (&tables)[kMaxComponents][64],
                    int column, int row, McuSamples& mcu) {
  int16_t previousDc = 0;
  Waiting waiting;
  for (int c = 0; c < store.count; ++c) {
    const StoreGrid& g = store.grids[c];
    for (int b = 0; b < g.h * g.v; ++b) {
      const int x = column * g.h + b % g.h;
      const int y = row * g.v + b / g.h;
      int16_t* samples = SamplesFor(mcu, c, b);
      if (x >= g.codedAcross || y >= g.codedDown) {
        FlatBlock(static_cast<int16_t>(previousDc * tables[c][0]), samples);
        continue;
      }
      const int16_t* stored = StoredBlock(store, c, x, y);
      previousDc = stored[0];
      Reconstruct(stored, tables[c], samples, waiting);
    }
  }
  if (waiting.samples != nullptr) InverseDct(waiting.block[waiting.turn ^ 1], waiting.samples);
}

}  // namespace

bool LayOutStore(const JpegFrame& f, CoefficientStore& store) {
  store = CoefficientStore{};
  store.count = f.count;
  store.mcuColumns = Up(f.width, 8 * f.h);
  store.mcuRows = Up(f.height, 8 * f.v);
  for (int c = 0; c < f.count; ++c) {
    StoreGrid& g = store.grids[c];
    g.h = f.components[c].h;
    g.v = f.components[c].v;
    g.across = store.mcuColumns * g.h;
    g.down = store.mcuRows * g.v;
    g.codedAcross = Up(Up(f.width * g.h, f.h), 8);
    g.codedDown = Up(Up(f.height * g.v, f.v), 8);
    g.first = store.blocks;
    store.blocks += g.across * g.down;
  }
  if (store.blocks > kStoreBlocks) return false;
  const int dirty = std::min(store.blocks, usedBlocks);
  std::memset(coefficients, 0, sizeof coefficients[0] * static_cast<size_t>(dirty));
  usedBlocks = std::max(usedBlocks, store.blocks);
  return true;
}

int16_t* StoredBlock(const CoefficientStore& store, int component, int x, int y) {
  const StoreGrid& g = store.grids[component];
  return coefficients[g.first + y * g.across + x];
}

void WriteStoredPicture(State& s, const JpegHeader& header, const CoefficientStore& store,
                        NewImage& image, ProgressBar& bar) {
  const JpegFrame& f = header.frame;
  uint16_t tables[kMaxComponents][64];
  for (int c = 0; c < f.count; ++c)
    for (int k = 0; k < 64; ++k) tables[c][kZigzag[k]] = header.quant[c][k];
  uint8_t strip[kStripBytes];
  McuSamples mcu;
  for (int row = 0; row < store.mcuRows; ++row) {
    for (int column = 0; column < store.mcuColumns; ++column) {
      ReconstructMcu(store, tables, column, row, mcu);
      if (f.count == 1)
        AssembleGrey(strip, 8 * column, f.width, mcu.luma[0]);
      else if (f.rgb)
        AssembleRgb(strip, 8 * column, f.width, mcu);
      else
        AssembleMcu(strip, 8 * f.h * column, f.h, f.v, f.width, mcu);
    }
    WriteStrip(s, image, strip, 8 * f.v);
    ProgressStep(s, bar);
  }
}

}  // namespace lmr
