// Start-up and exit clean-up on a machine and DOS kept in memory, where
// the palette, planes and current directory can be looked at after exit.
#include <gtest/gtest.h>

#include <cstring>

#include "data/startup.h"
#include "shell/entry.h"
#include "tests/support/fake_machine.h"
#include "tests/support/memory_dos.h"

namespace lmr::test {
namespace {

// Checks start-up, exit clean-up and the command line by running the program's own functions on a
// State and then looking at what they left behind. Program wires a fake machine and a DOS in
// memory into that State, with B not ready, D fixed and C:\SUB current. CheckCommandLine has to
// come before Initialise, because the drive letter it stores is the one the work files are named
// on.
struct Program {
  FakeMachine machine;
  MemoryDos dos;
  State s;
  Program() {
    s.machine = &machine;
    s.dos = &dos;
    dos.SetDrive('B', MemoryDos::DriveState::kNotReady, DriveKind::kRemovable);
    dos.SetDrive('D', MemoryDos::DriveState::kReady, DriveKind::kFixed);
    dos.AddDirectory("C:\\SUB");
    dos.ChangeDirectory("C:\\SUB");
  }
  bool PaletteIs(const Palette& p) const {
    for (int k = 0; k < 16; ++k)
      if (machine.palette[k] != std::array<uint8_t, 3>{p[k].r, p[k].g, p[k].b}) return false;
    return true;
  }
};

TEST(Startup, InitialiseNamesFilesAndBuildsTables) {
  Program p;
  ASSERT_TRUE(CheckCommandLine(p.s, " d:/N"));
  Initialise(p.s);
  EXPECT_STREQ(p.s.workFiles[kScreenSaveFile], "D:\\BOX00001.TMP");
  EXPECT_STREQ(p.s.workFiles[kSwapFile], "D:\\BOX00004.BAK");
  EXPECT_STREQ(p.s.startupDir, "C:\\SUB");
  EXPECT_STREQ(p.s.dialogDir, "C:\\SUB");
  // A removable, B removable though not ready, C and D fixed.
  const uint8_t table[] = {1, 0, 2, 0, 3, 1, 4, 1, 0};
  // The table holds pairs of drive number, counted from 1, and kind (0 removable, 1 fixed), closed
  // by a single 0; all nine bytes are compared.
  EXPECT_EQ(std::memcmp(p.s.driveTable, table, sizeof table), 0);
  EXPECT_TRUE(p.machine.prepared);
  EXPECT_TRUE(p.PaletteIs(kAlternativePalette));
  EXPECT_EQ(p.s.saverOn, 0);

  // The installed handler notes a drive that is not ready.
  char path[64];
  p.dos.CurrentDirectory(2, path);
  int h = p.dos.Open("B:\\X.BMP");
  (void)h;
  EXPECT_EQ(p.s.criticalError, 1);
}

TEST(Startup, ExitCleanUpPutsTheMachineBack) {
  Program p;
  ASSERT_TRUE(CheckCommandLine(p.s, " A:/N"));
  // Taken before Initialise, which installs a handler of its own; the last check needs the earlier
  // one.
  const CriticalVector before = p.dos.GetCriticalVector();
  Initialise(p.s);
  for (const char* f : p.s.workFiles) p.dos.PutFile(f, "work");
  p.dos.PutFile("C:\\SUB\\KEEP.BMP", "user");
  // Without some set bits the blank-screen check below would also pass if the clean-up never
  // touched the planes.
  std::memset(p.machine.Plane(0, 2), 0xFF, kPlaneSize);
  p.dos.SelectDrive(3);  // the file dialog went to D:
  // This moves C's directory while D stays the current drive, so the clean-up has two separate
  // things to restore.
  p.dos.ChangeDirectory("C:\\");

  ExitCleanUp(p.s);

  EXPECT_TRUE(p.PaletteIs(kGreyPalette));
  EXPECT_TRUE(p.machine.cursorShown);
  for (int plane = 0; plane < kPlaneCount; ++plane)
    for (int i = 0; i < kPlaneSize; ++i) ASSERT_EQ(p.machine.Plane(0, plane)[i], 0);
  for (int f = kScreenSaveFile; f <= kPreviousImageFile; ++f)
    EXPECT_FALSE(p.dos.Exists(p.s.workFiles[f]));
  // The swap file, BOX00004.BAK, lies outside the range just checked and is expected to survive
  // the clean-up.
  EXPECT_TRUE(p.dos.Exists("A:\\BOX00004.BAK"));
  EXPECT_TRUE(p.dos.Exists("C:\\SUB\\KEEP.BMP"));
  EXPECT_EQ(p.dos.CurrentDrive(), 2);
  char path[64] = {};
  // CurrentDirectory counts drives from 1, so 3 is C here, while SelectDrive and CurrentDrive
  // count from 0, where C is 2.
  ASSERT_TRUE(p.dos.CurrentDirectory(3, path));
  EXPECT_STREQ(path, "SUB");
  EXPECT_EQ(p.dos.GetCriticalVector().handler, before.handler);
}

TEST(Startup, CommandLineCases) {
  struct Case {
    const char* tail;
    bool runs;
    char drive;
    char option;
  };
  // The first character is passed over whatever it is ("xA:" gives A), the letter is raised to
  // upper case, and the option is the character after the slash, or 0 when nothing follows it.
  constexpr Case cases[] = {
      {"", false, 0, 0},      {" A", false, 0, 0},       {" Q:", false, 0, 0},
      {" a:", true, 'A', 0},  {" A:/N", true, 'A', 'N'}, {" A: x/X", true, 'A', 'X'},
      {" A:/", true, 'A', 0}, {" 1:", false, 0, 0},      {"xA:", true, 'A', 0},
  };
  for (const Case& c : cases) {
    Program p;
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(CheckCommandLine(p.s, c.tail), c.runs);
    if (c.runs) {
      EXPECT_EQ(p.s.workDrive, c.drive);
      EXPECT_EQ(p.s.option, c.option);
      EXPECT_TRUE(p.dos.printed.empty());
    } else {
      EXPECT_FALSE(p.dos.printed.empty());
    }
  }
}

}  // namespace
}  // namespace lmr::test
