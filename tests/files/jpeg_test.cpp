#include "files/jpeg/jpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/jpeg_tables.h"
#include "files/jpeg/jpeg_block.h"
#include "files/jpeg/jpeg_header.h"
#include "files/jpeg/jpeg_progressive.h"
#include "files/jpeg/jpeg_scan.h"
#include "files/messages.h"
#include "tests/files/jpeg_fixture.h"
#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "ui/dialog.h"

namespace lmr {
namespace {

using namespace jpegtest;

// Code words follow from the lists (T.81 C.2): consecutive numbers within
// a length, doubled when the length grows.
TEST(JpegTables, HuffmanRowsAreTheStandardTables) {
  for (const StandardList& list : StandardLists()) {
    SCOPED_TRACE(list.name);
    ASSERT_EQ(list.symbols.size(), static_cast<size_t>(list.rowCount));
    int code = 0;
    size_t next = 0;
    for (int length = 1; length <= 16; ++length) {
      for (int i = 0; i < list.counts[length - 1]; ++i, ++code, ++next) {
        const uint8_t symbol = list.symbols[next];
        const HuffmanCode* row =
            std::find_if(list.rows, list.rows + list.rowCount,
                         [&](const HuffmanCode& r) { return r.symbol == symbol; });
        ASSERT_NE(row, list.rows + list.rowCount) << "symbol " << +symbol;
        EXPECT_EQ(row->length, length) << "symbol " << +symbol;
        EXPECT_EQ(row->code, code) << "symbol " << +symbol;
      }
      code <<= 1;
    }
  }
}

TEST(JpegTables, ZigzagWalksTheAntiDiagonalsTurningAtTheEdges) {
  std::vector<int> walk;
  for (int d = 0; d < 15; ++d) {
    std::vector<int> diagonal;
    for (int v = 0; v < 8; ++v)
      if (d - v >= 0 && d - v < 8) diagonal.push_back(8 * v + (d - v));  // v growing: down-left
    if (d % 2 == 0) std::reverse(diagonal.begin(), diagonal.end());      // even ones go up-right
    walk.insert(walk.end(), diagonal.begin(), diagonal.end());
  }
  ASSERT_EQ(walk.size(), 64u);
  for (int k = 0; k < 64; ++k) EXPECT_EQ(kZigzag[k], walk[k]) << "k " << k;
}

TEST(JpegTables, CosineWeightsAreRoundedScaledCosines) {
  const double pi = std::acos(-1.0);
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(kCosine[n][0], 181);
    for (int k = 1; k < 8; ++k)
      EXPECT_EQ(kCosine[n][k], std::lround(256 * std::cos((2 * n + 1) * k * pi / 16)))
          << n << " " << k;
  }
}

// --- Blocks -----------------------------------------------------------------

// The transform as defined: eight products per output, the vertical pass
// first unless told otherwise, each rounding in 16 bits.
int16_t Round16(int32_t s) {
  const int16_t t = static_cast<int16_t>(s >> 8);
  return static_cast<int16_t>(static_cast<int16_t>(t + 1) >> 1);
}

Block ReferenceIdct(const Block& in, bool verticalFirst = true) {
  auto pass = [](const Block& x, bool vertical) {
    Block out{};
    for (int line = 0; line < 8; ++line)
      for (int n = 0; n < 8; ++n) {
        int32_t s = 0;
        for (int k = 0; k < 8; ++k) s += kCosine[n][k] * x[vertical ? 8 * k + line : 8 * line + k];
        out[vertical ? 8 * n + line : 8 * line + n] = Round16(s);
      }
    return out;
  };
  return pass(pass(in, verticalFirst), !verticalFirst);
}

Block Idct(const Block& in) {
  Block out{};
  InverseDct(in.data(), out.data());
  return out;
}

TEST(JpegBlock, InverseDctOfSingleCoefficients) {
  struct Case {
    const char* what;
    int at;  // 8 * v + u
    int16_t value;
    int16_t row[8];  // every row of the result, or every column if `columns`
    bool columns;
  };
  constexpr Case cases[] = {
      {"DC 1016", 0, 1016, {127, 127, 127, 127, 127, 127, 127, 127}, false},
      {"DC 128", 0, 128, {16, 16, 16, 16, 16, 16, 16, 16}, false},
      {"100 at v 0, u 1", 1, 100, {17, 15, 10, 3, -3, -10, -15, -17}, false},
      // Turned, it rounds otherwise: the vertical pass comes first.
      {"100 at v 1, u 0", 8, 100, {17, 15, 10, 4, -4, -10, -15, -17}, true},
      {"-100 at v 0, u 1", 1, -100, {-17, -15, -10, -3, 3, 10, 15, 17}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Block in{};
    in[c.at] = c.value;
    const Block out = Idct(in);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(out[8 * y + x], c.row[c.columns ? y : x]) << "y " << y << " x " << x;
  }
}

TEST(JpegBlock, FlatBlockIsTheTransformOfItsDc) {
  for (int dc = -2048 * 16; dc < 2048 * 16; dc += 37) {
    Block in{};
    in[0] = static_cast<int16_t>(dc);
    Block flat{};
    FlatBlock(in[0], flat.data());
    ASSERT_EQ(flat, ReferenceIdct(in)) << dc;
  }
}

// Blocks of every kind: sparse and full, small and at the 16-bit limits,
// where the sums pass 16 bits and the rounding wraps.
TEST(JpegBlock, InverseDctEqualsTheEightProductDefinition) {
  std::mt19937 random(6);
  bool orderShowed = false;
  for (int i = 0; i < 20000; ++i) {
    Block in{};
    const int filled = 1 + static_cast<int>(random() % 64);
    const int range = (i % 4 == 0) ? 32768 : (i % 4 == 1 ? 2048 : (i % 4 == 2 ? 256 : 16));
    for (int k = 0; k < filled; ++k)
      in[kZigzag[k]] = static_cast<int16_t>(static_cast<int>(random() % (2 * range)) - range);
    const Block ours = Idct(in);
    ASSERT_EQ(ours, ReferenceIdct(in)) << "block " << i;
    Block portable{};
    InverseDctPortable(in.data(), portable.data());
    ASSERT_EQ(portable, ours) << "block " << i;
    orderShowed |= ours != ReferenceIdct(in, false);
  }
  EXPECT_TRUE(orderShowed) << "the blocks never told the two orders apart";
}

// Two blocks at once, through the processor's AVX2 where it has it and the
// choice the decoder makes: each block gets its own transform, whatever its
// partner holds.
TEST(JpegBlock, PairedTransformGivesEachBlockTheDefinition) {
  struct Path {
    const char* what;
    bool (*run)(const Block&, const Block&, Block&, Block&);
  };
  constexpr Path paths[] = {
      {"AVX2",
       [](const Block& a, const Block& b, Block& sa, Block& sb) {
         return InverseDctPairAvx2(a.data(), b.data(), sa.data(), sb.data());
       }},
      {"chosen",
       [](const Block& a, const Block& b, Block& sa, Block& sb) {
         InverseDctPair(a.data(), b.data(), sa.data(), sb.data());
         return true;
       }},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.what);
    std::mt19937 random(7);
    Block previous{};
    for (int i = 0; i < 20000; ++i) {
      Block in{};
      const int filled = 1 + static_cast<int>(random() % 64);
      const int range = (i % 4 == 0) ? 32768 : (i % 4 == 1 ? 2048 : (i % 4 == 2 ? 256 : 16));
      for (int k = 0; k < filled; ++k)
        in[kZigzag[k]] = static_cast<int16_t>(static_cast<int>(random() % (2 * range)) - range);
      Block first{}, second{};
      if (!path.run(previous, in, first, second)) {
        std::printf("no AVX2 here: the %s path is not run\n", path.what);
        break;
      }
      ASSERT_EQ(first, ReferenceIdct(previous)) << "block " << i - 1;
      ASSERT_EQ(second, ReferenceIdct(in)) << "block " << i;
      previous = in;
    }
  }
}

// The refinement of progressive scans finds a block's coefficients by the
// vector mask; it must name every position the plain walk names, values at
// the limits and single coefficients at each place included.
TEST(JpegProgressive, NonZeroMaskAgreesWithThePlainWalk) {
  std::vector<Block> blocks(1);
  for (int n = 0; n < 64; ++n)
    for (const int16_t v :
         {int16_t{1}, int16_t{-1}, int16_t{256}, int16_t{-32768}, int16_t{32767}}) {
      Block one{};
      one[n] = v;
      blocks.push_back(one);
    }
  std::mt19937 random(11);
  for (int i = 0; i < 5000; ++i) {
    Block b{};
    for (int16_t& v : b)
      if (random() % 4 == 0) v = static_cast<int16_t>(random());
    blocks.push_back(b);
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    uint64_t expected = 0;
    for (int k = 0; k < 64; ++k)
      if (blocks[i][kZigzag[k]] != 0) expected |= uint64_t{1} << k;
    ASSERT_EQ(NonZeroMaskPlain(blocks[i].data()), expected) << "block " << i;
    ASSERT_EQ(NonZeroMask(blocks[i].data()), expected) << "block " << i;
  }
}

TEST(JpegBlock, DequantiseKeepsTheLow16BitsAndLeavesZeros) {
  struct Case {
    int16_t coefficient;
    uint16_t quant;
    int16_t result;
  };
  constexpr Case cases[] = {
      {0, 255, 0},         {1, 0, 0},          {-3, 255, -765}, {1000, 100, -31072},
      {-1000, 100, 31072}, {2047, 382, -4478}, {1, 382, 382},   {-32768, 1, -32768},
  };
  for (const Case& c : cases) {
    uint16_t table[64];
    int16_t block[64];
    for (int i = 0; i < 64; ++i) {
      table[i] = c.quant;
      block[i] = (i % 3 == 0) ? c.coefficient : 0;
    }
    Dequantise(block, table);
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(block[i], i % 3 == 0 ? c.result : 0) << c.coefficient << " x " << c.quant;
  }
}

TEST(JpegBlock, ChrominanceQuantisationIsThreeHalves) {
  struct Case {
    uint8_t file;
    uint16_t used;
  };
  constexpr Case cases[] = {{1, 1}, {2, 3}, {3, 4}, {17, 25}, {127, 190}, {128, 192}, {255, 382}};
  for (const Case& c : cases) EXPECT_EQ(ScaledChrominance(c.file), c.used) << +c.file;
}

// Sample blocks whose every value differs, so a wrong block, row, column
// or channel shows.
McuSamples DistinctSamples() {
  McuSamples mcu{};
  for (int b = 0; b < 4; ++b)
    for (int i = 0; i < 64; ++i) mcu.luma[b][i] = static_cast<int16_t>(-120 + 60 * b + i % 60);
  for (int i = 0; i < 64; ++i) {
    mcu.cr[i] = static_cast<int16_t>(2 * i + 1);
    mcu.cb[i] = static_cast<int16_t>(-2 * i - 4);
  }
  return mcu;
}

int LumaOf(int sample) { return std::clamp(sample + 128, 0, 255); }
int ChromaOf(int sample) { return std::clamp(sample >> 1, -127, 127); }

TEST(JpegBlock, AssembleMcuPlacesEachBlockAndItsChromaSamples) {
  struct Case {
    int h, v;
  };
  constexpr Case cases[] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {4, 1}};
  const McuSamples mcu = DistinctSamples();
  constexpr int kLeft = 48;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << " x " << c.v);
    std::vector<uint8_t> strip(kStripBytes, 0xA5);
    AssembleMcu(strip.data(), kLeft, c.h, c.v, 999, mcu);
    for (int b = 0; b < c.h * c.v; ++b) {
      const int bx = 8 * (b % c.h), by = 8 * (b / c.h);  // the block's place in the MCU
      for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col) {
          const int x = kLeft + bx + col;
          // The chroma sample that covers the pixel.
          const int chroma = 8 * ((by + r) / c.v) + (bx + col) / c.h;
          const int sample = (x % 2 == 0) ? mcu.cr[chroma] : mcu.cb[chroma];
          const uint8_t* pair = &strip[static_cast<size_t>(2 * ((by + r) * 999 + x))];
          ASSERT_EQ(pair[0], LumaOf(mcu.luma[b][8 * r + col]))
              << "block " << b << " r " << r << " c " << col;
          ASSERT_EQ(static_cast<int8_t>(pair[1]), ChromaOf(sample))
              << "block " << b << " r " << r << " c " << col;
        }
    }
    // Nothing beside the MCU.
    for (int r = 0; r < kStripRows; ++r)
      for (int x = 0; x < 999; ++x) {
        const bool inside = r < 8 * c.v && x >= kLeft && x < kLeft + 8 * c.h;
        if (inside) continue;
        ASSERT_EQ(strip[static_cast<size_t>(2 * (r * 999 + x))], 0xA5) << r << " " << x;
      }
  }
}

