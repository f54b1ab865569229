// The devices the program drives: display planes and palette, pages,
// retrace, bus mouse, buzzer, printer port, calendar clock and text screen.
// platform/ supplies the back ends; the program never reaches the host
// any other way.
#pragma once
#include <cstdint>
#include <thread>

namespace lmr {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 400;
inline constexpr int kPlaneBytesPerRow = 80;
inline constexpr int kPlaneSize = 32000;
inline constexpr int kPlaneCount = 4;  // B, R, G, I
inline constexpr int kIntensityPlane = 3;

// Motion since the last read (signed 8-bit, reading clears the counters)
// and the left button as it stood at that read.
struct MouseRead {
  int8_t dx = 0;
  int8_t dy = 0;
  bool left = false;
};

// Calendar clock reading in binary-coded decimal, as the hardware gives it.
struct ClockBcd {
  uint8_t hour = 0;
  uint8_t minute = 0;
};

class Machine {
 public:
  virtual ~Machine() = default;

  // Display on, one 400-line partition, 16-colour mode, page 0 shown and
  // drawn.
  virtual void PrepareScreen() = 0;
  // The four planes of a page, B, R, G, I, kPlaneSize bytes each, bit 7 of
  // a byte the leftmost pixel. Valid for the machine's lifetime.
  virtual uint8_t* Plane(int page, int plane) = 0;
  virtual void SelectShownPage(int page) = 0;
  virtual void SelectDrawnPage(int page) = 0;
  virtual int DrawnPage() const = 0;
  // Components 0 to 15; takes effect at once.
  virtual void SetPaletteEntry(int k, int r, int g, int b) = 0;
  virtual void WaitRetrace() = 0;

  virtual MouseRead ReadMouse() = 0;

  virtual void BuzzerOn() = 0;
  virtual void BuzzerOff() = 0;
  // The empty busy loop of the original (debounce, beep): `turns` turns.
  virtual void Pause(uint32_t turns) = 0;

  virtual bool PrinterReady() = 0;
  virtual void PrinterData(uint8_t byte) = 0;
  virtual void PrinterStrobe() = 0;

  virtual ClockBcd ReadClock() = 0;

  virtual void ClearTextScreen() = 0;
  virtual void HideTextCursor() = 0;
  virtual void ShowTextCursor() = 0;

  // The program tells when it waits for a click in its main window with
  // nothing else open (no dialog, menu or text placement): true as that
  // wait starts, false once it has its click. A back end may feed input of
  // its own into such a wait (a close request as a click on the close box,
  // a picture dropped on the window as File > Open).
  virtual void MainWindowWaits(bool waiting) { (void)waiting; }

  // Whether a thread the program starts to work beside the calling one
  // (the JPEG reader's decoder) can have a core of its own; then, once it
  // runs, KeepApart. A back end may send it to the other cores: a host may
  // leave a new thread on its maker's core for milliseconds, the two taking
  // turns, while other cores idle or run work of the lowest priority.
  virtual bool HasAnotherCore() { return std::thread::hardware_concurrency() > 1; }
  virtual void KeepApart(std::thread& helper) { (void)helper; }

  // The program's exit clean-up and exit, for a host close request the
  // program cannot ask about (a second one while its Quit box is up). A
  // back end calls it only from inside an input read, where the program
  // can safely stop.
  void (*quitHook)(void* context) = nullptr;
  void* quitContext = nullptr;
};

// Pixel helpers shared by back ends and tests: colour number of a screen
// pixel on a page (B + 2R + 4G + 8I).
inline int PixelColour(Machine& m, int page, int x, int y) {
  const int offset = y * kPlaneBytesPerRow + x / 8;
  const int bit = 7 - x % 8;
  int c = 0;
  for (int p = 0; p < kPlaneCount; ++p) c |= ((m.Plane(page, p)[offset] >> bit) & 1) << p;
  return c;
}

}  // namespace lmr
