// The command line, the work drive and the exit clean-up, run as a user
// runs them: the real lmr on the headless machine.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/host/indexed_png.h"
#include "tests/support/run_lmr.h"

namespace lmr::test {
namespace {

namespace fs = std::filesystem;

// Click the close box, then OK in the Quit box.
constexpr char kQuitScript[] = "click 10 10\nclick 180 140\n";

const char kUsageUtf8[] =
    "LMR.DOCの2章及び3.1節を読んでから実行して下さい。\n"
    "  --> LMR X:[RET]  (Xはワーク用ドライブ名)\n";
const char kDriveUtf8[] = "オプションのドライブ名が違います。\n";

std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

struct Drives {
  TempDir root;
  std::string a = root.Make("a");
  std::string b = root.Make("b");
  std::string c = root.Make("c");
  std::map<std::string, std::string> env{
      {"LMR_DRIVE_A", a}, {"LMR_DRIVE_B", b}, {"LMR_DRIVE_C", c}};
};

TEST(CommandLine, RefusalsPrintTheirTextAndTouchNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* text;
  };
  const Case cases[] = {
      {{}, kUsageUtf8},
      {{"Q:"}, kDriveUtf8},  // no drive Q on this machine
      {{"A"}, kDriveUtf8},   // no colon
      {{"Ab"}, kDriveUtf8},
  };
  for (const Case& c : cases) {
    Drives d;
    const LmrRun run = RunLmr(c.args, d.env, kQuitScript, d.c);
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.text);
    for (const auto& dir : {d.a, d.b, d.c}) EXPECT_TRUE(Listing(dir).empty());
  }
}

TEST(CommandLine, LowerCaseLetterChoosesThatWorkDrive) {
  Drives d;
  for (const char* f :
       {"BOX00001.TMP", "BOX00003.TMP", "BOX00004.TMP", "BOX00005.TMP", "BOX00004.BAK"})
    WriteFile(d.b + "/" + f, "old");
  WriteFile(d.a + "/BOX00004.TMP", "not ours");
  const LmrRun run = RunLmr({"b:"}, d.env, kQuitScript, d.c);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Listing(d.b), std::set<std::string>{"BOX00004.BAK"});
  EXPECT_TRUE(FileExists(d.a + "/BOX00004.TMP"));
}

TEST(CommandLine, OptionChoosesTheStartupPalette) {
  struct Case {
    std::vector<std::string> args;
    bool alternative;
  };
  // clang-format off
  const Case cases[] = {
      {{"A:/N"}, true},
      {{"A:", "/N"}, true},
      {{"A:", "/X"}, false},
      {{"A:/n"}, false},  // upper case only
      {{"A:"}, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    Drives d;
    const std::string shot = d.root.path() + "/start.png";
    const LmrRun run = RunLmr(c.args, d.env, "shot " + shot + "\n" + kQuitScript, d.c);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> pixels;
    std::vector<std::array<uint8_t, 3>> palette;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadIndexedPng(shot, pixels, w, h, palette));
    ASSERT_EQ(palette.size(), 16u);
    SCOPED_TRACE(c.args.back());
    if (c.alternative) {
      EXPECT_EQ(palette[0], (std::array<uint8_t, 3>{255, 255, 255}));
      EXPECT_EQ(palette[2], (std::array<uint8_t, 3>{255, 255, 0}));
      EXPECT_EQ(palette[12], (std::array<uint8_t, 3>{0, 0, 255}));
      EXPECT_EQ(palette[14], (std::array<uint8_t, 3>{0, 0, 0}));
    } else {
      EXPECT_EQ(palette[0], (std::array<uint8_t, 3>{0, 0, 0}));
      EXPECT_EQ(palette[7], (std::array<uint8_t, 3>{119, 119, 119}));
      EXPECT_EQ(palette[15], (std::array<uint8_t, 3>{85, 204, 238}));
    }
  }
}

TEST(Exit, RemovesWorkFilesAndLeavesTheHostDirectoryAlone) {
  Drives d;
  const std::string sub = d.root.Make("c/sub");
  WriteFile(sub + "/KEEP.BMP", "x");
  const std::string shot = d.root.path() + "/box.png";
  // Open the Quit box (the screen beneath it goes to a work file), cancel,
  // then quit.
  const LmrRun run =
      RunLmr({"A:"}, d.env, "click 10 10\nclick 280 140\n" + std::string(kQuitScript), sub);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Listing(d.a).empty());
  EXPECT_EQ(Listing(sub), std::set<std::string>{"KEEP.BMP"});
}

TEST(WorkDrive, BadWorkDrivesAreRefusedWithAMessage) {
  struct Case {
    const char* name;
    bool fileInsteadOfDirectory;
  };
  const Case cases[] = {{"file", true}, {"missing", false}};
  for (const Case& c : cases) {
    Drives d;
    const std::string target = d.root.path() + "/" + c.name;
    if (c.fileInsteadOfDirectory) WriteFile(target, "user data");
    d.env["LMR_DRIVE_A"] = target;
    const LmrRun run = RunLmr({"A:"}, d.env, kQuitScript, d.c);
    SCOPED_TRACE(c.name);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("A:"), std::string::npos) << run.err;
    if (c.fileInsteadOfDirectory) {
      EXPECT_EQ(ReadFile(target), "user data");
    }
    EXPECT_TRUE(Listing(d.c).empty());
  }
}

TEST(Script, EndingsThatAreNotTheProgramsOwnGiveStatusTwo) {
  struct Case {
    const char* what;
    const char* script;  // null: no LMR_SCRIPT at all
    const char* says;
  };
  const Case cases[] = {
      {"malformed line, named", "click 10 10\nwiggle 3\n", "line 2"},
      {"script ends while input is awaited", "move 100 100\n", "script ended"},
      {"no script", nullptr, "LMR_SCRIPT"},
  };
  for (const Case& c : cases) {
    Drives d;
    std::map<std::string, std::string> env = d.env;
    if (!c.script) env["LMR_SCRIPT"] = "";
    const LmrRun run = RunLmr({"A:"}, env, c.script ? c.script : "", d.c);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

TEST(Script, HaltEndsAtOnceAndLeavesTheWorkFiles) {
  Drives d;
  // The Quit box saves the screen beneath it to a work file; halt keeps it.
  const LmrRun run = RunLmr({"A:"}, d.env, "click 10 10\nhalt\nclick 180 140\n", d.c);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(FileExists(d.a + "/BOX00001.TMP"));
}

// Whether some process holds a lock on the directory, as /proc/locks
// lists them; looking takes no lock, so the run being watched is undisturbed.
bool SomeoneLocks(const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::istringstream locks(ReadFile("/proc/locks"));
  for (std::string line; std::getline(locks, line);)
    if (line.find(inode) != std::string::npos) return true;
  return false;
}

TEST(WorkDrive, ASecondRunOnTheSameWorkDriveIsRefused) {
  Drives d;
  // The first run's shot goes into a pipe nobody reads yet, so it stands
  // still in its main window, owning the drive, while the second starts.
  const std::string fifo = d.root.path() + "/shot.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t first = fork();
  if (first == 0) {
    const LmrRun run = RunLmr({"A:"}, d.env, "shot " + fifo + "\n" + kQuitScript, d.c);
    _exit(run.status);
  }
  for (int i = 0; i < 1000 && !SomeoneLocks(d.a); ++i) usleep(10000);
  const LmrRun second = RunLmr({"A:"}, d.env, kQuitScript, d.c);
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("in use"), std::string::npos) << second.err;
  ReadFile(fifo);  // lets the first run go on to its Quit
  int status = 0;
  waitpid(first, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace lmr::test
