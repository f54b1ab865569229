// Runs the real lmr on the headless machine, as a user would from a shell.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_files.h"
#include "tests/support/zpx_bytes.h"

namespace lmr::test {

struct LmrRun {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `lmr args...` with exactly the given environment (plus PATH and
// HOME), the script given as text through a file, in the directory cwd.
LmrRun RunLmr(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
              const std::string& script, const std::string& cwd);

// Starts `lmr args...` as RunLmr does, the script at scriptPath, its
// output to the two files, and returns at once with the child's pid.
pid_t StartLmr(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const std::string& scriptPath, const std::string& cwd, const std::string& outPath,
               const std::string& errPath);

// One command of a scripted session: its script (menu clicks, a dialog),
// then a Save as under `name`, whose file must equal `expected`.
struct SavedStep {
  std::string name;
  std::string script;
  std::string expected;  // the whole ZPX file
};
// Opens `picture` as PIC.ZPX through the file dialog, runs every step with
// its Save as, and checks each saved file and that PIC.ZPX is left alone.
void ExpectSavedSteps(const std::string& picture, const std::vector<SavedStep>& steps);

// Runs another program's command line with its output thrown away, as the
// tests make and decode pictures; true when it succeeded.
bool Shell(const std::string& command);

}  // namespace lmr::test
