// A machine for unit tests: planes and palette in memory, mouse reads from
// a queue, a settable clock, counted buzzer. No host, no script.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "data/palette.h"
#include "ui/machine.h"

namespace lmr::test {

// Thrown when a test's mouse queue runs dry, so a loop that waits for
// input ends the test instead of spinning.
struct OutOfInput : std::runtime_error {
  OutOfInput() : std::runtime_error("fake machine: no more mouse input") {}
};

class FakeMachine : public Machine {
 public:
  FakeMachine() { std::memset(planes_, 0, sizeof planes_); }

  void PrepareScreen() override { prepared = true; }
  uint8_t* Plane(int page, int plane) override { return planes_[page][plane]; }
  void SelectShownPage(int page) override { shown = page; }
  void SelectDrawnPage(int page) override { drawn = page; }
  int DrawnPage() const override { return drawn; }
  void SetPaletteEntry(int k, int r, int g, int b) override {
    palette[k] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
  }
  void WaitRetrace() override { ++retraces; }

  MouseRead ReadMouse() override {
    ++mouseReads;
    if (mouse.empty()) throw OutOfInput();
    MouseRead r = mouse.front();
    mouse.pop_front();
    return r;
  }
  // Queues `reads` reads of the given motion and button.
  void Queue(int dx, int dy, bool left, int reads = 1) {
    for (int i = 0; i < reads; ++i)
      mouse.push_back({static_cast<int8_t>(dx), static_cast<int8_t>(dy), left});
  }

  // Reads that move the pointer by (dx, dy), at most 127 a read and axis,
  // as a hand moves it, with the button as given.
  void QueueMotion(int dx, int dy, bool left) {
    while (dx || dy) {
      const int sx = dx > 127 ? 127 : (dx < -127 ? -127 : dx);
      const int sy = dy > 127 ? 127 : (dy < -127 ? -127 : dy);
      Queue(sx, sy, left);
      dx -= sx;
      dy -= sy;
    }
  }

  void BuzzerOn() override {
    ++buzzerOns;
    buzzing = true;
  }
  void BuzzerOff() override { buzzing = false; }
  void Pause(uint32_t turns) override { pausedTurns += turns; }

  bool PrinterReady() override { return printerReady; }
  void PrinterData(uint8_t byte) override { latch = byte; }
  void PrinterStrobe() override { printed.push_back(latch); }

  ClockBcd ReadClock() override {
    auto bcd = [](int v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); };
    return {bcd(hour), bcd(minute)};
  }

  void ClearTextScreen() override { ++textClears; }
  void HideTextCursor() override { cursorShown = false; }
  void ShowTextCursor() override { cursorShown = true; }

  int Pixel(int x, int y, int page = 0) { return PixelColour(*this, page, x, y); }

  bool prepared = false;
  int shown = 0, drawn = 0;
  std::array<std::array<uint8_t, 3>, 16> palette{};
  int retraces = 0;
  std::deque<MouseRead> mouse;
  long mouseReads = 0;
  int buzzerOns = 0;
  bool buzzing = false;
  uint64_t pausedTurns = 0;
  bool printerReady = false;
  uint8_t latch = 0;
  std::deque<uint8_t> printed;
  int hour = 12, minute = 0;
  int textClears = 0;
  bool cursorShown = true;

 private:
  uint8_t planes_[2][kPlaneCount][kPlaneSize];
};

// A palette as the machine holds it once loaded: what `palette` compares to.
inline std::array<std::array<uint8_t, 3>, 16> AsRgb(const Palette& p) {
  std::array<std::array<uint8_t, 3>, 16> out{};
  for (int k = 0; k < 16; ++k) out[k] = {p[k].r, p[k].g, p[k].b};
  return out;
}

}  // namespace lmr::test
