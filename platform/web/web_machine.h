// The machine in a web page: the shown page drawn into a 640 x 400 canvas
// (only the rows that changed), the page's pointer as the bus mouse, its
// keys as the character input, the buzzer through Web Audio, local time,
// and a printer whose jobs the page offers for download. Waits give the
// browser its turn (asyncify) and sleep until the next input or timeout.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host/key_source.h"
#include "platform/sdl/frame.h"
#include "platform/sdl/key_buffer.h"
#include "platform/sdl/page_state.h"
#include "platform/sdl/pointer_feed.h"
#include "ui/machine.h"

namespace lmr {

class WebMachine : public PagedMachine, public KeySource {
 public:
  WebMachine() = default;
  WebMachine(const WebMachine&) = delete;
  WebMachine& operator=(const WebMachine&) = delete;

  void PrepareScreen() override;
  void WaitRetrace() override;

  MouseRead ReadMouse() override;

  void BuzzerOn() override;
  void BuzzerOff() override;
  void Pause(uint32_t turns) override;

  bool PrinterReady() override { return printerConnected_; }
  void PrinterData(uint8_t byte) override { latch_ = byte; }
  void PrinterStrobe() override;

  ClockBcd ReadClock() override;

  uint8_t ReadKey() override;

  // What the page tells the machine, between two of its slices.
  // Page pointer in units of the canvas as shown, `w` x `h` of them.
  void PagePointer(int px, int py, int w, int h);
  void PageButton(bool down, int px, int py, int w, int h);
  void PageKey(uint8_t code);
  // Characters from the page's text input, UTF-8, as the window takes them.
  void PageText(const char* utf8);
  void PageRepaint() { pages_.repaint = true; }
  void SetPrinterConnected(bool on) { printerConnected_ = on; }
  // A fixed calendar clock (minute of the day), or -1 for local time.
  void SetClock(int minuteOfDay) { fixedMinute_ = minuteOfDay; }

 private:
  enum class Shown : uint8_t { kNothing, kNow, kLater };
  Shown Present();
  void DrawRows(const RowSpan* spans, int count);
  void ConvertRow(const uint8_t* const* planes, const uint32_t* colour, int y, int& left,
                  int& right);
  // Sleeps until input or the next present is due; `idle` when the
  // program waits for input with everything shown, which the page is told.
  void WaitForPresent(Shown shown, bool idle);
  void WaitMicros(int64_t micros);
  void HandOverPrintJob();

  double lastPresent_ = -1e9;                           // ms
  uint32_t pixels_[kScreenWidth * kScreenHeight] = {};  // RGBA as the canvas takes it

  PointerFeed feed_;
  StillReads still_;

  KeyBuffer keys_;

  double nextRetrace_ = 0;  // ms
  double pauseDebtMs_ = 0;

  bool printerConnected_ = true;
  uint8_t latch_ = 0;
  std::vector<uint8_t> job_;  // bytes sent since the program last waited for input

  int fixedMinute_ = -1;
};

}  // namespace lmr
