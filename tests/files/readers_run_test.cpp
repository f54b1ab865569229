// The real program on the headless machine: a BMP and a TIFF opened through
// File > Open and the file dialog, and saved as ZPX with Save as.
#include <gtest/gtest.h>

#include <string>

#include "tests/files/picture_reader_fixture.h"
#include "tests/support/run_lmr.h"

namespace lmr {
namespace {

// Screen points: the main window stands at x 4, y 0; the file dialog opens
// at 154, 50.
std::string OpenScript(const std::string& name) {
  return "click 30 27\n"   // File
         "click 40 62\n"   // Open
         "click 304 90\n"  // the dialog's name field
         "type " +
         name + "\nkey 13\n";
}
std::string SaveAsScript(const std::string& name) {
  return "click 30 27\n"   // File
         "click 40 116\n"  // Save as
         "click 304 90\n"
         "type " +
         name + "\nkey 13\n";
}
constexpr char kDismissBox[] = "click 200 240\n";

// COLOURS.BMP is saved as COLOURS.ZPX.
std::string ZpxName(const std::string& name) { return name.substr(0, name.find('.')) + ".ZPX"; }

// The 29-byte header the program writes, then the rows.
std::string Zpx(int width, int height, const test::Bytes& rows) {
  std::string z = test::ZpxHeader(width, height);
  z.append(rows.begin(), rows.end());
  return z;
}

TEST(ReadersRun, BmpAndTiffOpenedThroughTheDialogSaveAsTheirPixelsPairs) {
  struct Case {
    const char* fixture;
    const char* name;  // on drive C
    const char* source;
    bool notice;
  };
  constexpr Case cases[] = {
      {"bmp8_w5.bmp", "COLOURS.BMP", "src_p20.ppm", true},
      {"tif_rgb_mm.tif", "STRIPS.TIF", "src_p20.ppm", false},
      {"tif_pal4.tif", "FOUR.TIF", "src_p6.ppm", true},
      {"bmp24_w999.bmp", "WIDE.BMP", "src_w999.ppm", false},
  };
  test::TempDir dir;
  const std::string work = dir.Make("work");
  const std::string pictures = dir.Make("pictures");
  std::string script;
  for (const Case& c : cases) {
    const test::Bytes bytes = test::FixtureBytes(c.fixture);
    test::WriteFile(pictures + "/" + c.name, std::string(bytes.begin(), bytes.end()));
    script += OpenScript(c.name);
    if (c.notice) script += kDismissBox;
    script += SaveAsScript(ZpxName(c.name));
  }
  script += "halt\n";

  const test::LmrRun run =
      test::RunLmr({"A:"}, {{"LMR_DRIVE_A", work}, {"LMR_DRIVE_C", pictures}}, script, pictures);
  ASSERT_EQ(run.status, 0) << run.err;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const test::Rgb source = test::SourcePixels(c.source);
    const std::string saved = test::ReadFile(pictures + "/" + ZpxName(c.name));
    const std::string want = Zpx(source.width, source.height, test::ExpectedPairs(source));
    EXPECT_EQ(saved.size(), want.size());
    EXPECT_TRUE(saved == want) << "the saved rows differ from the pairs of the source pixels";
  }
}

}  // namespace
}  // namespace lmr
