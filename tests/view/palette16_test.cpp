#include "view/palette16.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "tests/view/work_picture.h"

namespace lmr {
namespace {

using test::FakeMachine;
using test::MemoryDos;
using test::PutPicture;
using test::Stored;
using test::YcPixel;

// A cell by its nibbles, chroma signed (-8 to 7).
struct Nibbles {
  int8_t y, v, u;
};
constexpr uint16_t CellAt(Nibbles n) {
  return static_cast<uint16_t>(n.y << 8 | (n.v & 15) << 4 | (n.u & 15));
}

using Rgb = std::array<uint8_t, 3>;
Rgb RgbOf(const PaletteEntry& e) { return {e.r, e.g, e.b}; }

class ColourTest : public ::testing::Test {
 protected:
  ColourTest() {
    s.machine = &m;
    s.dos = &dos;
    Empty();
  }
  // A histogram with nothing counted and nothing linked.
  void Empty() {
    for (int cell = 0; cell < kColourCells; ++cell) {
      c.count[cell] = 0;
      c.link[cell] = kNoLink;
    }
  }
  int LinkedCells() const {
    int linked = 0;
    for (uint16_t l : c.link) linked += l != kNoLink;
    return linked;
  }
  void OneColour(uint16_t width, uint16_t height, uint8_t y, int8_t cr, int8_t cb) {
    PutPicture(dos, s, width, height, [=](int x, int) { return Stored(x, y, cr, cb); });
  }

