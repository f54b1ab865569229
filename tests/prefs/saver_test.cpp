/*
 * Checks the screen saver at three depths: arithmetic on single values, figures drawn into page 1,
 * and whole runs of RunScreenSaver on a fake machine. A sprite's state word packs a direction bit,
 * a pose bit, a frame count and a detail index, so the arithmetic tests watch that changing one
 * leaves the rest alone. The drawing tests mostly fill page 1 with a known value first, then
 * compare its plane bytes with kSaverArt. A run that shows figures gets its mouse reads queued
 * beforehand, and the last of them must move, since movement is what ends a run.
 */
#include "prefs/saver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "data/saver.h"
#include "data/startup.h"
#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"

namespace lmr {
namespace {

using test::FakeMachine;
using test::MemoryDos;

using Plane = std::vector<uint8_t>;

// Notes how the machine stood at the first mouse read of a run.
class WatchedMachine : public FakeMachine {
 public:
  // RunScreenSaver puts the palette and the page selection back before it returns, so looking
  // afterwards cannot tell what was on screen during the run. The copy is taken before the base
  // call, while mouseReads is still 0. A test that runs the saver several times must zero
  // mouseReads to get a fresh copy.
  MouseRead ReadMouse() override {
    if (mouseReads == 0) {
      shownAtRead = shown;
      drawnAtRead = drawn;
      paletteAtRead = palette;
      retracesAtRead = retraces;
    }
    return FakeMachine::ReadMouse();
  }
  // -1 is neither a page nor a possible count, so a run that never reads the mouse fails the
  // comparisons instead of matching by chance.
  int shownAtRead = -1, drawnAtRead = -1, retracesAtRead = -1;
  std::array<std::array<uint8_t, 3>, 16> paletteAtRead{};
};

// Brings a Palette into the three-component form the machine keeps, so that the two compare with
// ==. The fourth member of each entry takes no part.
std::array<std::array<uint8_t, 3>, 16> Colours(const Palette& p) {
  std::array<std::array<uint8_t, 3>, 16> out{};
  for (int k = 0; k < 16; ++k) out[k] = {p[k].r, p[k].g, p[k].b};
  return out;
}

class SaverTest : public ::testing::Test {
 protected:
  SaverTest() {
    s.machine = &m;
    s.dos = &dos;
  }

  // Returns a copy, so a plane kept from before a draw stays as it was while the machine's own
  // memory changes.
  Plane PlaneOf(int page, int p) { return Plane(m.Plane(page, p), m.Plane(page, p) + kPlaneSize); }
  void FillPage(int page, uint8_t value) {
    for (int p = 0; p < kPlaneCount; ++p) std::memset(m.Plane(page, p), value, kPlaneSize);
  }
  // Different in every plane and neighbouring byte.
  void PaintPage0() {
    // Only the low byte is kept, so i * 131 alone would repeat every 256 bytes. The XOR with i >>
    // 7 changes every 128 bytes and breaks that repeat, so bytes moved by exactly 256 show as
    // well.
    for (int p = 0; p < kPlaneCount; ++p)
      for (int i = 0; i < kPlaneSize; ++i)
        m.Plane(0, p)[i] = static_cast<uint8_t>((i * 131 + p * 59) ^ (i >> 7));
  }

  // Offsets of plane `p` of page 1 that DrawSprite writes: those that come
  // out different from the page filled with 0 or with 0xFF beforehand.
  std::vector<int> Written(const SaverSprite& sprite, bool overlay, int p) {
    // One fill is not enough: a 0 written over 0x00, or a 0xFF over 0xFF, looks untouched. No byte
    // can equal both fills, so every write shows in at least one pass. Clearing the previous place
    // counts as writing too, so callers who want the figure's own bytes pass a previous place
    // equal to the position.
    m.SelectDrawnPage(1);
    FillPage(1, 0x00);
    DrawSprite(s, sprite, overlay);
    const Plane zero = PlaneOf(1, p);
    FillPage(1, 0xFF);
    DrawSprite(s, sprite, overlay);
    const Plane ones = PlaneOf(1, p);
    std::vector<int> out;
    for (int i = 0; i < kPlaneSize; ++i)
      if (zero[i] != 0x00 || ones[i] != 0xFF) out.push_back(i);
    return out;
  }

