// What the main loop tells the machine of its wait: true only while it
// waits for a click in the main window with nothing else open, which is
// when a back end may feed a dropped picture or a close request in.
#include <gtest/gtest.h>

#include <vector>

#include "shell/main_window.h"
#include "shell/menus.h"
#include "tests/shell/main_window_bench.h"
#include "tests/support/fake_machine.h"
#include "tests/support/filling_dos.h"
#include "ui/state.h"

namespace lmr {
namespace {

// Notes each call, and whether the main window was said to wait at each
// mouse read.
struct WatchingMachine : test::FakeMachine {
  void MainWindowWaits(bool waiting) override {
    calls.push_back(waiting);
    waits = waiting;
  }
  MouseRead ReadMouse() override {
    readsWhile[waits ? 1 : 0]++;
    return FakeMachine::ReadMouse();
  }
  std::vector<bool> calls;
  bool waits = false;
  long readsWhile[2] = {0, 0};  // not waiting, waiting
};

struct Loop : test::MainWindowBench<WatchingMachine, test::FillingDos> {
  // Released for the debounce, the motion, pressed, released.
  void Click(int dx, int dy) {
    m.Queue(0, 0, false, 2);
    m.QueueMotion(dx, dy, false);
    m.Queue(0, 0, true, 2);
    m.Queue(0, 0, false);
  }
  void Run() { EXPECT_THROW(MainDispatchLoop(s), test::OutOfInput); }
};

TEST(MainWindowWaits, TrueOnlyWhileTheMainWindowWaitsWithNothingOpen) {
  struct Case {
    const char* name;
    bool placingText;
    bool openMenu;
    std::vector<bool> calls;
  };
  const Case cases[] = {
      {"the main window", false, false, {true}},
      // The File menu's title, then a click below its box closes it.
      {"a menu open between two waits", false, true, {true, false, true}},
      {"the Type Tool's text being placed", true, false, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loop loop;
    if (c.placingText) SetFlags(loop.s, kTextEntryActive);
    if (c.openMenu) {
      loop.Click(30 - 320, 27 - 200);
      loop.Click(0, 300);
    }
    loop.Run();
    EXPECT_EQ(loop.m.calls, c.calls);
    if (c.openMenu) {
      EXPECT_GT(loop.m.readsWhile[0], 0) << "the menu's own reads";
    }
  }
}

}  // namespace
}  // namespace lmr
