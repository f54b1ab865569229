// The real program saving with Save as over a host file whose DOS name a
// sibling could also answer to: a case twin, or a long name beside another
// that starts alike. Saved twice in a row, as a second save was what once
// took the sibling too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/golden.h"
#include "tests/support/run_lmr.h"

namespace lmr {
namespace {

namespace fs = std::filesystem;

// Small, with each pixel's bytes differing from its neighbours'.
std::string MakePicture(int width, int height) {
  std::string zpx = test::ZpxHeader(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      zpx += static_cast<char>(x * 9 + y * 5);
      zpx += static_cast<char>(x * 3 - y * 7);
    }
  return zpx;
}

constexpr char kOpenSource[] =
    "click 30 27\n"   // File
    "click 40 62\n"   // Open
    "click 304 90\n"  // the dialog's name field
    "type SRC.ZPX\n"
    "key 13\n";
std::string SaveAs(const std::string& name) {
  return "click 30 27\n"   // File
         "click 40 116\n"  // Save as
         "click 304 90\n"
         "type " +
         name +
         "\n"
         "key 13\n";
}
constexpr char kBoxOk[] = "click 163 164\n";

void MakeTwins(const std::string& dir) {
  test::WriteFile(dir + "/PIC.ZPX", "old PIC.ZPX");
  test::WriteFile(dir + "/pic.zpx", "old pic.zpx");
}
void MakeLongNames(const std::string& dir) {
  test::WriteFile(dir + "/Long Name.zpx", "old Long Name.zpx");
  test::WriteFile(dir + "/Long Name2.zpx", "old Long Name2.zpx");
}
void MakeHardLinks(const std::string& dir) {
  test::WriteFile(dir + "/LINKED.ZPX", "old LINKED.ZPX");
  ASSERT_EQ(link((dir + "/LINKED.ZPX").c_str(), (dir + "/OTHER.ZPX").c_str()), 0);
}
void MakeDirectory(const std::string& dir) { fs::create_directory(dir + "/DIR.ZPX"); }

TEST(SaveOverRun, SaveAsTwiceReplacesExactlyTheChosenFile) {
  struct Case {
    void (*make)(const std::string& dir);
    const char* typed;
    const char* replaced;  // the host file that takes the picture; nullptr: refused
  };
  constexpr Case cases[] = {
      {MakeTwins, "PIC.ZPX", "PIC.ZPX"},
      {MakeTwins, "PIC~1.ZPX", "pic.zpx"},
      {MakeLongNames, "LONGNA~1.ZPX", "Long Name.zpx"},
      {MakeLongNames, "LONGNA~2.ZPX", "Long Name2.zpx"},
      // Refused with a message; the old file and no spare stay.
      {MakeHardLinks, "LINKED.ZPX", nullptr},
      {MakeDirectory, "DIR.ZPX", nullptr},
  };
  const std::string picture = MakePicture(24, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    test::TempDir dir;
    const std::string work = dir.Make("work");
    const std::string pictures = dir.Make("pictures");
    const std::string shot = dir.path() + "/box.png";
    test::WriteFile(pictures + "/SRC.ZPX", picture);
    c.make(pictures);
    std::map<std::string, std::string> expected = test::HostTree(pictures);
    if (c.replaced != nullptr) {
      std::string& replaced = expected[c.replaced];
      replaced = replaced.substr(0, replaced.find(':')) + ": " + picture;  // its mode kept
    }

    std::string script = kOpenSource;
    for (int save = 0; save < 2; ++save) {
      script += SaveAs(c.typed);
      if (c.replaced == nullptr) {
        if (save == 0) script += "shot " + shot + "\n";
        script += kBoxOk;
      }
    }
    script += "halt\n";
    const test::LmrRun run =
        test::RunLmr({"A:"}, {{"LMR_DRIVE_A", work}, {"LMR_DRIVE_C", pictures}}, script, pictures);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::HostTree(pictures), expected)
        << "only the chosen file changed, and no LMRSAVE?.TMP is left";
    if (c.replaced == nullptr) test::ExpectMatchesGolden(shot, "save_refused");
  }
}

}  // namespace
}  // namespace lmr
