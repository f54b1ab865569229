// --help and --version, answered by the host before the program sees its
// tail: the real lmr as a user starts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_lmr.h"

namespace lmr::test {
namespace {

constexpr char kQuitScript[] = "click 10 10\nclick 180 140\n";
const char kDriveUtf8[] = "オプションのドライブ名が違います。\n";

TEST(HostOptions, HelpTellsUsageDrivesFormatsAndLimitsInEnglish) {
  TempDir home;
  const std::string cwd = home.Make("pictures");
  // With a window asked for and no display: answered before any window.
  const LmrRun run =
      RunLmr({"--help"}, {{"HOME", home.path()}, {"LMR_VIDEO", "sdl"}}, kQuitScript, cwd);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* part : {"Usage: lmr DRIVE: [/N]", "LMR_DRIVE_A", "LMR_SCRIPT", "LMR_SCALE",
                           "BMP", "TIFF", "JPEG", "ZPX", "less than 1000 pixels wide", "F11"})
    EXPECT_NE(run.out.find(part), std::string::npos) << part;
  // Where the drives are now: the default work drive, told but not made.
  EXPECT_NE(run.out.find("A:  " + home.path() + "/.cache/lmr/A\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("C:  " + cwd + "\n"), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::exists(home.path() + "/.cache"));
}

TEST(HostOptions, HelpNamesTheDrivesThatAreSet) {
  TempDir root;
  const std::string work = root.Make("work");
  const LmrRun run = RunLmr({"--help"}, {{"LMR_DRIVE_B", work}}, kQuitScript, root.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("B:  " + work + "\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("A:  "), std::string::npos) << run.out;
}

TEST(HostOptions, VersionIsOneLine) {
  TempDir dir;
  const LmrRun run = RunLmr({"--version"}, {}, kQuitScript, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Lumora for Linux ", 0), 0u) << run.out;
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
}

// Only the two options alone are the host's; every other tail is the
// program's, which refuses these drive names in its own words.
TEST(HostOptions, AnyOtherTailGoesToTheProgram) {
  const std::vector<std::vector<std::string>> tails = {
      {"--help", "A:"}, {"-h"}, {"--HELP"}, {"--versions"}, {"/?"}};
  for (const auto& tail : tails) {
    TempDir dir;
    const std::string a = dir.Make("a");
    const LmrRun run = RunLmr(tail, {{"LMR_DRIVE_A", a}}, kQuitScript, dir.path());
    SCOPED_TRACE(tail[0]);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kDriveUtf8);
  }
}

// What the host refuses before the program starts, each in one line that
// says what is wrong.
TEST(HostRefusals, EachSaysWhatIsWrongInOneLine) {
  TempDir dir;
  const std::string a = dir.Make("a");
  const std::string missing = dir.path() + "/missing";
  const std::string file = dir.path() + "/file";
  WriteFile(file, "not a directory");
  struct Case {
    std::map<std::string, std::string> env;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{{"LMR_DRIVE_A", missing}},
       1,
       "lmr: drive A: (" + missing + ") is not ready: " + missing + " does not exist\n"},
      {{{"LMR_DRIVE_A", file}},
       1,
       "lmr: LMR_DRIVE_A names " + file + ", which is not a directory: drive A: is not ready\n"},
      {{{"LMR_DRIVE_A", a}, {"LMR_SCRIPT", a}},
       2,
       "lmr: cannot read the script " + a + ": it is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const LmrRun run = RunLmr({"A:"}, c.env, kQuitScript, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
}  // namespace lmr::test
