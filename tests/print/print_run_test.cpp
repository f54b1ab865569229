// The real program on the headless machine: a picture opened through the
// file dialog, Page Setup and Color Print set by clicks, the job captured
// through LMR_PRINTER and compared with the bytes worked out pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/indexed_png.h"
#include "print/messages.h"
#include "tests/print/print_fixture.h"
#include "tests/support/run_lmr.h"

namespace lmr {
namespace {

using test::ReadFile;
using test::print::Bytes;
using test::print::ExpectedJob;
using test::print::Patterned;
using test::print::Picture;
using test::print::SameBytes;

// Screen points. File menu items six rows below their labels' tops.
constexpr char kOpen[] = "click 30 27\nclick 40 62\nclick 304 90\ntype PIC.ZPX\nkey 13\n";
constexpr char kPageSetup[] = "click 30 27\nclick 40 176\n";
constexpr char kColorPrint[] = "click 30 27\nclick 40 192\n";
// Page Setup stands at 39, 14: a drag inside the rectangle by 10, 5, then
// Landscape, then OK.
constexpr char kPageSetupSteps[] =
    "move 99 114\npress\nmove 109 119\nrelease\n"
    "click 387 288\n"
    "click 450 350\n";
// Color Print stands at 104, 60: one copy more, the knob 16 pixels to the
// left (density 5), OK.
constexpr char kColorPrintSteps[] =
    "click 438 128\n"
    "move 389 110\npress\nmove 373 110\nrelease\n"
    "click 394 218\n";
constexpr char kOk[] = "click 394 218\n";
// The pointer put aside before a shot, so that two shots compare.
constexpr char kAside[] = "move 600 390\n";

class PrintRun : public ::testing::Test {
 protected:
  PrintRun() : work(dir.Make("work")), pictures(dir.Make("pictures")) {}
  test::LmrRun Run(const std::string& script, const std::string& printer) {
    std::map<std::string, std::string> env = {{"LMR_DRIVE_A", work}, {"LMR_DRIVE_C", pictures}};
    if (!printer.empty()) env["LMR_PRINTER"] = printer;
    return test::RunLmr({"A:"}, env, script, pictures);
  }
  test::TempDir dir;
  std::string work, pictures;
};

// An odd width narrower than the raster, higher than it: portrait by its
// shape until Page Setup turns it, zeros right of it, its last column
// without a partner.
TEST_F(PrintRun, JobSetByClicksIsSentWhole) {
  const Picture picture = Patterned(501, 530);
  test::WriteFile(pictures + "/PIC.ZPX", Zpx(picture));
  const std::string printer = dir.path() + "/job.prn";
  test::WriteFile(printer, "EARLIER");
  const std::string script = std::string(kOpen) + kPageSetup + kPageSetupSteps + kAside +
                             "shot before.png\n" + kColorPrint + kColorPrintSteps + kAside +
                             "shot after.png\nhalt\n";
  const test::LmrRun run = Run(script, printer);
  ASSERT_EQ(run.status, 0) << run.err;

  const Bytes job = ExpectedJob(picture, {.areaX = 27, .areaY = 62, .copies = 2, .density = 5});
  Bytes expected = {'E', 'A', 'R', 'L', 'I', 'E', 'R'};
  expected.insert(expected.end(), job.begin(), job.end());
  const std::string captured = ReadFile(printer);
  EXPECT_TRUE(SameBytes(Bytes(captured.begin(), captured.end()), expected))
      << "the job, appended to what the file held";
  EXPECT_EQ(ReadFile(pictures + "/after.png"), ReadFile(pictures + "/before.png"))
      << "Color Print closed and its box with it";
}

// No printer, or a file that cannot be opened as one: the message over
// Color Print, nothing written, the screen back after it.
TEST_F(PrintRun, NoPrinterShowsTheMessageAndSendsNothing) {
  struct Case {
    const char* name;
    std::string printer;  // LMR_PRINTER; empty: not set
  };
  const Case cases[] = {
      {"not set", ""},
      {"cannot be opened", "/nonexistent-lmr-printer/job.prn"},
  };
  test::WriteFile(pictures + "/PIC.ZPX", Zpx(Patterned(64, 48)));
  const std::vector<uint8_t> box = test::print::PrintFixture::ExpectedBox(
      kPrinterNotReady, test::print::kColorPrintX, test::print::kColorPrintY);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = std::string(kOpen) + kAside + "shot before.png\n" + kColorPrint +
                               kOk + "shot message.png\nclick 620 380\n" + kAside +
                               "shot after.png\nhalt\n";
    const test::LmrRun run = Run(script, c.printer);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> pixels;
    std::vector<std::array<uint8_t, 3>> palette;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadIndexedPng(pictures + "/message.png", pixels, w, h, palette));
    std::vector<uint8_t> shown;
    for (int y = test::print::kColorPrintY + 70; y < test::print::kColorPrintY + 190; ++y)
      for (int x = test::print::kColorPrintX + 45; x < test::print::kColorPrintX + 275; ++x)
        shown.push_back(pixels[y * w + x]);
    EXPECT_EQ(shown, box);
    EXPECT_EQ(ReadFile(pictures + "/after.png"), ReadFile(pictures + "/before.png"));
    EXPECT_FALSE(test::FileExists(dir.path() + "/job.prn"));
  }
}

}  // namespace
}  // namespace lmr