  FakeMachine m;
  MemoryDos dos;
  State s;
  ColourState& c = s.colour;
};

// Red = Y + 2V, blue = Y + 2U, green = Y - floor(130 * 2V / 256) - floor(48 * 2U / 256),
// each limited to 0 to 255 and cut to its top four bits.
struct OneColourCase {
  uint8_t y;
  int8_t cr, cb;
  Rgb rgb;
};
constexpr OneColourCase kOneColourCases[] = {
    {128, 96, -96, {15, 4, 0}},
    {128, -96, 96, {0, 11, 15}},
    {100, 10, 20, {7, 5, 8}},
    {63, -30, -5, {0, 6, 3}},  // green 63 + 31 + 2 = 96: the floors of negatives count
};

TEST_F(ColourTest, OneColourPictureGivesOneEntryForEveryCell) {
  for (const OneColourCase& k : kOneColourCases) {
    SCOPED_TRACE(testing::Message()
                 << "Y " << int{k.y} << " Cr " << int{k.cr} << " Cb " << int{k.cb});
    OneColour(16, 16, k.y, k.cr, k.cb);
    BuildColourTable(s);
    ASSERT_EQ(c.n, 1);
    EXPECT_EQ(c.paletteCell[0], CellOf(k.y, k.cr, k.cb));
    EXPECT_EQ(RgbOf(c.palette[0]), k.rgb);
    for (int cell = 0; cell < kColourCells; ++cell) ASSERT_EQ(c.table[cell], 0) << "cell " << cell;
    // Entry 0 diffuses against chroma 128, whatever its mean.
    EXPECT_EQ(c.reference[0][kCompY], 0);
    EXPECT_EQ(c.reference[0][kCompV], 128);
    EXPECT_EQ(c.reference[0][kCompU], 128);
  }
  EXPECT_EQ(dos.OpenHandles(), 0);
}

TEST_F(ColourTest, MeansTruncateTowardZero) {
  // Sample rows alternate Cr -31 and -30 (one cell): the mean -30.5 is -30,
  // so red is 76 - 60 = 16, level 1; a floor would give 14, level 0.
  PutPicture(dos, s, 16, 16, [](int x, int y) {
    return Stored(x, 76, static_cast<int8_t>(y / 4 % 2 ? -30 : -31), 0);
  });
  BuildColourTable(s);
  ASSERT_EQ(c.n, 1);
  EXPECT_EQ(c.palette[0].r, 1);
}

// Pictures that give no samples, or too few for a cell of 3, still get one
// entry: the first row and column give a sample, and the cell with the
// most samples becomes the palette colour. A one-pixel-wide picture has no
// Cb, taken as 0.
struct SmallCase {
  uint16_t width, height;
  Rgb rgb;
};
constexpr SmallCase kSmallCases[] = {
    {1, 1, {7, 5, 6}}, {3, 2, {7, 5, 8}}, {2, 5, {7, 5, 8}}, {7, 3, {7, 5, 8}}, {5, 5, {7, 5, 8}},
};

TEST_F(ColourTest, PictureTooSmallForSamplesStillGetsAnEntry) {
  for (const SmallCase& k : kSmallCases) {
    SCOPED_TRACE(testing::Message() << k.width << " x " << k.height);
    OneColour(k.width, k.height, 100, 10, 20);
    BuildColourTable(s);
    ASSERT_EQ(c.n, 1);
    EXPECT_EQ(RgbOf(c.palette[0]), k.rgb);
  }
}

TEST_F(ColourTest, WithoutACellOfThreeTheMostSampledCellIsTheColour) {
  // Samples at (0, 0), (4, 0), (0, 4), (4, 4): Y 16, 48, 80 and 80 again.
  PutPicture(dos, s, 8, 8, [](int x, int y) {
    constexpr uint8_t kY[2][2] = {{16, 48}, {80, 80}};
    return YcPixel{kY[y / 4][x / 4], 0};
  });
  BuildColourTable(s);
  ASSERT_EQ(c.n, 1);
  EXPECT_EQ(c.paletteCell[0], CellOf(80, 0, 0));
}

TEST_F(ColourTest, MissingWorkImageStillGivesOneEntry) {
  s.image.width = 64;
  s.image.height = 64;
  BuildColourTable(s);
  EXPECT_EQ(c.n, 1);
  for (uint8_t entry : c.table) ASSERT_EQ(entry, 0);
  EXPECT_EQ(dos.OpenHandles(), 0);
}

TEST_F(ColourTest, ManyColoursAreCutToSixteenRootsInCellOrder) {
  PutPicture(dos, s, 200, 200, [](int x, int y) {
    const unsigned h = (x * 2654435761u) ^ (y * 40503u);
    return Stored(x, static_cast<uint8_t>(h >> 8), static_cast<int8_t>(h >> 16),
                  static_cast<int8_t>(h >> 24));
  });
  BuildColourTable(s);
  ASSERT_EQ(c.n, 16);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(c.link[c.paletteCell[k]], kNoLink);
    EXPECT_GE(c.count[c.paletteCell[k]], 3);
    if (k > 0) {
      EXPECT_LT(c.paletteCell[k - 1], c.paletteCell[k]);
    }
  }
  for (uint8_t entry : c.table) ASSERT_LT(entry, 16);
}

// Merging with 17 candidates: the largest absorbs its neighbours in the
// order of the face offsets, empty cells included, and stops the moment the
// second candidate joins it. Luminance stops at 0 and 15; chroma wraps.
struct MergeCase {
  const char* what;
  Nibbles entry;
  Nibbles candidate;
  Nibbles linked[6];
  int linkedCount;
};
constexpr MergeCase kMergeCases[] = {
    {"Cr 7 + 1 is -8", {5, 7, 0}, {5, -8, 0}, {{6, 7, 0}, {4, 7, 0}, {5, -8, 0}}, 3},
    {"Y 15 + 1 is passed over", {15, 0, 0}, {14, 0, 0}, {{14, 0, 0}}, 1},
    {"Cr -8 - 1 is 7", {0, -8, 3}, {0, 7, 3}, {{1, -8, 3}, {0, -7, 3}, {0, 7, 3}}, 3},
    {"Cb -8 - 1 is 7, the last face",
     {9, 2, -8},
     {9, 2, 7},
     {{10, 2, -8}, {8, 2, -8}, {9, 3, -8}, {9, 1, -8}, {9, 2, -7}, {9, 2, 7}},
     6},
};

TEST_F(ColourTest, MergeStopsInTheMiddleOfAPassAtSixteen) {
  for (const MergeCase& k : kMergeCases) {
    SCOPED_TRACE(k.what);
    Empty();
    c.count[CellAt(k.entry)] = 100;
    c.count[CellAt(k.candidate)] = 3;
    for (int8_t y = 0; y < 15; ++y) c.count[CellAt({y, 4, 4})] = 3;
    MergeCells(c);
    EXPECT_EQ(c.n, 16);
    EXPECT_EQ(c.count[CellAt(k.entry)], 103);
    for (int i = 0; i < k.linkedCount; ++i)
      EXPECT_EQ(c.link[CellAt(k.linked[i])], CellAt(k.entry)) << "linked " << i;
    EXPECT_EQ(LinkedCells(), k.linkedCount);
  }
}

TEST_F(ColourTest, MergePassesOverAnEntryLinkedEarlierInThePass) {
  // E1 absorbs C1 (18 to 17) and its other faces; C1 comes next by count but
  // is linked, so E2 goes on and absorbing C2 ends the merge.
  constexpr Nibbles e1{3, 0, 0}, c1{4, 0, 0}, e2{10, 0, 0}, c2{11, 0, 0};
  c.count[CellAt(e1)] = 100;
  c.count[CellAt(c1)] = 50;
  c.count[CellAt(e2)] = 40;
  c.count[CellAt(c2)] = 3;
  for (int8_t y = 0; y < 14; ++y) c.count[CellAt({y, 4, 4})] = 3;
  MergeCells(c);
  EXPECT_EQ(c.n, 16);
  EXPECT_EQ(c.count[CellAt(e1)], 150);
  EXPECT_EQ(c.link[CellAt(c1)], CellAt(e1));
  EXPECT_EQ(c.link[CellAt(c2)], CellAt(e2));
  EXPECT_EQ(c.link[CellAt({5, 0, 0})], kNoLink) << "C1's own face";
  EXPECT_EQ(LinkedCells(), 7);
}

TEST_F(ColourTest, CandidatesLeftAfterFourPassesAreCutInSelectionOrder) {
  // Eighteen cells too far apart to merge, all of 5 samples but the last in
  // cell order, of 9. Selection exchanges it with the first, which thus
  // lands at the end and is cut with the seventeenth.
  uint16_t cells[18];
  int i = 0;
  for (int8_t y = 0; y < 16; y += 3)
    for (int8_t v = 0; v < 15; v += 5) cells[i++] = CellAt({y, v, 0});
  for (uint16_t cell : cells) c.count[cell] = 5;
  c.count[cells[17]] = 9;
  MergeCells(c);
  FillColourTable(c);
  ASSERT_EQ(c.n, 16);
  EXPECT_EQ(c.count[cells[0]], 0);
  EXPECT_EQ(c.count[cells[16]], 0);
  for (int k = 0; k < 15; ++k) EXPECT_EQ(c.paletteCell[k], cells[k + 1]) << k;
  EXPECT_EQ(c.paletteCell[15], cells[17]);
  // Cut cells take the nearest entry: (0, 0, 0) is nearest (3, 0, 0), entry 2;
  // (15, 5, 0) nearest (12, 5, 0), entry 12.
  EXPECT_EQ(c.table[cells[0]], 2);
  EXPECT_EQ(c.table[cells[16]], 12);
}

// Palette cells A, C, B in cell order are entries 0, 1, 2.
constexpr Nibbles kA{3, 0, 0}, kC{5, 7, 0}, kB{7, 0, 0};
struct TableCase {
  const char* what;
  Nibbles cell;
  int entry;
};
constexpr TableCase kTableCases[] = {
    {"palette cell A", kA, 0},
    {"palette cell C", kC, 1},
    {"palette cell B", kB, 2},
    {"linked to A", {4, 0, 0}, 0},
    {"linked to A through a chain, though B is nearer", {6, 0, 0}, 0},
    {"linked to a root of 2 samples, nearest B", {2, 0, 0}, 2},
    {"the root of 2 samples", {8, 0, 0}, 2},
    {"unlinked, nearest B", {6, 0, 1}, 2},
    {"as near A as B: the first wins", {5, 0, 0}, 0},
    {"Cr -8 is far from C's 7", {5, -8, 0}, 0},
};

TEST_F(ColourTest, ColourTableFollowsLinksToTheRootThenTheNearestEntry) {
  c.count[CellAt(kA)] = 10;
  c.count[CellAt(kC)] = 10;
  c.count[CellAt(kB)] = 10;
  c.link[CellAt({4, 0, 0})] = CellAt(kA);
  c.link[CellAt({6, 0, 0})] = CellAt({4, 0, 0});
  c.count[CellAt({8, 0, 0})] = 2;
  c.link[CellAt({2, 0, 0})] = CellAt({8, 0, 0});
  FillColourTable(c);
  ASSERT_EQ(c.n, 3);
  for (const TableCase& k : kTableCases) EXPECT_EQ(c.table[CellAt(k.cell)], k.entry) << k.what;
}

// One pixel's error per component, against reference (100, 10, -20):
// q = floor(e / 4), d = q + floor(q / 2); 80 and more, or below -80, drop.
struct ErrorCase {
  int e[3];
  int q[3];
  int d[3];
};
constexpr ErrorCase kErrorCases[] = {
    {{-1, 8, -5}, {-1, 2, -2}, {-2, 3, -3}},
    {{80, -80, 79}, {0, -20, 19}, {0, -30, 28}},
    {{-81, 7, -4}, {0, 1, -1}, {0, 1, -2}},
    {{3, -3, 0}, {0, -1, 0}, {0, -2, 0}},
};
constexpr int kReference[3] = {100, 10, -20};

TEST_F(ColourTest, MapPixelSplitsTheErrorAlongTheRowAndBelow) {
  for (auto& entry : c.table) entry = 1;
  for (int i = 0; i < 3; ++i) c.reference[1][i] = static_cast<int16_t>(kReference[i]);
  for (const ErrorCase& k : kErrorCases) {
    SCOPED_TRACE(testing::Message() << "e " << k.e[0] << ", " << k.e[1] << ", " << k.e[2]);
    ClearErrorRow(c);
    StartDiffusionRow(c);
    auto input = [&](int i, int offset) { return kReference[i] + offset; };
    EXPECT_EQ(
        MapPixel(c, static_cast<uint8_t>(input(0, k.e[0])), static_cast<int8_t>(input(1, k.e[1])),
                 static_cast<int8_t>(input(2, k.e[2]))),
        1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c.carry[i], k.d[i]) << "component " << i;
      EXPECT_EQ(c.previousQ[i], k.q[i]) << "component " << i;
      EXPECT_EQ(c.errorRow[0][i], k.d[i]) << "component " << i;
    }
    // A second pixel that the carry brings exactly to the reference: below
    // it go its own 0 and the first pixel's quarter.
    MapPixel(c, static_cast<uint8_t>(input(0, -k.d[0])), static_cast<int8_t>(input(1, -k.d[1])),
             static_cast<int8_t>(input(2, -k.d[2])));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.errorRow[1][i], k.q[i]) << "component " << i;
    EXPECT_EQ(c.errorIndex, 2);
  }
}

