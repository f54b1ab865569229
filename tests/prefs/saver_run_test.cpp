// The real program on the headless machine resting for whole minutes of
// its virtual clock: the screen saver comes on page 1 after the delay and
// goes when the mouse moves, leaving page 0 as it was.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "tests/prefs/prefs_run.h"

namespace lmr {
namespace {

using test::prefs::kOk;
using test::prefs::kOpen;
using test::prefs::kPreferences;
using test::prefs::kRest;
using test::prefs::RunDirs;
using test::prefs::Shot;

// Red, green, blue of the saver's eight colours as a shot holds them.
constexpr uint8_t kSaverColours[8][3] = {{0, 0, 0},     {255, 255, 255}, {0, 136, 221},
                                         {221, 0, 0},   {255, 204, 187}, {255, 153, 136},
                                         {153, 68, 17}, {102, 51, 0}};

bool ShowsTheSaver(const Shot& shot) {
  for (int k = 0; k < 8; ++k)
    for (int c = 0; c < 3; ++c)
      if (shot.palette[k][c] != kSaverColours[k][c]) return false;
  for (uint8_t p : shot.pixels)
    if (p > 7) return false;
  return true;
}

// The artwork read from its text here, not through the program's parser:
// each picture a list of rows of colour numbers.
struct Art {
  std::vector<std::vector<int>> pose0, detail[4];
};

Art ReadArt() {
  std::ifstream in(std::string(LMR_SOURCE_DIR) + "/data/saver_art.txt");
  const std::string colours = ".WBRscHk";
  Art art;
  std::vector<std::vector<int>>* into = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == ';' || line.starts_with("R\"") || line.starts_with(")"))
      continue;
    if (line == "pose 0") {
      into = &art.pose0;
    } else if (line.starts_with("detail ")) {
      into = &art.detail[line[7] - '0'];
    } else if (line == "pose 1" || line == "overlay") {
      into = nullptr;
    } else if (into) {
      std::vector<int> row;
      for (char c : line) row.push_back(static_cast<int>(colours.find(c)));
      into->push_back(row);
    }
  }
  return art;
}

// Page 1 after the first frame, worked out pixel by pixel: each figure at
// its start place in pose 0 with the detail its first step gives, rows
// that would start outside the plane left out.
std::vector<uint8_t> FirstFrame() {
  const Art art = ReadArt();
  struct Start {
    int position, detail;
  };
  constexpr Start starts[] = {{-1550, 1}, {4812, 0}, {8070, 2}, {11247, 1}, {19255, 2}, {24035, 3}};
  std::vector<uint8_t> page(640 * 400, 0);
  for (const Start& st : starts)
    for (int r = 0; r < 64; ++r) {
      const int rowStart = st.position + 80 * r;
      if (rowStart < 0 || rowStart >= 32000) continue;
      for (int c = 0; c < 64; ++c) {
        const int offset = rowStart + c / 8;
        if (offset >= 32000) continue;
        int colour = art.pose0[r][c];
        if (r >= 23 && r < 53 && c >= 32) colour |= art.detail[st.detail][r - 23][c - 32];
        page[(offset / 80) * 640 + offset % 80 * 8 + c % 8] = static_cast<uint8_t>(colour);
      }
    }
  return page;
}

