#include "files/row_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "files/work_image.h"

namespace lmr {
namespace {

struct Pair {
  int y;
  int c;
};

// Cr at even columns, Cb at odd: each colour sits at both, so a swapped
// channel or a C byte taken from the wrong column shows.
TEST(ConvertRowTest, FullColourGivesThePairsOfEachColourInBothByteOrders) {
  struct Colour {
    uint8_t r, g, b;
    Pair even, odd;
  };
  constexpr Colour colours[] = {
      {255, 255, 255, {255, 0}, {255, 0}},
      {255, 0, 0, {76, 89}, {76, -38}},
      {0, 0, 255, {27, -14}, {27, 114}},
      {11, 28, 2, {20, -5}, {20, -9}},  // R 11 with Y 20: floor(-4.5)
      {0, 255, 0, {150, -75}, {150, -75}},
      {0, 0, 0, {0, 0}, {0, 0}},
  };
  constexpr int kWidth = 2 * std::size(colours);
  for (const ByteOrder order : {ByteOrder::kRedFirst, ByteOrder::kBlueFirst}) {
    SCOPED_TRACE(order == ByteOrder::kRedFirst ? "red first" : "blue first");
    uint8_t file[3 * kWidth];
    for (int x = 0; x < kWidth; ++x) {
      const Colour& c = colours[x / 2];
      const bool red = order == ByteOrder::kRedFirst;
      file[3 * x] = red ? c.r : c.b;
      file[3 * x + 1] = c.g;
      file[3 * x + 2] = red ? c.b : c.r;
    }
    RowFormat format;
    format.bits = 24;
    format.order = order;
    format.width = kWidth;
    format.height = 1;
    uint8_t pairs[2 * kWidth] = {};
    ConvertRow(format, PaletteStore{}, file, pairs);
    for (int x = 0; x < kWidth; ++x) {
      const Pair want = x % 2 ? colours[x / 2].odd : colours[x / 2].even;
      EXPECT_EQ(pairs[2 * x], want.y) << "Y at x " << x;
      EXPECT_EQ(static_cast<int8_t>(pairs[2 * x + 1]), want.c) << "C at x " << x;
    }
  }
}

// Rows of every length up to five turns of eight pixels, and the widest,
// of scattered colours: each pixel gives EncodeRgb's Y and its column's C,
// however the row divides between eight-pixel turns and the pairs after.
TEST(ConvertRowTest, FullColourRowsOfEveryLengthGiveEncodeRgbOfEachPixel) {
  struct Case {
    ByteOrder order;
    int red;  // the red byte's place in a pixel
  };
  constexpr Case cases[] = {{ByteOrder::kRedFirst, 0}, {ByteOrder::kBlueFirst, 2}};
  std::vector<uint8_t> file(3 * kMaxImageWidth);
  uint32_t seed = 99;
  for (uint8_t& byte : file) {
    seed = seed * 1664525 + 1013904223;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  std::vector<int> widths;
  for (int w = 1; w <= 40; ++w) widths.push_back(w);
  widths.push_back(kMaxImageWidth);
  for (const Case& c : cases)
    for (const int width : widths) {
      RowFormat format;
      format.bits = 24;
      format.order = c.order;
      format.width = static_cast<uint16_t>(width);
      format.height = 1;
      std::vector<uint8_t> pairs(2 * width + 2, 0xA5);
      ConvertRow(format, PaletteStore{}, file.data(), pairs.data());
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = &file[3 * x];
        const YcColour yc = EncodeRgb(p[c.red], p[1], p[2 - c.red]);
        ASSERT_EQ(pairs[2 * x], yc.y) << "width " << width << " x " << x;
        ASSERT_EQ(static_cast<int8_t>(pairs[2 * x + 1]), ColumnC(yc, x)) << "width " << width;
      }
      ASSERT_EQ(pairs[2 * width], 0xA5) << "written past the row, width " << width;
    }
}

TEST(ConvertPaletteTest, EitherByteOrderGivesYCrCbAndLeavesTheRestAlone) {
  PaletteStore blueFirst, redFirst;
  const uint8_t rgb[3][3] = {{255, 0, 0}, {0, 0, 255}, {11, 28, 2}};
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) {
      redFirst.entry[i][c] = rgb[i][c];
      blueFirst.entry[i][2 - c] = rgb[i][c];
    }
  blueFirst.entry[3][0] = redFirst.entry[3][0] = 200;  // past n: not converted
  ConvertPalette(blueFirst, 3, ByteOrder::kBlueFirst);
  ConvertPalette(redFirst, 3, ByteOrder::kRedFirst);
  constexpr int want[3][3] = {{76, 89, -38}, {27, -14, 114}, {20, -5, -9}};
  for (const PaletteStore* p : {&blueFirst, &redFirst})
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(p->entry[i][0], want[i][0]) << "Y of entry " << i;
      EXPECT_EQ(static_cast<int8_t>(p->entry[i][1]), want[i][1]) << "Cr of entry " << i;
      EXPECT_EQ(static_cast<int8_t>(p->entry[i][2]), want[i][2]) << "Cb of entry " << i;
    }
  EXPECT_EQ(blueFirst.entry[3][0], 200);
  EXPECT_EQ(redFirst.entry[3][0], 200);
}

// Every entry distinct in Y, Cr and Cb, so the index each pixel took shows.
PaletteStore Numbered() {
  PaletteStore p;
  for (int i = 0; i < 256; ++i) {
    p.entry[i][0] = static_cast<uint8_t>(i);
    p.entry[i][1] = static_cast<uint8_t>(100 + i);
    p.entry[i][2] = static_cast<uint8_t>(200 + i);
  }
  return p;
}

TEST(ConvertRowTest, PaletteRowsTakeCrAtEvenAndCbAtOddColumns) {
  struct Case {
    const char* what;
    uint8_t bits;
    uint8_t file[4];
    int index[5];  // of the five pixels
  };
  constexpr Case cases[] = {
      // The fifth pixel is the high half of the third byte; the low half is padding.
      {"4 bits", 4, {0x12, 0x34, 0x5F, 0xEE}, {1, 2, 3, 4, 5}},
      {"4 bits, halves apart", 4, {0xA0, 0x0B, 0xC7, 0x00}, {10, 0, 0, 11, 12}},
      {"8 bits", 8, {0x00, 0xFF, 0x80, 0x07}, {0, 255, 128, 7, 0}},
  };
  const PaletteStore palette = Numbered();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t file[8] = {};
    std::copy(std::begin(c.file), std::end(c.file), file);
    RowFormat format;
    format.bits = c.bits;
    format.width = 5;
    format.height = 1;
    uint8_t pairs[10] = {};
    ConvertRow(format, palette, file, pairs);
    for (int x = 0; x < 5; ++x) {
      const uint8_t* e = palette.entry[c.index[x]];
      EXPECT_EQ(pairs[2 * x], e[0]) << "Y at x " << x;
      EXPECT_EQ(pairs[2 * x + 1], x % 2 ? e[2] : e[1]) << "C at x " << x;
    }
  }
}

}  // namespace
}  // namespace lmr