// A grey block: Y as for colour, C 0, nothing past the width.
TEST(JpegBlock, AssembleGreyGivesYAndNoColour) {
  struct Case {
    int left, width;
  };
  constexpr Case cases[] = {{0, 8}, {992, 999}, {16, 21}};
  const McuSamples mcu = DistinctSamples();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.left << " of " << c.width);
    std::vector<uint8_t> strip(kStripBytes, 0xA5);
    AssembleGrey(strip.data(), c.left, c.width, mcu.luma[3]);
    for (int r = 0; r < kStripRows; ++r)
      for (int x = 0; x < c.width; ++x) {
        const uint8_t* pair = &strip[static_cast<size_t>(2 * (r * c.width + x))];
        if (r < 8 && x >= c.left && x < c.left + 8) {
          ASSERT_EQ(pair[0], LumaOf(mcu.luma[3][8 * r + x - c.left])) << r << " " << x;
          ASSERT_EQ(pair[1], 0) << r << " " << x;
        } else {
          ASSERT_EQ(pair[0], 0xA5) << r << " " << x;
        }
      }
  }
}

TEST(JpegBlock, AssembleMcuLimitsYAndC) {
  struct Case {
    int16_t sample;
    int y;  // as luminance
    int c;  // as chrominance
  };
  constexpr Case cases[] = {
      {254, 255, 127}, {260, 255, 127}, {-254, 0, -127},   {-256, 0, -127},
      {-255, 0, -127}, {127, 255, 63},  {-128, 0, -64},    {-129, 0, -65},
      {0, 128, 0},     {-1, 127, -1},   {32767, 255, 127}, {-32768, 0, -127},
  };
  for (const Case& c : cases) {
    McuSamples mcu{};
    for (int i = 0; i < 64; ++i) {
      mcu.luma[0][i] = c.sample;
      mcu.cr[i] = c.sample;
      mcu.cb[i] = c.sample;
    }
    std::vector<uint8_t> strip(kStripBytes, 0);
    AssembleMcu(strip.data(), 0, 1, 1, 8, mcu);
    EXPECT_EQ(strip[0], c.y) << c.sample;
    EXPECT_EQ(static_cast<int8_t>(strip[1]), c.c) << c.sample;
    EXPECT_EQ(static_cast<int8_t>(strip[3]), c.c) << c.sample;
  }
}

