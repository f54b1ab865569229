// The real lmr on the headless machine, with pauses: at each pause point
// the script stands still until the test lets it go on, so that a test can
// fill, lock or take away a drive under the running program.
//
// The script is read whole before the program starts, so it cannot wait
// by itself. A pause point is two `shot`s into named pipes instead: the
// program blocks opening a pipe until the test opens it too. The first
// shot tells the test the program has got there (and gives the screen as
// it stands); the second holds it until the test has done its part.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/run_lmr.h"

namespace lmr::test {

class PausedRun {
 public:
  // Pipes, script and output go to `scratch`, which must exist.
  explicit PausedRun(std::string scratch);
  // Ends a program still running.
  ~PausedRun();
  PausedRun(const PausedRun&) = delete;
  PausedRun& operator=(const PausedRun&) = delete;

  // The script lines of the next pause point, numbered from 0 in the order
  // of the calls; the calls follow the order of the script.
  std::string PausePoint();

  // Starts `lmr args...` with exactly `env` (plus PATH and HOME) in `cwd`.
  bool Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             const std::string& script, const std::string& cwd);
  // Waits until the program stands at pause `index` and writes the screen
  // there to `png`. False (with `why`) when it ended or did not get there in
  // time.
  bool Reach(int index, const std::string& png, std::string& why);
  // Lets the program go on from pause `index`.
  bool GoOn(int index, std::string& why);
  // Waits for the end; a program that does not end in time is killed and
  // gets status 128 + 9.
  LmrRun Finish();

 private:
  std::string Pipe(int index, char half) const;
  // Opens the pipe and copies what the program writes into it to `to`
  // (nothing when empty) until the program closes it.
  bool Drain(const std::string& pipe, const std::string& to, std::string& why);
  bool Ended();

  std::string scratch_;
  int pauses_ = 0;
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace lmr::test
