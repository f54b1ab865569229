// HostDos beside other runs: runs that die mid-save in child processes,
// another run renaming over the name being saved, a run as an ordinary user.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host_dos.h"
#include "tests/platform/host_dos_fixture.h"
#include "tests/support/temp_files.h"

namespace lmr {
namespace {

using namespace hostdostest;

// --- Saves and opens beside other runs ------------------------------------

// The host entries of a directory whose names start with ".", hidden from DOS.
std::vector<std::string> Hidden(const std::string& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
  return names;
}

// Runs that die together with their spares half written: each saves while
// the others live (so its sweep must keep theirs), then all are killed.
void DieWhileSaving(const DriveMap& map, KeySource& keys, int runs) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::vector<pid_t> children;
  for (int run = 0; run < runs; ++run) {
    const pid_t child = fork();
    if (child == 0) {
      HostDos dos(map, keys);
      const int handle = dos.Create("C:\\LMRSAVE0.TMP");
      const char saved = handle >= 0 && dos.Write(handle, "half", 4) == 4 ? 'y' : 'n';
      if (write(ready[1], &saved, 1) == 1) pause();
      _exit(1);
    }
    children.push_back(child);
  }
  std::string told;
  char answer = 0;
  while (told.size() < children.size() && read(ready[0], &answer, 1) == 1) told += answer;
  for (pid_t child : children) kill(child, SIGKILL);
  for (pid_t child : children) waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(told, std::string(static_cast<size_t>(runs), 'y'));
}

uint16_t WriteText(Dos& dos, int handle, const std::string& text) {
  return dos.Write(handle, text.data(), static_cast<uint16_t>(text.size()));
}

// Two runs give their spares the same DOS name in one folder, beside ten
// spares of runs that died: each run keeps its own, neither is listed, the
// dead runs' go at the next save, and each save puts its own bytes in place.
TEST_F(HostDosTest, SparesAreHiddenOwnedByTheirRunAndSweptOnceNoRunOwnsThem) {
  MakeFile("c/PIC.ZPX", "old");
  Map('C', "c");
  DieWhileSaving(map_, keys_, 10);
  ASSERT_EQ(Hidden(At("c")).size(), 10u);
  HostDos first(map_, keys_);
  HostDos second(map_, keys_);
  const int one = first.Create("C:\\LMRSAVE0.TMP");
  ASSERT_GE(one, 0);
  EXPECT_EQ(Hidden(At("c")).size(), 1u) << "the dead runs' spares are swept";
  const int two = second.Create("C:\\LMRSAVE0.TMP");
  ASSERT_GE(two, 0);
  EXPECT_EQ(WriteText(first, one, "one"), 3);
  EXPECT_EQ(WriteText(second, two, "two"), 3);
  first.Close(one);
  second.Close(two);
  EXPECT_EQ(Hidden(At("c")).size(), 2u) << "a closed spare stays its run's";
  EXPECT_EQ(Search(first, "C:*.*", kAttrDirectory), "PIC.ZPX");

  EXPECT_TRUE(second.ReplaceFile("C:\\LMRSAVE0.TMP", "C:\\PIC.ZPX"));
  EXPECT_EQ(HostContents("c/PIC.ZPX"), "two");
  EXPECT_TRUE(first.ReplaceFile("C:\\LMRSAVE0.TMP", "C:\\PIC.ZPX"));
  EXPECT_EQ(HostContents("c/PIC.ZPX"), "one");
  EXPECT_FALSE(first.ReplaceFile("C:\\LMRSAVE0.TMP", "C:\\PIC.ZPX")) << "put in place once";

  const int three = first.Create("C:\\LMRSAVE0.TMP");
  ASSERT_GE(three, 0);
  first.Close(three);
  EXPECT_TRUE(first.Delete("C:\\LMRSAVE0.TMP"));
  EXPECT_TRUE(Hidden(At("c")).empty());
  EXPECT_EQ(test::HostTree(At("c")).size(), 1u);
}

// Another run keeps putting its saves in place under the same name: a look
// at the name in the moment of such a rename finds the file it replaced,
// linked nowhere any more, which is no reason to refuse this run's save.
TEST_F(HostDosTest, ASaveGoesThroughWhileAnotherRunRenamesOverTheSameName) {
  MakeFile("c/PIC.ZPX", "old");
  Map('C', "c");
  HostDos& dos = Start();
  std::atomic<bool> stop{false};
  std::thread other([&] {
    const std::string theirs = At("c/.other");
    const std::string target = At("c/PIC.ZPX");
    while (!stop.load()) {
      close(open(theirs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
      rename(theirs.c_str(), target.c_str());
    }
  });
  int refused = 0;
  for (int save = 0; save < 100; ++save) {
    const int handle = dos.Create("C:\\LMRSAVE0.TMP");
    const bool written = handle >= 0 && WriteText(dos, handle, "mine") == 4;
    if (handle >= 0) dos.Close(handle);
    if (!written || !dos.ReplaceFile("C:\\LMRSAVE0.TMP", "C:\\PIC.ZPX")) ++refused;
  }
  stop = true;
  other.join();
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(Hidden(At("c")).empty()) << "every spare was put in place";
}

// Root writes anywhere whatever the mode bits say, so the claim runs in a
// child that first becomes an ordinary user (nobody) when the test runs as
// root; the directory is then read-only for it.
TEST_F(HostDosTest, AWorkDriveThatCannotBeWrittenIsRefused) {
  MakeDir("a");
  Map('A', "a");
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(At("a"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    dup2(pipeFds[1], 2);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    HostDos dos(map_, keys_);
    _exit(dos.ClaimWorkDrive(0) ? 1 : 0);
  }
  close(pipeFds[1]);
  std::string message;
  char chunk[256];
  for (ssize_t got; (got = read(pipeFds[0], chunk, sizeof chunk)) > 0;) message.append(chunk, got);
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  fs::permissions(At("a"), fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "running as root and cannot become nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the claim was granted";
  EXPECT_EQ(message.rfind("lmr: drive A: (" + At("a") + ") cannot be written: ", 0), 0u) << message;
  EXPECT_TRUE(fs::is_empty(At("a")));
}

}  // namespace
}  // namespace lmr
