/*
 * Runs lmr with a script that stops at chosen points, using named pipes as the files its shots go
 * to. Each pause has two pipes: draining the first yields the picture, and the program then waits
 * at the second until that is drained too. Call PausePoint while building the script, then Start,
 * then Reach and GoOn for each index in order, and Finish last. The child is reaped once, and its
 * status is kept from then on.
 */
#include "tests/support/paused_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace lmr::test {

namespace {

// Long enough for a sanitizer build on a busy machine; a run that takes
// longer is stuck.
constexpr auto kPatience = std::chrono::seconds(30);
constexpr int kSliceMs = 20;

int StatusOf(int wstatus) {
  // A death by signal gives 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

}  // namespace

PausedRun::PausedRun(std::string scratch) : scratch_(std::move(scratch)) {}

PausedRun::~PausedRun() {
  // Ended reaps a child that has already exited; its process number could belong to another by now
  // and must not be killed.
  if (pid_ <= 0 || Ended()) return;
  kill(pid_, SIGKILL);
  int wstatus = 0;
  waitpid(pid_, &wstatus, 0);
}

std::string PausedRun::Pipe(int index, char half) const {
  return scratch_ + "/pause" + std::to_string(index) + half + ".png";
}

std::string PausedRun::PausePoint() {
  const int index = pauses_++;
  // The pipes must exist before the program runs, or its shots would create plain files and not
  // wait.
  for (char half : {'a', 'b'}) mkfifo(Pipe(index, half).c_str(), 0600);
  return "shot " + Pipe(index, 'a') + "\nshot " + Pipe(index, 'b') + "\n";
}

bool PausedRun::Start(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const std::string& script,
                      const std::string& cwd) {
  const std::string scriptPath = scratch_ + "/script";
  WriteFile(scriptPath, script);
  const std::string out = scratch_ + "/out", err = scratch_ + "/err";
  pid_ = StartLmr(args, env, scriptPath, cwd, out, err);
  return pid_ > 0;
}

bool PausedRun::Ended() {
  // A reaped child cannot be waited for again, so a known status answers first.
  if (status_ >= 0 || pid_ <= 0) return true;
  int wstatus = 0;
  if (waitpid(pid_, &wstatus, WNOHANG) != pid_) return false;
  status_ = StatusOf(wstatus);
  return true;
}

// Opened without blocking, the pipe reports nothing until the program has
// opened its end and hangs up only once it has closed it again.
bool PausedRun::Drain(const std::string& pipe, const std::string& to, std::string& why) {
  const int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot open " + pipe;
    return false;
  }
  std::string bytes;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  bool done = false;
  while (!done) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kSliceMs) > 0) {
      char buffer[65536];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0) bytes.append(buffer, static_cast<size_t>(got));
      // Zero bytes means the writer has closed; a failed read just leads to another poll.
      done = got == 0;
      continue;
    }
    pollfd last{fd, POLLIN, 0};
    // The program may write and exit between the first poll and this check, so the pipe is polled
    // once more before giving up on it.
    if (Ended() && poll(&last, 1, 0) <= 0) {
      why = "lmr ended (status " + std::to_string(status_) + ") before " + pipe + ": " +
            ReadFile(scratch_ + "/err");
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      why = "lmr did not reach " + pipe + " in time";
      break;
    }
  }
  close(fd);
  if (done && !to.empty()) WriteFile(to, bytes);
  return done;
}

bool PausedRun::Reach(int index, const std::string& png, std::string& why) {
  return Drain(Pipe(index, 'a'), png, why);
}

// The second picture only holds the program back, so its bytes are dropped.
bool PausedRun::GoOn(int index, std::string& why) { return Drain(Pipe(index, 'b'), {}, why); }

LmrRun PausedRun::Finish() {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!Ended()) {
    if (std::chrono::steady_clock::now() > deadline) {
      // A run still held at a pause ends up here once the patience is spent.
      kill(pid_, SIGKILL);
      int wstatus = 0;
      waitpid(pid_, &wstatus, 0);
      status_ = StatusOf(wstatus);
      break;
    }
    usleep(kSliceMs * 1000);
  }
  LmrRun run;
  run.status = status_;
  run.out = ReadFile(scratch_ + "/out");
  run.err = ReadFile(scratch_ + "/err");
  return run;
}

}  // namespace lmr::test