  WatchedMachine m;
  MemoryDos dos;
  State s;
};

// A move adds 239, which is 3 rows of 80 bytes less one byte. A sum of 32000 or more has gone off
// the plane and loses 37040: 31761 + 239 = 32000 gives -5040, while 31760 ends at 31999 and stays.
// Only such a fall touches the fall count and the pose bit, and the bit is set just when the count
// goes from 15 round to 0.
TEST(SaverArithmetic, MoveGoesThreeRowsDownAndOneByteLeftAndWrapsFromTheBottom) {
  struct Case {
    const char* what;
    int16_t position;
    uint16_t state;
    uint8_t falls;
    int16_t wantPosition;
    uint16_t wantState;
    uint8_t wantFalls;
  };
  constexpr Case cases[] = {
      {"on the screen", 4812, 0x8801, 3, 5051, 0x8801, 3},
      {"partly above the screen", -1550, 0x0000, 0, -1311, 0x0000, 0},
      {"the highest a wrap gives", -5040, 0x4000, 9, -4801, 0x4000, 9},
      {"just short of the end", 31760, 0x4103, 7, 31999, 0x4103, 7},
      {"at 32000 back by 37040", 31761, 0x4103, 7, -5040, 0x0103, 8},
      {"past 32000", 31999, 0x0F02, 2, -4802, 0x0F02, 3},
      {"the 16th fall sets the pose bit", 31900, 0x8F02, 15, -4901, 0xCF02, 0},
      {"a fall clears the pose bit", 31800, 0x4000, 0, -5001, 0x0000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaverSprite sprite{c.position, 123, c.state};
    uint8_t falls = c.falls;
    MoveSprite(sprite, falls);
    EXPECT_EQ(sprite.position, c.wantPosition);
    EXPECT_EQ(sprite.state, c.wantState);
    EXPECT_EQ(falls, c.wantFalls);
    EXPECT_EQ(sprite.previous, 123) << "the previous place is the frame's business";
  }
}

TEST(SaverArithmetic, SixteenFallsSetThePoseBitAndTheNextFallClearsIt) {
  SaverSprite sprite{-1550, 0, 0x0000};
  uint8_t falls = 0;
  int fallsSeen = 0;
  std::vector<int> posedAfter;  // falls after which the pose bit was set
  while (fallsSeen < 17) {
    const int before = sprite.position;
    MoveSprite(sprite, falls);
    // An ordinary move always raises the position, so a lower one can only be a fall. The loop
    // runs to 17 falls to see the bit both set by the sixteenth and cleared by the next, which
    // leaves the count at 17 - 16 = 1.
    if (sprite.position < before) {
      ++fallsSeen;
      if (sprite.state & kPoseBit) posedAfter.push_back(fallsSeen);
    } else {
      EXPECT_EQ(sprite.position, before + 239);
    }
  }
  EXPECT_EQ(posedAfter, std::vector<int>{16});
  EXPECT_EQ(falls, 1);
}

// The count sits in the five bits 0x1F00 and must not carry into 0x2000 above them. In 0x3F21 the
// count is 31, so it goes to 0 and gives 0x2021, with bit 0x2000 and the low byte as they were.
TEST(SaverArithmetic, FrameCountWrapsEvery32FramesKeepingTheOtherBits) {
  struct Case {
    uint16_t state, want;
    bool wrapped;
  };
  constexpr Case cases[] = {
      {0x0000, 0x0100, false}, {0x0F02, 0x1002, false}, {0x1E03, 0x1F03, false},
      {0x1F00, 0x0000, true},  {0xDF03, 0xC003, true},  {0x3F21, 0x2021, true},
  };
  for (const Case& c : cases) {
    uint16_t state = c.state;
    EXPECT_EQ(CountFrame(state), c.wrapped) << std::hex << c.state;
    EXPECT_EQ(state, c.want) << std::hex << c.state;
  }
  uint16_t state = 0x0000;
  int wraps = 0;
  for (int frame = 1; frame <= 96; ++frame)
    if (CountFrame(state)) {
      ++wraps;
      EXPECT_EQ(frame % 32, 0);
    }
  EXPECT_EQ(wraps, 3);
}

// The index is the low two bits and the top bit means counting down. A start state may stand at an
// end with the direction still pointing outward, as 0x8420 does at index 0 and 0x0103 at index 3;
// the step must then turn inward, to 1 and to 2, and not run past the end.
TEST(SaverArithmetic, DetailsPlayForwardAndBackTurningAtBothEnds) {
  struct Case {
    uint16_t state;
    int indexes[8];  // after each of eight steps
  };
  // Every start state of the six figures, the direction of each as given.
  constexpr Case cases[] = {
      {0x0000, {1, 2, 3, 2, 1, 0, 1, 2}}, {0x8801, {0, 1, 2, 3, 2, 1, 0, 1}},
      {0x8203, {2, 1, 0, 1, 2, 3, 2, 1}}, {0x8420, {1, 2, 3, 2, 1, 0, 1, 2}},
      {0x0103, {2, 1, 0, 1, 2, 3, 2, 1}}, {0x0F02, {3, 2, 1, 0, 1, 2, 3, 2}},
      {0x4F01, {2, 3, 2, 1, 0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    uint16_t state = c.state;
    for (int step = 0; step < 8; ++step) {
      StepDetail(state);
      EXPECT_EQ(state & kDetailIndex, c.indexes[step]) << std::hex << c.state << " step " << step;
      EXPECT_EQ(state & 0x7FFC, c.state & 0x7FFC) << "only the index and direction change";
    }
  }
}

// Relies on a fresh State holding the start places and states. The second figure shows the order
// of fields: 0x8801 counts to 0x8901, then its detail goes from 1 down to 0, which clears the
// direction bit and leaves 0x0900.
TEST_F(SaverTest, OneFrameMovesEachFigureAndKeepsWhereItWasDrawn) {
  struct Want {
    int16_t position, previous;
    uint16_t state;
  };
  // Each state counted one frame and its detail stepped; the direction
  // bit turns as the index arrives at 0 or 3.
  constexpr Want want[kSaverSprites] = {
      {-1311, -1550, 0x0101}, {5051, 4812, 0x0900},   {8309, 8070, 0x8302},
      {11486, 11247, 0x0521}, {19494, 19255, 0x8202}, {24274, 24035, 0x9003},
  };
  m.SelectDrawnPage(1);
  SaverFrame(s);
  for (int i = 0; i < kSaverSprites; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(s.saver.sprites[i].position, want[i].position);
    EXPECT_EQ(s.saver.sprites[i].previous, want[i].previous);
    EXPECT_EQ(s.saver.sprites[i].state, want[i].state);
  }
  EXPECT_EQ(s.saver.poseCounter, 0);
  EXPECT_EQ(m.retraces, kSaverSprites) << "one retrace before each figure";
}

TEST_F(SaverTest, FigureIsCopiedWithItsDetailOredInAndTheIPlaneLeftAlone) {
  struct Case {
    const char* what;
    uint16_t state;
    int pose, detail;
  };
  constexpr Case cases[] = {
      {"pose 0, detail 3", 0x0003, 0, 3},
      {"pose 1, detail 1", 0x4001, 1, 1},
      {"pose 1, detail 2, counting down", 0xC002, 1, 2},
  };
  const int position = 100 * 80 + 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaintPage0();
    const Plane page0[] = {PlaneOf(0, 0), PlaneOf(0, 1), PlaneOf(0, 2), PlaneOf(0, 3)};
    m.SelectDrawnPage(1);
    FillPage(1, 0xA5);
    // The previous place equals the new one, so the figure comes out whole only if the clearing is
    // done before the copying. The fill of 0xA5 would show through if the drawing merged with what
    // was on the page instead of replacing it.
    DrawSprite(s, {position, position, c.state}, false);
    for (int p = 0; p < kFigurePlanes; ++p)
      for (int r = 0; r < kFigureRows; ++r)
        for (int b = 0; b < kFigureBytes; ++b) {
          // The detail covers only a small block of the figure and only its first kDetailPlanes
          // planes, so elsewhere the pose byte must stand alone. Inside the block the two are
          // ORed, which means a detail can add pixels to the pose but cannot remove them.
          int want = kSaverArt.pose[c.pose][p][r][b];
          const int dr = r - kDetailRow, db = b - kDetailByte;
          if (p < kDetailPlanes && dr >= 0 && dr < kDetailRows && db >= 0 && db < kDetailBytes)
            want |= kSaverArt.detail[c.detail][p][dr][db];
          ASSERT_EQ(m.Plane(1, p)[position + 80 * r + b], want)
              << "plane " << p << " row " << r << " byte " << b;
        }
    EXPECT_EQ(PlaneOf(1, 3), Plane(kPlaneSize, 0xA5)) << "the I plane is not drawn";
    for (int p = 0; p < kPlaneCount; ++p)
      EXPECT_EQ(PlaneOf(0, p), page0[p]) << "page 0, plane " << p;
  }
}

TEST_F(SaverTest, OverlayIsCopiedOverTheFaceBeneathTheDetail) {
  const int position = 200 * 80 + 10;
  const int at = position + kOverlayRow * 80 + kOverlayByte;
  m.SelectDrawnPage(1);
  DrawSprite(s, {position, position, 0x0000}, true);
  for (int p = 0; p < kFigurePlanes; ++p)
    for (int r = 0; r < kOverlayRows; ++r)
      for (int b = 0; b < kOverlayBytes; ++b) {
        int want = kSaverArt.overlay[p][r][b];
        // The detail starts 4 rows lower and 2 bytes further right.
        if (p < kDetailPlanes && r >= 4 && b >= 2) want |= kSaverArt.detail[0][p][r - 4][b - 2];
        EXPECT_EQ(m.Plane(1, p)[at + 80 * r + b], want) << "plane " << p << " row " << r;
      }
  // Without it the face keeps its open eyes.
  DrawSprite(s, {position, position, 0x0000}, false);
  // This draw goes over the same place as the one with the overlay, so it also shows that nothing
  // of the overlay stays behind. The EXPECT_NE below keeps the check meaningful: if both pieces of
  // art had the same byte here, a leftover overlay would pass unnoticed.
  EXPECT_EQ(m.Plane(1, 2)[at + 80 * 2 + 1],
            kSaverArt.pose[0][2][kOverlayRow + 2][kOverlayByte + 1]);
  EXPECT_NE(kSaverArt.overlay[2][2][1], kSaverArt.pose[0][2][kOverlayRow + 2][kOverlayByte + 1])
      << "the eyes differ there";
}

TEST_F(SaverTest, PreviousPlaceIsClearedInTheThreePlanes) {
  const int previous = 150 * 80 + 40;
  const int position = previous + 239;
  m.SelectDrawnPage(1);
  FillPage(1, 0xFF);
  DrawSprite(s, {position, previous, 0x0000}, false);
  // The figure's new place, 3 rows down and a byte left, leaves the
  // previous place's first three rows and its right byte uncovered.
  for (int p = 0; p < kFigurePlanes; ++p) {
    for (int r = 0; r < 3; ++r)
      for (int b = 0; b < kFigureBytes; ++b)
        EXPECT_EQ(m.Plane(1, p)[previous + 80 * r + b], 0) << p;
    for (int r = 0; r < kFigureRows; ++r) EXPECT_EQ(m.Plane(1, p)[previous + 80 * r + 7], 0) << p;
  }
  for (int r = 0; r < kFigureRows; ++r) EXPECT_EQ(m.Plane(1, 3)[previous + 80 * r + 7], 0xFF);
  EXPECT_EQ(m.Plane(1, 0)[previous + 8], 0xFF) << "the byte right of the previous place";
}

TEST_F(SaverTest, RowsOutsideThePlaneAreLeftOut) {
  struct Case {
    const char* what;
    int16_t position;
    int firstRow;  // the figure's first and last rows drawn
    int lastRow;
    int lastRowBytes;  // bytes of the last row inside the plane
  };
  constexpr Case cases[] = {
      // Row 19 starts at -30, row 20 at 50: the top 20 rows are not drawn.
      {"partly above the screen", -1550, 20, 63, 8},
      {"only its last row inside", -5030, 63, 63, 8},
      // Row 10 starts at -5: left out whole, its last three bytes too.
      {"a row starting just before the plane", -805, 11, 63, 8},
      {"the highest a fall gives: its last row at 0", -5040, 63, 63, 8},
      {"wholly above", -5120, 0, -1, 0},
      // Row 24 starts at 31995: five bytes of it are inside.
      {"partly below, across the plane's end", 375 * 80 + 75, 0, 24, 5},
      {"its last row starting at 31999", 31999 - 10 * 80, 0, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int p = 0; p < kFigurePlanes; ++p) {
      // Offsets are built row by row in rising order, the order Written returns them in, so the
      // vectors compare directly. For the figure wholly above, the last row of -1 leaves the list
      // empty.
      std::vector<int> want;
      for (int r = c.firstRow; r <= c.lastRow; ++r)
        for (int b = 0; b < (r == c.lastRow ? c.lastRowBytes : kFigureBytes); ++b)
          want.push_back(c.position + 80 * r + b);
      EXPECT_EQ(Written({c.position, c.position, 0x0000}, false, p), want) << "plane " << p;
    }
    EXPECT_TRUE(Written({c.position, c.position, 0x0000}, false, 3).empty());
  }
  // A figure at the right edge goes on at the left of the row below, as
  // the plane runs on.
  m.SelectDrawnPage(1);
  FillPage(1, 0);
  // Byte 77 of row 10 leaves room for three bytes, so bytes 3 to 7 of figure row r land in columns
  // 0 to 4 of screen row 11 + r. The previous place at 0 overlaps those columns, so clearing it
  // after the copy would wipe part of the figure.
  DrawSprite(s, {10 * 80 + 77, 0, 0x0000}, false);
  // Rows 12 to 19 hold the raised right hand.
  for (int r = 12; r < 20; ++r)
    for (int b = 3; b < kFigureBytes; ++b)
      EXPECT_EQ(m.Plane(1, 2)[(11 + r) * 80 + b - 3], kSaverArt.pose[0][2][r][b]) << r;
}

TEST_F(SaverTest, RunShowsPage1InTheSaverPaletteUntilThePointerMoves) {
  struct Case {
    const char* what;
    uint8_t displayMode;
    int stillReads;  // reads without movement before the one that moves
    bool pressed;    // the button held through them
    const Palette* after;
  };
  Palette picture = {};
  // Each entry has a different colour, so a shifted entry or a swapped channel shows in the
  // comparison after the run.
  for (int k = 0; k < 16; ++k) picture[k] = {uint8_t(k), uint8_t(15 - k), uint8_t(k / 2), 0};
  const Case cases[] = {
      {"B/W Minute, moved at once", 0, 0, false, &kGreyPalette},
      {"B/W Minute, presses do not end it", 0, 9, true, &kGreyPalette},
      {"16 Color", 1, 4, false, &picture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.mouse.clear();
    // The machine and the state are shared by all cases, so counters, figures and pointer are set
    // back by hand. Zeroing mouseReads also makes WatchedMachine take its copy again.
    m.mouseReads = 0;
    m.retraces = 0;
    m.textClears = 0;
    s.saver = State::SaverFigures{};
    s.displayMode = c.displayMode;
    std::memcpy(s.colour.palette, picture, sizeof picture);
    s.pointer.x = 300;
    s.pointer.y = 200;
    PaintPage0();
    const Plane page0[] = {PlaneOf(0, 0), PlaneOf(0, 1), PlaneOf(0, 2), PlaneOf(0, 3)};
    FillPage(1, 0xFF);
    // With stillReads at 0 this adds no reads, and the run ends on its first. Each read follows
    // one full frame, so 4 still reads and the moving one make 5 frames and 30 retraces.
    m.Queue(0, 0, c.pressed, c.stillReads);
    m.Queue(0, -1, false);

    RunScreenSaver(s);

    EXPECT_EQ(m.shownAtRead, 1);
    EXPECT_EQ(m.drawnAtRead, 1);
    EXPECT_EQ(m.paletteAtRead, Colours(kSaverPalette));
    EXPECT_EQ(m.retracesAtRead, kSaverSprites) << "a whole frame before the first read";
    EXPECT_EQ(m.textClears, 1);
    EXPECT_EQ(m.mouseReads, c.stillReads + 1);
    EXPECT_EQ(m.retraces, kSaverSprites * (c.stillReads + 1)) << "one frame a read";
    EXPECT_EQ(m.shown, 0);
    EXPECT_EQ(m.drawn, 0);
    EXPECT_EQ(m.palette, Colours(*c.after));
    EXPECT_EQ(s.pointer.y, 199) << "the movement is the pointer's";
    for (int p = 0; p < kPlaneCount; ++p)
      EXPECT_EQ(PlaneOf(0, p), page0[p]) << "page 0, plane " << p;
    EXPECT_EQ(PlaneOf(1, 3), Plane(kPlaneSize, 0)) << "page 1 was cleared, its I plane not drawn";
  }
}

TEST_F(SaverTest, FiguresGoOnFromWhereTheLastRunLeftThem) {
  m.Queue(0, 0, false, 2);
  m.Queue(1, 0, false);
  RunScreenSaver(s);
  // Three frames, no fall yet: every figure 3 x 239 further on.
  for (int i = 0; i < kSaverSprites; ++i)
    EXPECT_EQ(s.saver.sprites[i].position, kSaverStart[i].position + 3 * 239) << i;
  // The figures live in the State and not in the run, so the second run must continue from this
  // copy. Its single frame puts the first run's last position into `previous`, which lets the
  // saver go on without a jump.
  const State::SaverFigures afterFirst = s.saver;
  m.Queue(1, 0, false);
  RunScreenSaver(s);
  for (int i = 0; i < kSaverSprites; ++i) {
    EXPECT_EQ(s.saver.sprites[i].position, afterFirst.sprites[i].position + 239) << i;
    EXPECT_EQ(s.saver.sprites[i].previous, afterFirst.sprites[i].position) << i;
  }
  // Four frames counted and the detail 0, 1, 2, 3, 2, on its way down.
  EXPECT_EQ(s.saver.sprites[0].state, 0x8402);
}

TEST_F(SaverTest, OptionNReturnsAtOnceTouchingNothing) {
  s.option = 'N';
  FillPage(1, 0x3C);
  // An odd colour here and the 0x3C on page 1 make a palette change or a page clear visible, even
  // one that would otherwise write what was already there.
  m.palette[3] = {1, 2, 3};
  const auto palette = m.palette;
  RunScreenSaver(s);
  EXPECT_EQ(m.mouseReads, 0);
  EXPECT_EQ(m.retraces, 0);
  EXPECT_EQ(m.shown, 0);
  EXPECT_EQ(m.palette, palette);
  EXPECT_EQ(PlaneOf(1, 0), Plane(kPlaneSize, 0x3C));
  EXPECT_EQ(s.saver.sprites[0].position, kSaverStart[0].position);
}

}  // namespace
}  // namespace lmr
