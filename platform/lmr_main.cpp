// The lmr command: picks the machine from the environment, maps the drives
// and runs the program with the DOS command tail built from the arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/headless/headless_machine.h"
#include "platform/headless/script.h"
#include "platform/host/drives.h"
#include "platform/host/host_dos.h"
#include "shell/entry.h"
#ifdef LMR_HAVE_SDL
#include "platform/sdl/sdl_machine.h"
#endif

namespace {

// As DOS passes it: each argument preceded by one space.
std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += std::string(" ") + argv[i];
  return tail;
}

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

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
  return lmr::LumoraMain(*machine, dos, tail.c_str());
}

#ifdef LMR_HAVE_SDL
int RunWindow(const std::string& tail) {
  auto machine = lmr::SdlMachine::Create();
  if (!machine) return 1;
  lmr::HostDos dos(lmr::DriveMapFromEnvironment(), *machine);
  return lmr::LumoraMain(*machine, dos, tail.c_str());
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const std::string tail = CommandTail(argc, argv);
  if (WantWindow()) {
#ifdef LMR_HAVE_SDL
    return RunWindow(tail);
#else
    std::fprintf(stderr, "lmr: built without SDL2; set LMR_VIDEO=headless\n");
    return 1;
#endif
  }
  return RunHeadless(tail);
}
