// The real program on the headless machine: a ZPX picture opened through
// File > Open and the file dialog, looked at, and saved again with Save as.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/golden.h"
#include "tests/support/run_lmr.h"

namespace lmr {
namespace {

using test::ReadFile;

// Screen points: the main window stands at x 4, y 0; the file dialog opens
// at 154, 50.
constexpr char kOpenScript[] =
    "click 30 27\n"   // File
    "click 40 62\n"   // Open
    "click 304 90\n"  // the dialog's name field
    "type PIC.ZPX\n"
    "key 13\n";
constexpr char kSaveAsScript[] =
    "click 30 27\n"   // File
    "click 40 116\n"  // Save as
    "click 304 90\n"
    "type COPY.ZPX\n"
    "key 13\n";
constexpr char kZoomOut[] = "click 12 389\n";
constexpr char kZoomIn[] = "click 28 389\n";
constexpr char kRightArrow[] = "click 604 389\n";

TEST(OpenSaveRun, ZpxOpenedThroughTheDialogIsShownAndSavedBackByteForByte) {
  test::TempDir dir;
  const std::string work = dir.Make("work");
  const std::string pictures = dir.Make("pictures");
  const std::string shots = dir.Make("shots");
  // Wider and taller than the picture area at 1:1, so the right arrow has
  // somewhere to go.
  const std::string picture = test::BandedZpx(700, 420);
  test::WriteFile(pictures + "/PIC.ZPX", picture);

  std::string script = kOpenScript;
  script += "shot " + shots + "/one.png\n";
  for (int i = 0; i < 3; ++i) script += kZoomOut;
  script += "shot " + shots + "/quarter.png\n";
  for (int i = 0; i < 3; ++i) script += kZoomIn;
  script += kRightArrow;
  script += "shot " + shots + "/scrolled.png\n";
  script += kSaveAsScript;
  script += "halt\n";

  const test::LmrRun run =
      test::RunLmr({"A:"}, {{"LMR_DRIVE_A", work}, {"LMR_DRIVE_C", pictures}}, script, pictures);
  ASSERT_EQ(run.status, 0) << run.err;

  // Checked first: the pictures are compared (and missing references
  // written) only from a run that did open and save.
  const std::string saved = ReadFile(pictures + "/COPY.ZPX");
  EXPECT_EQ(saved.size(), picture.size());
  ASSERT_TRUE(saved == picture) << "the saved file differs from the one opened";
  EXPECT_EQ(ReadFile(pictures + "/PIC.ZPX"), picture) << "Open left the original alone";

  test::ExpectMatchesGolden(shots + "/one.png", "zpx_open_1to1");
  test::ExpectMatchesGolden(shots + "/quarter.png", "zpx_open_1to4");
  test::ExpectMatchesGolden(shots + "/scrolled.png", "zpx_open_scrolled");
}

}  // namespace
}  // namespace lmr
