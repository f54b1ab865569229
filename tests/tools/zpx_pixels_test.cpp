// zpx's way between R, G, B and the work image's pairs, against an oracle
// made by running every colour through the program's own encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdlib>
#include <memory>
#include <vector>

#include "files/work_image.h"
#include "tools/zpx/pixels.h"

namespace lmr::zpx {
namespace {

// Which (Y, C) pairs some colour makes, at an even column (C = Cr) and at
// an odd one (C = Cb), and which (Y, Cr, Cb), from all 16.7 million colours.
struct Makeable {
  std::bitset<256 * 256> even, odd;
  std::vector<YcColour> triples;
  Makeable() {
    auto made = std::make_unique<std::bitset<256 * 256 * 256>>();
    for (int r = 0; r < 256; ++r)
      for (int g = 0; g < 256; ++g)
        for (int b = 0; b < 256; ++b) {
          const YcColour c = EncodeRgb(uint8_t(r), uint8_t(g), uint8_t(b));
          even.set(c.y * 256 + (c.cr + 128));
          odd.set(c.y * 256 + (c.cb + 128));
          const size_t at = (c.y * 256u + (c.cr + 128)) * 256u + (c.cb + 128);
          if (!made->test(at)) triples.push_back(c);
          made->set(at);
        }
  }
  bool Has(int y, int c, bool oddColumn) const {
    return (oddColumn ? odd : even).test(y * 256 + (c + 128));
  }
};

const Makeable& Pairs() {
  static const auto* pairs = new Makeable;
  return *pairs;
}

// Every pair a colour makes comes back exactly from the colour PairToRgb
// gives, whatever the partner's difference; and only those do.
TEST(PairToRgb, EveryPairAColourMakesComesBackExactly) {
  constexpr int kOthers[] = {-128, -40, 0, 3, 127};
  int makeable = 0;
  for (int odd = 0; odd < 2; ++odd)
    for (int y = 0; y < 256; ++y)
      for (int c = -128; c < 128; ++c)
        for (const int other : kOthers) {
          const Rgb rgb = PairToRgb(uint8_t(y), int8_t(c), int8_t(other), odd != 0);
          const YcColour back = EncodeRgb(rgb.r, rgb.g, rgb.b);
          const bool exact = back.y == y && ColumnC(back, odd) == c;
          ASSERT_EQ(exact, Pairs().Has(y, c, odd != 0))
              << "y " << y << " c " << c << " other " << other << (odd ? " odd" : " even");
          makeable += exact && other == 0;
        }
  EXPECT_GT(makeable, 0);
}

// Where the partner's difference can be kept too, it is: a BMP's group of
// two pixels of one colour comes out as that colour's pair exactly.
TEST(PairToRgb, AGroupOfOneColourKeepsBothDifferences) {
  constexpr Rgb kColours[] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                              {0, 0, 255}, {191, 191, 0},   {12, 200, 77}, {128, 64, 250}};
  for (const Rgb& c : kColours) {
    const YcColour yc = EncodeRgb(c.r, c.g, c.b);
    for (const bool odd : {false, true}) {
      const Rgb back = PairToRgb(yc.y, odd ? yc.cb : yc.cr, odd ? yc.cr : yc.cb, odd);
      const YcColour again = EncodeRgb(back.r, back.g, back.b);
      EXPECT_EQ(again.y, yc.y);
      EXPECT_EQ(again.cr, yc.cr) << int(c.r) << "," << int(c.g) << "," << int(c.b);
      EXPECT_EQ(again.cb, yc.cb) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
  }
}

// A pair no colour makes gets the colour whose pair is nearest: as near as
// the nearest of all the pairs colours make, by the same order (the larger
// of the Y and own C differences, how many of them differ, their sum, the
// partner's difference), found here by looking at every one.
TEST(PairToRgb, APairNoColourMakesGetsTheNearestPair) {
  struct Case {
    uint8_t y;
    int8_t own, other;
    bool odd;
    int worst;  // the larger of the Y and own C differences
  };
  constexpr Case cases[] = {
      // A JPEG's, at the test card's red bar: R = Y + 2 Cr would be 321,
      // and each step back in both Y and Cr takes off 3, so 22 steps.
      {209, 56, 10, false, 22},
      // Its blue-green edge: R would be below 0, and with R at 0 Y is at
      // most 178.
      {175, -102, 30, false, 13},
      {255, 127, 0, false, -1},
      {10, -100, 20, true, -1},
      {0, -128, 127, true, -1},
      {128, 100, -100, true, -1},
  };
  struct Key {
    int worst, changed, sum, other;
    auto operator<=>(const Key&) const = default;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.y) << " " << int(c.own) << " " << int(c.other)
                                    << (c.odd ? " odd" : " even"));
    ASSERT_FALSE(Pairs().Has(c.y, c.own, c.odd));
    const auto keyOf = [&](const YcColour& back) {
      const int dy = std::abs(back.y - c.y);
      const int dOwn = std::abs((c.odd ? back.cb : back.cr) - c.own);
      const int dOther = std::abs((c.odd ? back.cr : back.cb) - c.other);
      return Key{std::max(dy, dOwn), (dy != 0) + (dOwn != 0), dy + dOwn, dOther};
    };
    Key best{999, 9, 999, 999};
    for (const YcColour& t : Pairs().triples) best = std::min(best, keyOf(t));
    const Rgb rgb = PairToRgb(c.y, c.own, c.other, c.odd);
    const Key got = keyOf(EncodeRgb(rgb.r, rgb.g, rgb.b));
    EXPECT_EQ(got, best) << "worst " << got.worst << " of " << best.worst << ", other " << got.other
                         << " of " << best.other;
    if (c.worst >= 0) {
      EXPECT_EQ(got.worst, c.worst);
    }
  }
}