// The last MCU column of a 999-pixel picture keeps its pixels past the
// width out of the strip, so they cannot reach the next strip row, which
// begins right after the width.
TEST(JpegBlock, AssembleMcuDropsColumnsPastTheWidth) {
  struct Case {
    int h, v, left, width;
  };
  constexpr Case cases[] = {{2, 2, 992, 999}, {2, 1, 992, 999}, {1, 1, 992, 999}, {1, 2, 992, 999},
                            {4, 1, 992, 999}, {4, 1, 960, 970}, {2, 2, 0, 5}};
  const McuSamples mcu = DistinctSamples();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << " x " << c.v << " at " << c.left);
    std::vector<uint8_t> strip(kStripBytes + 64, 0xA5);
    AssembleMcu(strip.data(), c.left, c.h, c.v, c.width, mcu);
    for (size_t at = 0; at < strip.size(); ++at) {
      const int r = static_cast<int>(at) / (2 * c.width);
      const int x = static_cast<int>(at) % (2 * c.width) / 2;
      const bool written = r < 8 * c.v && x >= c.left && x < c.left + 8 * c.h;
      if (!written) {
        ASSERT_EQ(strip[at], 0xA5) << "row " << r << " x " << x;
      }
    }
  }
}

struct Comparison {
  int equal = 0;
  int above = 0;  // ours one or more above the reference
  int below = 0;
  int worst = 0;
};

