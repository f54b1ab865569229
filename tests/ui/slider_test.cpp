#include "ui/slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/text.h"

namespace lmr {
namespace {

using Screen = std::vector<uint8_t>;

uint8_t& TestByte(State& s) { return s.tuning.contrast; }

struct ChangeLog {
  int calls = 0;
  int knobColumn = -1;  // where the change action found the knob's highlight
  std::string number;   // and which number it found drawn
};
ChangeLog g_log;

constexpr int kX = 144, kY = 72;
constexpr int kFrameX = 104, kFrameY = 60;

// The first column of the track's row Y + 8 in the knob's highlight
// colour: the knob's left edge + 1.
int KnobHighlight(test::FakeMachine& m) {
  for (int x = kX + 16; x < kX + 95; ++x)
    if (m.Pixel(kFrameX + x, kFrameY + kY + 8) == 10) return x;
  return -1;
}

test::FakeMachine* g_machine = nullptr;
std::string DrawnNumber(test::FakeMachine& m);

void Note(State&) {
  ++g_log.calls;
  g_log.knobColumn = KnobHighlight(*g_machine);
  g_log.number = DrawnNumber(*g_machine);
}

constexpr Slider kSlider{kX, kY, TestByte, Note};

// The number's area as a string of colour digits, row by row.
std::string Area(test::FakeMachine& m, int x, int y, int width, int height) {
  std::string out;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) out += static_cast<char>('a' + m.Pixel(x + c, y + r));
  return out;
}

// The number as the slider draws it, told apart by comparing with each
// of the candidate texts drawn the tabled way on a machine of its own.
std::string DrawnNumber(test::FakeMachine& m) {
  const std::string shown = Area(m, kFrameX + kX - 34, kFrameY + kY + 2, 24, 16);
  static test::FakeMachine other;
  static test::MemoryDos dos;
  static State t;
  t.machine = &other;
  t.dos = &dos;
  OpenDialogFrame(t, kFrameX, kFrameY, 278, 204);
  for (int v = 0; v <= 255; ++v) {
    char text[4];
    SliderText(v, text);
    Fill(t, kX - 34, kY + 2, 24, 16, 14);
    DrawString(t, kX - 34, kY + 2, text, 0);
    if (Area(other, kFrameX + kX - 34, kFrameY + kY + 2, 24, 16) == shown) return text;
  }
  return "?";
}

Screen Snap(test::FakeMachine& m) {
  Screen s;
  for (int p = 0; p < kPlaneCount; ++p)
    s.insert(s.end(), m.Plane(0, p), m.Plane(0, p) + kPlaneSize);
  return s;
}

class SliderTest : public ::testing::Test {
 protected:
  SliderTest() {
    s.machine = &m;
    s.dos = &dos;
    g_machine = &m;
    g_log = {};
    OpenDialogFrame(s, kFrameX, kFrameY, 278, 204);
    Fill(s, 0, 0, 278, 204, 14);
  }
  void Show(int value) {
    TestByte(s) = static_cast<uint8_t>(value);
    DrawSlider(s, kSlider);
    g_log = {};
  }
  // A press in the track at window (200, 80), then button-held reads that
  // move the pointer by each of `moves` in x (and `dy` in y), then release.
  void Drag(const std::vector<int>& moves, int dy = 0) {
    s.pointer.x = kFrameX + 200;
    s.pointer.y = kFrameY + 80;
    for (int dx : moves) m.Queue(dx, dy, true);
    m.Queue(0, 0, true);
    m.Queue(0, 0, false);
    SliderDrag(s, kSlider, {200, 80});
  }
  test::FakeMachine m;
  test::MemoryDos dos;
  State s;
};

TEST_F(SliderTest, NumberIsThreeCharactersRightAlignedWithSpaces) {
  struct Case {
    int value;
    const char* text;
  };
  constexpr Case cases[] = {{0, "  0"},   {5, "  5"},   {42, " 42"},
                            {255, "255"}, {100, "100"}, {10, " 10"}};
  for (const Case& c : cases) {
    char text[4];
    SliderText(c.value, text);
    EXPECT_STREQ(text, c.text);
    Show(c.value);
    EXPECT_EQ(DrawnNumber(m), c.text) << "drawn at X - 34, Y + 2 over colour 14";
  }
}

TEST_F(SliderTest, DrawnSliderHasItsTabledParts) {
  Show(0);
  struct Case {
    int x, y, colour;
  };
  // clang-format off
  constexpr Case cases[] = {
      // outline
      {kX, kY, 0}, {kX + 110, kY + 15, 0}, {kX + 50, kY, 0}, {kX + 50, kY + 15, 0},
      // the arrows' faces and icons
      {kX + 8, kY + 12, 8}, {kX + 103, kY + 12, 8}, {kX + 7, kY + 5, 0}, {kX + 6, kY + 5, 8},
      {kX + 4, kY + 8, 0}, {kX + 103, kY + 5, 0}, {kX + 102, kY + 5, 8}, {kX + 106, kY + 8, 0},
      // track and knob
      {kX + 40, kY + 1, 12}, {kX + 94, kY + 14, 12}, {kX + 16, kY + 8, 0}, {kX + 31, kY + 8, 0},
      {kX + 24, kY + 8, 8},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(m.Pixel(kFrameX + c.x, kFrameY + c.y), c.colour)
        << "slider pixel " << c.x - kX << ", " << c.y - kY;
  EXPECT_EQ(g_log.calls, 0);
}

TEST_F(SliderTest, KnobStandsAtSixteenPlusAQuarterOfTheValue) {
  for (int value : {0, 3, 4, 5, 127, 128, 254, 255}) {
    Show(value);
    EXPECT_EQ(KnobX(kSlider, value), kX + 16 + value / 4);
    EXPECT_EQ(KnobHighlight(m), kX + 16 + value / 4 + 1) << "value " << value;
  }
}

TEST_F(SliderTest, StepsMoveByOneAndStopAtTheEnds) {
  struct Case {
    int start;
    bool up;
    int value;
    int calls;
  };
  constexpr Case cases[] = {
      {0, false, 0, 0},    {255, true, 255, 0}, {128, false, 127, 1},
      {128, true, 129, 1}, {1, false, 0, 1},    {254, true, 255, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << (c.up ? " up" : " down"));
    Show(c.start);
    const Screen before = Snap(m);
    (c.up ? SliderStepUp : SliderStepDown)(s, kSlider);
    EXPECT_EQ(TestByte(s), c.value);
    EXPECT_EQ(g_log.calls, c.calls);
    if (c.calls == 0) {
      EXPECT_EQ(Snap(m), before) << "an ignored step draws nothing";
      continue;
    }
    EXPECT_EQ(g_log.knobColumn, KnobX(kSlider, c.value) + 1) << "the knob moved before the action";
    char text[4];
    SliderText(c.value, text);
    EXPECT_EQ(g_log.number, text) << "the number drawn before the action";
  }
}

TEST_F(SliderTest, DragSetsFourPerPixelFromThePressLimitedToTheRange) {
  struct Case {
    std::vector<int> moves;
    int value;
  };
  const Case cases[] = {
      {{10}, 168},      {{40}, 255},     {{-40}, 0},
      {{3, 7}, 168},    {{10, -5}, 148},  // from the press, not from the last value
      {{40, -30}, 168},                   // the limit is not where the drag goes on from
      {{-1}, 124},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "moves " << c.moves.size() << " ending at " << c.value);
    Show(128);
    Drag(c.moves);
    EXPECT_EQ(TestByte(s), c.value);
    EXPECT_EQ(g_log.calls, static_cast<int>(c.moves.size())) << "once per change of x";
    EXPECT_EQ(g_log.knobColumn, KnobX(kSlider, c.value) + 1);
    EXPECT_EQ(KnobHighlight(m), KnobX(kSlider, c.value) + 1);
    EXPECT_TRUE(m.mouse.empty()) << "the drag ends at the release";
  }
}

TEST_F(SliderTest, DragLeavesOnlyTrackBehindTheKnob) {
  Show(128);  // knob at 192 to 207
  Drag({10});
  for (int x = kX + 17; x < KnobX(kSlider, 168); ++x)
    EXPECT_EQ(m.Pixel(kFrameX + x, kFrameY + kY + 8), 12) << "track column " << x;
}

TEST_F(SliderTest, PressThatDoesNotMoveSidewaysChangesNothing) {
  struct Case {
    int dy;
  };
  constexpr Case cases[] = {{0}, {5}};
  for (const Case& c : cases) {
    Show(128);
    const Screen before = Snap(m);
    Drag({0, 0}, c.dy);
    EXPECT_EQ(TestByte(s), 128);
    EXPECT_EQ(g_log.calls, 0);
    EXPECT_EQ(Snap(m), before) << "the knob does not jump to the pressed point";
  }
}

}  // namespace
}  // namespace lmr
