// The file dialog in the real program on the headless machine, reached
// through File > Open, against host directories as drives.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/indexed_png.h"
#include "tests/support/golden.h"
#include "tests/support/run_lmr.h"

namespace lmr {
namespace {

using test::WriteFile;

struct Shot {
  std::vector<uint8_t> pixels;
  std::vector<std::array<uint8_t, 3>> palette;
  int w = 0, h = 0;
  // A pixel of the file dialog, which opens at screen 154, 50.
  int At(int x, int y) const { return pixels[static_cast<size_t>((50 + y) * w + 154 + x)]; }
};

Shot Load(const std::string& path) {
  Shot s;
  EXPECT_TRUE(ReadIndexedPng(path, s.pixels, s.w, s.h, s.palette)) << path;
  if (s.pixels.size() != 640u * 400u) s.pixels.assign(640u * 400u, 255);
  s.w = 640;
  return s;
}

// Screen points of the dialog's parts, from their places in the window.
std::string Click(int x, int y) {
  return "click " + std::to_string(154 + x) + " " + std::to_string(50 + y) + "\n";
}
constexpr char kOpen[] =
    "click 30 27\n"   // File
    "click 40 62\n";  // Open
std::string FileRow(int row) { return Click(60, 114 + 16 * row); }
std::string DirectoryRow(int row) { return Click(200, 114 + 16 * row); }
const std::string kFileDown = Click(130, 230);
const std::string kNameField = Click(150, 40);
const std::string kCancel = Click(200, 260);

std::string Numbered(const char* stem, int i, const char* extension) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%03d.%s", stem, i, extension);
  return name;
}

// The thumb's face (colour 8) at its middle, on the track (10).
bool FileThumbAt(const Shot& shot, int y) { return shot.At(131, y + 7) == 8; }

// "OK": the colour of its first pixel that is not the button face.
int OkColour(const Shot& shot) {
  for (int y = 257; y < 269; ++y)
    for (int x = 83; x < 99; ++x)
      if (shot.At(x, y) != 8) return shot.At(x, y);
  return -1;
}

class FileDialogRun : public ::testing::Test {
 protected:
  std::string Shoot(const char* name) { return "shot " + shots + "/" + name + ".png\n"; }
  Shot Taken(const char* name) { return Load(shots + "/" + name + ".png"); }
  test::LmrRun Run(const std::string& script, const std::string& cwd) {
    return test::RunLmr(
        {"A:"},
        {{"LMR_DRIVE_A", work}, {"LMR_DRIVE_B", dir.path() + "/no-disk"}, {"LMR_DRIVE_C", c}},
        script + "halt\n", cwd);
  }

