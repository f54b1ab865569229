/*
 * Tests pointer drawing, mouse reading, waiting for a click and the idle count that starts the
 * saver, all against a fake machine whose mouse reads come from a queue. A test queues reads,
 * calls the function and then checks the state, the screen planes and often what is left in the
 * queue. Screens are painted with a pattern and copied before and after, so a stray change shows
 * as a difference. The queue length matters as much as its content: too few reads make the fake
 * throw, and reads left over show that the wait stopped early. Cases of one loop share a fixture,
 * so each sets again what it depends on.
 */
#include "ui/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"

namespace lmr {
namespace {

using test::FakeMachine;
using test::MemoryDos;
using test::OutOfInput;

// Every mouse read takes one second of the calendar clock, so a rest of
// so many reads is a rest of so many seconds. A hook sees each read.
class RestingMachine : public FakeMachine {
 public:
  // The clock moves first, then the hook runs, then the queued read is taken. A hook therefore
  // sees the time of this read but the screen as the code left it after the read before.
  MouseRead ReadMouse() override {
    ++seconds;
    SetClock();
    // Calling an empty std::function throws, so tests without a hook need this check.
    if (beforeRead) beforeRead();
    return FakeMachine::ReadMouse();
  }
  void StartAt(long secondOfDay) {
    seconds = secondOfDay;
    SetClock();
  }
  // Counts on past midnight without wrapping, so two readings can be subtracted to get a length of
  // rest.
  long seconds = 12 * 3600;
  std::function<void()> beforeRead;

 private:
  void SetClock() {
    // The modulo wraps only what the clock shows: 86400 seconds gives 0:00, while the count itself
    // stays at 86400.
    hour = static_cast<int>(seconds / 3600 % 24);
    minute = static_cast<int>(seconds / 60 % 60);
  }
};

using Screen = std::vector<uint8_t>;

// Different in every plane and every neighbouring byte, so a swapped plane
// or a shifted byte shows.
void Paint(Machine& m, int page = 0) {
  // The product alone would repeat every 256 bytes of a plane; the xor with i >> 7 breaks that
  // repeat, so a copy from 256 bytes away shows too.
  for (int p = 0; p < kPlaneCount; ++p)
    for (int i = 0; i < kPlaneSize; ++i)
      m.Plane(page, p)[i] = static_cast<uint8_t>((i * 131 + p * 59) ^ (i >> 7));
}

// Joins the planes in order, so plane p starts at p * kPlaneSize. ColourIn depends on this layout.
Screen Snap(Machine& m, int page = 0) {
  Screen s;
  for (int p = 0; p < kPlaneCount; ++p)
    s.insert(s.end(), m.Plane(page, p), m.Plane(page, p) + kPlaneSize);
  return s;
}

// Gathers one bit from each plane, plane p giving bit p of the colour. The leftmost pixel is the
// highest bit of its byte: x = 10 lies in byte 1 of the row and is shifted down by 5.
int ColourIn(const Screen& screen, int x, int y) {
  const int offset = y * kPlaneBytesPerRow + x / 8;
  int c = 0;
  for (int p = 0; p < kPlaneCount; ++p)
    c |= ((screen[p * kPlaneSize + offset] >> (7 - x % 8)) & 1) << p;
  return c;
}

// The arrow as it is meant to look: # colour 0, o colour 15, . untouched.
constexpr const char* kArrow[14] = {
    "##",        "#o#",    "#oo#",    "#ooo#",   "#oooo#",   "#ooooo#",  "#oooooo#",
    "#oooo####", "#oo#o#", "#o##oo#", "##..#o#", "....#oo#", ".....#o#", ".....###",
};

// Walks the string instead of indexing it, because callers ask for columns left of the arrow and
// past the end of its short rows. Both give '.'. The row must be 0 to 13.
char ArrowAt(int column, int row) {
  const char* line = kArrow[row];
  for (int i = 0; line[i]; ++i)
    if (i == column) return line[i];
  return '.';
}

// The frame is left at its default, the main window at x 4, so clicks come back 4 less in x than
// the screen position unless a test sets another frame.
class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    s.machine = &m;
    s.dos = &dos;
  }
  // Sets the position directly, with no read, no clamp and no drawing.
  void PointerAt(int x, int y) {
    s.pointer.x = static_cast<int16_t>(x);
    s.pointer.y = static_cast<int16_t>(y);
  }
  RestingMachine m;
  MemoryDos dos;
  State s;
};