Comparison CompareY(const Bytes& image, const Grey& ref) {
  Comparison c;
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) {
      const int ours = image[static_cast<size_t>(y * 2 * ref.width + 2 * x)];
      const int d = ours - ref.pixels[static_cast<size_t>(y * ref.width + x)];
      c.equal += d == 0;
      c.above += d > 0;
      c.below += d < 0;
      c.worst = std::max(c.worst, std::abs(d));
    }
  return c;
}

// The exact arithmetic rounds otherwise than that decoder: most pixels
// equal, the rest one apart, as often above as below.
TEST_F(JpegFile, LuminanceAgreesWithAnIndependentDecoder) {
  struct Case {
    const char* jpeg;
    const char* reference;
  };
  constexpr Case cases[] = {
      {"rose_444.jpg", "rose_444.pgm"},       {"rose_422.jpg", "rose_422.pgm"},
      {"rose_420.jpg", "rose_420.pgm"},       {"shapes_420.jpg", "shapes_420.pgm"},
      {"wide999_422.jpg", "wide999_422.pgm"}, {"rose_440.jpg", "rose_440.pgm"},
      {"rose_411.jpg", "rose_411.pgm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jpeg);
    Open(Fixture(c.jpeg));
    ASSERT_TRUE(Accepted());
    const Grey ref = ReadPgm(c.reference);
    EXPECT_EQ(s.image.width, ref.width);
    EXPECT_EQ(s.image.height, ref.height);
    EXPECT_EQ(s.image.rowLength, 2 * ref.width);
    const Comparison cmp = CompareY(WorkImage(), ref);
    const int pixels = ref.width * ref.height;
    const int apart = cmp.above + cmp.below;
    EXPECT_LE(cmp.worst, 1);
    EXPECT_GE(cmp.equal, pixels * 7 / 10);
    EXPECT_GE(cmp.above, apart / 4) << "biased low";
    EXPECT_GE(cmp.below, apart / 4) << "biased high";
  }
}

// The last MCU row goes to the file whole; the recorded height is the
// picture's.
TEST_F(JpegFile, WritesWholeMcuRowsAndRecordsTheSize) {
  struct Case {
    const char* jpeg;
    int width, height, rowsWritten;
  };
  constexpr Case cases[] = {
      {"rose_444.jpg", 70, 46, 48},   {"rose_422.jpg", 70, 46, 48},    {"rose_420.jpg", 70, 46, 48},
      {"wide999_422.jpg", 999, 8, 8}, {"patches_420.jpg", 32, 32, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jpeg);
    LoadOldPicture();
    Open(Fixture(c.jpeg));
    ASSERT_TRUE(Accepted());
    EXPECT_FALSE(m.seen) << "no message for a good file";
    EXPECT_EQ(s.image.width, c.width);
    EXPECT_EQ(s.image.height, c.height);
    EXPECT_EQ(s.image.rowLength, 2 * c.width);
    EXPECT_EQ(s.image.previousWidth, 7) << "Open records the previous size, not the reader";
    EXPECT_EQ(WorkImage().size(), static_cast<size_t>(c.rowsWritten * 2 * c.width));
    EXPECT_FALSE(dos.Exists(kIncoming));
    EXPECT_EQ(dos.OpenHandles(), 0);
    ExpectBarCleared();
  }
}

// Quantisation tables in one segment or two, Huffman tables in any order
// and grouping, APPn and COM segments with marker-like content, fill bytes,
// and SOF1 with 8-bit samples: all decode to the same rows.
TEST_F(JpegFile, SegmentLayoutsDecodeAlike) {
  Open(Fixture("rose_420.jpg"));
  ASSERT_TRUE(Accepted());
  const Bytes reference = WorkImage();
  Bytes sof1 = Fixture("rose_420.jpg");
  sof1[MarkerAt(sof1, 0xC0) + 1] = 0xC1;
  Bytes noRestarts = Fixture("rose_420.jpg");
  const Bytes dri = {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x00};
  noRestarts.insert(noRestarts.begin() + static_cast<long>(MarkerAt(noRestarts, 0xDA)), dri.begin(),
                    dri.end());
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"one DQT of length 132", Fixture("dqt_one_segment.jpg")},
      {"one DHT, luminance AC first", Fixture("dht_ac_first.jpg")},
      {"DHT segments, DC table 1 first", Fixture("dht_dc1_first.jpg")},
      {"APPn, COM and fill bytes", Fixture("segments.jpg")},
      {"SOF1", sof1},
      {"a restart interval of 0", noRestarts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dos.Delete(kWork);
    Open(c.file);
    ASSERT_TRUE(Accepted());
    EXPECT_EQ(WorkImage(), reference);
  }
}