  test::TempDir dir;
  std::string work = dir.Make("work");
  std::string c = dir.Make("c");
  std::string shots = dir.Make("shots");
};

TEST_F(FileDialogRun, MoreThanEightFilesShowAThumbAndExactlyEightDoNotScroll) {
  struct Case {
    int files;
    bool thumb;
  };
  constexpr Case cases[] = {{8, false}, {9, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.files << " files");
    const std::string folder = dir.Make("c/files" + std::to_string(k.files));
    for (int i = 0; i < k.files; ++i) WriteFile(folder + "/" + Numbered("F", i, "BMP"), "x");
    const test::LmrRun run =
        Run(std::string(kOpen) + Shoot("before") + kFileDown + Shoot("after"), folder);
    ASSERT_EQ(run.status, 0) << run.err;
    const Shot before = Taken("before"), after = Taken("after");
    EXPECT_EQ(FileThumbAt(before, 126), k.thumb);
    EXPECT_EQ(FileThumbAt(after, 210), k.thumb) << "one step down is the last top of nine";
    if (k.thumb) continue;
    // The list and its track stay as they were (the pointer stands on the
    // down arrow below them).
    for (int y = 110; y < 226; ++y)
      for (int x = 20; x < 140; ++x)
        ASSERT_EQ(after.At(x, y), before.At(x, y)) << "pixel " << x << ", " << y;
  }
}

TEST_F(FileDialogRun, HundredAndFiftyFilesListTheFirstHundred) {
  for (int i = 0; i < 150; ++i) WriteFile(c + "/" + Numbered("P", i, "BMP"), "x");
  // Drag the thumb past the end of the track, then choose the last row.
  const std::string script = std::string(kOpen) + "move 285 183\npress\nmove 285 330\nrelease\n" +
                             FileRow(7) + Shoot("end");
  const test::LmrRun run = Run(script, c);
  ASSERT_EQ(run.status, 0) << run.err;
  const Shot end = Taken("end");
  EXPECT_TRUE(FileThumbAt(end, 210));
  EXPECT_EQ(end.At(22, 112 + 16 * 7), 15) << "the last row is selected";
  EXPECT_EQ(OkColour(end), 0);
  // The rows show P092 to P099 and the field "P099    .BMP".
  test::ExpectMatchesGolden(shots + "/end.png", "file_dialog_run_hundred");
}

TEST_F(FileDialogRun, AnEightThreeNameFillsItsEntryAndANotReadyDriveGoesBackToTheStartUpDrive) {
  const std::string sub = dir.Make("c/SUB");
  WriteFile(sub + "/ABCDEFGH.JPG", "x");
  WriteFile(sub + "/CAT.BMP", "x");
  WriteFile(work + "/ON_A.BMP", "x");
  // In C:\SUB the directory list is ".", "..", [-A-], [-B-], [-C-]; at the
  // root of A it is [-A-], [-B-], [-C-].
  const std::string script = std::string(kOpen) + FileRow(0) + Shoot("chosen") + DirectoryRow(2) +
                             Shoot("on_a") + DirectoryRow(1) + Shoot("not_ready") +
                             Click(280, 275) + Shoot("back");
  const test::LmrRun run = Run(script, sub);
  ASSERT_EQ(run.status, 0) << run.err;

  const Shot chosen = Taken("chosen"), onA = Taken("on_a"), notReady = Taken("not_ready"),
             back = Taken("back");
  EXPECT_EQ(OkColour(chosen), 0);
  EXPECT_EQ(OkColour(onA), 6) << "a drive change drops the choice";
  EXPECT_EQ(notReady.At(47, 85), 12) << "the message box stands in the dialog";
  EXPECT_EQ(back.At(47, 85), 14) << "and is gone after the click";
  EXPECT_EQ(OkColour(back), 6);
  // "ABCDEFGH.JPG" in the list and the field; then "Drive is not Ready";
  // then C:\SUB listed again.
  test::ExpectMatchesGolden(shots + "/chosen.png", "file_dialog_run_chosen");
  test::ExpectMatchesGolden(shots + "/not_ready.png", "file_dialog_run_not_ready");
  test::ExpectMatchesGolden(shots + "/back.png", "file_dialog_run_back");
}

TEST_F(FileDialogRun, EnterOnAnEmptyNameKeepsTheDialogOpen) {
  WriteFile(c + "/CAT.BMP", "x");
  const std::string script = std::string(kOpen) + FileRow(0) + kNameField + "key 13\n" +
                             Shoot("empty") + Click(90, 262) + Shoot("ok") + kCancel +
                             Shoot("closed");
  const test::LmrRun run = Run(script, c);
  ASSERT_EQ(run.status, 0) << run.err;
  const Shot empty = Taken("empty"), ok = Taken("ok"), closed = Taken("closed");
  for (const Shot* shot : {&empty, &ok}) {
    EXPECT_EQ(shot->At(60, 5), 15) << "the dialog's title bar";
    EXPECT_EQ(OkColour(*shot), 6) << "OK greyed";
    EXPECT_EQ(shot->At(22, 113), 14) << "the selection is gone";
    // Above the pointer, which stands in the field for the first shot.
    for (int y = 32; y < 40; ++y)
      for (int x = 101; x < 265; ++x)
        ASSERT_EQ(shot->At(x, y), 14) << "an empty field, " << x << ", " << y;
  }
  EXPECT_EQ(closed.At(60, 5), 14) << "Cancel closed it: the picture area again";
}

}  // namespace
}  // namespace lmr
