// 8-bit indexed PNG pictures of the screen: the headless `shot`, the
// window's screenshot key and the tests' golden pictures.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/machine.h"

namespace lmr {

// `pixels` holds w * h palette indices, row by row; `rgb` holds n entries
// (1..256) of 8-bit red, green, blue.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int w, int h,
                     const uint8_t (*rgb)[3], int n);

// Reads an indexed PNG of any bit depth, as indices widened to bytes. False
// for a missing file, a damaged one or one without a palette.
bool ReadIndexedPng(const std::string& path, std::vector<uint8_t>& pixels, int& w, int& h,
                    std::vector<std::array<uint8_t, 3>>& palette);

// The colour numbers (B + 2R + 4G + 8I) of a page, kScreenWidth x
// kScreenHeight bytes.
void PageIndices(Machine& m, int page, uint8_t* out);
// 4-bit components x 17.
void WidenPalette(const uint8_t (*palette4)[3], uint8_t (*rgb)[3], int n = 16);
// A page as a 640 x 400 picture with the 16-entry palette `palette4`
// (r, g, b, 0..15 each).
bool WritePagePng(const std::string& path, Machine& m, int page, const uint8_t (*palette4)[3]);

}  // namespace lmr