// Patches of pure colour: each pair's C byte holds about three quarters of
// the JPEG colour difference, Cr at even columns and Cb at odd ones. The
// three tables differ (Y 4, Cb 6, Cr 10), so a table used for the wrong
// component or a missing 3/2 shows.
TEST_F(JpegFile, ColourDifferencesGoToTheirColumns) {
  struct Patch {
    int x, y;
    double r, g, b;
  };
  constexpr Patch patches[] = {
      {0, 0, 254, 0, 0}, {16, 0, 0, 255, 1}, {0, 16, 0, 0, 254}, {16, 16, 255, 255, 0}};
  for (const char* name :
       {"patches_420.jpg", "patches_444.jpg", "patches_440.jpg", "patches_411.jpg"}) {
    SCOPED_TRACE(name);
    Open(Fixture(name));
    ASSERT_TRUE(Accepted());
    const Bytes image = WorkImage();
    for (const Patch& p : patches) {
      const double y = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
      const double cr = 0.713 * (p.r - y);
      const double cb = 0.564 * (p.b - y);
      for (int row = p.y + 2; row < p.y + 14; ++row)
        for (int col = p.x + 2; col < p.x + 14; ++col) {
          const uint8_t* pair = &image[static_cast<size_t>(row * 64 + 2 * col)];
          const double want = 0.75 * (col % 2 == 0 ? cr : cb);
          ASSERT_NEAR(static_cast<int8_t>(pair[1]), want, 2.5) << "row " << row << " col " << col;
          ASSERT_NEAR(pair[0], y, 2.5) << "row " << row << " col " << col;
        }
    }
  }
}

