// One State on a fake machine and a SimDisk, made once per process and
// reset before every run: building them anew (a quarter of a megabyte of
// planes) cost more than most runs. Message boxes are recorded and their
// click taken without drawing them; LMR_FUZZ_DRAW_BOXES=1 draws them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/fuzz/sim_disk.h"
#include "ui/machine.h"
#include "ui/state.h"
#include "ui/tables.h"

namespace lmr::fuzz {

// What a target tells about its run when a promise breaks.
inline void (*describeRun)() = nullptr;

// A known fault a long run steps over, so that it goes on finding others:
// LMR_FUZZ_SET_ASIDE holds promises, separated by "|". A run that breaks
// one of them throws this and ends quietly; the count of such runs is
// appended to the file LMR_FUZZ_SET_ASIDE_LOG names (each time it
// doubles, and at exit) as "pid<TAB>count<TAB>promise".
struct SetAside {};
bool SetAsideFor(const char* promise);

inline void Expect(bool holds, const char* promise) {
  if (holds) return;
  if (SetAsideFor(promise)) throw SetAside{};
  std::fprintf(stderr, "broken promise: %s\n", promise);
  if (describeRun != nullptr) describeRun();
  std::abort();
}

// Runs a target's body; a set-aside run counts as a run like any other.
template <class Body>
int Guarded(Body body) {
  try {
    return body();
  } catch (const SetAside&) {
    return 0;
  }
}

// Thrown when the mouse has given all it was told to: a loop waiting for
// input ends the run, which is not a fault.
struct OutOfInput {};

// Planes in memory, never cleared between runs (nothing a run checks reads
// them back unless it sets them first), and a mouse that gives the reads
// queued, then, up to a limit, clicks on the spot for any wait for a click.
class FuzzMachine : public Machine {
 public:
  void Reset(int clickReads = 256);
  // Moves the pointer by whole reads of at most 127 from (fromX, fromY) to
  // (x, y), then presses and releases.
  void QueueClickAt(int fromX, int fromY, int x, int y);
  void Queue(int dx, int dy, bool left);

  void PrepareScreen() override {}
  uint8_t* Plane(int page, int plane) override { return planes_[page][plane]; }
  void SelectShownPage(int) override {}
  void SelectDrawnPage(int page) override { drawn_ = page; }
  int DrawnPage() const override { return drawn_; }
  void SetPaletteEntry(int, int, int, int) override {}
  void WaitRetrace() override {}
  MouseRead ReadMouse() override;
  void BuzzerOn() override {}
  void BuzzerOff() override {}
  void Pause(uint32_t) override {}
  bool PrinterReady() override { return false; }
  void PrinterData(uint8_t) override {}
  void PrinterStrobe() override {}
  ClockBcd ReadClock() override { return {0x12, 0x00}; }
  void ClearTextScreen() override {}
  void HideTextCursor() override {}
  void ShowTextCursor() override {}

 private:
  uint8_t planes_[2][kPlaneCount][kPlaneSize] = {};
  int drawn_ = 0;
  std::vector<MouseRead> queued_;
  size_t next_ = 0;
  int clickReads_ = 0;  // left after the queue
};

struct Rig {
  FuzzMachine m;
  SimDisk dos;
  State s;
  // The message boxes shown since the reset, in order.
  std::vector<const TextList*> messages;

  // A fresh State on the machine and an empty disk; drives A and C ready.
  void Reset();
  bool Showed(const TextList& message) const;
};

// The one rig of the process.
Rig& TheRig();

}  // namespace lmr::fuzz