// The arrow is at most 9 pixels wide, so even the largest shift, 7, needs just 16 bits, or two
// bytes. The cases cover shifts from none (320, 624) to 7, and the lowest start row, 386, where
// the 14 rows end at row 399.
TEST_F(InputTest, PointerDrawsTheArrowAndTouchesOnlyItsTwoBytesPerRow) {
  struct Case {
    int x, y;
  };
  constexpr Case cases[] = {{629, 386}, {0, 0}, {323, 100}, {320, 200}, {7, 50}, {632 - 8, 386}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pointer at " << c.x << ", " << c.y);
    Paint(m);
    const Screen before = Snap(m);
    DrawPointer(s, c.x, c.y);
    const Screen after = Snap(m);
    const int firstColumn = c.x - c.x % 8;  // leftmost pixel of the two bytes
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool inBytes = y >= c.y && y < c.y + 14 && x >= firstColumn && x < firstColumn + 16;
        // With the pointer at 629 the bytes start at 624, so the columns asked for run from -5 to
        // 10. Dots inside the bytes must keep the painted colour just as pixels outside do, so
        // writing whole bytes fails here.
        const char want = inBytes ? ArrowAt(x - c.x, y - c.y) : '.';
        const int expected = want == '#' ? 0 : want == 'o' ? 15 : ColourIn(before, x, y);
        ASSERT_EQ(ColourIn(after, x, y), expected) << "pixel " << x << ", " << y;
      }
    }
  }
}

// ErasePointer is given no position and s.pointer is not set here, so the erase has to work from
// what DrawPointer kept in the state.
TEST_F(InputTest, EraseRestoresExactlyWhatThePointerCovered) {
  struct Case {
    int x, y;
  };
  constexpr Case cases[] = {{629, 386}, {0, 0}, {101, 7}, {320, 200}, {500, 385}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pointer at " << c.x << ", " << c.y);
    Paint(m);
    const Screen before = Snap(m);
    DrawPointer(s, c.x, c.y);
    // Without this check a draw and an erase that both did nothing would pass.
    ASSERT_NE(Snap(m), before);
    ErasePointer(s);
    EXPECT_EQ(Snap(m), before);
  }
}

TEST_F(InputTest, PointerIsDrawnOnTheDrawnPage) {
  Paint(m, 0);
  Paint(m, 1);
  const Screen page0 = Snap(m, 0);
  const Screen page1 = Snap(m, 1);
  m.drawn = 1;
  DrawPointer(s, 200, 100);
  EXPECT_EQ(Snap(m, 0), page0);
  // One right and one down from the tip is an 'o' of the arrow, colour 15.
  EXPECT_EQ(m.Pixel(201, 101, 1), 15);
  ErasePointer(s);
  EXPECT_EQ(Snap(m, 1), page1);
}

