#include "files/jpeg.h"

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
#include "files/jpeg_block.h"
#include "files/jpeg_header.h"
#include "files/jpeg_scan.h"
#include "files/messages.h"
#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "tests/support/run_lmr.h"
#include "ui/dialog.h"

namespace lmr {
namespace {

using Bytes = std::vector<uint8_t>;
using Block = std::array<int16_t, 64>;

// --- The standard's tables --------------------------------------------------

// The lists of T.81 K.3.3: codes per length 1 to 16, then the symbols in
// code order. The code rows of data/jpeg_tables.h must say the same.
struct StandardList {
  const char* name;
  const HuffmanCode* rows;
  int rowCount;
  uint8_t counts[16];
  std::vector<uint8_t> symbols;
};

const std::vector<StandardList>& StandardLists() {
  static const std::vector<StandardList> lists = {
      {"K.3 luminance DC",
       kLuminanceDc,
       12,
       {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"K.4 chrominance DC",
       kChrominanceDc,
       12,
       {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"K.5 luminance AC",
       kLuminanceAc,
       162,
       {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D},
       {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
        0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52,
        0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25,
        0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45,
        0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64,
        0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
        0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
        0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6,
        0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3,
        0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
        0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}},
      {"K.6 chrominance AC",
       kChrominanceAc,
       162,
       {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
       {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
        0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33,
        0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18,
        0x19, 0x1A, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44,
        0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63,
        0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
        0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
        0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4,
        0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA,
        0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
        0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA}},
  };
  return lists;
}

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
  constexpr Case cases[] = {{1, 1}, {2, 1}, {2, 2}};
  const McuSamples mcu = DistinctSamples();
  constexpr int kLeft = 48;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << " x " << c.v);
    std::vector<uint8_t> strip(kStripBytes, 0xA5);
    AssembleMcu(strip.data(), kLeft, c.h, c.v, 999, mcu);
    for (int b = 0; b < c.h * c.v; ++b) {
      const int bx = 8 * (b % 2), by = 8 * (b / 2);  // the block's place in the MCU
      const int c0 = 4 * (b % 2), r0 = 4 * (b / 2);  // its first chroma sample
      for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col) {
          const int x = kLeft + bx + col;
          const uint8_t* pair = &strip[static_cast<size_t>((by + r) * kStripStride + 2 * x)];
          int chroma = 8 * r + col;
          if (c.h * c.v == 2) chroma = 8 * r + c0 + col / 2;
          if (c.h * c.v == 4) chroma = 8 * (r0 + r / 2) + c0 + col / 2;
          const int sample = (x % 2 == 0) ? mcu.cr[chroma] : mcu.cb[chroma];
          ASSERT_EQ(pair[0], LumaOf(mcu.luma[b][8 * r + col]))
              << "block " << b << " r " << r << " c " << col;
          ASSERT_EQ(static_cast<int8_t>(pair[1]), ChromaOf(sample))
              << "block " << b << " r " << r << " c " << col;
        }
    }
    // Nothing beside the MCU.
    for (int r = 0; r < kStripRows; ++r)
      for (int x = 0; x < 1000; ++x) {
        const bool inside = r < 8 * c.v && x >= kLeft && x < kLeft + 8 * c.h;
        if (inside) continue;
        ASSERT_EQ(strip[static_cast<size_t>(r * kStripStride + 2 * x)], 0xA5) << r << " " << x;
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
// width out of the strip, so they cannot reach the next strip row.
TEST(JpegBlock, AssembleMcuDropsColumnsPastTheWidth) {
  struct Case {
    int h, v, left, width;
  };
  constexpr Case cases[] = {{2, 2, 992, 999}, {2, 1, 992, 999}, {1, 1, 992, 999}, {2, 2, 0, 5}};
  const McuSamples mcu = DistinctSamples();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << " x " << c.v << " at " << c.left);
    std::vector<uint8_t> strip(kStripBytes + 64, 0xA5);
    AssembleMcu(strip.data(), c.left, c.h, c.v, c.width, mcu);
    for (int r = 0; r <= kStripRows; ++r)
      for (int x = 0; x < 1000; ++x) {
        const size_t at = static_cast<size_t>(r * kStripStride + 2 * x);
        if (at + 1 >= strip.size()) continue;
        const bool written = r < 8 * c.v && x >= c.left && x < c.width && x < c.left + 8 * c.h;
        if (!written) {
          ASSERT_EQ(strip[at], 0xA5) << "row " << r << " x " << x;
        }
      }
  }
}

// --- Files -------------------------------------------------------------------

Bytes Fixture(const std::string& name) {
  std::ifstream in(std::string(LMR_SOURCE_DIR) + "/tests/files/fixtures/jpeg/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct Grey {
  int width = 0;
  int height = 0;
  Bytes pixels;
};

// A binary PGM as djpeg writes it.
Grey ReadPgm(const std::string& name) {
  const Bytes b = Fixture(name);
  Grey g;
  int maxValue = 0;
  int used = 0;
  const std::string head(b.begin(), b.begin() + static_cast<long>(std::min<size_t>(b.size(), 32)));
  EXPECT_EQ(std::sscanf(head.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &maxValue, &used), 3);
  g.pixels.assign(b.begin() + used + 1, b.end());
  EXPECT_EQ(g.pixels.size(), static_cast<size_t>(g.width * g.height));
  return g;
}

// The place of the first byte after the segment with this marker.
size_t AfterSegment(const Bytes& file, uint8_t marker) {
  size_t at = 2;
  while (at + 4 <= file.size()) {
    const size_t length = static_cast<size_t>(file[at + 2] << 8 | file[at + 3]);
    if (file[at + 1] == marker) return at + 2 + length;
    at += 2 + length;
  }
  ADD_FAILURE() << "no marker " << std::hex << +marker;
  return file.size();
}
size_t MarkerAt(const Bytes& file, uint8_t marker) {
  for (size_t at = 2; at + 4 <= file.size();) {
    if (file[at + 1] == marker) return at;
    at += 2 + static_cast<size_t>(file[at + 2] << 8 | file[at + 3]);
  }
  ADD_FAILURE() << "no marker " << std::hex << +marker;
  return 0;
}

// The message box region of the screen, in screen pixels.
using Screen = std::vector<uint8_t>;
Screen BoxArea(test::FakeMachine& m) {
  Screen s;
  for (int y = 70; y < 190; ++y)
    for (int x = 4 + 45; x < 4 + 45 + 230; ++x) s.push_back(static_cast<uint8_t>(m.Pixel(x, y)));
  return s;
}

// Sees the first mouse read, where a message box waits for its click.
class WatchedMachine : public test::FakeMachine {
 public:
  MouseRead ReadMouse() override {
    if (!seen) {
      seen = true;
      box = BoxArea(*this);
    }
    return FakeMachine::ReadMouse();
  }
  bool seen = false;
  Screen box;
};

void QueueClick(test::FakeMachine& m) {
  m.Queue(0, 0, false, 2);
  m.Queue(0, 0, true, 2);
  m.Queue(0, 0, false, 2);
}

// What a message box shows over a blank screen.
Screen BoxOf(const TextList& message) {
  WatchedMachine m;
  test::MemoryDos dos;
  State s;
  s.machine = &m;
  s.dos = &dos;
  QueueClick(m);
  MessageBox(s, message);
  return m.box;
}

const char kWork[] = "A:\\BOX00004.TMP";
const char kIncoming[] = "A:\\BOX00006.TMP";

class JpegFile : public ::testing::Test {
 protected:
  JpegFile() {
    s.machine = &m;
    s.dos = &dos;
  }

  // A picture already loaded, which a refused file must leave as it was.
  void LoadOldPicture() {
    old = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    dos.PutFile(kWork, old);
    s.image.width = 3;
    s.image.height = 2;
    s.image.rowLength = 6;
    s.image.previousWidth = 7;
    s.image.previousHeight = 9;
  }

  // Opens the bytes as C:\PICTURE.JPG, chosen the way the file dialog
  // leaves a list entry; a click waits for a message box.
  void Open(const Bytes& file) {
    dos.PutFile("C:\\PICTURE.JPG", file);
    std::snprintf(s.image.chosenFileName, sizeof s.image.chosenFileName, "PICTURE .JPG");
    s.appFlags |= kFileChosen;
    m.mouse.clear();
    m.seen = false;
    QueueClick(m);
    ReadJpeg(s);
  }

  bool Accepted() const { return (s.appFlags & kFileChosen) != 0; }
  Bytes WorkImage() const { return dos.FileBytes(kWork); }

  // Refused with this message, and nothing of the old picture touched.
  void ExpectRefused(const TextList& message) {
    EXPECT_FALSE(Accepted());
    EXPECT_TRUE(m.seen) << "no message box";
    EXPECT_TRUE(m.box == BoxOf(message)) << "another message";
    EXPECT_EQ(WorkImage(), old);
    EXPECT_EQ(s.image.width, 3);
    EXPECT_EQ(s.image.height, 2);
    EXPECT_EQ(s.image.rowLength, 6);
    EXPECT_EQ(s.image.previousWidth, 7);
    EXPECT_EQ(s.image.previousHeight, 9);
    EXPECT_FALSE(dos.Exists(kIncoming));
    EXPECT_EQ(dos.OpenHandles(), 0);
    ExpectBarCleared();
  }

  void ExpectBarCleared() {
    for (int x = 36; x < 36 + 184; x += 7)
      for (int y = 383; y < 395; y += 5) ASSERT_EQ(m.Pixel(4 + x, y), 12) << x << " " << y;
  }

  WatchedMachine m;
  test::MemoryDos dos;
  State s;
  Bytes old;
};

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
      {"wide999_422.jpg", "wide999_422.pgm"},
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
  for (const char* name : {"patches_420.jpg", "patches_444.jpg"}) {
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
  Bytes swappedSymbols = Fixture("dht_ac_first.jpg");
  // Two symbols of the last table (chrominance DC) trade places: that
  // table is no longer the standard one, and component 2 uses it.
  const size_t dht = MarkerAt(swappedSymbols, 0xC4);
  const size_t end =
      dht + 2 + static_cast<size_t>(swappedSymbols[dht + 2] << 8 | swappedSymbols[dht + 3]);
  std::swap(swappedSymbols[end - 1], swappedSymbols[end - 2]);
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
    const TextList* message;
  };
  const Case cases[] = {
      {"an optimised table", Fixture("optimised.jpg"), &kJpegCannotOpen},
      {"progressive", Fixture("progressive.jpg"), &kJpegCannotOpen},
      {"arithmetic", Fixture("arithmetic.jpg"), &kJpegCannotOpen},
      {"one component", Fixture("grayscale.jpg"), &kJpegCannotOpen},
      {"restart interval", Fixture("restart.jpg"), &kJpegCannotOpen},
      {"sampling 4 x 1", Fixture("sample_41.jpg"), &kJpegCannotOpen},
      {"sampling 1 x 2", Fixture("sample_12.jpg"), &kJpegCannotOpen},
      {"16-bit quantisation tables", Fixture("precision16.jpg"), &kJpegCannotOpen},
      {"1000 pixels wide", Fixture("wide1000.jpg"), &kWidthMessage},
      {"not a JPEG file", notJpeg, &kJpegCannotOpen},
      {"an empty file", Bytes{}, &kJpegCannotOpen},
      {"ends before SOS", noScan, &kJpegCannotOpen},
      {"EOI before SOS", noScanEoi, &kJpegCannotOpen},
      {"height 0", zeroHeight, &kJpegCannotOpen},
      {"two components in the scan", twoInScan, &kJpegCannotOpen},
      {"a partial spectrum", partialSpectrum, &kJpegCannotOpen},
      {"a quantisation table never given", noChromaTable, &kJpegCannotOpen},
      {"a later table not the standard one", swappedSymbols, &kJpegCannotOpen},
      {"a DHT longer than the header buffer", hugeDht, &kJpegCannotOpen},
      {"a segment length below 2", badLength, &kJpegCannotOpen},
      {"a byte between segments", junkBetween, &kJpegCannotOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadOldPicture();
    Open(c.file);
    ExpectRefused(*c.message);
  }
  // Every other frame kind, in place of SOF0.
  for (const uint8_t marker : {0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF}) {
    SCOPED_TRACE(testing::Message() << "SOF marker " << std::hex << +marker);
    Bytes file = Fixture("rose_420.jpg");
    file[MarkerAt(file, 0xC0) + 1] = marker;
    LoadOldPicture();
    Open(file);
    ExpectRefused(kJpegCannotOpen);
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

// --- Entropy-coded data made here ------------------------------------------

// Bits most significant first, a 0x00 stuffed after every 0xFF byte, the
// last byte filled with ones.
class BitWriter {
 public:
  void Put(uint32_t bits, int length) {
    for (int i = length - 1; i >= 0; --i) Bit(static_cast<int>(bits >> i & 1));
  }
  Bytes Finish() {
    while (used_ != 0) Bit(1);
    return out_;
  }

 private:
  void Bit(int b) {
    byte_ = static_cast<uint8_t>(byte_ << 1 | b);
    if (++used_ < 8) return;
    out_.push_back(byte_);
    if (byte_ == 0xFF) out_.push_back(0x00);
    byte_ = 0;
    used_ = 0;
  }
  Bytes out_;
  uint8_t byte_ = 0;
  int used_ = 0;
};

struct CodeTable {
  const HuffmanCode* rows;
  int count;
};
struct ComponentCodes {
  CodeTable dc, ac;
};
constexpr ComponentCodes kLumaCodes{{kLuminanceDc, 12}, {kLuminanceAc, 162}};
constexpr ComponentCodes kChromaCodes{{kChrominanceDc, 12}, {kChrominanceAc, 162}};

void PutSymbol(BitWriter& w, const CodeTable& t, int symbol) {
  const HuffmanCode* row = std::find_if(t.rows, t.rows + t.count,
                                        [&](const HuffmanCode& r) { return r.symbol == symbol; });
  ASSERT_NE(row, t.rows + t.count) << "symbol " << symbol;
  w.Put(row->code, row->length);
}

int Category(int v) {
  int size = 0;
  for (int a = std::abs(v); a != 0; a >>= 1) ++size;
  return size;
}

void PutValue(BitWriter& w, int v, int size) {
  if (size > 0) w.Put(static_cast<uint32_t>(v >= 0 ? v : v + (1 << size) - 1), size);
}

// One block of quantised coefficients in natural order, as an encoder
// with the standard tables writes it.
void EncodeBlock(BitWriter& w, const Block& coefficients, int& predictor,
                 const ComponentCodes& codes) {
  const int difference = coefficients[0] - predictor;
  predictor = coefficients[0];
  PutSymbol(w, codes.dc, Category(difference));
  PutValue(w, difference, Category(difference));
  int run = 0;
  for (int k = 1; k < 64; ++k) {
    const int v = coefficients[kZigzag[k]];
    if (v == 0) {
      ++run;
      continue;
    }
    for (; run >= 16; run -= 16) PutSymbol(w, codes.ac, 0xF0);
    PutSymbol(w, codes.ac, run << 4 | Category(v));
    PutValue(w, v, Category(v));
    run = 0;
  }
  if (run > 0) PutSymbol(w, codes.ac, 0x00);
}

// A frame of three components: Y with h x v blocks per MCU, Cb and Cr with
// one each; quantisation tables 0, 1 and 2 in zigzag order.
struct Frame {
  int width, height, h, v;
  std::array<std::array<uint8_t, 64>, 3> quant;
};

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

Bytes Segment(uint8_t marker, const Bytes& payload) {
  const size_t length = payload.size() + 2;
  Bytes b = {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  Append(b, payload);
  return b;
}

// Everything up to the entropy-coded data, with the standard tables.
Bytes Header(const Frame& f) {
  Bytes file = {0xFF, 0xD8};
  for (int t = 0; t < 3; ++t) {
    Bytes q = {static_cast<uint8_t>(t)};
    q.insert(q.end(), f.quant[t].begin(), f.quant[t].end());
    Append(file, Segment(0xDB, q));
  }
  const auto w = static_cast<uint16_t>(f.width), h = static_cast<uint16_t>(f.height);
  Append(file, Segment(0xC0, {8, static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h),
                              static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), 3, 1,
                              static_cast<uint8_t>(f.h << 4 | f.v), 0, 2, 0x11, 1, 3, 0x11, 2}));
  const uint8_t ids[4] = {0x00, 0x01, 0x10, 0x11};
  for (int i = 0; i < 4; ++i) {
    const StandardList& list = StandardLists()[static_cast<size_t>(i)];
    Bytes table = {ids[i]};
    table.insert(table.end(), list.counts, list.counts + 16);
    Append(table, list.symbols);
    Append(file, Segment(0xC4, table));
  }
  Append(file, Segment(0xDA, {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
  return file;
}

Bytes JpegOf(const Frame& f, const Bytes& entropy) {
  Bytes file = Header(f);
  Append(file, entropy);
  Append(file, {0xFF, 0xD9});
  return file;
}

int BlocksPerMcu(const Frame& f) { return f.h * f.v + 2; }
int McuCount(const Frame& f) {
  return ((f.width + 8 * f.h - 1) / (8 * f.h)) * ((f.height + 8 * f.v - 1) / (8 * f.v));
}

// Blocks in stream order: each MCU's luminance blocks, then Cb, then Cr.
Bytes Encode(const Frame& f, const std::vector<Block>& blocks) {
  BitWriter w;
  int predictors[3] = {0, 0, 0};
  const int per = BlocksPerMcu(f);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const int b = static_cast<int>(i % static_cast<size_t>(per));
    const int component = b < f.h * f.v ? 0 : b - f.h * f.v + 1;
    EncodeBlock(w, blocks[i], predictors[component], component == 0 ? kLumaCodes : kChromaCodes);
  }
  return w.Finish();
}

// What the decoder must write for those blocks, by way of the block
// functions tested above: whole MCU rows of 2 * width bytes.
Bytes Expected(const Frame& f, const std::vector<Block>& blocks) {
  uint16_t tables[3][64];
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 64; ++k)
      tables[t][kZigzag[k]] = t == 0 ? f.quant[t][k] : ScaledChrominance(f.quant[t][k]);
  const int columns = (f.width + 8 * f.h - 1) / (8 * f.h);
  const int per = BlocksPerMcu(f);
  std::vector<uint8_t> strip(kStripBytes);
  Bytes image;
  size_t next = 0;
  for (int mcu = 0; mcu < McuCount(f); ++mcu) {
    McuSamples samples{};
    for (int b = 0; b < per; ++b) {
      Block c = blocks[next++];
      const int component = b < f.h * f.v ? 0 : b - f.h * f.v + 1;
      Dequantise(c.data(), tables[component]);
      int16_t* out = component == 0 ? samples.luma[b] : (component == 1 ? samples.cb : samples.cr);
      InverseDct(c.data(), out);
    }
    AssembleMcu(strip.data(), (mcu % columns) * 8 * f.h, f.h, f.v, f.width, samples);
    if (mcu % columns == columns - 1)
      for (int r = 0; r < 8 * f.v; ++r)
        image.insert(image.end(), strip.begin() + r * kStripStride,
                     strip.begin() + r * kStripStride + 2 * f.width);
  }
  return image;
}

Frame FrameOf(int width, int height, int h, int v, uint8_t luma, uint8_t cb, uint8_t cr) {
  Frame f{width, height, h, v, {}};
  for (int k = 0; k < 64; ++k) {
    f.quant[0][static_cast<size_t>(k)] = static_cast<uint8_t>(luma + k % 3);
    f.quant[1][static_cast<size_t>(k)] = static_cast<uint8_t>(cb + k % 5);
    f.quant[2][static_cast<size_t>(k)] = static_cast<uint8_t>(cr + k % 7);
  }
  return f;
}

// Random blocks of every density: long runs of zeros (ZRL), every size
// category up to 10, DC differences up to category 11, and blocks that
// take the longest codes at all 63 positions, so the refill before each
// block is tested at its bound.
std::vector<Block> RandomBlocks(const Frame& f, std::mt19937& random) {
  std::vector<Block> blocks;
  for (int i = 0; i < McuCount(f) * BlocksPerMcu(f); ++i) {
    Block b{};
    b[0] = static_cast<int16_t>(static_cast<int>(random() % 2047) - 1023);
    const int kind = i % 5;
    for (int k = 1; k < 64; ++k) {
      const bool place =
          kind == 0 ? random() % 16 == 0 : (kind == 1 ? random() % 2 == 0 : kind >= 3);
      if (!place) continue;
      const int size = kind == 4 ? 10 : 1 + static_cast<int>(random() % 10);
      int v = (1 << (size - 1)) + static_cast<int>(random() % (1u << (size - 1)));
      if (random() % 2) v = -v;
      b[kZigzag[k]] = static_cast<int16_t>(v);
    }
    blocks.push_back(b);
  }
  return blocks;
}

TEST_F(JpegFile, DecodesEveryCodeOfTheStandardTables) {
  struct Case {
    int width, height, h, v;
    uint8_t luma, cb, cr;  // the tables' smallest values
  };
  constexpr Case cases[] = {
      {48, 32, 2, 2, 1, 2, 5},
      {40, 24, 2, 1, 3, 100, 128},
      {21, 13, 1, 1, 9, 200, 249},
      {33, 17, 2, 2, 250, 1, 1},
  };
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
  for (ComponentTables& t : tables) std::fill(std::begin(t.quant), std::end(t.quant), uint16_t{1});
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
  };
  const Case cases[] = {
      {"zeros past 63",
       [](BitWriter& w) {
         PutSymbol(w, kLumaCodes.dc, 0);
         for (int i = 0; i < 3; ++i) PutSymbol(w, kLumaCodes.ac, 0xF0);  // to 48
         PutSymbol(w, kLumaCodes.ac, 0xF1);                              // 15 zeros: 64
         PutValue(w, 1, 1);
       },
       {}},
      {"sixteen zeros past 63",
       [](BitWriter& w) {
         PutSymbol(w, kLumaCodes.dc, 0);
         for (int i = 0; i < 4; ++i) PutSymbol(w, kLumaCodes.ac, 0xF0);
       },
       {}},
      {"no luminance DC code", [](BitWriter& w) { w.Put(0xFFFF, 16); }, {}},
      {"no chrominance AC code",
       [](BitWriter& w) {
         PutSymbol(w, kLumaCodes.dc, 0);
         PutSymbol(w, kLumaCodes.ac, 0x00);
         PutSymbol(w, kChromaCodes.dc, 0);
         w.Put(0xFFFF, 16);
       },
       {}},
      {"data ends before the last MCU", [](BitWriter&) {}, {}},
      {"a marker before the last MCU", [](BitWriter&) {}, {0xFF, 0xD0, 0x00, 0x3F, 0x80}},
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
    ExpectRefused(kJpegCannotOpen);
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
    ExpectRefused(kJpegCannotOpen);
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

// --- The real program -------------------------------------------------------

// File > Open through the dialog, then Save as: the saved rows are the
// ones the reader gives on its own (the ZPX holds just the height's rows).
TEST(JpegRun, OpenedThroughTheDialogAndSavedAsZpx) {
  struct Case {
    const char* fixture;
    const char* name;  // as typed in the dialog
  };
  constexpr Case cases[] = {{"rose_420.jpg", "ROSE.JPG"}, {"wide999_422.jpg", "WIDE.JIF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const Bytes jpeg = Fixture(c.fixture);
    test::TempDir dir;
    const std::string work = dir.Make("work");
    const std::string pictures = dir.Make("pictures");
    test::WriteFile(pictures + "/" + c.name, std::string(jpeg.begin(), jpeg.end()));
    const std::string script = std::string("click 30 27\nclick 40 62\nclick 304 90\ntype ") +
                               c.name +
                               "\nkey 13\n"
                               "click 30 27\nclick 40 116\nclick 304 90\ntype COPY.ZPX\nkey 13\n"
                               "halt\n";
    const test::LmrRun run =
        test::RunLmr({"A:"}, {{"LMR_DRIVE_A", work}, {"LMR_DRIVE_C", pictures}}, script, pictures);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string saved = test::ReadFile(pictures + "/COPY.ZPX");

    test::FakeMachine m;
    test::MemoryDos dos;
    State s;
    s.machine = &m;
    s.dos = &dos;
    dos.PutFile("C:\\PIC.JPG", jpeg);
    std::snprintf(s.image.chosenFileName, sizeof s.image.chosenFileName, "PIC.JPG");
    s.appFlags = kFileChosen;
    ReadJpeg(s);
    ASSERT_TRUE((s.appFlags & kFileChosen) != 0);
    const Bytes rows = dos.FileBytes(kWork);
    const size_t length = size_t{s.image.rowLength} * s.image.height;
    ASSERT_EQ(saved.size(), 29 + length);
    EXPECT_EQ(static_cast<uint8_t>(saved[6]) << 8 | static_cast<uint8_t>(saved[7]), s.image.width);
    EXPECT_EQ(static_cast<uint8_t>(saved[14]) << 8 | static_cast<uint8_t>(saved[15]),
              s.image.height);
    EXPECT_TRUE(std::equal(rows.begin(), rows.begin() + static_cast<long>(length),
                           reinterpret_cast<const uint8_t*>(saved.data()) + 29));
  }
}

}  // namespace
}  // namespace lmr
