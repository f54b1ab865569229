/*
 * Exercises saving and restoring screen areas, the dashed outline, window moving, the chrome,
 * message boxes and the beep on a fake machine with an in-memory drive. A test paints the four
 * planes, takes a Snap, lets the dialog code draw, and compares a later Snap with it. The
 * fixture's State ties machine and drive together, so what one call saves the next restores. Mouse
 * reads are queued before MoveWindow or MessageBox runs, since both take their input from that
 * queue. The beforeRead hook looks at the screen while such a call is still at work.
 */
#include "ui/dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/fake_machine.h"
#include "tests/support/filling_dos.h"
#include "tests/support/memory_dos.h"
#include "ui/input.h"

namespace lmr {
namespace {

using test::MemoryDos;

// Sees every mouse read, and counts the busy-loop turns spent buzzing.
class WatchedMachine : public test::FakeMachine {
 public:
  // The hook runs before the base class takes the read, so it sees the screen drawn so far and the
  // queue with the coming read still in it.
  MouseRead ReadMouse() override {
    if (beforeRead) beforeRead();
    return FakeMachine::ReadMouse();
  }
  void Pause(uint32_t turns) override {
    FakeMachine::Pause(turns);
    if (buzzing) buzzingTurns += turns;
  }
  std::function<void()> beforeRead;
  uint64_t buzzingTurns = 0;
};

using Screen = std::vector<uint8_t>;

// Different in every plane and every neighbouring byte, so a swapped plane
// or a shifted byte shows; each seed changes every byte.
void Paint(test::FakeMachine& m, int seed = 0) {
  // The cast keeps the low eight bits. As 131 is odd, i * 131 repeats modulo 256 after 256 bytes,
  // and the XOR with i >> 7 breaks that repeat.
  for (int p = 0; p < kPlaneCount; ++p)
    for (int i = 0; i < kPlaneSize; ++i)
      m.Plane(0, p)[i] = static_cast<uint8_t>((i * 131 + p * 59 + seed * 17) ^ (i >> 7));
}

// Lays the planes end to end in the order B, R, G, I, so byte i of plane p is at p * kPlaneSize +
// i, the index the tests use to look at one plane.
Screen Snap(test::FakeMachine& m) {
  Screen s;
  for (int p = 0; p < kPlaneCount; ++p)
    s.insert(s.end(), m.Plane(0, p), m.Plane(0, p) + kPlaneSize);
  return s;
}

// Inverts every pixel of a screen rectangle in all four planes.
void Scribble(test::FakeMachine& m, int x, int y, int width, int height) {
  // Coordinates are screen pixels, not frame ones, and the top bit is the leftmost pixel: x 17 is
  // byte 2, mask 0x40. XOR changes a pixel whatever it held, so a restore that skips part of the
  // area shows.
  for (int p = 0; p < kPlaneCount; ++p)
    for (int row = y; row < y + height; ++row)
      for (int col = x; col < x + width; ++col)
        m.Plane(0, p)[row * kPlaneBytesPerRow + col / 8] ^= static_cast<uint8_t>(0x80 >> (col % 8));
}

// The low byte comes first, and the shift binds before the OR: bytes 0x92 0x06 give 0x0692, which
// is 1682.
int Le16(const std::vector<uint8_t>& bytes, int at) { return bytes[at] | bytes[at + 1] << 8; }

void Put16(std::vector<uint8_t>& bytes, int at, int v) {
  bytes[at] = static_cast<uint8_t>(v);
  bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

// GoogleTest builds a new fixture for every test, but the cases looped over inside one test share
// its machine, drive and State. A loop therefore repaints the screen and resets counters or drive
// limits where its cases depend on them.
class DialogTest : public ::testing::Test {
 protected:
  DialogTest() {
    s.machine = &m;
    s.dos = &dos;
    Paint(m);
  }
  std::vector<uint8_t> SavedBytes(WorkFile file) { return dos.FileBytes(s.workFiles[file]); }
  // Motion in reads of at most 127 per axis with the button held.
  void QueueDrag(int dx, int dy) { m.QueueMotion(dx, dy, true); }
  // One click where nothing is, the way a message box is closed.
  void QueueClick() {
    // Two reads with the button up, then two with it down. MessageBox is expected to use up all
    // four, as one test checks that the queue is empty when it returns.
    m.Queue(0, 0, false, 2);
    m.Queue(0, 0, true, 2);
  }
  // Every save on the work drive falls short after `room` bytes, or
  // cannot be created at all.
  void FillWorkDrive(long room, bool refuseCreate = false) {
    // The limit applies to file names that start with the prefix, here the whole drive.
    dos.Limit("A:\\", room);
    dos.refuseCreate = refuseCreate;
  }
  void FreeWorkDrive() {
    dos.limiting = false;
    dos.refuseCreate = false;
  }
  WatchedMachine m;
  test::FillingDos dos;
  State s;
};

// The file is a 6-byte header (start offset, bytes per row, rows) and then the rows, plane by
// plane. In the first case screen x is 4 + 13 = 17, so the start is 21 * 80 + 17 / 8 = 1682, a row
// takes 37 / 8 + 2 = 6 bytes, and the size is 6 + 4 * 15 * 6 = 366.
TEST_F(DialogTest, SaveWritesTheTabledLayoutAndRestoreGivesBackEveryPlaneExactly) {
  struct Case {
    WindowFrame frame;
    int x, y, width, height;
  };
  constexpr Case cases[] = {
      {{4, 0, 631, 400}, 13, 21, 37, 15},       // starts inside a byte
      {{104, 60, 260, 105}, 45, 70, 230, 120},  // a message box over a dialog
      {{96, 8, 64, 10}, 0, 0, 64, 10},          // on byte boundaries
      {{104, 60, 260, 105}, 3, 0, 1, 1},        // one pixel mid-byte
      {{4, 0, 631, 400}, 625, 390, 6, 10},      // the bottom-right corner
      {{4, 0, 631, 400}, 0, 0, 631, 400},       // the whole main window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "area " << c.x << ", " << c.y << " " << c.width << " x " << c.height
                 << " in frame at " << c.frame.x << ", " << c.frame.y);
    Paint(m);
    const Screen before = Snap(m);
    s.dialogFrame = c.frame;
    s.frame = &s.dialogFrame;
    SaveScreen(s, c.x, c.y, c.width, c.height, kScreenSaveFile);

    const int sx = c.frame.x + c.x, sy = c.frame.y + c.y;
    // The two extra bytes cover partial bytes at both ends: 10 pixels starting on the last bit of
    // a byte touch 3 bytes, and 10 / 8 + 2 is 3.
    const int start = sy * 80 + sx / 8, perRow = c.width / 8 + 2;
    const std::vector<uint8_t> file = SavedBytes(kScreenSaveFile);
    ASSERT_EQ(file.size(), 6u + 4u * c.height * perRow);
    EXPECT_EQ(Le16(file, 0), start);
    EXPECT_EQ(Le16(file, 2), perRow);
    EXPECT_EQ(Le16(file, 4), c.height);
    size_t at = 6;
    for (int p = 0; p < kPlaneCount; ++p)
      for (int r = 0; r < c.height; ++r)
        for (int b = 0; b < perRow; ++b, ++at)
          ASSERT_EQ(file[at], before[p * kPlaneSize + start + r * 80 + b])
              << "plane " << p << " row " << r << " byte " << b;

    Scribble(m, sx, sy, c.width, c.height);
    // Without a visible change here, the comparison after the restore would pass even if nothing
    // had been restored.
    ASSERT_NE(Snap(m), before);
    UseMainFrame(s);  // the restore goes back where the bytes came from
    RestoreScreen(s, kScreenSaveFile);
    EXPECT_EQ(Snap(m), before);
    EXPECT_TRUE(dos.Exists(s.workFiles[kScreenSaveFile]))
        << "the save file stays after the restore";
    EXPECT_EQ(dos.OpenHandles(), 0);
  }
}

// The first save takes 6 + 4 * 200 * 39 = 31206 bytes and the second 6 + 4 * 2 * 4 = 38, so the
// size shows that no tail of the longer one is left.
TEST_F(DialogTest, EachSaveCreatesTheFileAnew) {
  SaveScreen(s, 0, 0, 300, 200, kMessageSaveFile);
  SaveScreen(s, 10, 10, 16, 2, kMessageSaveFile);
  EXPECT_EQ(SavedBytes(kMessageSaveFile).size(), 6u + 4u * 2 * 4);
  EXPECT_TRUE(SavedBytes(kScreenSaveFile).empty())
      << "a message box save leaves the dialog's file alone";
}

// Spoils a good save in several ways and expects RestoreScreen to leave the screen as scribbled,
// with no plane half restored and no handle open. The good file has 6 bytes a row and 15 rows, 366
// bytes in all.
TEST_F(DialogTest, DamagedSaveFileRestoresNothing) {
  struct Case {
    const char* damage;
    void (*apply)(std::vector<uint8_t>&);
  };
  constexpr Case cases[] = {
      {"one byte short", [](std::vector<uint8_t>& f) { f.pop_back(); }},
      {"header only", [](std::vector<uint8_t>& f) { f.resize(6); }},
      {"half a header", [](std::vector<uint8_t>& f) { f.resize(3); }},
      {"empty", [](std::vector<uint8_t>& f) { f.clear(); }},
      {"rows wider than the screen",
       [](std::vector<uint8_t>& f) {
         // A screen row has 80 bytes. The file is resized to agree with the changed header, so its
         // length gives no hint and the row width itself has to be checked.
         Put16(f, 2, 81);
         f.resize(6 + 4 * 81 * 15);
       }},
      {"last row past the plane",
       [](std::vector<uint8_t>& f) {
         // The start is still inside the plane, but the second row would begin at 31990 + 80 =
         // 32070, past the 32000 bytes that 400 rows of 80 take.
         Put16(f, 0, 31990);
         Put16(f, 4, 2);
       }},
      {"start past the plane", [](std::vector<uint8_t>& f) { Put16(f, 0, 0xFFFF); }},
      {"too many rows",
       [](std::vector<uint8_t>& f) {
         // Again the length agrees with the header, at 6 + 4 * 6 * 65535 = 1572846 bytes, so the
         // row count has to give the damage away.
         Put16(f, 4, 0xFFFF);
         f.resize(6 + 4 * 6 * 0xFFFF);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Paint(m);
    SaveScreen(s, 13, 21, 37, 15, kScreenSaveFile);
    std::vector<uint8_t> file = SavedBytes(kScreenSaveFile);
    c.apply(file);
    dos.PutFile(s.workFiles[kScreenSaveFile], file);
    Scribble(m, 17, 21, 37, 15);
    const Screen damaged = Snap(m);
    RestoreScreen(s, kScreenSaveFile);
    EXPECT_EQ(Snap(m), damaged);
    EXPECT_EQ(dos.OpenHandles(), 0);
  }
  ASSERT_TRUE(dos.Delete(s.workFiles[kScreenSaveFile]));
  const Screen now = Snap(m);
  RestoreScreen(s, kScreenSaveFile);
  EXPECT_EQ(Snap(m), now) << "no file, nothing restored";
}

// The pattern fits a count that runs down to 1 along a side, with a pixel inverted where bit 2 of
// the count is set. For width 12, count 12 is inverted, 11 to 8 are not, 7 to 4 are, and 3 to 1
// are not. For height 9, counts 7 to 4 fall on rows 2 to 5.
TEST_F(DialogTest, DashedOutlineInvertsRunsOfFourOnTheIntensityPlaneOnly) {
  OpenDialogFrame(s, 104, 60, 260, 105);
  const Screen before = Snap(m);
  DashedOutline(s, 5, 7, 12, 9);
  // X: the pixel's I bit is inverted.
  constexpr const char* kExpected[9] = {
      "X....XXXX...", "............", "X..........X", "X..........X", "X..........X",
      "X..........X", "............", "............", "X....XXXX...",
  };
  const Screen after = Snap(m);
  for (int i = 0; i < 3 * kPlaneSize; ++i) ASSERT_EQ(after[i], before[i]) << "B, R or G byte " << i;
  // The outline covers screen x 109 to 120 and y 67 to 75. The checked area reaches past it on all
  // sides, so stray pixels close by are caught too.
  for (int y = 58; y < 80; ++y) {
    for (int x = 100; x < 130; ++x) {
      const int offset = y * 80 + x / 8, bit = 7 - x % 8;
      const bool flipped =
          ((after[3 * kPlaneSize + offset] ^ before[3 * kPlaneSize + offset]) >> bit) & 1;
      const int row = y - 67, column = x - 109;
      const bool inside = row >= 0 && row < 9 && column >= 0 && column < 12;
      EXPECT_EQ(flipped, inside && kExpected[row][column] == 'X') << "pixel " << x << ", " << y;
    }
  }
}

// An inverted outline is erased by drawing it again, with no saved background. The third case
// starts at frame -96, -60, which is screen 8, 0, and ends at 638, 399.
TEST_F(DialogTest, DashedOutlineTwiceLeavesTheScreenUnchanged) {
  struct Case {
    int x, y, width, height;
  };
  constexpr Case cases[] = {{0, 0, 260, 105}, {3, 5, 37, 14}, {-96, -60, 631, 400}, {1, 1, 4, 4}};
  OpenDialogFrame(s, 104, 60, 260, 105);
  for (const Case& c : cases) {
    const Screen before = Snap(m);
    DashedOutline(s, c.x, c.y, c.width, c.height);
    ASSERT_NE(Snap(m), before);
    DashedOutline(s, c.x, c.y, c.width, c.height);
    EXPECT_EQ(Snap(m), before) << c.x << ", " << c.y << " " << c.width << " x " << c.height;
  }
}

// The frame follows the pointer's distance from the press, limited to x 8 to 371 (631 - 260) and y
// 4 to 291 (396 - 105). The last two cases fit a pointer with limits of its own. From 200, -300
// stops at 0 and +150 gives 150, 50 left of the press, so x is 104 - 50 = 54. In the last case it
// stops at 629, 386 and returns to 129, 36, so the frame lands at 104 - 71 = 33 and 60 - 34 = 26.
TEST_F(DialogTest, MovedDialogStopsAtTheScreenLimits) {
  struct Leg {
    int dx, dy;
  };
  struct Case {
    const char* drag;
    Leg legs[2];
    int x, y;  // the frame afterwards
  };
  // The dialog at 104, 60, 260 x 105, pressed at 200, 70.
  constexpr Case cases[] = {
      {"a little", {{10, 7}, {0, 0}}, 114, 67},
      {"far left", {{-300, 0}, {0, 0}}, 8, 60},
      {"far right", {{600, 0}, {0, 0}}, 371, 60},
      {"far up", {{0, -300}, {0, 0}}, 104, 4},
      {"far down", {{0, 400}, {0, 0}}, 104, 291},
      {"into a corner", {{-300, -300}, {0, 0}}, 8, 4},
      {"out and partly back", {{-300, 0}, {150, 0}}, 54, 60},
      {"out and back past the press", {{600, 400}, {-500, -350}}, 33, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    Paint(m);
    const Screen background = Snap(m);
    OpenDialogFrame(s, 104, 60, 260, 105);
    // Saved before the chrome is drawn, so that the save holds the background MoveWindow has to
    // put back.
    SaveScreen(s, 0, 0, 260, 105, kScreenSaveFile);
    DrawWindowChrome(s, 260, 105);
    const Screen dialog = Snap(m);
    s.pointer.x = 200;
    s.pointer.y = 70;
    for (const Leg& leg : c.legs) QueueDrag(leg.dx, leg.dy);
    m.Queue(0, 0, false);
    Screen atRelease;
    m.beforeRead = [&] {
      // One entry left means the coming read is the release, so this snapshot shows the outline
      // after the last motion was handled. The dialog itself still stands at its old place then,
      // which is why it serves as the reference below.
      if (m.mouse.size() == 1) atRelease = Snap(m);
    };
    MoveWindow(s);
    // The hook refers to locals of this pass, so it is dropped before they go out of scope.
    m.beforeRead = nullptr;

    // MoveWindow leaves the frame at its new place with no dialog drawn there; saving and drawing
    // again is up to the caller.
    EXPECT_EQ(s.frame, &s.dialogFrame);
    EXPECT_EQ(s.dialogFrame.x, c.x);
    EXPECT_EQ(s.dialogFrame.y, c.y);
    EXPECT_GE(s.dialogFrame.x, 8);
    EXPECT_LE(s.dialogFrame.x + 260, 631);
    EXPECT_GE(s.dialogFrame.y, 4);
    EXPECT_LE(s.dialogFrame.y + 105, 396);
    EXPECT_EQ(Snap(m), background) << "outline gone, the screen beneath restored";

    // While held, the outline stood at the limited place: its top-left and
    // bottom-left pixels inverted (count 260), the one right of the corner not.
    ASSERT_FALSE(atRelease.empty());
    auto flipped = [&](int x, int y) {
      const int i = 3 * kPlaneSize + y * 80 + x / 8;
      return ((atRelease[i] ^ dialog[i]) >> (7 - x % 8)) & 1;
    };
    EXPECT_EQ(flipped(c.x, c.y), 1);
    EXPECT_EQ(flipped(c.x, c.y + 104), 1);
    EXPECT_EQ(flipped(c.x + 1, c.y), 0);
    for (int i = 0; i < 3 * kPlaneSize; ++i)
      ASSERT_EQ(atRelease[i], dialog[i]) << "B, R or G byte " << i;
  }
}

// Positions are window pixels, so 5, 5 is read at screen 109, 65. The first four entries step in
// from the corner as 0, 12, 12, 0, and x 259 to 256 shows the same sequence from the right edge.
TEST_F(DialogTest, WindowChromeIsDrawnInItsOrder) {
  struct Case {
    int x, y, colour;
  };
  // A 260 x 105 window; later steps cover earlier ones where they meet.
  constexpr Case cases[] = {
      {0, 0, 0},     {1, 1, 12},    {2, 2, 12},    {3, 3, 0},     {100, 50, 14}, {259, 50, 0},
      {258, 50, 12}, {257, 50, 12}, {256, 50, 0},  {50, 104, 0},  {50, 103, 12}, {5, 5, 10},
      {6, 10, 0},    {7, 11, 14},   {16, 11, 0},   {10, 13, 8},   {17, 12, 8},   {20, 5, 0},
      {20, 1, 0},    {100, 20, 0},  {30, 10, 15},  {200, 19, 15}, {230, 4, 12},  {222, 10, 0},
      {239, 10, 0},  {240, 4, 12},  {223, 10, 10}, {237, 10, 6},
  };
  OpenDialogFrame(s, 104, 60, 260, 105);
  DrawWindowChrome(s, 260, 105);
  for (const Case& c : cases)
    EXPECT_EQ(m.Pixel(104 + c.x, 60 + c.y), c.colour) << "window pixel " << c.x << ", " << c.y;
}

// Dialog and box have separate saves: closing the box must give back the dialog, and restoring the
// dialog's save afterwards must still give back the background.
TEST_F(DialogTest, MessageBoxOverADialogClosesOnAnyClickAndLeavesTheDialogIntact) {
  struct Case {
    const char* where;
    int x, y;  // screen
  };
  constexpr Case cases[] = {
      {"on OK", 240, 220},
      {"in the box beside OK", 160, 140},
      {"in the dialog outside the box", 110, 65},
      {"outside the dialog", 10, 380},
      {"at the screen corner", 0, 0},
  };
  static constexpr TextItem kLines[] = {{105, 110, 0, "Bad File Name"}};
  constexpr TextList kMessage = MakeTextList(kLines);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Paint(m);
    const Screen background = Snap(m);
    // The cases share one machine, so its counters start again here.
    m.buzzerOns = 0;
    m.pausedTurns = 0;
    m.buzzingTurns = 0;
    OpenDialogFrame(s, 104, 60, 260, 105);
    SaveScreen(s, 0, 0, 260, 105, kScreenSaveFile);
    DrawWindowChrome(s, 260, 105);
    const Screen dialog = Snap(m);
    s.pointer.x = static_cast<int16_t>(c.x);
    s.pointer.y = static_cast<int16_t>(c.y);
    m.Queue(0, 0, false, 2);
    m.Queue(0, 0, true, 2);
    bool sawBox = false;
    m.beforeRead = [&] {
      if (sawBox) return;
      sawBox = true;
      // The box stands at (45, 70) of the dialog, not of the screen.
      EXPECT_EQ(m.Pixel(149, 130), 0);
      EXPECT_EQ(m.Pixel(151, 132), 12);
      EXPECT_EQ(m.Pixel(150, 131), 0);
      EXPECT_EQ(m.Pixel(152, 133), 12);
      EXPECT_EQ(m.Pixel(153, 134), 0);
      EXPECT_EQ(m.Pixel(149 + 229, 130 + 119), 0);
      EXPECT_EQ(m.Pixel(234, 215), 0) << "the OK button's outline";
      bool textDrawn = false;
      // The text item at 105, 110 lands on screen 209, 170. One pixel of colour 0 in the 8 x 12
      // cell is enough, so the test does not depend on the glyph's shape.
      for (int y = 170; y < 182; ++y)
        for (int x = 209; x < 217; ++x) textDrawn |= m.Pixel(x, y) == 0;
      EXPECT_TRUE(textDrawn) << "the message's first letter, placed in the dialog's frame";
      EXPECT_EQ(m.buzzerOns, 1) << "the beep comes before the wait";
    };
    MessageBox(s, kMessage);
    m.beforeRead = nullptr;

    EXPECT_TRUE(sawBox);
    EXPECT_TRUE(m.mouse.empty()) << "one click closes it";
    EXPECT_EQ(Snap(m), dialog);
    EXPECT_EQ(m.buzzerOns, 1);
    EXPECT_FALSE(m.buzzing);
    EXPECT_EQ(m.buzzingTurns, 5u * 65536u);
    EXPECT_EQ(s.frame, &s.dialogFrame);
    RestoreScreen(s, kScreenSaveFile);
    EXPECT_EQ(Snap(m), background) << "the dialog's own save is untouched";
  }
}

constexpr TextItem kFullLines[] = {{90, 110, 0, "Work Drive is Full"}};
constexpr TextList kFull = MakeTextList(kFullLines);
// A message box's save: header, then four planes of 120 rows of 30 bytes.
constexpr long kBoxSaveBytes = 6 + 4 * 120 * 30;

// When the file fails, the screen has to come back from a copy kept in State. A box row is 230 / 8
// + 2 = 30 bytes, a plane 3600 and the whole save 14406, so room for 6 + 2 * 3600 + 5 bytes ends
// five bytes into the third plane.
TEST_F(DialogTest, MessageBoxOnAFullWorkDriveStillGivesBackEveryPixel) {
  struct Case {
    const char* what;
    bool refuseCreate;
    long room;
  };
  constexpr Case cases[] = {
      {"the file cannot be created", true, 0},
      {"nothing fits", false, 0},
      {"half the header fits", false, 3},
      {"only the header fits", false, 6},
      {"short in the B plane", false, 6 + 1000},
      {"short in the G plane", false, 6 + 2 * 3600 + 5},
      {"one byte short", false, kBoxSaveBytes - 1},
      {"exactly room for it", false, kBoxSaveBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An older save of the same box, over another screen, is on the drive.
    FreeWorkDrive();
    // The two seeds give different screens, so bytes taken from the older file would show.
    Paint(m, 1);
    SaveScreen(s, 45, 70, 230, 120, kMessageSaveFile);
    Paint(m, 2);
    const Screen before = Snap(m);
    FillWorkDrive(c.room, c.refuseCreate);
    QueueClick();
    bool boxShown = false;
    m.beforeRead = [&] { boxShown = boxShown || Snap(m) != before; };
    MessageBox(s, kFull);
    m.beforeRead = nullptr;

    EXPECT_TRUE(boxShown);
    EXPECT_EQ(Snap(m), before) << "every pixel beneath the box is back";
    const bool whole = c.room >= kBoxSaveBytes;
    // The older file existed before this call, so a failed save has to remove it as well; its
    // stale bytes could otherwise be restored later.
    EXPECT_EQ(dos.Exists(s.workFiles[kMessageSaveFile]), whole)
        << "a save that failed leaves no file";
    if (whole) {
      EXPECT_EQ(SavedBytes(kMessageSaveFile).size(), size_t{kBoxSaveBytes});
    }
    EXPECT_EQ(dos.OpenHandles(), 0);
  }
}

// Two failed saves can be pending at once, so the copy kept for the box must not replace the
// dialog's. In the last case the room of 14286 bytes just fits the dialog's save and leaves the
// box's 14406 bytes 120 short.
TEST_F(DialogTest, MessageBoxOverADialogOnAFullWorkDriveGivesBackBoth) {
  struct Case {
    const char* what;
    const char* fullPrefix;  // the files that fail
    long room;
    bool refuseCreate;
  };
  // The dialog's save: 260 x 105, 34 bytes a row.
  constexpr long kDialogSaveBytes = 6 + 4 * 105 * 34;
  constexpr Case cases[] = {
      {"neither can be created", "A:\\", 0, true},
      {"both fall short", "A:\\", 0, false},
      {"only the dialog's falls short", "A:\\BOX00001", 0, false},
      {"only the box's falls short", "A:\\", kDialogSaveBytes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreeWorkDrive();
    Paint(m, 3);
    const Screen background = Snap(m);
    dos.Limit(c.fullPrefix, c.room);
    dos.refuseCreate = c.refuseCreate;
    OpenDialogFrame(s, 104, 60, 260, 105);
    SaveScreen(s, 0, 0, 260, 105, kScreenSaveFile);
    DrawWindowChrome(s, 260, 105);
    const Screen dialog = Snap(m);
    QueueClick();
    MessageBox(s, kFull);
    EXPECT_EQ(Snap(m), dialog) << "the dialog is whole after the box";
    RestoreScreen(s, kScreenSaveFile);
    UseMainFrame(s);
    EXPECT_EQ(Snap(m), background) << "and the picture after the dialog";
    EXPECT_EQ(dos.OpenHandles(), 0);
  }
}

// The drag of 90, 130 stays inside the limits, so 104, 60 becomes exactly 194, 190. With no file
// on the drive, the save at the new place must replace the first copy in State, and the box's copy
// must leave it alone.
TEST_F(DialogTest, DialogMovedOnAFullWorkDriveLeavesNothingBehind) {
  Paint(m, 4);
  const Screen background = Snap(m);
  FillWorkDrive(0);
  OpenDialogFrame(s, 104, 60, 260, 105);
  SaveScreen(s, 0, 0, 260, 105, kScreenSaveFile);
  DrawWindowChrome(s, 260, 105);
  s.pointer.x = 200;
  s.pointer.y = 70;
  QueueDrag(90, 130);
  m.Queue(0, 0, false);
  MoveWindow(s);
  ASSERT_EQ(s.dialogFrame.x, 194);
  ASSERT_EQ(s.dialogFrame.y, 190);
  EXPECT_EQ(Snap(m), background) << "the old place is restored";
  // As a dialog does after the move: save at the new place and draw there.
  SaveScreen(s, 0, 0, 260, 105, kScreenSaveFile);
  DrawWindowChrome(s, 260, 105);
  QueueClick();
  MessageBox(s, kFull);
  RestoreScreen(s, kScreenSaveFile);
  EXPECT_EQ(Snap(m), background) << "the new place is restored";
  EXPECT_FALSE(dos.Exists(s.workFiles[kScreenSaveFile]));
  EXPECT_FALSE(dos.Exists(s.workFiles[kMessageSaveFile]));
}

// Each step paints a new screen, so bytes that come back from an older
// save, in State or on the drive, show.
TEST_F(DialogTest, RestoreGivesBackTheLastSaveWhereverItWent) {
  // The steps run in order and build on each other: the second must win over the copy in State,
  // the third over the second's file, and the fourth must bring back nothing, neither the third's
  // copy nor a file.
  struct Step {
    const char* what;
    bool full;
    int x, y, width, height;
    bool comesBack;
  };
  // Ties the table to KeptWhole: if its limit moves past either size, the build fails instead of
  // the steps quietly testing something else.
  static_assert(KeptWhole(200, 100) && !KeptWhole(631, 400));
  constexpr Step steps[] = {
      {"kept in State", true, 13, 21, 37, 15, true},
      {"the same area to the file", false, 13, 21, 37, 15, true},
      {"kept in State over that file", true, 100, 50, 200, 100, true},
      {"too large to keep", true, 0, 0, 631, 400, false},
      {"to the file again", false, 40, 44, 64, 30, true},
  };
  for (int i = 0; i < static_cast<int>(std::size(steps)); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(step.what);
    Paint(m, 5 + i);
    const Screen before = Snap(m);
    if (step.full)
      FillWorkDrive(100);
    else
      FreeWorkDrive();
    SaveScreen(s, step.x, step.y, step.width, step.height, kScreenSaveFile);
    // The smallest save among the full steps takes 366 bytes, more than the 100 there is room for,
    // so the file exists just when the drive was free.
    EXPECT_EQ(dos.Exists(s.workFiles[kScreenSaveFile]), !step.full);
    Scribble(m, 4 + step.x, step.y, step.width, step.height);
    const Screen scribbled = Snap(m);
    RestoreScreen(s, kScreenSaveFile);
    EXPECT_EQ(Snap(m), step.comesBack ? before : scribbled);
  }
}

// Both sums being 5 * 65536 = 327680 means the whole pause falls while the buzzer is on.
TEST_F(DialogTest, BeepSoundsForFiveDebounceLengths) {
  Beep(s);
  EXPECT_EQ(m.buzzerOns, 1);
  EXPECT_FALSE(m.buzzing);
  EXPECT_EQ(m.buzzingTurns, 5u * 65536u);
  EXPECT_EQ(m.pausedTurns, 5u * 65536u);
}

// The current frame is a pointer to a member of State, so opening a dialog fills dialogFrame and
// leaves mainFrame, with its x of 4, ready to be pointed at again.
TEST_F(DialogTest, DialogFrameBecomesCurrentAndTheMainFrameComesBack) {
  OpenDialogFrame(s, 150, 50, 288, 282);
  EXPECT_EQ(s.frame, &s.dialogFrame);
  EXPECT_EQ(s.dialogFrame.x, 150);
  EXPECT_EQ(s.dialogFrame.y, 50);
  EXPECT_EQ(s.dialogFrame.width, 288);
  EXPECT_EQ(s.dialogFrame.height, 282);
  UseMainFrame(s);
  EXPECT_EQ(s.frame, &s.mainFrame);
  EXPECT_EQ(s.mainFrame.x, 4);
}

}  // namespace
}  // namespace lmr
