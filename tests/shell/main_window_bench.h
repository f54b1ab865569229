// The main window on a machine and a drive in memory, as the program
// starts: menus at their start-up colours, C:\ the start-up directory.
#pragma once
#include <cstring>
#include <memory>

#include "shell/main_window.h"
#include "shell/menus.h"
#include "ui/state.h"

namespace lmr::test {

template <class MachineT, class DosT>
struct MainWindowBench {
  MachineT m;
  DosT dos;
  std::unique_ptr<State> state = std::make_unique<State>();
  State& s = *state;

  MainWindowBench() {
    s.machine = &m;
    s.dos = &dos;
    std::strcpy(s.startupDir, "C:\\");
    ResetMenus(s);
    DrawMainWindow(s);
  }
};

}  // namespace lmr::test
