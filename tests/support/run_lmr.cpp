/*
 * Starts the lmr binary as a child process with an environment built from scratch, and collects
 * what it leaves behind. StartLmr does the fork and exec; RunLmr adds the script file, the wait
 * and the reading of the output. ExpectSavedSteps builds one long click script on top of RunLmr
 * and compares the files that the session saved.
 */
#include "tests/support/run_lmr.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace lmr::test {

void ExpectSavedSteps(const std::string& picture, const std::vector<SavedStep>& steps) {
  TempDir dir;
  const std::string work = dir.Make("work");
  const std::string pictures = dir.Make("pictures");
  WriteFile(pictures + "/PIC.ZPX", picture);
  // Screen points: File at 30, 27; Open and Save as six rows below their
  // labels; the file dialog's name field at 304, 90.
  std::string script = "click 30 27\nclick 40 62\nclick 304 90\ntype PIC.ZPX\nkey 13\n";
  // The steps share one session, so each works on the picture as the earlier steps left it, and
  // their order matters.
  for (const SavedStep& step : steps)
    script +=
        step.script + "click 30 27\nclick 40 116\nclick 304 90\ntype " + step.name + "\nkey 13\n";
  script += "halt\n";
  const LmrRun run =
      RunLmr({"A:"}, {{"LMR_DRIVE_A", work}, {"LMR_DRIVE_C", pictures}}, script, pictures);
  // On failure this returns at once, so the file checks run only after a session that ended with
  // status 0.
  ASSERT_EQ(run.status, 0) << run.err;
  for (const SavedStep& step : steps)
    EXPECT_TRUE(ReadFile(pictures + "/" + step.name) == step.expected)
        << step.name << " differs from the expected rows";
  EXPECT_EQ(ReadFile(pictures + "/PIC.ZPX"), picture) << "the opened file is left alone";
}

pid_t StartLmr(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const std::string& scriptPath, const std::string& cwd, const std::string& outPath,
               const std::string& errPath) {
  std::map<std::string, std::string> full = env;
  for (const char* keep : {"PATH", "HOME"})
    if (!full.count(keep) && std::getenv(keep)) full[keep] = std::getenv(keep);
  // A caller that sets LMR_SCRIPT or LMR_VIDEO itself keeps its own value.
  if (!full.count("LMR_SCRIPT")) full["LMR_SCRIPT"] = scriptPath;
  if (!full.count("LMR_VIDEO")) full["LMR_VIDEO"] = "headless";

  std::vector<std::string> envStrings;
  for (const auto& [k, v] : full) envStrings.push_back(k + "=" + v);
  // Pointers are taken only once envStrings is complete, as further growth could move the strings.
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argStrings{LMR_BINARY};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // This comes before the reopening, so relative output paths are taken from cwd. Status 126
    // means the set-up failed, 127 that the exec did; _exit keeps the child from flushing buffers
    // copied from the test process.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr) ||
        !freopen("/dev/null", "r", stdin))
      _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

LmrRun RunLmr(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
              const std::string& script, const std::string& cwd) {
  TempDir io;
  const std::string scriptPath = io.path() + "/script";
  const std::string outPath = io.path() + "/out";
  const std::string errPath = io.path() + "/err";
  WriteFile(scriptPath, script);
  const pid_t pid = StartLmr(args, env, scriptPath, cwd, outPath, errPath);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  LmrRun run;
  // A child killed by signal 11 gives 139.
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  return run;
}

bool Shell(const std::string& command) {
  // The parentheses make the redirection cover the whole command, not just the last part of a list
  // or pipe.
  return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace lmr::test
