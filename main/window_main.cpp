// The window program: the same program as lmr on the SDL machine. lmr
// starts it for a run that wants a window; it can be started directly too.
#include <memory>

#include "platform/host/command.h"
#include "platform/host/drives.h"
#include "platform/host/host_dos.h"
#include "platform/host/host_options.h"
#include "platform/sdl/sdl_machine.h"
#include "shell/entry.h"

int main(int argc, char** argv) {
  if (lmr::AnswerHostOption(argc, argv, stdout)) return 0;
  std::unique_ptr<lmr::SdlMachine> window = lmr::SdlMachine::Create();
  if (!window) return 1;
  lmr::HostDos dos(lmr::DriveMapFromEnvironment(), *window);
  return lmr::LumoraMain(*window, dos, lmr::CommandTail(argc, argv).c_str());
}