TEST_F(JpegFile, RefusesWhatItCannotDecodeBeforeWritingAPixel) {
  using enum Refusal;
  Bytes notJpeg = {'B', 'M', 0, 0, 0, 0};
  Bytes noScan = Fixture("rose_420.jpg");
  noScan.resize(MarkerAt(noScan, 0xDA));
  Bytes noScanEoi = noScan;
  noScanEoi.insert(noScanEoi.end(), {0xFF, 0xD9});
  Bytes zeroHeight = Fixture("rose_420.jpg");
  zeroHeight[MarkerAt(zeroHeight, 0xC0) + 5] = 0;
  zeroHeight[MarkerAt(zeroHeight, 0xC0) + 6] = 0;
  Bytes twoInScan = Fixture("rose_420.jpg");
  twoInScan[MarkerAt(twoInScan, 0xDA) + 4] = 2;
  Bytes partialSpectrum = Fixture("rose_420.jpg");
  partialSpectrum[AfterSegment(partialSpectrum, 0xDA) - 2] = 5;
  Bytes noChromaTable = Fixture("rose_420.jpg");
  noChromaTable[MarkerAt(noChromaTable, 0xC0) + 4 + 6 + 3 * 1 + 2] = 2;  // Cb uses table 2
  // Bytes of a fixture's first segment with this marker changed, counted
  // from the first byte of its payload.
  auto patched = [](const char* name, uint8_t marker, size_t at, const Bytes& bytes) {
    Bytes file = Fixture(name);
    std::copy(bytes.begin(), bytes.end(),
              file.begin() + static_cast<long>(MarkerAt(file, marker) + 4 + at));
    return file;
  };
  const Bytes twelveBits = patched("rose_420.jpg", 0xC0, 0, {12});
  const Bytes chromaTwoByOne = patched("rose_420.jpg", 0xC0, 6 + 3 + 1, {0x21});
  const Bytes lumaThreeByOne = patched("rose_420.jpg", 0xC0, 6 + 1, {0x31});
  const Bytes progressiveWide = patched("progressive_420.jpg", 0xC2, 3, {0x03, 0xE8});
  // The luminance DC table's lists: two codes of length 1 leave no code for
  // the longer ones; a category of 12; an AC size of 11.
  const Bytes noCode = patched("rose_420.jpg", 0xC4, 1, {2, 0, 4});
  const Bytes category12 = patched("rose_420.jpg", 0xC4, 17 + 11, {12});
  const Bytes acSize11 = patched("dht_ac_first.jpg", 0xC4, 17, {0x0B});
  Bytes hugeDht = Fixture("rose_420.jpg");
  {
    const size_t at = MarkerAt(hugeDht, 0xC4);
    Bytes segment = {0xFF, 0xC4, 0x07, 0xD2};  // 2000 bytes
    segment.resize(2002, 0);
    hugeDht.insert(hugeDht.begin() + static_cast<long>(at), segment.begin(), segment.end());
  }
  Bytes badLength = Fixture("rose_420.jpg");
  badLength[MarkerAt(badLength, 0xE0) + 2] = 0;
  badLength[MarkerAt(badLength, 0xE0) + 3] = 1;
  Bytes junkBetween = Fixture("rose_420.jpg");
  junkBetween.insert(junkBetween.begin() + static_cast<long>(MarkerAt(junkBetween, 0xC0)), 0x00);

  struct Case {
    const char* what;
    Bytes file;
    Refusal reason;
    const TextList* message;
  };
  const Case cases[] = {
      {"arithmetic", Fixture("arithmetic.jpg"), kJpegProcess, &kJpegCannotOpen},
      {"12-bit samples", twelveBits, kJpegProcess, &kJpegCannotOpen},
      {"four components (CMYK)", Fixture("cmyk.jpg"), kJpegFrame, &kJpegCannotOpen},
      {"chrominance sampled 2 x 1", chromaTwoByOne, kJpegFrame, &kJpegCannotOpen},
      {"luminance sampled 3 x 1", lumaThreeByOne, kJpegFrame, &kJpegCannotOpen},
      {"16-bit quantisation tables", Fixture("precision16.jpg"), kJpegProcess, &kJpegCannotOpen},
      {"a Huffman table that is no code", noCode, kJpegHuffmanTable, &kJpegCannotOpen},
      {"a DC category of 12 in a table", category12, kJpegHuffmanTable, &kJpegCannotOpen},
      {"an AC size of 11 in a table", acSize11, kJpegHuffmanTable, &kJpegCannotOpen},
      {"1000 pixels wide", Fixture("wide1000.jpg"), kTooWide, &kWidthMessage},
      {"1000 pixels wide, progressive", progressiveWide, kTooWide, &kWidthMessage},
      {"not a JPEG file", notJpeg, kJpegNoStart, &kJpegCannotOpen},
      {"an empty file", Bytes{}, kJpegNoStart, &kJpegCannotOpen},
      {"ends before SOS", noScan, kJpegMarker, &kJpegCannotOpen},
      {"EOI before SOS", noScanEoi, kJpegNoScan, &kJpegCannotOpen},
      {"height 0", zeroHeight, kJpegFrame, &kJpegCannotOpen},
      {"two components in the scan", twoInScan, kJpegScan, &kJpegCannotOpen},
      {"a partial spectrum", partialSpectrum, kJpegScan, &kJpegCannotOpen},
      {"a quantisation table never given", noChromaTable, kJpegQuantTable, &kJpegCannotOpen},
      {"a DHT longer than the header buffer", hugeDht, kJpegHuffmanTable, &kJpegCannotOpen},
      {"a segment length below 2", badLength, kJpegSegment, &kJpegCannotOpen},
      {"a byte between segments", junkBetween, kJpegMarker, &kJpegCannotOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadOldPicture();
    Open(c.file);
    ExpectRefused(c.reason, *c.message);
  }
  // Every other frame kind, in place of SOF0 (SOF2 over a scan no
  // progressive file has).
  for (const uint8_t marker : {0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF}) {
    SCOPED_TRACE(testing::Message() << "SOF marker " << std::hex << +marker);
    Bytes file = Fixture("rose_420.jpg");
    file[MarkerAt(file, 0xC0) + 1] = marker;
    LoadOldPicture();
    Open(file);
    ExpectRefused(marker == 0xC2 ? kJpegScan : kJpegProcess);
  }
}

// A file cut anywhere before its SOS segment ends is refused as it stands.
TEST_F(JpegFile, RefusesAHeaderCutAnywhere) {
  const Bytes whole = Fixture("rose_420.jpg");
  const size_t scan = AfterSegment(whole, 0xDA);
  for (size_t length = 0; length < scan; ++length) {
    SCOPED_TRACE(testing::Message() << length << " bytes");
    LoadOldPicture();
    Open(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
    ASSERT_FALSE(Accepted());
    ASSERT_EQ(WorkImage(), old);
    ASSERT_EQ(dos.OpenHandles(), 0);
  }
}

TEST_F(JpegFile, DecodesEveryCodeOfTheStandardTables) {
  struct Case {
    int width, height, h, v;
    uint8_t luma, cb, cr;  // the tables' smallest values
  };
  // clang-format off
  constexpr Case cases[] = {
      {48, 32, 2, 2, 1, 2, 5},
      {40, 24, 2, 1, 3, 100, 128},
      {21, 13, 1, 1, 9, 200, 249},
      {33, 17, 2, 2, 250, 1, 1},
      {24, 40, 1, 2, 7, 30, 60},
      {70, 9, 4, 1, 2, 9, 4},
  };
  // clang-format on
  std::mt19937 random(2024);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.h << " x " << c.v);
    const Frame f = FrameOf(c.width, c.height, c.h, c.v, c.luma, c.cb, c.cr);
    const std::vector<Block> blocks = RandomBlocks(f, random);
    Open(JpegOf(f, Encode(f, blocks)));
    ASSERT_TRUE(Accepted());
    EXPECT_EQ(s.image.width, c.width);
    EXPECT_EQ(s.image.height, c.height);
    EXPECT_TRUE(WorkImage() == Expected(f, blocks));
  }
}

