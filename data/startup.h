// Texts and colours the entry needs: the two command-line messages, kept as
// the Shift-JIS bytes the text screen expects, and the three palettes.
#pragma once
#include "data/palette.h"

namespace lmr {
// clang-format off

// "LMR.DOCの2章及び3.1節を読んでから実行して下さい。" / "  --> LMR X:[RET]  (Xはワーク用ドライブ名)"
inline constexpr char kUsageText[] =
    "LMR.DOC\x82""\xCC""2\x8F""\xCD""\x8B""y\x82""\xD1""3.1\x90""\xDF""\x82""\xF0""\x93""\xC7""\x82""\xF1""\x82""\xC5""\x82""\xA9""\x82""\xE7""\x8E""\xC0""\x8D""s\x82""\xB5""\x82""\xC4""\x89""\xBA""\x82""\xB3""\x82""\xA2""\x81""B" "\r\n"
    "  --> LMR X:[RET]  (X\x82""\xCD""\x83""\x8F""\x81""[\x83""N\x97""p\x83""h\x83""\x89""\x83""C\x83""u\x96""\xBC"")" "\r\n$";
// "オプションのドライブ名が違います。"
inline constexpr char kDriveMessage[] = "\x83""I\x83""v\x83""V\x83""\x87""\x83""\x93""\x82""\xCC""\x83""h\x83""\x89""\x83""C\x83""u\x96""\xBC""\x82""\xAA""\x88""\xE1""\x82""\xA2""\x82""\xDC""\x82""\xB7""\x81""B" "\r\n$";

inline constexpr Palette kGreyPalette = {
    {0, 0, 0, 0},    {1, 1, 1, 0},    {2, 2, 2, 0},    {3, 3, 3, 0},
    {4, 4, 4, 0},    {5, 5, 5, 0},    {6, 6, 6, 0},    {7, 7, 7, 0},
    {8, 8, 8, 0},    {9, 9, 9, 0},    {10, 10, 10, 0}, {11, 11, 11, 0},
    {12, 12, 12, 0}, {13, 13, 13, 0}, {14, 14, 14, 0}, {5, 12, 14, 0},
};

// Entry 15's red is never set by the original; it is left 0, so 15 is black
// here and the pointer shows black on a white mask.
inline constexpr Palette kAlternativePalette = {
    {15, 15, 15, 0}, {15, 15, 15, 0}, {15, 15, 0, 0},  {15, 15, 0, 0},
    {0, 15, 15, 0},  {0, 15, 15, 0},  {0, 15, 0, 0},   {0, 15, 0, 0},
    {15, 0, 15, 0},  {15, 0, 15, 0},  {15, 0, 0, 0},   {15, 0, 0, 0},
    {0, 0, 15, 0},   {0, 0, 15, 0},   {0, 0, 0, 0},    {0, 0, 0, 0},
};

// clang-format on
}  // namespace lmr
