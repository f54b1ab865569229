// The lmr command: picks the machine from the environment, maps the drives
// and runs the program with the DOS command tail built from the arguments.
// A run that wants a window becomes the window program beside lmr; --help
// and --version are answered here. The variables and exit statuses are
// those docs/design.md gives.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/headless/headless_machine.h"
#include "platform/headless/script.h"
#include "platform/host/command.h"
#include "platform/host/drives.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_options.h"
#include "shell/entry.h"

namespace {

using lmr::Env;

// Built by the compiler: a value-initialised State on the heap would be
// written whole at start-up, while here only the pages the run touches are
// ever read in.
constinit lmr::State gState;

bool WantWindow() {
  if (const char* video = Env("LMR_VIDEO")) return std::strcmp(video, "sdl") == 0;
  if (Env("LMR_SCRIPT")) return false;
  return Env("DISPLAY") || Env("WAYLAND_DISPLAY");
}

int RunHeadless(const std::string& tail) {
  lmr::Script script;
  if (const char* source = Env("LMR_SCRIPT")) {
    std::string error;
    if (!lmr::LoadScript(source, script, error)) {
      std::fprintf(stderr, "lmr: %s\n", error.c_str());
      return 2;
    }
  }
  auto machine = std::make_unique<lmr::HeadlessMachine>(std::move(script), Env("LMR_PRINTER"));
  if (!Env("LMR_SCRIPT")) {
    machine->exitHook = [](int status, const std::string&) {
      lmr::HeadlessMachine::DefaultExit(
          status, "lmr: no input: set LMR_SCRIPT to a script, or run with a display");
    };
  }
  lmr::HostDos dos(lmr::DriveMapFromEnvironment(), *machine);
  return lmr::LumoraMain(gState, *machine, dos, tail.c_str());
}

// Beside the executable, wherever that was started from; never looked up
// on PATH.
std::string WindowProgramPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = ".";
  if (n > 0) {
    self[n] = 0;
    dir = self;
    dir.erase(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
  }
  return dir + "/" + lmr::kWindowProgram;
}

int RunWindow(char** argv) {
  const std::string path = WindowProgramPath();
  execv(path.c_str(), argv);
  std::fprintf(stderr, "lmr: cannot start the window (%s: %s); set LMR_VIDEO=headless\n",
               path.c_str(), std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (lmr::AnswerHostOption(argc, argv, stdout)) return 0;
  if (WantWindow()) return RunWindow(argv);
  return RunHeadless(lmr::CommandTail(argc, argv));
}