TEST(SaverRun, StartsAfterSixMinutesOfRestAlsoAcrossMidnight) {
  struct Case {
    const char* clock;
  };
  constexpr Case cases[] = {{"12:00"}, {"23:58"}, {"23:54"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    RunDirs dirs;
    // The clock is set at the first read, before the first wait counts.
    const std::string script = std::string("clock ") + c.clock + "\n" + kOpen + kRest +
                               dirs.ShotLine("rest") + "idle 5\n" + dirs.ShotLine("five") +
                               "idle 1\n" + dirs.ShotLine("six") + "move 321 200\nhalt\n";
    const test::LmrRun run = dirs.Run("A:", script);
    ASSERT_EQ(run.status, 0) << run.err;
    const Shot rest = dirs.Read("rest"), five = dirs.Read("five"), six = dirs.Read("six");
    EXPECT_TRUE(five == rest) << "five minutes of rest are not enough";
    EXPECT_FALSE(ShowsTheSaver(rest));
    EXPECT_TRUE(ShowsTheSaver(six)) << "the sixth minute starts the saver";
    EXPECT_TRUE(six.pixels == FirstFrame()) << "page 1 after the first frame";
  }
}

TEST(SaverRun, PressesDoNotEndItMovementDoesAndIsNoClick) {
  RunDirs dirs;
  std::string script =
      kOpen + kRest + dirs.ShotLine("before") + "idle 6\n" + dirs.ShotLine("first");
  script += "press\nrelease\n" + dirs.ShotLine("pressed");
  script += "press\nrelease\npress\nrelease\n" + dirs.ShotLine("pressed again");
  // Onto the File title: were the movement a click, the menu would open.
  script += "move 30 27\n" + dirs.ShotLine("moved");
  script += kRest + dirs.ShotLine("after");
  // The program waits for clicks as before: the menu opens at one.
  script += test::prefs::Click(30, 27) + dirs.ShotLine("menu") + "halt\n";
  const test::LmrRun run = dirs.Run("A:", script);
  ASSERT_EQ(run.status, 0) << run.err;

  const Shot before = dirs.Read("before"), first = dirs.Read("first");
  const Shot pressed = dirs.Read("pressed"), again = dirs.Read("pressed again");
  EXPECT_TRUE(ShowsTheSaver(first));
  EXPECT_TRUE(ShowsTheSaver(pressed)) << "a press without movement goes on with the saver";
  EXPECT_TRUE(ShowsTheSaver(again));
  EXPECT_FALSE(pressed.pixels == first.pixels) << "the figures went on falling";
  EXPECT_FALSE(again.pixels == pressed.pixels);

  const Shot moved = dirs.Read("moved"), after = dirs.Read("after"), menu = dirs.Read("menu");
  EXPECT_TRUE(moved.palette == before.palette) << "the grey palette is back";
  EXPECT_TRUE(after == before) << "page 0 as it was, the pointer back at its place";
  // Only the pointer moved: the menu bar and the picture stand as before.
  int differing = 0;
  for (int i = 0; i < 640 * 400; ++i) differing += moved.pixels[i] != before.pixels[i];
  EXPECT_LE(differing, 2 * 9 * 14) << "no more than two pointers' worth";
  EXPECT_EQ(moved.At(30 + 2, 27 + 3), 15) << "the pointer stands on the File title";
  EXPECT_EQ(menu.At(60, 60), 14) << "the click opens the File menu";
  EXPECT_NE(after.At(60, 60), 14);
}

TEST(SaverRun, SaverOffOrOptionNRunsNothing) {
  struct Case {
    const char* what;
    const char* tail;
    std::string settings;  // the script between the open and the rest
  };
  const Case cases[] = {
      {"saver off in Preferences", "A:", kPreferences + test::prefs::kSaverOff + kOk},
      {"option N", "A:/N", ""},
      {"option N with the saver set on", "A:/N", kPreferences + test::prefs::kSaverOn + kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDirs dirs;
    const std::string script = kOpen + c.settings + kRest + dirs.ShotLine("rest") + "idle 6\n" +
                               dirs.ShotLine("six") + "idle 600\n" + dirs.ShotLine("long") +
                               "idle 1439\n" + dirs.ShotLine("day") + "halt\n";
    const test::LmrRun run = dirs.Run(c.tail, script);
    ASSERT_EQ(run.status, 0) << run.err;
    const Shot rest = dirs.Read("rest");
    EXPECT_TRUE(dirs.Read("six") == rest);
    EXPECT_TRUE(dirs.Read("long") == rest);
    EXPECT_TRUE(dirs.Read("day") == rest);
  }
}

TEST(SaverRun, SixteenColoursAfterTheSaverShowThePicturesPalette) {
  // 16 Color chosen before the saver, and chosen after a saver in B/W
  // Minute: both show the picture as a run that never rested does.
  RunDirs dirs;
  const std::string toColour = kPreferences + test::prefs::kSixteenColours + kOk;
  std::string script = kOpen + toColour + kRest + dirs.ShotLine("colour");
  script += "idle 6\n" + dirs.ShotLine("saver") + "move 400 300\n" + kRest + dirs.ShotLine("back");
  script += kPreferences + test::prefs::kBlackAndWhite + kOk + kRest + dirs.ShotLine("grey");
  script += "idle 6\n" + dirs.ShotLine("saver again") + "move 400 300\n";
  script += toColour + kRest + dirs.ShotLine("colour again") + "halt\n";
  const test::LmrRun run = dirs.Run("A:", script);
  ASSERT_EQ(run.status, 0) << run.err;

  RunDirs plain;
  const test::LmrRun never =
      plain.Run("A:", kOpen + toColour + kRest + plain.ShotLine("colour") + "halt\n");
  ASSERT_EQ(never.status, 0) << never.err;
  const Shot reference = plain.Read("colour");

  EXPECT_TRUE(dirs.Read("colour") == reference);
  EXPECT_TRUE(ShowsTheSaver(dirs.Read("saver")));
  EXPECT_TRUE(dirs.Read("back") == reference) << "the picture's palette after the saver";
  EXPECT_FALSE(dirs.Read("grey").palette == reference.palette);
  EXPECT_TRUE(ShowsTheSaver(dirs.Read("saver again")));
  EXPECT_TRUE(dirs.Read("colour again") == reference);
}

TEST(SaverRun, StartingTimeFromPreferencesHoldsFromTheNextWait) {
  struct Case {
    const char* what;
    std::string typed;
    int enough;  // minutes of rest that start the saver; one less does not
  };
  const Case cases[] = {
      {"two minutes", "2", 3},  {"leading zeros", "0010", 11},
      {"0 keeps five", "0", 6}, {"Enter at once keeps five", "", 6},
      {"ninety", "90", 91},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDirs dirs;
    std::string script = kOpen + kPreferences + test::prefs::StartingTime(c.typed) + kOk + kRest;
    script += "idle " + std::to_string(c.enough - 1) + "\n" + dirs.ShotLine("short");
    script += "idle 1\n" + dirs.ShotLine("enough") + "move 321 200\nhalt\n";
    const test::LmrRun run = dirs.Run("A:", script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(ShowsTheSaver(dirs.Read("short")));
    EXPECT_TRUE(ShowsTheSaver(dirs.Read("enough")));
  }
}

}  // namespace
}  // namespace lmr