// Decoding shares each group's Cr and Cb; a last pixel without a partner
// takes 0 for the other difference.
TEST(DecodePicture, GroupsShareTheirDifferencesAndRoundTrip) {
  RgbPicture rgb;
  rgb.width = 5;
  rgb.height = 2;
  rgb.pixels = {255, 0, 0, 0,   0,   255, 10,  200, 30, 200, 200, 200, 90, 40, 160,
                0,   0, 0, 255, 255, 255, 250, 128, 0,  0,   128, 250, 60, 60, 60};
  const PairPicture pairs = EncodePicture(rgb);
  ASSERT_EQ(pairs.pairs.size(), 20u);
  const RgbPicture back = DecodePicture(pairs);
  ASSERT_EQ(back.width, 5);
  ASSERT_EQ(back.height, 2);
  EXPECT_EQ(EncodePicture(back).pairs, pairs.pairs);
  // Pixel 1 of row 0: its own Cb (blue's) with Cr of pixel 0 (red's).
  const YcColour red = EncodeRgb(255, 0, 0), blue = EncodeRgb(0, 0, 255);
  const Rgb want = PairToRgb(blue.y, blue.cb, red.cr, true);
  EXPECT_EQ(back.pixels[3], want.r);
  EXPECT_EQ(back.pixels[4], want.g);
  EXPECT_EQ(back.pixels[5], want.b);
  // Pixel 4, alone in its group.
  const YcColour last = EncodeRgb(90, 40, 160);
  const Rgb alone = PairToRgb(last.y, last.cr, 0, false);
  EXPECT_EQ(back.pixels[12], alone.r);
  EXPECT_EQ(back.pixels[13], alone.g);
  EXPECT_EQ(back.pixels[14], alone.b);
}

// The area average: each output pixel the mean of what it covers.
TEST(FitWidth, AnAreaAverageToTheWidthKeepingTheShape) {
  struct Case {
    int width, height, to;
    int outWidth, outHeight;
  };
  constexpr Case cases[] = {
      {1600, 40, 999, 999, 25},                               // 24.975 rows round to 25
      {1000, 1, 999, 999, 1},   {4000, 3000, 999, 999, 749},  // 749.25
      {999, 10, 999, 999, 10},                                // not wider: as it is
      {3000, 1, 999, 999, 1},                                 // never less than one row
  };
  for (const Case& c : cases) {
    RgbPicture picture;
    picture.width = c.width;
    picture.height = c.height;
    picture.pixels.assign(static_cast<size_t>(3) * c.width * c.height, 77);
    const RgbPicture fitted = FitWidth(picture, c.to);
    EXPECT_EQ(fitted.width, c.outWidth) << c.width << "x" << c.height;
    EXPECT_EQ(fitted.height, c.outHeight) << c.width << "x" << c.height;
    for (const uint8_t v : fitted.pixels) ASSERT_EQ(v, 77) << "a flat picture stays flat";
  }
  // Halving 2 x 2 blocks: the mean of the four, per channel.
  RgbPicture blocks;
  blocks.width = 2000;
  blocks.height = 2;
  blocks.pixels.resize(3 * 2000 * 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2000; ++x) {
      uint8_t* p = &blocks.pixels[3 * (2000 * y + x)];
      p[0] = static_cast<uint8_t>((x + y) % 2 ? 200 : 100);  // mean 150
      p[1] = static_cast<uint8_t>(y == 0 ? 0 : 255);         // mean 127.5, rounds to 128
      p[2] = static_cast<uint8_t>(x % 2 ? 9 : 0);            // mean 4.5, rounds to 5
    }
  const RgbPicture half = FitWidth(blocks, 1000);
  ASSERT_EQ(half.width, 1000);
  ASSERT_EQ(half.height, 1);
  EXPECT_EQ(half.pixels[0], 150);
  EXPECT_EQ(half.pixels[1], 128);
  EXPECT_EQ(half.pixels[2], 5);
}

TEST(FitInside, TheLongerSideToTheSize) {
  RgbPicture tall;
  tall.width = 200;
  tall.height = 500;
  tall.pixels.assign(3 * 200 * 500, 1);
  const RgbPicture t = FitInside(tall, 128);
  EXPECT_EQ(t.width, 51);  // 51.2
  EXPECT_EQ(t.height, 128);
  const RgbPicture same = FitInside(tall, 500);
  EXPECT_EQ(same.width, 200);
}

}  // namespace
}  // namespace lmr::zpx
