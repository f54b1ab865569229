// Scripts read from a device, from FIFOs (one written by a child process
// that opens it first and writes later) and from a directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/headless/script.h"
#include "tests/support/temp_files.h"

namespace lmr {
namespace {

// A FIFO whose writer opens it, waits, then writes: the script is read as
// it comes rather than refused or cut short.
// The child says through a pipe when it holds the FIFO open, so that the
// reader looks only then, however loaded the machine.
pid_t WriteLater(const std::string& fifo, const char* text) {
  int opened[2];
  if (pipe(opened) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(opened[0]);
    const int fd = open(fifo.c_str(), O_RDWR);
    const char ready = 1;
    if (fd < 0 || write(opened[1], &ready, 1) != 1) _exit(1);
    usleep(200000);
    const ssize_t written = write(fd, text, std::strlen(text));
    _exit(written > 0 ? 0 : 1);
  }
  close(opened[1]);
  char ready = 0;
  if (child > 0 && read(opened[0], &ready, 1) != 1) ready = 0;
  close(opened[0]);
  return child;
}

TEST(ScriptTest, DevicesFifosAndDirectoriesAreReadAsStreamsOrRefusedAtOnce) {
  const test::TempDir scratch;
  const std::string& dir = scratch.path();
  const std::string big = dir + "/big", fifo = dir + "/fifo", busy = dir + "/busy";
  ASSERT_EQ(truncate((std::ofstream(big), big).c_str(), kMaxScriptBytes + 1), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(busy.c_str(), 0600), 0);
  const std::string tooLarge = " is larger than 8 MB, the most a script may be";
  struct Case {
    std::string source;
    std::string error;  // empty: loaded, one halt
  };
  const Case cases[] = {
      {big, "the script " + big + tooLarge},
      {"/dev/zero", "the script /dev/zero" + tooLarge},
      {fifo, "cannot read the script " + fifo + ": a FIFO that nothing writes to"},
      {busy, ""},
      {dir, "cannot read the script " + dir + ": it is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const pid_t writer = c.source == busy ? WriteLater(busy, "halt\n") : -1;
    Script script;
    std::string error;
    EXPECT_EQ(LoadScript(c.source, script, error), c.error.empty());
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(script.commands.size(), 1u);
    }
    if (writer > 0) {
      kill(writer, SIGKILL);
      waitpid(writer, nullptr, 0);
    }
  }
}

}  // namespace
}  // namespace lmr
