// The window's arithmetic that needs no display, which the web page's
// machine shares: the pointer feed that turns the host pointer into
// bus-mouse reads and the count of reads that bring nothing new, the
// type-ahead buffer, the page-to-colour expansion, the placing of the
// picture in the window, the page state, the changed rows and the scaling
// of the rows sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sdl/frame.h"
#include "platform/sdl/key_buffer.h"
#include "platform/sdl/page_state.h"
#include "platform/sdl/pointer_feed.h"
#include "platform/typed_text.h"

namespace lmr {
namespace {

// Follows the reads as the program does: adds the motion, clamps.
struct Program {
  int x = 320, y = 200;
  std::vector<MouseRead> reads;
  MouseRead Read(PointerFeed& feed) {
    const MouseRead r = feed.Next();
    x = std::clamp(x + r.dx, 0, 629);
    y = std::clamp(y + r.dy, 0, 386);
    reads.push_back(r);
    return r;
  }
  // Reads until the feed has nothing more to tell; returns how many.
  int Drain(PointerFeed& feed) {
    int n = 0;
    while (!feed.Settled()) {
      Read(feed);
      ++n;
      EXPECT_LT(n, 1000) << "the feed never settles";
      if (n >= 1000) break;
    }
    return n;
  }
};

TEST(PointerFeed, TravelsToTheHostPointerInStepsOfAtMost127) {
  struct Case {
    int hostX, hostY;
    int endX, endY;  // where the program's pointer ends
    int reads;
  };
  constexpr Case cases[] = {
      {320, 200, 320, 200, 0},  // already there: no read needed
      {447, 200, 447, 200, 1},  // exactly one full step
      {448, 200, 448, 200, 2},  // one pixel more takes a second read
      {0, 0, 0, 0, 3},          // 320 left, 200 up
      {629, 386, 629, 386, 3},  // the corner the program allows
      {1000, -50, 629, 0, 3},   // outside the screen: clamped as the program clamps
      {639, 399, 629, 386, 3},  // the last screen pixel still stops at the limit
  };
  for (const Case& c : cases) {
    PointerFeed feed;
    Program program;
    feed.HostMoved(c.hostX, c.hostY);
    EXPECT_EQ(program.Drain(feed), c.reads) << c.hostX << "," << c.hostY;
    EXPECT_EQ(program.x, c.endX) << c.hostX << "," << c.hostY;
    EXPECT_EQ(program.y, c.endY) << c.hostX << "," << c.hostY;
    EXPECT_EQ(feed.x(), program.x);
    EXPECT_EQ(feed.y(), program.y);
    for (const MouseRead& r : program.reads) {
      EXPECT_LE(std::abs(r.dx), 127);
      EXPECT_LE(std::abs(r.dy), 127);
      EXPECT_FALSE(r.left);
    }
  }
}

TEST(PointerFeed, AQuickClickFarAwayLandsWhereItWasMade) {
  PointerFeed feed;
  Program program;
  // Press and release come in between two reads, then the pointer moves on.
  feed.HostButton(true, 600, 300);
  feed.HostButton(false, 600, 300);
  feed.HostMoved(10, 10);
  program.Drain(feed);

  int pressed = 0;
  int x = 320, y = 200;
  for (const MouseRead& r : program.reads) {
    x += r.dx;
    y += r.dy;
    if (r.left) {
      ++pressed;
      EXPECT_EQ(x, 600);
      EXPECT_EQ(y, 300);
      EXPECT_EQ(r.dx, 0);
      EXPECT_EQ(r.dy, 0);
    }
  }
  EXPECT_EQ(pressed, PointerFeed::kHoldReads);
  EXPECT_EQ(program.x, 10);
  EXPECT_EQ(program.y, 10);
  EXPECT_FALSE(program.reads.back().left);
}

TEST(PointerFeed, ADragMovesWithTheButtonHeldAndReleasesAtTheEnd) {
  PointerFeed feed;
  Program program;
  feed.HostButton(true, 100, 50);
  feed.HostMoved(400, 350);
  feed.HostButton(false, 400, 350);
  program.Drain(feed);

  // Up on the way to the press, down from the press to the release.
  int x = 320, y = 200;
  bool seenPress = false, seenRelease = false;
  for (const MouseRead& r : program.reads) {
    const bool atPress = x == 100 && y == 50;
    x += r.dx;
    y += r.dy;
    if (r.left && !seenPress) {
      EXPECT_TRUE(atPress) << "pressed at " << x << "," << y;
      seenPress = true;
    }
    if (seenPress && !r.left && !seenRelease) {
      EXPECT_EQ(x, 400);
      EXPECT_EQ(y, 350);
      seenRelease = true;
    }
  }
  EXPECT_TRUE(seenPress);
  EXPECT_TRUE(seenRelease);
  EXPECT_EQ(program.x, 400);
  EXPECT_EQ(program.y, 350);
}

TEST(PointerFeed, HeldButtonIsReportedOnEveryRead) {
  PointerFeed feed;
  Program program;
  feed.HostButton(true, 320, 200);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(program.Read(feed).left) << "read " << i;
  EXPECT_TRUE(feed.Settled());
}

TEST(PointerFeed, ClicksMadeWhileKeysAreReadAreNotReplayed) {
  struct Case {
    bool changes[3];
    int count;
    bool heldAfter;
  };
  constexpr Case cases[] = {
      {{true, false}, 2, false},       // a whole click: gone
      {{true}, 1, true},               // pressed and still held: held
      {{true, false, true}, 3, true},  // the last state counts
  };
  for (const Case& c : cases) {
    PointerFeed feed;
    Program program;
    for (int i = 0; i < c.count; ++i) feed.HostButton(c.changes[i], 500, 100);
    feed.ForgetClicks();
    program.Drain(feed);
    for (const MouseRead& r : program.reads) EXPECT_EQ(r.left, c.heldAfter);
    EXPECT_EQ(program.Read(feed).left, c.heldAfter);
    EXPECT_EQ(program.x, 500);  // the pointer itself still follows the host
    EXPECT_EQ(program.y, 100);
  }
}

TEST(PointerFeed, AFloodOfClicksKeepsTheLastState) {
  for (const bool last : {false, true}) {
    PointerFeed feed;
    Program program;
    for (int i = 0; i < 41; ++i) feed.HostButton(i % 2 == 0, 10 + i, 20);
    feed.HostButton(last, 60, 20);
    program.Drain(feed);
    EXPECT_EQ(program.Read(feed).left, last);
    EXPECT_EQ(program.x, 60);
  }
}

// After kBeforeWait reads with nothing new a read may wait; motion, a
// button change or a retrace in between starts the count again.
TEST(StillReads, ReadsWithNothingNewLetTheNextWait) {
  struct Case {
    const char* name;
    MouseRead reads[3];
    bool retraceBeforeLast;
    bool mayWait;
  };
  constexpr Case cases[] = {
      {"three still reads", {{}, {}, {}}, false, true},
      {"motion last", {{}, {}, {1, 0, false}}, false, false},
      {"motion first", {{0, -1, false}, {}, {}}, false, true},
      {"the button pressed last", {{}, {}, {0, 0, true}}, false, false},
      {"a retrace before the last", {{}, {}, {}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StillReads still;
    still.lastLeft = false;
    CountRead(still, MouseRead{5, 5, false});  // something new: the count starts over
    for (int i = 0; i < 3; ++i) {
      if (i == 2 && c.retraceBeforeLast) still.retraced = true;
      CountRead(still, c.reads[i]);
    }
    EXPECT_EQ(MayWait(still), c.mayWait) << still.count;
  }
}

// ---- Keys -------------------------------------------------------------------

// Keys come out in the order typed, across the buffer's wrap; one typed
// while it is full is lost and the buffer goes on as it was.
TEST(KeyBuffer, KeysInOrderAndOneTooManyLost) {
  KeyBuffer keys;
  uint8_t code = 0;
  EXPECT_FALSE(PopKey(keys, code));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (int k = 0; k < KeyBuffer::kSize + 2; ++k) PushKey(keys, static_cast<uint8_t>(k + round));
    for (int k = 0; k < KeyBuffer::kSize; ++k) {
      ASSERT_TRUE(PopKey(keys, code));
      EXPECT_EQ(code, k + round);
    }
    EXPECT_FALSE(PopKey(keys, code));
    PushKey(keys, 'a');  // moves the head on, so the next round wraps
    ASSERT_TRUE(PopKey(keys, code));
    EXPECT_EQ(code, 'a');
  }
}

// Typed text gives printable ASCII as keys; a character outside it goes
// whole, whatever the length of its UTF-8 sequence.
TEST(PushText, PrintableAsciiAsKeysAnythingElseDropped) {
  struct Case {
    const char* text;
    const char* keys;
  };
  constexpr Case cases[] = {
      {"D:\\MYHOLI~1.BMP", "D:\\MYHOLI~1.BMP"},
      {" ^`~'\"", " ^`~'\""},
      {"caf\u00e9", "caf"},
      {"\u00f1a\u00d1", "a"},
      {"a\tb\nc\x7f", "abc"},
      {"\u20ac\U0001F600x", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    KeyBuffer keys;
    PushText(keys, c.text);
    std::string got;
    for (uint8_t code = 0; PopKey(keys, code);) got += static_cast<char>(code);
    EXPECT_EQ(got, c.keys);
  }
}

// ---- Page to colours -------------------------------------------------------

TEST(PlanesToColours, ColourIsBPlus2RPlus4GPlus8I) {
  struct Case {
    int x, y;
    uint8_t b, r, g, i;  // the pixel's bit in each plane
    int colour;
  };
  constexpr Case cases[] = {
      {0, 0, 1, 0, 0, 0, 1},     {1, 0, 0, 1, 0, 0, 2},  {2, 0, 0, 0, 1, 0, 4},
      {3, 0, 0, 0, 0, 1, 8},     {7, 0, 1, 1, 1, 1, 15}, {8, 0, 0, 1, 0, 1, 10},
      {639, 0, 1, 0, 1, 0, 5},   {0, 1, 0, 0, 1, 1, 12}, {637, 399, 1, 1, 0, 0, 3},
      {320, 200, 0, 1, 1, 0, 6},
  };
  static uint8_t planes[kPlaneCount][kPlaneSize];
  std::memset(planes, 0, sizeof planes);
  for (const Case& c : cases) {
    const int offset = c.y * kPlaneBytesPerRow + c.x / 8;
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (c.x % 8));
    const uint8_t on[kPlaneCount] = {c.b, c.r, c.g, c.i};
    for (int p = 0; p < kPlaneCount; ++p)
      if (on[p]) planes[p][offset] |= bit;
  }
  const uint8_t* const view[kPlaneCount] = {planes[0], planes[1], planes[2], planes[3]};
  static uint8_t colours[kScreenWidth * kScreenHeight];
  PlanesToColours(view, colours);
  int lit = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(colours[c.y * kScreenWidth + c.x], c.colour) << c.x << "," << c.y;
  }
  for (const uint8_t v : colours) lit += v != 0;
  EXPECT_EQ(lit, static_cast<int>(std::size(cases)));  // nothing else lit
}

TEST(Argb, ComponentsTimes17InTheirOwnChannels) {
  struct Case {
    uint8_t rgb[3];
    uint32_t argb;
  };
  // clang-format off
  constexpr Case cases[] = {
      {{1, 2, 3}, 0xFF112233u},
      {{15, 0, 0}, 0xFFFF0000u},
      {{0, 15, 0}, 0xFF00FF00u},
      {{0, 0, 15}, 0xFF0000FFu},
      {{0, 0, 0}, 0xFF000000u},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(Argb(c.rgb), c.argb);
}

// ---- Placing the picture ---------------------------------------------------

TEST(FitRect, LargestWholeFactorCentred) {
  struct Case {
    int w, h;
    Rect r;
  };
  constexpr Case cases[] = {
      {1280, 800, {0, 0, 1280, 800}},
      {1920, 1080, {320, 140, 1280, 800}},  // full HD: factor 2, bars all round
      {2560, 1600, {0, 0, 2560, 1600}},
      {3840, 2160, {320, 80, 3200, 2000}},  // factor 5, limited by the height
      {1366, 768, {363, 184, 640, 400}},    // only factor 1 fits
      {640, 400, {0, 0, 640, 400}},
      {600, 400, {0, 12, 600, 375}},  // too narrow: the largest that fits
      {640, 300, {80, 0, 480, 300}},  // too low
  };
  for (const Case& c : cases) {
    const Rect r = FitRect(c.w, c.h);
    EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.r.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.r.h) << c.w << "x" << c.h;
  }
}

TEST(FillRect, LargestOfTheSameShapeCentred) {
  struct Case {
    int w, h;
    Rect r;
  };
  constexpr Case cases[] = {
      {1280, 800, {0, 0, 1280, 800}},
      {1000, 700, {0, 37, 1000, 625}},    // wide enough, bars above and below
      {1920, 1080, {96, 0, 1728, 1080}},  // limited by the height
      {641, 2000, {0, 800, 641, 400}},
      {700, 400, {30, 0, 640, 400}},
  };
  for (const Case& c : cases) {
    const Rect r = PictureRect(c.w, c.h, true);
    EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.r.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.r.h) << c.w << "x" << c.h;
  }
  const Rect whole = PictureRect(1000, 700, false);
  EXPECT_EQ(whole.w, 640);  // the other mode keeps the whole factor
}

TEST(OutputToScreen, MapsWindowPixelsBackToScreenPixels) {
  struct Case {
    int ox, oy;
    int x, y;
  };
  constexpr Rect r{320, 140, 1280, 800};
  constexpr Case cases[] = {
      {320, 140, 0, 0},      {321, 141, 0, 0},       {322, 143, 1, 1},
      {1599, 939, 639, 399}, {960, 540, 320, 200},   {319, 139, -1, -1},  // left of the picture
      {0, 0, -160, -70},     {1919, 1079, 799, 469},
  };
  for (const Case& c : cases) {
    int x = 0, y = 0;
    OutputToScreen(r, c.ox, c.oy, x, y);
    EXPECT_EQ(x, c.x) << c.ox << "," << c.oy;
    EXPECT_EQ(y, c.y) << c.ox << "," << c.oy;
  }
}

TEST(WindowScale, AskedFactorElseDefaultThatFits) {
  struct Case {
    const char* setting;
    int fits;
    int scale;
  };
  constexpr Case cases[] = {
      {nullptr, 0, 2}, {"", 4, 2},      {"3", 1, 1},  {"1", 4, 1},  {"16", 0, 16},
      {"17", 0, 2},    {"0", 0, 2},     {"2x", 0, 2}, {"-1", 0, 2}, {nullptr, 1, 1},
      {"abc", 1, 1},   {nullptr, 3, 2}, {"3", 3, 3},  {"4", 2, 2},  {"16", 5, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowScale(ParseScale(c.setting), c.fits), c.scale)
        << (c.setting ? c.setting : "(unset)") << " fits " << c.fits;
}

// ---- Changed rows and what is sent ---------------------------------------------

struct Page {
  uint8_t planes[kPlaneCount][kPlaneSize] = {};
  const uint8_t* const* View() {
    for (int p = 0; p < kPlaneCount; ++p) view[p] = planes[p];
    return view;
  }
  const uint8_t* view[kPlaneCount];
};

TEST(ChangedSpans, RowsThatDifferInAnyPlaneCloseOnesMerged) {
  struct Case {
    std::vector<std::pair<int, int>> changes;  // plane, row
    std::vector<RowSpan> spans;
  };
  const Case cases[] = {
      {{}, {}},
      {{{0, 0}}, {{0, 1}}},
      {{{3, 399}}, {{399, 400}}},                  // the I plane, last row
      {{{1, 10}, {2, 11}, {3, 12}}, {{10, 13}}},   // three planes, one span
      {{{0, 10}, {0, 18}}, {{10, 19}}},            // 7 rows between: merged
      {{{0, 10}, {0, 19}}, {{10, 11}, {19, 20}}},  // kSpanGap rows between: two spans
      {{{2, 5}, {2, 100}, {2, 300}}, {{5, 6}, {100, 101}, {300, 301}}},
  };
  for (const Case& c : cases) {
    static Page now, was;
    std::memset(now.planes, 0x5A, sizeof now.planes);
    std::memset(was.planes, 0x5A, sizeof was.planes);
    for (auto [plane, row] : c.changes) now.planes[plane][row * kPlaneBytesPerRow + 79] ^= 1;
    RowSpan spans[kMaxSpans];
    const int n = ChangedSpans(now.View(), was.View(), spans);
    ASSERT_EQ(n, static_cast<int>(c.spans.size())) << c.changes.size() << " changes";
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(spans[i].first, c.spans[i].first);
      EXPECT_EQ(spans[i].end, c.spans[i].end);
    }
  }
}

TEST(ChangedSpans, MoreSpansThanKeptJoinTheLast) {
  static Page now, was;
  for (int row = 0; row < kScreenHeight; row += 2 * kSpanGap) now.planes[0][row * 80] = 1;
  RowSpan spans[kMaxSpans];
  ASSERT_EQ(ChangedSpans(now.View(), was.View(), spans), kMaxSpans);
  EXPECT_EQ(spans[kMaxSpans - 2].end, (kMaxSpans - 2) * 2 * kSpanGap + 1);
  EXPECT_EQ(spans[kMaxSpans - 1].first, (kMaxSpans - 1) * 2 * kSpanGap);
  EXPECT_EQ(spans[kMaxSpans - 1].end, (kScreenHeight - 1) / (2 * kSpanGap) * 2 * kSpanGap + 1);
}

// What a present sends, step after step on one page state: only the rows
// of the shown page that differ from what was presented, everything after
// a palette change, a page switch that counts as a change, and a reset.
TEST(PageState, APresentSendsWhatDiffersFromWhatWasShown) {
  enum class Step { kDrawShown, kDrawHidden, kSameColour, kNewColour, kShowOther, kReset };
  struct Case {
    const char* name;
    Step step;
    std::vector<RowSpan> sent;
  };
  const Case cases[] = {
      {"a row of the shown page", Step::kDrawShown, {{120, 121}}},
      {"the page not shown", Step::kDrawHidden, {}},
      {"a palette entry set as it was", Step::kSameColour, {}},
      {"a palette entry changed", Step::kNewColour, {{0, kScreenHeight}}},
      {"the other page shown", Step::kShowOther, {{300, 301}}},
      {"the screen prepared anew", Step::kReset, {{0, kScreenHeight}}},
  };
  static PageState pages;
  RowSpan spans[kMaxSpans];
  SetPaletteColour(pages, 3, 1, 2, 3);
  ASSERT_EQ(ChangedRows(pages, spans), 1) << "a new state sends everything";
  EXPECT_EQ(spans[0].end - spans[0].first, kScreenHeight);
  KeepPresented(pages, spans, 1);
  pages.repaint = false;
  ASSERT_EQ(ChangedRows(pages, spans), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.step) {
      case Step::kDrawShown:
        pages.planes[0][2][120 * kPlaneBytesPerRow + 40] = 0x81;
        break;
      case Step::kDrawHidden:
        pages.planes[1][1][300 * kPlaneBytesPerRow] = 0x80;
        break;
      case Step::kSameColour:
        SetPaletteColour(pages, 3, 0x11, 0x22, 0x33);
        break;
      case Step::kNewColour:
        SetPaletteColour(pages, 15, 15, 15, 15);
        break;
      case Step::kShowOther:
        pages.planes[1][2][120 * kPlaneBytesPerRow + 40] = 0x81;
        pages.shown = 1;
        break;
      case Step::kReset:
        ResetPages(pages);
        break;
    }
    const int n = ChangedRows(pages, spans);
    ASSERT_EQ(n, static_cast<int>(c.sent.size()));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(spans[i].first, c.sent[i].first);
      EXPECT_EQ(spans[i].end, c.sent[i].end);
    }
    KeepPresented(pages, spans, n);
    pages.repaint = false;
    EXPECT_EQ(ChangedRows(pages, spans), 0) << "what was sent is what the output shows";
    const uint8_t* shown[kPlaneCount];
    const uint8_t* presented[kPlaneCount];
    ShownPlanes(pages, shown);
    PresentedPlanes(pages, presented);
    for (int p = 0; p < kPlaneCount; ++p)
      EXPECT_EQ(std::memcmp(shown[p], presented[p], kPlaneSize), 0) << "plane " << p;
  }
  EXPECT_EQ(pages.shown, 0);
  EXPECT_EQ(pages.drawn, 0);
}