// Each step is queued as so many equal reads. Three reads of -127 from 320 would reach -61 and
// stop at 0; two of 127 from 200 would reach 454 and stop at 386. In the case from 3, 3 a sum kept
// unclamped would be at -7, and the 5 back would still give 0 instead of 5.
TEST_F(InputTest, MotionIsAddedAndClampedToThePointerRange) {
  struct Step {
    int dx, dy, reads;
  };
  struct Case {
    int startX, startY;
    Step steps[2];
    int x, y;
  };
  constexpr Case cases[] = {
      {320, 200, {{5, -3, 1}, {0, 0, 0}}, 325, 197},
      {320, 200, {{-127, 0, 3}, {0, 0, 0}}, 0, 200},
      {320, 200, {{127, 0, 3}, {0, 0, 0}}, 629, 200},
      {320, 200, {{0, -127, 2}, {0, 0, 0}}, 320, 0},
      {320, 200, {{0, 127, 2}, {0, 0, 0}}, 320, 386},
      {628, 385, {{1, 1, 1}, {0, 0, 0}}, 629, 386},
      {629, 386, {{1, 1, 1}, {0, 0, 0}}, 629, 386},
      // The clamp stores the limit: coming back starts from the edge.
      {3, 3, {{-10, -10, 1}, {5, 6, 1}}, 5, 6},
      {625, 380, {{10, 10, 1}, {-4, -6, 1}}, 625, 380},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.startX << ", " << c.startY);
    PointerAt(c.startX, c.startY);
    int reads = 0;
    for (const Step& step : c.steps) {
      m.Queue(step.dx, step.dy, false, step.reads);
      reads += step.reads;
    }
    MouseState last{};
    for (int i = 0; i < reads; ++i) last = ReadMouse(s);
    EXPECT_EQ(last.x, c.x);
    EXPECT_EQ(last.y, c.y);
    EXPECT_EQ(s.pointer.x, c.x);
    EXPECT_EQ(s.pointer.y, c.y);
  }
}

// A position left of or above the frame gives 0: 50 - 104 is -54. There is no limit on the far
// side, as 629 - 104 = 525 is returned for a frame 260 wide.
TEST_F(InputTest, RelativeReadSubtractsTheFrameAndStopsAtZero) {
  struct Case {
    WindowFrame frame;
    int x, y;
    int relX, relY;
  };
  constexpr Case cases[] = {
      {{104, 60, 260, 105}, 200, 100, 96, 40},
      {{104, 60, 260, 105}, 50, 30, 0, 0},
      {{104, 60, 260, 105}, 629, 386, 525, 326},
      {{4, 0, 631, 400}, 2, 7, 0, 7},
  };
  for (const Case& c : cases) {
    s.dialogFrame = c.frame;
    s.frame = &s.dialogFrame;
    PointerAt(c.x, c.y);
    m.Queue(0, 0, true);
    const MouseState r = ReadMouseRelative(s);
    EXPECT_EQ(r.x, c.relX);
    EXPECT_EQ(r.y, c.relY);
    EXPECT_TRUE(r.left);
    EXPECT_EQ(s.pointer.x, c.x) << "the pointer itself stays in screen pixels";
  }
}

TEST_F(InputTest, PressWithoutMovingReturnsAtOnceRelativeToTheFrame) {
  struct Case {
    WindowFrame frame;
    int x, y;
    int relX, relY;
  };
  constexpr Case cases[] = {
      {{4, 0, 631, 400}, 200, 150, 196, 150},
      {{104, 60, 260, 105}, 200, 150, 96, 90},
      {{104, 60, 260, 105}, 629, 386, 525, 326},
      {{104, 60, 260, 105}, 50, 30, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.x << ", " << c.y);
    s.dialogFrame = c.frame;
    s.frame = &s.dialogFrame;
    PointerAt(c.x, c.y);
    Paint(m);
    const Screen before = Snap(m);
    // The fake's count runs on between cases, and the check below expects the total of a single
    // click.
    m.pausedTurns = 0;
    m.Queue(0, 0, false, 2);  // button up, then the first read of the wait
    m.Queue(0, 0, true, 2);   // the press and the read of its position
    const Point p = WaitForClick(s);
    EXPECT_EQ(p.x, c.relX);
    EXPECT_EQ(p.y, c.relY);
    // An empty queue shows that the wait took all four reads, the last being the one that gives
    // the position.
    EXPECT_TRUE(m.mouse.empty());
    EXPECT_EQ(Snap(m), before) << "the pointer is erased before the click returns";
    EXPECT_EQ(m.pausedTurns, 65536u);
  }
}

