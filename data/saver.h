// The screen saver's tables: its palette, where its six figures start and
// the figure's artwork, drawn in data/saver_art.txt.
#pragma once
#include <array>
#include <cstdint>

#include "data/palette.h"

namespace lmr {

inline constexpr int kPoseCount = 2;
inline constexpr int kFigurePlanes = 3;  // B, R, G: colours 0 to 7
inline constexpr int kFigureRows = 64;
inline constexpr int kFigureBytes = 8;  // 64 pixels
inline constexpr int kOverlayRows = 7;
inline constexpr int kOverlayBytes = 4;  // 32 pixels
inline constexpr int kDetailCount = 4;
inline constexpr int kDetailPlanes = 2;  // B, R: colours 0 to 3
inline constexpr int kDetailRows = 30;
inline constexpr int kDetailBytes = 4;
// Where the overlay and the details lie on the figure: rows below and
// bytes right of its top-left corner.
inline constexpr int kOverlayRow = 19;
inline constexpr int kOverlayByte = 2;
inline constexpr int kDetailRow = 23;
inline constexpr int kDetailByte = 4;

// Plane bytes row by row, bit 7 the leftmost pixel; planes in B, R, G order.
struct SaverArt {
  uint8_t pose[kPoseCount][kFigurePlanes][kFigureRows][kFigureBytes];
  uint8_t overlay[kFigurePlanes][kOverlayRows][kOverlayBytes];
  uint8_t detail[kDetailCount][kDetailPlanes][kDetailRows][kDetailBytes];
};
static_assert(sizeof(SaverArt::pose[0]) == 1536 && sizeof(SaverArt::detail[0]) == 240);

extern const SaverArt kSaverArt;

// Entries 8 to 15 are not used.
inline constexpr Palette kSaverPalette = {
    {0, 0, 0, 0},    {15, 15, 15, 0}, {0, 8, 13, 0}, {13, 0, 0, 0},
    {15, 12, 11, 0}, {15, 9, 8, 0},   {9, 4, 1, 0},  {6, 3, 0, 0},
};

// One falling figure. position: plane offset of its top-left byte, negative
// or 32000 and more when it stands partly or wholly off the screen. state:
// bit 15 the detail's direction (set: counting down), bit 14 the pose,
// bits 8 to 12 the frame count, bits 0 and 1 the detail index.
struct SaverSprite {
  int16_t position = 0;
  int16_t previous = 0;
  uint16_t state = 0;
};

inline constexpr int kSaverSprites = 6;
// Row * 80 + byte column: -20, 50 (partly above the screen); 60, 12;
// 100, 70; 140, 47; 240, 55; 300, 35.
inline constexpr std::array<SaverSprite, kSaverSprites> kSaverStart = {{
    {-1550, 0, 0x0000},
    {4812, 0, 0x8801},
    {8070, 0, 0x8203},
    {11247, 0, 0x8420},
    {19255, 0, 0x0103},
    {24035, 0, 0x0F02},
}};

}  // namespace lmr