// Rows sent one span at a time come out as the whole picture drawn at once:
// every output pixel the nearest page pixel, nothing outside the picture
// touched.
TEST(ScaleRows, SpansDrawnApartMakeTheWholePicture) {
  struct Case {
    int w, h;
    bool fill;
  };
  constexpr Case cases[] = {{1280, 800, false},
                            {1000, 700, true},
                            {1920, 1080, true},
                            {700, 437, true},
                            {1920, 1080, false}};
  std::vector<uint32_t> page(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) page[y * kScreenWidth + x] = uint32_t(y) << 16 | x;
  constexpr uint32_t kUntouched = 0xDEADBEEF;
  for (const Case& c : cases) {
    const Rect r = PictureRect(c.w, c.h, c.fill);
    std::vector<uint16_t> columns(r.w);
    ColumnMap(r.w, columns.data());
    std::vector<uint32_t> out(c.w * c.h, kUntouched);
    constexpr RowSpan spans[] = {{0, 7}, {7, 8}, {8, 200}, {200, 399}, {399, 400}};
    for (const RowSpan& s : spans)
      ScaleRows(page.data(), r, OutputRows(s, r.h), columns.data(), out.data(), c.w);
    int wrong = 0;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        int sx = 0, sy = 0;
        OutputToScreen(r, x, y, sx, sy);
        const uint32_t want = inside ? uint32_t(sy) << 16 | sx : kUntouched;
        wrong += out[y * c.w + x] != want;
      }
    }
    EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << (c.fill ? " filled" : "");
  }
}