// Movement during the old press still counts although the press itself does not. The wait must see
// the button up before it accepts a press.
TEST_F(InputTest, AButtonHeldFromAnEarlierClickIsNotASecondClick) {
  PointerAt(200, 100);
  m.Queue(10, 0, true, 3);  // still held from the click before
  m.Queue(0, 0, false, 2);
  m.Queue(0, 0, true, 2);
  const Point p = WaitForClick(s);
  EXPECT_EQ(p.x, 226);  // 200 + 30 on the main window at x 4
  EXPECT_EQ(p.y, 100);
  EXPECT_TRUE(m.mouse.empty());

  // The same press kept down through the next wait gives nothing.
  m.Queue(0, 0, true, 50);
  // With no release in the queue the wait can only read on until the fake runs out and throws.
  // Taking the held button as a click would return instead.
  EXPECT_THROW(WaitForClick(s), OutOfInput);
}

TEST_F(InputTest, MovingPointerIsRedrawnWhereItGoes) {
  Paint(m);
  const Screen before = Snap(m);
  PointerAt(200, 100);
  m.Queue(0, 0, false, 2);
  m.Queue(30, 20, false);
  m.Queue(0, 0, false);  // a rest with the pointer at its new place
  m.Queue(0, 0, true, 2);
  int read = 0;
  // Reads 1 and 2 rest, 3 moves, 4 rests, 5 is the press and 6 gives the position. The hook acts
  // before read 5 is taken, when the pointer should have been redrawn at 230, 120.
  m.beforeRead = [&] {
    if (++read != 5) return;  // the press: the pointer is still drawn
    EXPECT_EQ(m.Pixel(230, 120), 0);
    EXPECT_EQ(m.Pixel(231, 121), 15);
    // These are the two bytes by 14 rows the arrow covered at its old place, clear of the new one,
    // so they must show the paint again.
    for (int y = 100; y < 114; ++y)
      for (int x = 200; x < 216; ++x)
        ASSERT_EQ(m.Pixel(x, y), ColourIn(before, x, y)) << x << ", " << y;
  };
  const Point p = WaitForClick(s);
  EXPECT_EQ(read, 6);
  EXPECT_EQ(p.x, 226);
  EXPECT_EQ(p.y, 120);
  EXPECT_EQ(Snap(m), before);
}

TEST_F(InputTest, MinutesOfDayDecodesTheClockDigits) {
  struct Case {
    int hour, minute, minutes;
  };
  // The cases vary tens and units of both parts: 19:59 is 19 * 60 + 59 = 1199, and 23:59 gives the
  // largest result, 1439.
  constexpr Case cases[] = {{0, 0, 0}, {9, 7, 547}, {10, 10, 610}, {19, 59, 1199}, {23, 59, 1439}};
  for (const Case& c : cases) {
    m.hour = c.hour;
    m.minute = c.minute;
    EXPECT_EQ(MinutesOfDay(s), c.minutes) << c.hour << ":" << c.minute;
  }
}

// A reading lower than the last one is taken as past midnight: from 1438 to 2 is 2 - 1438 + 1440 =
// 4 minutes. The reading becomes the new last value even when nothing is added.
TEST_F(InputTest, IdleCountAddsForwardDifferencesAcrossMidnight) {
  struct Case {
    int last, reading, idleBefore, idleAfter;
  };
  constexpr Case cases[] = {
      {100, 100, 3, 3}, {100, 101, 0, 1}, {600, 607, 2, 9},
      {1438, 2, 0, 4},  {1439, 0, 2, 3},  {0, 1439, 0, 1439},
  };
  for (const Case& c : cases) {
    s.lastMinuteOfDay = static_cast<uint16_t>(c.last);
    s.idleMinutes = static_cast<uint16_t>(c.idleBefore);
    UpdateIdleCount(s, c.reading);
    EXPECT_EQ(s.idleMinutes, c.idleAfter) << c.last << " -> " << c.reading;
    EXPECT_EQ(s.lastMinuteOfDay, c.reading);
  }
}

