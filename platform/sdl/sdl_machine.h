// The machine in an SDL2 window: the shown page scaled by a whole factor,
// the host pointer as the bus mouse, the keyboard as the character input,
// a square-wave buzzer, local time, and the printer port of the host layer.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/host/key_source.h"
#include "platform/host/printer_port.h"
#include "platform/sdl/frame.h"
#include "platform/sdl/pointer_feed.h"
#include "ui/machine.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace lmr {

class SdlMachine : public Machine, public KeySource {
 public:
  // Null, with SDL's reason on standard error, when no window can be
  // opened (no display, say). The window appears at PrepareScreen.
  static std::unique_ptr<SdlMachine> Create();
  ~SdlMachine() override;
  SdlMachine(const SdlMachine&) = delete;
  SdlMachine& operator=(const SdlMachine&) = delete;

  void PrepareScreen() override;
  uint8_t* Plane(int page, int plane) override { return planes_[page & 1][plane & 3]; }
  void SelectShownPage(int page) override { shown_ = page & 1; }
  void SelectDrawnPage(int page) override { drawn_ = page & 1; }
  int DrawnPage() const override { return drawn_; }
  void SetPaletteEntry(int k, int r, int g, int b) override;
  void WaitRetrace() override;

  MouseRead ReadMouse() override;

  void BuzzerOn() override;
  void BuzzerOff() override;
  void Pause(uint32_t turns) override;

  bool PrinterReady() override { return printer_.Ready(); }
  void PrinterData(uint8_t byte) override { printer_.Data(byte); }
  void PrinterStrobe() override { printer_.Strobe(); }

  ClockBcd ReadClock() override;

  // The text screen is standard output, which the window does not cover.
  void ClearTextScreen() override {}
  void HideTextCursor() override {}
  void ShowTextCursor() override {}

  uint8_t ReadKey() override;

  // Written by the audio thread's callback; public for it only.
  struct Tone {
    std::atomic<bool> on{false};
    int halfPeriod = 12;  // samples
    int phase = 0;
  };

 private:
  SdlMachine() = default;
  bool Open();

  void ProcessEvents();
  void HandleEvent(const SDL_Event& e);
  void HandleKeyDown(const SDL_Event& e);
  void HostPointer(int wx, int wy, int& x, int& y);
  void PushKey(uint8_t code);
  void RunQuitIfAsked();
  void WaitEvents(int ms);
  void WaitMicros(int64_t micros);

  // Presents the shown page if it or the palette changed since the last
  // present (or the window needs repainting); true when it did. Unless
  // forced, presents no more often than kMinPresentMicros.
  bool Present(bool force);
  bool ShownPageChanged() const;
  void ToggleFullScreen();
  void Screenshot();

  void OpenAudio();
  void CloseAudioIfQuiet();
  void CloseAudio();
  static void CloseAtExit();

  uint8_t planes_[2][kPlaneCount][kPlaneSize] = {};
  uint8_t palette_[16][3] = {};
  int shown_ = 0, drawn_ = 0;

  // What the window last showed.
  uint8_t presented_[kPlaneCount][kPlaneSize] = {};
  uint8_t presentedPalette_[16][3] = {};
  bool repaint_ = true;
  uint64_t lastPresent_ = 0;
  uint8_t colours_[kScreenWidth * kScreenHeight] = {};
  uint32_t pixels_[kScreenWidth * kScreenHeight] = {};

  PointerFeed feed_;
  bool lastLeft_ = false;
  int stillReads_ = 0;
  bool retraced_ = false;

  static constexpr int kKeyBuffer = 16;  // the BIOS type-ahead buffer's size
  uint8_t keys_[kKeyBuffer] = {};
  int keyHead_ = 0, keyCount_ = 0;

  bool quitAsked_ = false;
  bool inQuit_ = false;

  uint64_t nextRetrace_ = 0;
  int64_t pauseDebtMicros_ = 0;

  Tone tone_;
  uint32_t audio_ = 0;
  bool audioFailed_ = false;
  uint64_t buzzerOffAt_ = 0;

  PrinterPort printer_ = PrinterPort::FromEnvironment();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool shownOnce_ = false;
};

}  // namespace lmr
