// The coefficients of a whole picture, for files whose scans each bring a
// part of them: progressive files, and sequential files of several scans.
// Every scan is gathered first; then the picture is reconstructed MCU row
// by MCU row and streamed to the new work image like a one-scan file.
//
// The coefficients live in one static area of kStoreBlocks blocks of 64
// 16-bit values: 6,000,000 bytes, as the program allocates nothing. That
// holds every accepted sampling up to 999 x 999 pixels (4:4:4 takes it
// all); sparser samplings go taller, 4:2:0 to 999 x 1984. A 999 x 999 4:2:0
// picture takes 23,814 blocks, 1,524,096 coefficients: 3,048,192 bytes.
#pragma once
#include <cstdint>

#include "files/jpeg/jpeg_header.h"
#include "files/work_image.h"
#include "ui/layout.h"
#include "ui/state.h"

namespace lmr {

// The blocks of a picture as wide as the width limit allows and as tall, at
// 4:4:4: 125 x 125 for each of three components.
inline constexpr int kStoreSide = kWidthLimit / 8;
inline constexpr int kStoreBlocks = 3 * kStoreSide * kStoreSide;
static_assert(kWidthLimit % 8 == 0 && kStoreBlocks == 3 * 125 * 125);

// One component's blocks, row by row: every block of the MCUs, and those
// of them a scan of that component alone codes (the rest lie wholly past
// the picture's edge).
struct StoreGrid {
  int across = 0;
  int down = 0;
  int codedAcross = 0;
  int codedDown = 0;
  int first = 0;  // its first block in the store
  uint8_t h = 1;  // blocks across and down one MCU
  uint8_t v = 1;
};

struct CoefficientStore {
  int mcuColumns = 0;
  int mcuRows = 0;
  int count = 0;  // components
  StoreGrid grids[kMaxComponents];
  int blocks = 0;
};

// Lays out the store for the frame and clears the blocks it takes. False
// when they are more than the area holds.
bool LayOutStore(const JpegFrame& frame, CoefficientStore& store);

// Block (x, y) of a component: 64 quantised coefficients in natural order.
int16_t* StoredBlock(const CoefficientStore& store, int component, int x, int y);

// Reconstructs the gathered picture into the new image, MCU row by MCU
// row, stepping the bar once per MCU row. The blocks a scan of their
// component alone would not code are taken as a one-scan file carries
// them: no AC, the DC of the block before in the MCU.
void WriteStoredPicture(State& s, const JpegHeader& header, const CoefficientStore& store,
                        NewImage& image, ProgressBar& bar);

}  // namespace lmr
