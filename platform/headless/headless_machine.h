// The scripted machine: planes and palette in memory, mouse and keys from
// the script, a virtual calendar clock, a counted buzzer. Nothing waits.
#pragma once
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/headless/script_player.h"
#include "platform/host/host_threads.h"
#include "platform/host/key_source.h"
#include "platform/host/printer_port.h"
#include "ui/machine.h"

namespace lmr {

inline constexpr char kScriptEndedMessage[] =
    "lmr: the script ended while the program waits for input";

class HeadlessMachine : public Machine, public KeySource, private ScriptEffects {
 public:
  // Ends the process with `status`; `message` (may be empty) is the line
  // for stderr. Must not return: exit, or throw in a test.
  using ExitHook = std::function<void(int status, const std::string& message)>;
  // Prints the message, flushes every stdio stream (the printer file
  // too), then _Exit: no clean-up of the program runs, work files stay.
  [[noreturn]] static void DefaultExit(int status, const std::string& message);

  // `printerPath` as LMR_PRINTER: null or empty for no printer.
  explicit HeadlessMachine(Script script, const char* printerPath = nullptr);

  void PrepareScreen() override;
  uint8_t* Plane(int page, int plane) override;
  void SelectShownPage(int page) override { shown_ = page & 1; }
  void SelectDrawnPage(int page) override { drawn_ = page & 1; }
  int DrawnPage() const override { return drawn_; }
  void SetPaletteEntry(int k, int r, int g, int b) override;
  bool HasAnotherCore() override { return AnotherCoreThanThis(); }
  void KeepApart(std::thread& helper) override { KeepOffThisCore(helper); }
  void WaitRetrace() override {}

  MouseRead ReadMouse() override;
  uint8_t ReadKey() override;

  void BuzzerOn() override;
  void BuzzerOff() override { buzzing_ = false; }
  void Pause(uint32_t) override {}

  bool PrinterReady() override { return printer_.Ready(); }
  void PrinterData(uint8_t byte) override { printer_.Data(byte); }
  void PrinterStrobe() override { printer_.Strobe(); }

  ClockBcd ReadClock() override;

  // The text screen is standard output; the graphics are never mixed into
  // it, so there is nothing to clear or hide.
  void ClearTextScreen() override {}
  void HideTextCursor() override {}
  void ShowTextCursor() override {}

  ExitHook exitHook = DefaultExit;

  // What a test or a golden run looks at.
  int ShownPage() const { return shown_; }
  std::array<uint8_t, 3> PaletteColour(int k) const;  // 4-bit r, g, b
  int MinuteOfDay() const { return minuteOfDay_; }
  int BuzzerCount() const { return buzzerCount_; }
  bool Buzzing() const { return buzzing_; }
  long MouseReads() const { return mouseReads_; }
  long KeyReads() const { return keyReads_; }

 private:
  void CarryOut(const ScriptCommand& c) override;
  [[noreturn]] void Stop(int status, const std::string& message) override { End(status, message); }
  void Shot(const ScriptCommand& c);
  [[noreturn]] void End(int status, const std::string& message);

  ScriptPlayer player_;

  // Page, plane, kPlaneSize bytes; zero pages from the system, so a page
  // never drawn costs nothing.
  static constexpr size_t kPlanesBytes = 2 * kPlaneCount * kPlaneSize;
  struct Free {
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint8_t[], Free> planes_;
  uint8_t palette_[16][3] = {};
  int shown_ = 0;
  int drawn_ = 0;

  int minuteOfDay_ = 12 * 60;
  int buzzerCount_ = 0;
  bool buzzing_ = false;
  long mouseReads_ = 0;
  long keyReads_ = 0;
  PrinterPort printer_;
};

}  // namespace lmr
