// Which host directory each drive letter stands for, read from a controlled
// environment.
#include "platform/host/drives.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace lmr {
namespace {

namespace fs = std::filesystem;

// Saves every variable the mapping reads and the working directory, clears
// the drive variables, and puts everything back afterwards.
class DriveEnvironment : public testing::Test {
 protected:
  void SetUp() override {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      names_.push_back(std::string("LMR_DRIVE_") + letter);
    }
    names_.push_back("XDG_CACHE_HOME");
    names_.push_back("HOME");
    // Copied before anything is cleared, in the order of names_, because TearDown pairs the two
    // lists by index. An empty optional keeps "not set" apart from "set to nothing".
    for (const std::string& name : names_) {
      const char* value = getenv(name.c_str());
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      unsetenv((std::string("LMR_DRIVE_") + letter).c_str());
    }
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char pattern[] = "/tmp/lmr-drives-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Resolves symbolic links, since the tests compare paths as text and the current directory may
    // come back resolved.
    root_ = fs::canonical(pattern).string();
    oldCwd_ = fs::current_path();
    fs::create_directories(At("work"));
    // Drive C falls back to the current directory, so the tests need a known one.
    fs::current_path(At("work"));
  }
  void TearDown() override {
    // Leaves the temporary tree before it is removed below.
    fs::current_path(oldCwd_);
    for (size_t i = 0; i < names_.size(); ++i) {
      if (saved_[i])
        setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
      else
        unsetenv(names_[i].c_str());
    }
    fs::remove_all(root_);
  }
  std::string At(const std::string& relative) const { return root_ + "/" + relative; }

  std::string root_;
  fs::path oldCwd_;
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(DriveEnvironment, WithoutDriveVariablesAIsTheCacheWorkDirectoryAndCTheCurrentOne) {
  struct Case {
    const char* xdg;        // under the temporary root; nullptr: unset
    bool xdgRelative;       // give XDG_CACHE_HOME as a relative path (ignored by XDG's rule)
    bool emptyDriveB;       // LMR_DRIVE_B set to "" counts as unset
    const char* expectedA;  // under the temporary root
  };
  constexpr Case cases[] = {
      {"xdg", false, false, "xdg/lmr/A"},
      {nullptr, false, false, "home/.cache/lmr/A"},
      {"xdg", true, false, "home/.cache/lmr/A"},
      {"xdg", false, true, "xdg/lmr/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedA);
    setenv("HOME", At("home").c_str(), 1);
    // A relative value is passed bare, and the expected path under "home" then shows that it was
    // ignored. The text made by At lives until the end of the statement, long enough for setenv to
    // copy it.
    if (c.xdg == nullptr)
      unsetenv("XDG_CACHE_HOME");
    else
      setenv("XDG_CACHE_HOME", c.xdgRelative ? c.xdg : At(c.xdg).c_str(), 1);
    if (c.emptyDriveB)
      setenv("LMR_DRIVE_B", "", 1);
    else
      unsetenv("LMR_DRIVE_B");

    const DriveMap map = DriveMapFromEnvironment();
    EXPECT_TRUE(map.drives[0].exists);
    EXPECT_EQ(map.drives[0].hostDir, At(c.expectedA));
    EXPECT_TRUE(fs::is_directory(At(c.expectedA))) << "the work directory is made on demand";
    EXPECT_TRUE(map.drives[2].exists);
    EXPECT_EQ(map.drives[2].hostDir, At("work"));
    for (int drive = 0; drive < 26; ++drive) {
      if (drive != 0 && drive != 2) {
        EXPECT_FALSE(map.drives[drive].exists) << char('A' + drive);
      }
    }
    // The first and last cases expect the same directory, and so do the middle two. A leftover
    // would let the made-on-demand check pass without the mapping having made anything.
    fs::remove_all(At("xdg"));
    fs::remove_all(At("home"));
  }
}

// Once drive variables are given, A and C drop out of the map, even though XDG_CACHE_HOME is set
// and could supply a directory for A.
TEST_F(DriveEnvironment, DriveVariablesReplaceTheDefaultsAndAreMadeAbsolute) {
  fs::create_directories(At("work/pics"));
  std::ofstream(At("plain.txt")) << "not a directory";
  setenv("LMR_DRIVE_B", "pics", 1);                   // relative to the current directory
  setenv("LMR_DRIVE_D", At("plain.txt").c_str(), 1);  // a file: not ready, with a warning
  setenv("LMR_DRIVE_E", At("missing").c_str(), 1);    // missing: not ready, quietly
  // The detour through ".." and the trailing slash must vanish, leaving the same text as drive B
  // has.
  setenv("LMR_DRIVE_F", At("work/pics/../pics/").c_str(), 1);
  setenv("XDG_CACHE_HOME", At("xdg").c_str(), 1);

  // The capture spans the mapping call alone, so that the text compared below is all its own.
  testing::internal::CaptureStderr();
  const DriveMap map = DriveMapFromEnvironment();
  const std::string warnings = testing::internal::GetCapturedStderr();

  // A drive that is not ready still exists in the map with its directory, as the rows for D (a
  // file) and E (missing) show. Where exists is false, the directory is not compared.
  struct Case {
    int drive;
    bool exists;
    const char* hostDir;  // under the temporary root
  };
  constexpr Case cases[] = {
      {0, false, ""},         {1, true, "work/pics"}, {2, false, ""},
      {3, true, "plain.txt"}, {4, true, "missing"},   {5, true, "work/pics"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(char('A' + c.drive));
    EXPECT_EQ(map.drives[c.drive].exists, c.exists);
    if (c.exists) {
      EXPECT_EQ(map.drives[c.drive].hostDir, At(c.hostDir));
    }
  }
  EXPECT_FALSE(fs::exists(At("xdg"))) << "no default work directory when drives are given";
  // Compares the whole text, so a warning about the missing directory of E would fail here too.
  EXPECT_EQ(warnings, "lmr: LMR_DRIVE_D names " + At("plain.txt") +
                          ", which is not a directory: drive D: is not ready\n");
}

}  // namespace
}  // namespace lmr
