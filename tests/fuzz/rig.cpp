#include "tests/fuzz/rig.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ui/dialog.h"
#include "ui/input.h"

namespace lmr::fuzz {

void FuzzMachine::Reset(int clickReads) {
  drawn_ = 0;
  queued_.clear();
  next_ = 0;
  clickReads_ = clickReads;
  quitHook = nullptr;
  quitContext = nullptr;
}

void FuzzMachine::Queue(int dx, int dy, bool left) {
  queued_.push_back({static_cast<int8_t>(dx), static_cast<int8_t>(dy), left});
}

void FuzzMachine::QueueClickAt(int fromX, int fromY, int x, int y) {
  while (fromX != x || fromY != y) {
    const int dx = std::clamp(x - fromX, -127, 127);
    const int dy = std::clamp(y - fromY, -127, 127);
    Queue(dx, dy, false);
    fromX += dx;
    fromY += dy;
  }
  Queue(0, 0, false);
  Queue(0, 0, true);
  Queue(0, 0, false);
}

// Released, released, pressed, pressed: what a wait for a click takes.
MouseRead FuzzMachine::ReadMouse() {
  if (next_ < queued_.size()) return queued_[next_++];
  if (clickReads_ <= 0) throw OutOfInput{};
  --clickReads_;
  return {0, 0, (clickReads_ & 2) != 0};
}

void Rig::Reset() {
  m.Reset();
  dos.Reset();
  std::destroy_at(&s);
  std::construct_at(&s);
  s.machine = &m;
  s.dos = &dos;
  s.workDrive = 'A';
  s.driveTable[0] = 1;
  s.driveTable[1] = 0;
  s.driveTable[2] = 3;
  s.driveTable[3] = 1;
  std::strcpy(s.startupDir, "C:\\");
  std::strcpy(s.dialogDir, "C:\\");
  messages.clear();
}

bool Rig::Showed(const TextList& message) const {
  return std::find(messages.begin(), messages.end(), &message) != messages.end();
}

namespace {

const char* CallName(Call c) {
  constexpr const char* kNames[] = {"Create", "Open", "Delete", "Rename", "ReplaceFile"};
  return kNames[static_cast<int>(c)];
}

// The disk's files, the calls that failed and the boxes shown.
void Describe() {
  const Rig& r = TheRig();
  std::vector<std::string> names;
  r.dos.ShownNames(names);
  for (const std::string& name : names)
    std::fprintf(stderr, "  file %s, %zu bytes\n", name.c_str(), r.dos.Bytes(name.c_str())->size());
  for (const SimDisk::Failure& f : r.dos.failures)
    std::fprintf(stderr, "  failed %s %s %s\n", CallName(f.call), f.name.c_str(), f.to.c_str());
  std::fprintf(stderr, "  %d named calls, %zu message boxes; record %dx%d, flags %#x\n",
               r.dos.namedCalls, r.messages.size(), r.s.image.width, r.s.image.height,
               r.s.appFlags);
}

}  // namespace

Rig& TheRig() {
  static Rig* const rig = [] {
    describeRun = Describe;
    return new Rig;
  }();
  return *rig;
}

}  // namespace lmr::fuzz

// The targets link with --wrap for MessageBox: every call from another
// file of the program comes here. The box's work file is made and opened
// again as the real box does, so the disk counts (and fails) the same
// calls; the screen beneath is not copied, as nothing reads it back.
extern "C" void __real__ZN3lmr10MessageBoxERNS_5StateERKNS_8TextListE(lmr::State& s,
                                                                      const lmr::TextList& m);
extern "C" void __wrap__ZN3lmr10MessageBoxERNS_5StateERKNS_8TextListE(lmr::State& s,
                                                                      const lmr::TextList& m) {
  static const bool draw = [] {
    const char* v = std::getenv("LMR_FUZZ_DRAW_BOXES");
    return v != nullptr && v[0] == '1';
  }();
  lmr::fuzz::TheRig().messages.push_back(&m);
  if (draw) {
    __real__ZN3lmr10MessageBoxERNS_5StateERKNS_8TextListE(s, m);
    return;
  }
  const char* file = s.workFiles[lmr::kMessageSaveFile];
  const int saved = s.dos->Create(file);
  if (saved >= 0) s.dos->Close(saved);
  lmr::Beep(s);
  lmr::WaitForClick(s);
  const int restored = s.dos->Open(file);
  if (restored >= 0) s.dos->Close(restored);
}