// Seconds from the last pointer movement to the saver, one case at a time.
struct SaverRun {
  // Both times are in the fake's running seconds; -1 means not recorded.
  long restStart = -1;
  long calledAt = -1;
  int calls = 0;
  int pointerColour = -1;
};
// The saver callback captures nothing and reaches the current case's record through this pointer.
// The record is local to the loop, so the pointer is set anew for each case.
SaverRun* g_saverRun = nullptr;

// The idle count sees only changes of the minute, and the saver is due at the sixth change for a
// delay of 5. Started at 86280 (23:58:00), the rest begins at 86282 and the sixth change comes at
// 86640, after 358 seconds. Started 57 seconds later, it begins at 86339 and lasts 301.
TEST_F(InputTest, SaverStartsBetweenDelayAndDelayPlusOneMinutesOfRest) {
  struct Case {
    long start;    // second of day at the wait's start
    int moveRead;  // loop read that moves the pointer, 0 for none
  };
  constexpr Case cases[] = {
      {23 * 3600 + 58 * 60, 0}, {23 * 3600 + 58 * 60 + 57, 0}, {23 * 3600 + 59 * 60 + 59, 0},
      {12 * 3600 + 30, 0},      {23 * 3600 + 58 * 60, 200},    {23 * 3600 + 57 * 60 + 10, 290},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " move at " << c.moveRead);
    SaverRun run;
    g_saverRun = &run;
    Paint(m);
    // Drops reads an earlier case may have left, which would shift the timing of this one.
    m.mouse.clear();
    m.StartAt(c.start);
    PointerAt(300, 200);
    s.saverOn = 1;
    s.saverDelay = 5;
    // Replaces the remaining rest with a press and its position read, so that the wait returns
    // after the saver has run.
    s.runSaver = [](State& st) {
      auto& fake = static_cast<RestingMachine&>(*st.machine);
      if (g_saverRun->calls++ == 0) g_saverRun->calledAt = fake.seconds;
      g_saverRun->pointerColour = fake.Pixel(st.pointer.x, st.pointer.y);
      fake.mouse.clear();
      fake.Queue(0, 0, true, 2);
    };
    m.Queue(0, 0, false, 2);
    if (c.moveRead) {
      m.Queue(0, 0, false, c.moveRead - 1);
      m.Queue(1, 0, false);
    }
    // More than the 360 seconds a rest may last, so the saver is due before the reads run out.
    m.Queue(0, 0, false, 400);
    // The count starts at the wait's second read, or at the moving read.
    run.restStart = c.start + 2 + c.moveRead;
    WaitForClick(s);
    ASSERT_EQ(run.calls, 1);
    const long rest = run.calledAt - run.restStart;
    EXPECT_GT(rest, 300);
    EXPECT_LE(rest, 360);
    EXPECT_EQ(run.pointerColour, 0) << "the pointer stays drawn while the saver runs";
  }
  g_saverRun = nullptr;
}

// The saver needs both the switch on and a function set; each case lacks one of them.
TEST_F(InputTest, SaverOffNeverRunsAndTheCountStartsAgain) {
  struct Case {
    uint8_t saverOn;
    bool hasSaver;
  };
  constexpr Case cases[] = {{0, true}, {1, false}};
  for (const Case& c : cases) {
    // Static so that the lambda can count without a capture, and therefore set to zero for each
    // case.
    static int calls;
    calls = 0;
    m.mouse.clear();
    m.StartAt(23 * 3600 + 58 * 60);
    s.saverOn = c.saverOn;
    s.saverDelay = 5;
    s.runSaver = nullptr;
    if (c.hasSaver) s.runSaver = [](State&) { ++calls; };
    m.Queue(0, 0, false, 2 + 1000);  // over 16 minutes of rest
    m.Queue(0, 0, true, 2);
    WaitForClick(s);
    EXPECT_EQ(calls, 0);
    // A thousand seconds cross some 16 minute changes, so a count that never restarted would be
    // far above 5.
    EXPECT_LE(s.idleMinutes, 5) << "the count starts again each time the delay runs out";
  }
}

}  // namespace
}  // namespace lmr
