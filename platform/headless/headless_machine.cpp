/*
 * Runs the program with no screen or input device. The planes are mapped memory, a script answers
 * the mouse and key reads, and CarryOut does the script commands that touch the machine: the
 * clock, screen shots and the halt. A halt, a failed shot or a script that runs out leads to End,
 * which finishes the process.
 */
#include "platform/headless/headless_machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include <sys/mman.h>

#include "platform/clock_bcd.h"
#include "platform/host/indexed_png.h"
#include "ui/limits.h"

namespace lmr {
namespace {

// The first screen fills nearly every byte of the first page's four
// planes: they are made present in one call, which costs less than a fault
// for each of their 32 pages. A system without the call faults them in.
uint8_t* MapPlanes(size_t bytes) {
  // Fresh anonymous memory reads as zero. MAP_FAILED is not null, hence the change to nullptr,
  // which the constructor tests.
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
  // _Exit runs no destructors and need not write out buffered output, so the streams are flushed
  // first.
  std::fflush(nullptr);
  std::_Exit(status);
}

HeadlessMachine::HeadlessMachine(Script script, const char* printerPath)
    : player_(std::move(script), *this), planes_(MapPlanes(kPlanesBytes)), printer_(printerPath) {
  if (!planes_) throw std::bad_alloc();
}

void HeadlessMachine::Free::operator()(uint8_t* p) const { munmap(p, kPlanesBytes); }

void HeadlessMachine::PrepareScreen() {
  shown_ = 0;
  drawn_ = 0;
}

uint8_t* HeadlessMachine::Plane(int page, int plane) {
  // Out-of-range numbers wrap: plane 5 is plane 1 and page 2 is page 0.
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

ClockBcd HeadlessMachine::ReadClock() { return ClockAt(minuteOfDay_ / 60, minuteOfDay_ % 60); }

MouseRead HeadlessMachine::ReadMouse() {
  ++mouseReads_;
  printer_.InputRead();
  if (const std::optional<MouseRead> r = player_.ReadMouse()) return *r;
  // End does not return, so no value is needed once the script has run out.
  End(2, kScriptEndedMessage);
}

uint8_t HeadlessMachine::ReadKey() {
  ++keyReads_;
  printer_.InputRead();
  if (const std::optional<uint8_t> key = player_.ReadKey()) return *key;
  End(2, kScriptEndedMessage);
}

void HeadlessMachine::CarryOut(const ScriptCommand& c) {
  switch (c.op) {
    case ScriptOp::kClock:
      minuteOfDay_ = c.a * 60 + c.b;
      break;
    case ScriptOp::kIdle:
      // The idle time is cut to less than a day before the addition, so a long one cannot
      // overflow; 20 minutes after 23:50 is (1430 + 20) % 1440 = 10.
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
  // The picture is of the page on show, which need not be the one being drawn.
  if (!WritePagePng(c.text, *this, shown_, palette_))
    End(2, player_.LineMessage(c, "cannot write the shot"));
}

void HeadlessMachine::End(int status, const std::string& message) {
  // Flushed by hand, as DefaultExit skips the destructors.
  printer_.Flush();
  if (exitHook) exitHook(status, message);
  DefaultExit(status, message);  // a hook that returned
}

}  // namespace lmr
