// The lmr command: picks the machine from the environment, maps the drives
// and runs the program with the DOS command tail built from the arguments.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/headless/headless_machine.h"
#include "platform/headless/script.h"
#include "platform/host/drives.h"
#include "platform/host/host_dos.h"
#include "platform/host/window_module.h"
#include "shell/entry.h"

namespace {

// As DOS passes it: each argument preceded by one space.
std::string CommandTail(int argc, char** argv) {
  // `lmr A: /N` gives " A: /N", and no arguments give an empty tail.
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += std::string(" ") + argv[i];
  return tail;
}

// A variable set to nothing counts as unset, so callers need test only for null.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// LMR_VIDEO decides alone when set, and any value but "sdl" means headless. Next a script rules
// the window out, even with a display; only then does a display count.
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
  // Without a script the hook keeps the exit status but replaces the message with a hint on how to
  // give input.
  if (!Env("LMR_SCRIPT")) {
    machine->exitHook = [](int status, const std::string&) {
      lmr::HeadlessMachine::DefaultExit(
          status, "lmr: no input: set LMR_SCRIPT to a script, or run with a display");
    };
  }
  lmr::HostDos dos(lmr::DriveMapFromEnvironment(), *machine);
  return lmr::LumoraMain(*machine, dos, tail.c_str());
}

// The module stands beside the executable, wherever that was started from.
std::string WindowModulePath() {
  char self[PATH_MAX];
  // readlink adds no NUL, so one byte is held back for it.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = ".";
  if (n > 0) {
    self[n] = 0;
    dir = self;
    // Cuts from the last slash: /opt/bin/lmr becomes /opt/bin. If readlink fails, the current
    // directory is used.
    dir.erase(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
  }
  return dir + "/" + lmr::kWindowModuleName;
}

int RunWindow(const std::string& tail) {
  const std::string path = WindowModulePath();
  // RTLD_NOW makes an unresolved function fail here, where it can be reported. The module is not
  // closed again, since the machine's code, its destructor included, lives in it.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "lmr: cannot load the window (%s); set LMR_VIDEO=headless\n", dlerror());
    return 1;
  }
  auto open = reinterpret_cast<lmr::OpenWindowFunction>(dlsym(module, lmr::kWindowModuleEntry));
  lmr::WindowMachine window;
  if (!open || !open(&window)) return 1;
  std::unique_ptr<lmr::Machine> machine(window.machine);
  // Declared after machine, so it is destroyed first, while the object behind keys still exists.
  lmr::HostDos dos(lmr::DriveMapFromEnvironment(), *window.keys);
  return lmr::LumoraMain(*machine, dos, tail.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string tail = CommandTail(argc, argv);
  if (WantWindow()) return RunWindow(tail);
  return RunHeadless(tail);
}