// Block by block, the coefficients come back exactly, whatever their codes:
// blocks that take the longest code at every position follow one another
// across many refills of the input buffer.
TEST(JpegScan, DecodeBlockGivesBackEveryCoefficient) {
  const Frame f = FrameOf(8, 8, 1, 1, 1, 1, 1);
  std::mt19937 random(77);
  std::vector<Block> blocks;
  for (int i = 0; i < 40; ++i) {
    const std::vector<Block> more = RandomBlocks(f, random);
    blocks.insert(blocks.end(), more.begin(), more.end());
  }
  // Blocks of small values and short runs, whose codes mostly come two to
  // a lookup: every density, some running on to position 63, so that two
  // symbols meet the block's end in every way.
  for (int i = 0; i < 400; ++i) {
    Block b{};
    b[0] = static_cast<int16_t>(i % 7 - 3);
    const unsigned sparse = 1u << (i % 4);
    const int end = i % 3 == 0 ? 64 : 1 + static_cast<int>(random() % 63);
    for (int k = 1; k < end; ++k)
      if (random() % sparse == 0)
        b[kZigzag[k]] = static_cast<int16_t>((random() % 2 ? 1 : -1) * (1 + random() % 3));
    blocks.push_back(b);
  }
  // Then mostly the largest blocks there are, 26 bits at every position,
  // now and then a small one, so they start at every distance from the
  // buffer's end.
  for (int i = 0; i < 600; ++i) {
    Block b{};
    b[0] = static_cast<int16_t>(i % 2 ? 1023 : -1023);
    if (random() % 5 != 0)
      for (int k = 1; k < 64; ++k) b[kZigzag[k]] = static_cast<int16_t>(k % 2 ? 1023 : -512);
    blocks.push_back(b);
  }
  const Bytes entropy = Encode(f, blocks);
  test::MemoryDos dos;
  dos.PutFile("C:\\DATA.BIN", entropy);
  EntropyInput in;
  StartInput(in, dos, dos.Open("C:\\DATA.BIN"));
  ComponentTables tables[2];
  tables[0].dc = &jpeg::kLuminanceDcDecoder;
  tables[0].ac = &jpeg::kLuminanceAcDecoder;
  tables[1].dc = &jpeg::kChrominanceDcDecoder;
  tables[1].ac = &jpeg::kChrominanceAcDecoder;
  int16_t predictors[3] = {0, 0, 0};
  for (size_t i = 0; i < blocks.size(); ++i) {
    const int component = static_cast<int>(i % 3);
    TopUpInput(in);
    Block got{};
    const int last =
        DecodeBlock(in, tables[component == 0 ? 0 : 1], predictors[component], got.data());
    ASSERT_GE(last, 0) << "block " << i;
    ASSERT_EQ(got, blocks[i]) << "block " << i;
    ASSERT_FALSE(ReadPastData(in)) << "block " << i;
  }
}

// Sixteen zeros that end exactly at position 63 may be followed by an
// end-of-block; the block is the one without them.
TEST_F(JpegFile, SixteenZerosUpToPosition63ThenEndOfBlock) {
  const Frame f = FrameOf(8, 8, 1, 1, 2, 3, 4);
  Block y{};
  y[0] = 40;
  y[kZigzag[47]] = -1;
  const std::vector<Block> blocks = {y, Block{}, Block{}};
  BitWriter w;
  PutSymbol(w, kLumaCodes.dc, 6);
  PutValue(w, 40, 6);
  PutSymbol(w, kLumaCodes.ac, 0xF0);  // 1 to 16
  PutSymbol(w, kLumaCodes.ac, 0xF0);  // 17 to 32
  PutSymbol(w, kLumaCodes.ac, 0xE1);  // 14 zeros, then -1 at 47
  PutValue(w, -1, 1);
  PutSymbol(w, kLumaCodes.ac, 0xF0);  // 48 to 63
  PutSymbol(w, kLumaCodes.ac, 0x00);
  for (int chroma = 0; chroma < 2; ++chroma) {
    PutSymbol(w, kChromaCodes.dc, 0);
    PutSymbol(w, kChromaCodes.ac, 0x00);
  }
  Open(JpegOf(f, w.Finish()));
  ASSERT_TRUE(Accepted());
  EXPECT_TRUE(WorkImage() == Expected(f, blocks));
}