TEST_F(ColourTest, MapPixelChoosesByLimitedSumsAndDiffusesTheUnlimited) {
  for (auto& entry : c.table) entry = 0;
  c.table[CellOf(255, 127, -128)] = 3;
  const int16_t reference[3] = {250, 120, -120};
  for (int i = 0; i < 3; ++i) c.reference[3][i] = reference[i];
  ClearErrorRow(c);
  c.errorRow[0][kCompY] = 20;
  c.errorRow[0][kCompV] = 30;
  c.errorRow[0][kCompU] = -40;
  StartDiffusionRow(c);  // keeps the row above
  // Sums 270, 140, -140: errors 20, 20, -20.
  EXPECT_EQ(MapPixel(c, 250, 110, -100), 3);
  EXPECT_EQ(c.carry[kCompY], 7);
  EXPECT_EQ(c.carry[kCompV], 7);
  EXPECT_EQ(c.carry[kCompU], -8);
}

TEST_F(ColourTest, PrepareBuildsOnceLoadsThePaletteAndClearsTheErrorRow) {
  OneColour(16, 16, 128, 96, -96);
  c.errorRow[300][kCompV] = 5;
  PrepareColourTable(s);
  EXPECT_TRUE(c.built);
  EXPECT_EQ(m.palette[0], (Rgb{15, 4, 0}));
  EXPECT_EQ(c.errorRow[300][kCompV], 0);
  m.palette = {};
  c.errorRow[300][kCompV] = 5;
  PrepareColourTable(s);
  EXPECT_EQ(m.palette[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(c.errorRow[300][kCompV], 5);
}

// Rows mapped side by side give what mapping them one after another pixel by
// pixel gives: the colours, the error row, the carry, quarter and index the
// last row leaves. The table and references are scattered and the inputs
// run to the limits, so clamped sums, dropped errors and every entry occur;
// the places no pixel fills hold noise. Each way is checked on its own, the
// wide one where this CPU has it, and MapRows as the renderer calls it.
TEST(MapRows, GivesWhatMapPixelGivesRowAfterRow) {
  struct Case {
    int rows, pixels;
  };
  // clang-format off
  constexpr Case cases[] = {{1, 5},  {3, 0},   {3, 1},  {7, 37}, {8, 8}, {8, kErrorRowLength},
                            {9, 20}, {15, 3},  {16, 0}, {16, 17}, {16, kErrorRowLength}};
  // clang-format on
  struct Way {
    const char* name;
    bool (*map)(ColourState&, DiffusionBatch&);
  };
  const Way ways[] = {
      {"MapRows", [](ColourState& c, DiffusionBatch& b) { return MapRows(c, b), true; }},
      {"narrow", MapRowsNarrow},
      {"wide", MapRowsWide},
  };
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245 + 12345, static_cast<int>(seed >> 16 & 0xFF); };
  auto expected = std::make_unique<ColourState>();
  auto actual = std::make_unique<ColourState>();
  auto batch = std::make_unique<DiffusionBatch>();
  int wideRuns = 0;
  for (const Way& way : ways)
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << way.name << ": " << k.rows << " rows of " << k.pixels);
      ColourState& e = *expected;
      for (uint8_t& entry : e.table) entry = static_cast<uint8_t>(next() % kColourEntries);
      for (auto& ref : e.reference)
        for (int i = 0; i < 3; ++i) ref[i] = static_cast<int16_t>(i == 0 ? next() : next() - 128);
      for (auto& entry : e.errorRow)
        for (int16_t& v : entry) v = static_cast<int16_t>(next() % 97 - 50);
      *actual = e;
      DiffusionBatch& b = *batch;
      b.rows = 0;
      b.pixels = k.pixels;
      for (int t = 0; t < kDiffusionSteps; ++t)
        for (int row = 0; row < kDiffusionRows; ++row) {
          b.y[t][row] = static_cast<uint8_t>(next());
          b.cr[t][row] = static_cast<int8_t>(next());
          b.cb[t][row] = static_cast<int8_t>(next());
        }
      for (int row = 0; row < k.rows; ++row, ++b.rows)
        for (int j = 0; j < k.pixels; ++j) {
          b.y[j + row][row] = static_cast<uint8_t>(next());
          b.cr[j + row][row] = static_cast<int8_t>(next());
          b.cb[j + row][row] = static_cast<int8_t>(next());
        }
      if (!way.map(*actual, b)) continue;  // not this way's batch, or not this CPU's
      if (way.map == MapRowsWide) ++wideRuns;
      for (int row = 0; row < k.rows; ++row) {
        StartDiffusionRow(e);
        for (int j = 0; j < k.pixels; ++j) {
          const int t = j + row;
          ASSERT_EQ(b.colour[t][row], MapPixel(e, b.y[t][row], b.cr[t][row], b.cb[t][row]))
              << "row " << row << " pixel " << j;
        }
      }
      for (int j = 0; j < kErrorRowLength; ++j)
        for (int i = 0; i < 3; ++i) ASSERT_EQ(actual->errorRow[j][i], e.errorRow[j][i]) << j;
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(actual->carry[i], e.carry[i]);
        EXPECT_EQ(actual->previousQ[i], e.previousQ[i]);
      }
      EXPECT_EQ(actual->errorIndex, e.errorIndex);
    }
  if (BatchRows() == kDiffusionRows) {
    EXPECT_GT(wideRuns, 0) << "this CPU maps sixteen rows wide";
  }
}

}  // namespace
}  // namespace lmr
