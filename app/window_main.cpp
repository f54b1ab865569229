// The window program: the same program as lmr on the SDL machine. lmr
// starts it for a run that wants a window; it can be started directly too.
//   lmr_window [--open FILE]... [--script FILE] TAIL...
// The options come first; what follows is the program's command tail.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/picture_intake.h"
#include "platform/headless/script.h"
#include "platform/host/command.h"
#include "platform/host/drives.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_options.h"
#include "platform/sdl/sdl_machine.h"
#include "shell/entry.h"
#include "tools/lmr_printview/print_job.h"

namespace {

struct Options {
  std::vector<std::string> open;
  std::string script;
  int tailFrom = 1;  // the first argument of the tail
};

// False, with the reason on standard error, for an option without its file.
bool ReadOptions(int argc, char** argv, Options& o) {
  for (; o.tailFrom < argc; o.tailFrom += 2) {
    const char* option = argv[o.tailFrom];
    const bool open = std::strcmp(option, "--open") == 0;
    if (!open && std::strcmp(option, "--script") != 0) break;
    if (o.tailFrom + 1 == argc) {
      std::fprintf(stderr, "lmr: %s needs a file\n", option);
      return false;
    }
    if (open)
      o.open.emplace_back(argv[o.tailFrom + 1]);
    else
      o.script = argv[o.tailFrom + 1];
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (lmr::AnswerHostOption(argc, argv, stdout)) return 0;
  Options options;
  if (!ReadOptions(argc, argv, options)) return 2;
  lmr::Script script;
  std::string error;
  if (!options.script.empty() && !lmr::LoadScript(options.script, script, error)) {
    std::fprintf(stderr, "lmr: %s\n", error.c_str());
    return 2;
  }
  std::unique_ptr<lmr::SdlMachine> window = lmr::SdlMachine::Create();
  if (!window) return 1;
  // Each copy printed also becomes a picture in LMR_PRINTS.
  std::unique_ptr<lmr::printview::CopyPictures> prints;
  if (const char* dir = lmr::Env("LMR_PRINTS")) {
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    prints = std::make_unique<lmr::printview::CopyPictures>(dir);
    window->SetPrintTap(prints.get());
  }
  lmr::HostDos dos(lmr::DriveMapFromEnvironment(), *window);
  // Static: the program leaves by exit(), and the converted pictures left
  // as they were go with the run.
  static lmr::PictureIntake intake(dos, lmr::DataHome() + "/lumora/opened");
  if (!options.open.empty()) {
    const lmr::PictureIntake::Brought brought = intake.Bring(options.open);
    window->TellProblem(brought.problems);
    window->PlayInput(brought.input);
  }
  window->PlayInput(script);
  window->SetCloseInput(lmr::CloseBoxInput());
  window->SetDropHandler([](const std::vector<std::string>& paths, std::string& problems) {
    lmr::PictureIntake::Brought brought = intake.Bring(paths);
    problems = std::move(brought.problems);
    return std::move(brought.input);
  });
  return lmr::LumoraMain(*window, dos, lmr::CommandTail(argc, argv, options.tailFrom).c_str());
}