// Damage inside the entropy-coded data ends the decode: the rows written
// so far are dropped and the old picture stays.
TEST_F(JpegFile, RefusesDamageInTheEntropyData) {
  using enum Refusal;
  const Frame f = FrameOf(16, 8, 1, 1, 2, 3, 4);  // two MCUs of three blocks
  auto goodMcu = [](BitWriter& w) {
    PutSymbol(w, kLumaCodes.dc, 0);
    PutSymbol(w, kLumaCodes.ac, 0x00);
    for (int chroma = 0; chroma < 2; ++chroma) {
      PutSymbol(w, kChromaCodes.dc, 0);
      PutSymbol(w, kChromaCodes.ac, 0x00);
    }
  };
  struct Case {
    const char* what;
    std::function<void(BitWriter&)> second;  // the second MCU's data
    Bytes after;                             // bytes between the data and EOI
    Refusal reason;
  };
  const Case cases[] = {
      {"zeros past 63",
       [](BitWriter& w) {
         PutSymbol(w, kLumaCodes.dc, 0);
         for (int i = 0; i < 3; ++i) PutSymbol(w, kLumaCodes.ac, 0xF0);  // to 48
         PutSymbol(w, kLumaCodes.ac, 0xF1);                              // 15 zeros: 64
         PutValue(w, 1, 1);
       },
       {},
       kJpegBadCode},
      {"sixteen zeros past 63",
       [](BitWriter& w) {
         PutSymbol(w, kLumaCodes.dc, 0);
         for (int i = 0; i < 4; ++i) PutSymbol(w, kLumaCodes.ac, 0xF0);
       },
       {},
       kJpegBadCode},
      {"no luminance DC code", [](BitWriter& w) { w.Put(0xFFFF, 16); }, {}, kJpegBadCode},
      {"no chrominance AC code",
       [](BitWriter& w) {
         PutSymbol(w, kLumaCodes.dc, 0);
         PutSymbol(w, kLumaCodes.ac, 0x00);
         PutSymbol(w, kChromaCodes.dc, 0);
         w.Put(0xFFFF, 16);
       },
       {},
       kJpegBadCode},
      {"data ends before the last MCU", [](BitWriter&) {}, {}, kJpegDataShort},
      {"a marker before the last MCU",
       [](BitWriter&) {},
       {0xFF, 0xD0, 0x00, 0x3F, 0x80},
       kJpegDataShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BitWriter w;
    goodMcu(w);
    c.second(w);
    Bytes entropy = w.Finish();
    Append(entropy, c.after);
    LoadOldPicture();
    Open(JpegOf(f, entropy));
    ExpectRefused(c.reason);
  }
  // The same two MCUs, whole, decode.
  BitWriter w;
  goodMcu(w);
  goodMcu(w);
  Open(JpegOf(f, w.Finish()));
  EXPECT_TRUE(Accepted());
}

// Every cut inside the entropy-coded data of a real file is refused;
// cut after the last MCU's bits, the file still decodes.
TEST_F(JpegFile, RefusesAFileCutInsideItsData) {
  const Bytes whole = Fixture("rose_420.jpg");
  const size_t data = AfterSegment(whole, 0xDA);
  for (size_t length = data; length + 2 < whole.size(); length += 37) {
    SCOPED_TRACE(testing::Message() << length << " of " << whole.size() << " bytes");
    LoadOldPicture();
    Open(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
    ExpectRefused(Refusal::kJpegCutShort);
  }
  Open(Bytes(whole.begin(), whole.end() - 2));
  EXPECT_TRUE(Accepted()) << "without its EOI";
}

// --- The input buffer -------------------------------------------------------

struct Unstuffed {
  Bytes data;
  int dataEnd;
};

Unstuffed Unstuff(const Bytes& file) {
  test::MemoryDos dos;
  dos.PutFile("C:\\DATA.BIN", file);
  const int handle = dos.Open("C:\\DATA.BIN");
  EntropyInput in;
  StartInput(in, dos, handle);
  EXPECT_TRUE(in.ended);
  return {Bytes(in.bytes, in.bytes + in.dataEnd), in.dataEnd};
}

TEST(JpegInput, DropsTheStuffingAndEndsAtAMarker) {
  struct Case {
    const char* what;
    Bytes file;
    Bytes data;
  };
  const Case cases[] = {
      {"FF 00 is one FF",
       {0x12, 0xFF, 0x00, 0x34, 0xFF, 0x00, 0xFF, 0x00},
       {0x12, 0xFF, 0x34, 0xFF, 0xFF}},
      {"a marker ends the data", {0x12, 0x34, 0xFF, 0xD9, 0x56}, {0x12, 0x34}},
      {"so does RST", {0x12, 0xFF, 0xD3, 0x56}, {0x12}},
      {"fill bytes before a marker", {0x12, 0xFF, 0xFF, 0xD9}, {0x12}},
      {"a lone FF at the end", {0x12, 0x34, 0xFF}, {0x12, 0x34}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Unstuff(c.file).data, c.data);
  }
}

// A stuffed pair split by the end of a gulp still gives one FF, and the
// bytes after it follow when the buffer is topped up.
TEST(JpegInput, StuffingAcrossTheGulpBoundary) {
  Bytes file(kInputSize - 1, 0x11);
  file.push_back(0xFF);
  file.push_back(0x00);
  for (int i = 0; i < 600; ++i) file.push_back(static_cast<uint8_t>(0x20 + i % 64));
  test::MemoryDos dos;
  dos.PutFile("C:\\DATA.BIN", file);
  EntropyInput in;
  StartInput(in, dos, dos.Open("C:\\DATA.BIN"));
  ASSERT_FALSE(in.ended);
  ASSERT_GE(in.end, kInputSize - 1);
  EXPECT_EQ(in.bytes[kInputSize - 2], 0x11);
  in.next = kInputSize - 12;
  TopUpInput(in);
  EXPECT_EQ(in.next, 0);
  for (int i = 0; i < 11; ++i) ASSERT_EQ(in.bytes[i], 0x11) << i;
  EXPECT_EQ(in.bytes[11], 0xFF);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(in.bytes[12 + i], 0x20 + i % 64) << i;
}

}  // namespace
}  // namespace lmr
