#include "platform/headless/headless_machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include <sys/mman.h>

#include "platform/host/indexed_png.h"
#include "ui/limits.h"

namespace lmr {
namespace {

constexpr int kMotionLimit = 127;  // what a signed 8-bit counter holds
constexpr int kMinutesPerDay = 24 * 60;

uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); }

int Step(int from, int to) { return std::clamp(to - from, -kMotionLimit, kMotionLimit); }

// The first screen fills nearly every byte of the first page's four
// planes: they are made present in one call, which costs less than a fault
// for each of their 32 pages. A system without the call faults them in.
uint8_t* MapPlanes(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
#ifdef MADV_POPULATE_WRITE
  madvise(p, kPlaneCount * kPlaneSize, MADV_POPULATE_WRITE);
#endif
  return static_cast<uint8_t*>(p);
}

}  // namespace

void HeadlessMachine::DefaultExit(int status, const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(nullptr);
  std::_Exit(status);
}

HeadlessMachine::HeadlessMachine(Script script, const char* printerPath)
    : script_(std::move(script)),
      planes_(MapPlanes(kPlanesBytes)),
      printer_(printerPath) {
  if (!planes_) throw std::bad_alloc();
}

void HeadlessMachine::Free::operator()(uint8_t* p) const { munmap(p, kPlanesBytes); }

void HeadlessMachine::PrepareScreen() {
  shown_ = 0;
  drawn_ = 0;
}

uint8_t* HeadlessMachine::Plane(int page, int plane) {
  return planes_.get() + ((page & 1) * kPlaneCount + (plane & 3)) * kPlaneSize;
}

void HeadlessMachine::SetPaletteEntry(int k, int r, int g, int b) {
  uint8_t* entry = palette_[k & 15];
  entry[0] = static_cast<uint8_t>(r & 15);
  entry[1] = static_cast<uint8_t>(g & 15);
  entry[2] = static_cast<uint8_t>(b & 15);
}

std::array<uint8_t, 3> HeadlessMachine::PaletteColour(int k) const {
  const uint8_t* entry = palette_[k & 15];
  return {entry[0], entry[1], entry[2]};
}

void HeadlessMachine::BuzzerOn() {
  ++buzzerCount_;
  buzzing_ = true;
}

ClockBcd HeadlessMachine::ReadClock() {
  return {Bcd(minuteOfDay_ / 60), Bcd(minuteOfDay_ % 60)};
}

// Motion still owed is reported before any command; a command waits until
// the button has kept its state for the hold.
MouseRead HeadlessMachine::ReadMouse() {
  ++mouseReads_;
  for (;;) {
    if (x_ != targetX_ || y_ != targetY_) return Report(Step(x_, targetX_), Step(y_, targetY_));
    if (hold_ > 0) return Report(0, 0);
    if (next_ == script_.commands.size()) End(2, kScriptEndedMessage);
    const ScriptCommand& c = script_.commands[next_];
    switch (c.op) {
      case ScriptOp::kMove:
        ++next_;
        Aim(c);  // a move to where the pointer stands takes no read
        continue;
      case ScriptOp::kPress:
      case ScriptOp::kRelease:
        ++next_;
        SetButton(c);
        return Report(0, 0);
      case ScriptOp::kKey:
        return WaitForKeyRead(c);
      default:
        ++next_;
        CarryOut(c);
        return Report(0, 0);
    }
  }
}

// The program is not watching the mouse: mouse commands take effect at
// once and their motion waits for the next mouse reads.
uint8_t HeadlessMachine::ReadKey() {
  ++keyReads_;
  waits_ = 0;
  for (;;) {
    if (next_ == script_.commands.size()) End(2, kScriptEndedMessage);
    const ScriptCommand& c = script_.commands[next_++];
    switch (c.op) {
      case ScriptOp::kMove:
        Aim(c);
        break;
      case ScriptOp::kPress:
      case ScriptOp::kRelease:
        SetButton(c);
        break;
      case ScriptOp::kKey:
        return static_cast<uint8_t>(c.a);
      default:
        CarryOut(c);
        break;
    }
  }
}

MouseRead HeadlessMachine::Report(int dx, int dy) {
  x_ += dx;
  y_ += dy;
  if (hold_ > 0) --hold_;
  waits_ = 0;
  return {static_cast<int8_t>(dx), static_cast<int8_t>(dy), left_};
}

MouseRead HeadlessMachine::WaitForKeyRead(const ScriptCommand& c) {
  if (++waits_ >= kMouseWaitLimit)
    End(2, LineMessage(c, "the program kept reading the mouse while the script waits for a "
                          "key read"));
  return {0, 0, left_};
}

void HeadlessMachine::Aim(const ScriptCommand& c) {
  targetX_ = std::clamp(c.a, 0, kPointerMaxX);
  targetY_ = std::clamp(c.b, 0, kPointerMaxY);
}

void HeadlessMachine::SetButton(const ScriptCommand& c) {
  left_ = c.op == ScriptOp::kPress;
  hold_ = kHoldReads;
}

void HeadlessMachine::CarryOut(const ScriptCommand& c) {
  switch (c.op) {
    case ScriptOp::kClock:
      minuteOfDay_ = c.a * 60 + c.b;
      break;
    case ScriptOp::kIdle:
      minuteOfDay_ = (minuteOfDay_ + c.a % kMinutesPerDay) % kMinutesPerDay;
      break;
    case ScriptOp::kShot:
      Shot(c);
      break;
    case ScriptOp::kHalt:
      End(0, {});
    default:
      break;
  }
}

void HeadlessMachine::Shot(const ScriptCommand& c) {
  if (!WritePagePng(c.text, *this, shown_, palette_))
    End(2, LineMessage(c, "cannot write the shot"));
}

void HeadlessMachine::End(int status, const std::string& message) {
  printer_.Flush();
  if (exitHook) exitHook(status, message);
  DefaultExit(status, message);  // a hook that returned
}

std::string HeadlessMachine::LineMessage(const ScriptCommand& c, const char* why) const {
  const std::string& text =
      c.line >= 1 && c.line <= static_cast<int>(script_.lines.size()) ? script_.lines[c.line - 1]
                                                                      : std::string();
  return "lmr: script line " + std::to_string(c.line) + ": " + why + ": " + text;
}

}  // namespace lmr