TEST(OutputRows, OneScreenRowToItsOutputRows) {
  struct Case {
    RowSpan span;
    int height;
    RowSpan rows;
  };
  constexpr Case cases[] = {
      {{0, 1}, 800, {0, 2}}, {{399, 400}, 800, {798, 800}}, {{0, 400}, 625, {0, 625}},
      {{1, 2}, 625, {2, 4}}, {{2, 3}, 625, {4, 5}},         {{0, 1}, 400, {0, 1}},
  };
  for (const Case& c : cases) {
    const RowSpan rows = OutputRows(c.span, c.height);
    EXPECT_EQ(rows.first, c.rows.first) << c.span.first << " of " << c.height;
    EXPECT_EQ(rows.end, c.rows.end) << c.span.first << " of " << c.height;
  }
}

TEST(RefreshMicros, OncePerRefreshSixtyHzWhenUnknown) {
  EXPECT_EQ(RefreshMicros(60), 16666);
  EXPECT_EQ(RefreshMicros(144), 6944);
  EXPECT_EQ(RefreshMicros(0), 16666);
}

TEST(TurnsToMicros, The65536TurnLoopTakes40Ms) {
  EXPECT_EQ(TurnsToMicros(65536), 40000);
  EXPECT_EQ(TurnsToMicros(5 * 65536), 200000);  // a beep
  EXPECT_EQ(TurnsToMicros(0), 0);
}

}  // namespace
}  // namespace lmr
