// The File menu in the real program, on the headless machine.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/indexed_png.h"
#include "tests/support/golden.h"
#include "tests/support/run_lmr.h"

namespace lmr {
namespace {

// The real lmr on the headless machine: the File title opens its menu, a
// click beside it closes it with the screen as before, File > Quit > OK
// ends the run with the work drive empty.
struct LmrSession {
  test::TempDir dir;
  std::string a = dir.Make("a");
  std::string c = dir.Make("c");
  test::LmrRun result;
  explicit LmrSession(const std::string& script) {
    result = test::RunLmr({"A:"}, {{"LMR_DRIVE_A", a}, {"LMR_DRIVE_C", c}}, script, c);
  }
  std::vector<uint8_t> Pixels(const char* name) const {
    std::vector<uint8_t> pixels;
    std::vector<std::array<uint8_t, 3>> palette;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadIndexedPng(c + "/" + name, pixels, w, h, palette)) << name;
    return pixels;
  }
};

TEST(MenusInLmr, FileMenuOpensClosesAndQuits) {
  const LmrSession run(
      "move 500 250\nshot BEFORE\n"
      "click 24 27\nmove 500 250\nshot MENU\n"
      "click 400 300\nmove 500 250\nshot AFTER\n"
      "click 24 27\nclick 50 232\nclick 180 140\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const std::vector<uint8_t> menu = run.Pixels("MENU");
  ASSERT_EQ(menu.size(), 640u * 400u);
  // Screen x 12 to 131: the box; "New" black, "Close" grey.
  auto at = [&menu](int x, int y) { return menu[static_cast<size_t>(y * 640 + x)]; };
  EXPECT_EQ(at(12, 100), 0) << "box outline";
  EXPECT_EQ(at(100, 100), 14) << "box face";
  EXPECT_EQ(at(30, 28), 15) << "lit title";
  test::ExpectMatchesGolden(run.c + "/MENU", "file_menu");
  EXPECT_TRUE(run.Pixels("BEFORE") == run.Pixels("AFTER")) << "the menu left the screen changed";
  EXPECT_TRUE(std::filesystem::is_empty(run.a)) << "work files left after Quit";
}

}  // namespace
}  // namespace lmr
