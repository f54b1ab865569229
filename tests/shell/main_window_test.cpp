// The main window and the Quit box as a user sees them: shots of the real
// lmr on the headless machine.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/indexed_png.h"
#include "tests/support/golden.h"
#include "tests/support/run_lmr.h"

namespace lmr::test {
namespace {

// Drives the program with scripts of moves, clicks and shots, then checks the saved shots by
// colour number at named points and against golden images. A Session runs its script to the end in
// its constructor, so a test only looks at results afterwards, and each script has to finish by
// quitting. Load turns a shot file into a Shot, and ExpectNamed compares it with a table of
// points.
struct Shot {
  std::vector<uint8_t> pixels;
  std::vector<std::array<uint8_t, 3>> palette;
  int w = 0, h = 0;
  // Pixels are stored row by row, one colour number each: in a shot 640 wide, 104, 60 is element
  // 60 * 640 + 104 = 38504. The point must lie inside the shot, as nothing here checks it.
  int At(int x, int y) const { return pixels[static_cast<size_t>(y * w + x)]; }
};

Shot Load(const std::string& path) {
  Shot s;
  EXPECT_TRUE(ReadIndexedPng(path, s.pixels, s.w, s.h, s.palette)) << path;
  return s;
}

// The order of the members matters: dir must exist before a and c are made in it, and all three
// before the constructor's body starts the run. A is the work drive named on the command line.
struct Session {
  TempDir dir;
  std::string a = dir.Make("a");
  std::string c = dir.Make("c");
  LmrRun result;
  explicit Session(const std::string& script) {
    result = RunLmr({"A:"}, {{"LMR_DRIVE_A", a}, {"LMR_DRIVE_C", c}}, script, c);
  }
  std::string Path(const char* name) const { return dir.path() + "/" + name; }
};

// Screen coordinates: the main window stands at screen x 4, y 0.
struct Named {
  const char* what;
  int x, y;
  int colour;
};

// Several entries pin an edge to the exact pixel by naming both sides of it: 590, 19 is still
// title bar (15) while row 20 is the line (0), and 615, 1 is an edge mark while 614, 1 is border.
constexpr Named kMainWindowPixels[] = {
    {"title bar", 25, 4, 15},
    {"title bar right end", 590, 19, 15},
    {"line under the title bar", 300, 20, 0},
    {"close box", 9, 5, 10},
    {"menu bar background", 300, 28, 14},
    {"line under the menu bar", 8, 35, 0},
    {"line under the menu bar, right end", 630, 35, 0},
    {"picture area", 300, 200, 14},
    {"picture area bottom row", 300, 380, 14},
    {"vertical strip", 620, 200, 10},
    {"line left of the vertical strip", 616, 200, 0},
    {"bottom strip", 400, 390, 10},
    {"line above the bottom strip", 400, 381, 0},
    {"status field", 104, 388, 12},
    {"zoom out button face", 12, 384, 10},
    {"line between the zoom buttons", 23, 385, 0},
    {"line right of the zoom buttons", 38, 385, 0},
    {"zoom in mountain bar", 29, 389, 0},
    {"zoom in ground bar", 24, 392, 0},
    {"edge mark on the top edge", 615, 1, 0},
    {"beside it, the border", 614, 1, 12},
    {"edge mark on the bottom edge", 24, 398, 0},
    {"edge mark on the bottom edge, right", 615, 398, 0},
    {"edge mark on the left edge", 5, 380, 0},
    {"beside it, the border", 5, 379, 12},
    {"edge mark on the right edge", 633, 380, 0},
};

// Out of the way of the named pixels.
constexpr char kPark[] = "move 500 250\n";
// The first click hits the close box, which opens the Quit box, and the second its OK button. A
// script that leaves the Quit box closed can append this to end its run.
constexpr char kQuit[] = "click 10 10\nclick 180 140\n";

void ExpectNamed(const Shot& shot, const Named* begin, const Named* end) {
  for (const Named* n = begin; n != end; ++n)
    EXPECT_EQ(shot.At(n->x, n->y), n->colour) << n->what << " at " << n->x << ", " << n->y;
}

TEST(MainWindow, LooksAsReviewed) {
  Session run(std::string(kPark) + "shot MAIN\n" + kQuit);
  // The script's shot goes where the run's current directory is: C.
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const std::string path = run.c + "/MAIN";
  const Shot shot = Load(path);
  ASSERT_EQ(shot.w, 640);
  ASSERT_EQ(shot.h, 400);
  // The named points come first because a failure there says which part of the window is wrong.
  ExpectNamed(shot, std::begin(kMainWindowPixels), std::end(kMainWindowPixels));
  ExpectMatchesGolden(path, "main_window");
}

// The box covers x 104 to 363 and y 60 to 164, so it is 260 wide and 105 high. The insets count
// inwards from that outer edge: inset 3 on the left is x 107.
constexpr Named kQuitBoxPixels[] = {
    {"outline at inset 0", 104, 60, 0},
    {"outline at inset 1", 105, 100, 0},
    {"gap at inset 2", 106, 100, 13},
    {"outline at inset 3", 107, 100, 0},
    {"outline at inset 0, right", 363, 100, 0},
    {"outline at inset 0, bottom", 200, 164, 0},
    {"box face", 120, 75, 13},
    {"OK button outline", 154, 140, 0},
    {"OK button face", 160, 135, 8},
    {"OK button highlight", 160, 131, 12},
    {"OK button shadow", 160, 148, 4},
    {"Cancel button outline", 254, 140, 0},
    {"Cancel button face", 260, 135, 8},
    {"main window right of the box", 400, 100, 14},
};

TEST(QuitBox, OpensOverTheMainWindowAndCancelRestoresIt) {
  // The pointer is parked at the same spot before each shot, so that it cannot account for a
  // difference between BEFORE and AFTER.
  Session run(std::string(kPark) + "shot BEFORE\nclick 10 10\n" + kPark + "shot BOX\n" +
              "click 280 140\n" + kPark + "shot AFTER\n" + kQuit);
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const Shot box = Load(run.c + "/BOX");
  ExpectNamed(box, std::begin(kQuitBoxPixels), std::end(kQuitBoxPixels));
  // The message is written in colour 0 on row 32 of the box.
  int ink = 0;
  // Twelve rows of 30 cells, 8 pixels each, cover x 114 to 353. That lies inside the outline and
  // above the buttons, so the colour 0 counted here comes from the message; the limit of 100 only
  // asks that a fair amount of text is there, not which text.
  for (int y = 92; y < 104; ++y)
    for (int x = 114; x < 114 + 30 * 8; ++x) ink += box.At(x, y) == 0;
  EXPECT_GT(ink, 100);
  ExpectMatchesGolden(run.c + "/BOX", "quit_box");

  const Shot before = Load(run.c + "/BEFORE");
  const Shot after = Load(run.c + "/AFTER");
  EXPECT_TRUE(before.pixels == after.pixels) << "Cancel left the screen changed";
}

TEST(QuitBox, OkEndsTheRunWithTheCleanUp) {
  // The Quit box itself leaves the screen beneath it in a work file.
  Session run(std::string("click 10 10\nclick 180 140\n"));
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_TRUE(std::filesystem::is_empty(run.a));
}

// The shot shows the box still open after both clicks, and the exit status shows that OK still
// works after them. The second point, 500, 300, is well clear of the box, which ends at 363, 164.
TEST(QuitBox, ClicksOutsideTheButtonsAreIgnored) {
  // A click on the box's face and one far outside it; then OK still ends.
  Session run(std::string("click 10 10\nclick 120 75\nclick 500 300\n") + kPark +
              "shot STILL\nclick 180 140\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  ExpectNamed(Load(run.c + "/STILL"), std::begin(kQuitBoxPixels), std::end(kQuitBoxPixels));
}

}  // namespace
}  // namespace lmr::test
