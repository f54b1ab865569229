// The machine in an SDL2 window: the shown page scaled by a whole factor
// (or filling the window), the host pointer as the bus mouse, the keyboard
// as the character input, a square-wave buzzer, local time, and the
// printer port of the host layer.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/script_player.h"
#include "platform/host/host_threads.h"
#include "platform/host/key_source.h"
#include "platform/host/printer_port.h"
#include "platform/sdl/frame.h"
#include "platform/sdl/key_buffer.h"
#include "platform/sdl/page_state.h"
#include "platform/sdl/pointer_feed.h"
#include "ui/machine.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace lmr {

class SdlMachine : public PagedMachine, public KeySource, private ScriptEffects {
 public:
  // Null, with SDL's reason on standard error, when no window can be
  // opened (no display, say). The window appears at PrepareScreen.
  static std::unique_ptr<SdlMachine> Create();
  ~SdlMachine() override;
  SdlMachine(const SdlMachine&) = delete;
  SdlMachine& operator=(const SdlMachine&) = delete;

  void PrepareScreen() override;
  void WaitRetrace() override;

  MouseRead ReadMouse() override;

  void BuzzerOn() override;
  void BuzzerOff() override;
  void Pause(uint32_t turns) override;

  bool PrinterReady() override { return printer_.Ready(); }
  void PrinterData(uint8_t byte) override { printer_.Data(byte); }
  void PrinterStrobe() override { printer_.Strobe(); }

  ClockBcd ReadClock() override;

  uint8_t ReadKey() override;

  void MainWindowWaits(bool waiting) override;
  bool HasAnotherCore() override { return AnotherCoreThanThis(); }
  void KeepApart(std::thread& helper) override { KeepOffThisCore(helper); }

  // Start-up input, played into the program before live input, as the
  // headless machine plays its script.
  void PlayInput(const Script& input);
  // Shown in a message box over the window the next time the program waits
  // in its main window.
  void TellProblem(const std::string& text);
  // What a drop of files on the window does while the program waits in
  // its main window: the input that opens the first of them, and why any
  // could not be brought in (empty when all were).
  using DropHandler =
      std::function<Script(const std::vector<std::string>& paths, std::string& problems)>;
  void SetDropHandler(DropHandler handler) { dropHandler_ = std::move(handler); }
  // The click on the program's close box that the window manager's close
  // plays while the main window waits.
  void SetCloseInput(Script input) { closeInput_ = std::move(input); }
  // What else sees the printer's bytes.
  void SetPrintTap(PrintTap* tap) { printer_.SetTap(tap); }

  // Written by the audio thread's callback; public for it only.
  struct Tone {
    std::atomic<bool> on{false};
    int halfPeriod = 12;  // samples
    int phase = 0;
  };

 private:
  SdlMachine() = default;
  bool Open();

  void CarryOut(const ScriptCommand& c) override;
  [[noreturn]] void Stop(int status, const std::string& message) override;
  void EndPlaying();
  void Close();
  void Drop();
  void Refuse(const char* why);
  void ShowProblems();
  void RunTimers();
  int UntilTimer(int ms) const;

  void ProcessEvents();
  void HandleEvent(const SDL_Event& e);
  void HandleKeyDown(const SDL_Event& e);
  void HostPointer(int wx, int wy, int& x, int& y);
  void RunQuitIfAsked();
  void WaitEvents(int ms);
  void WaitMicros(int64_t micros);

  enum class Shown : uint8_t {
    kNothing,  // the window shows the page as it is
    kNow,      // the changed rows went to the window
    kLater,    // something changed, but the display has not refreshed since the last present
  };
  // Sends the rows of the shown page that changed since the last present
  // (all of them after a palette change or when the window needs
  // repainting), at most once per display refresh.
  Shown Present();
  // Waits for host events, but no longer than until a present is due.
  void WaitForPresent(Shown shown);
  void DrawRows(SDL_Surface* out, const RowSpan* spans, int count);
  void ToggleFullScreen();
  void ToggleFill();
  void Screenshot();

  void OpenAudio();
  void CloseAudioIfQuiet();
  void CloseAudio();
  static void CloseAtExit();

  uint64_t lastPresent_ = 0;
  int64_t refreshMicros_ = RefreshMicros(0);
  uint8_t colours_[kScreenWidth * kScreenHeight] = {};
  uint32_t pixels_[kScreenWidth * kScreenHeight] = {};  // in the window's pixel format
  bool fill_ = false;  // fill the window rather than a whole factor
  Rect mapped_ = {0, 0, 0, 0};
  std::vector<uint16_t> columns_;   // ColumnMap of mapped_.w
  SDL_Surface* staging_ = nullptr;  // 32-bit pixels for a window that has others

  // Desktop full screen as a window over the whole display, where no window
  // manager would make SDL's full screen real.
  bool coverFull_ = false;
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;

  PointerFeed feed_;
  StillReads still_;

  KeyBuffer keys_;

  bool quitAsked_ = false;
  bool mainWaits_ = false;
  bool closeAsked_ = false;  // a close request's click on the close box was played

  ScriptPlayer player_{Script{}, *this};
  bool playing_ = false;
  int clockOffset_ = 0;  // minutes a script's clock and idle put the clock on
  std::string problems_;
  DropHandler dropHandler_;
  Script closeInput_;
  std::vector<std::string> dropped_;
  uint64_t beepEndsAt_ = 0;
  uint64_t titleBackAt_ = 0;

  uint64_t nextRetrace_ = 0;
  int64_t pauseDebtMicros_ = 0;

  Tone tone_;
  uint32_t audio_ = 0;
  bool audioFailed_ = false;
  uint64_t buzzerOffAt_ = 0;

  PrinterPort printer_ = PrinterPort::FromEnvironment();

  SDL_Window* window_ = nullptr;
  bool shownOnce_ = false;
};

}  // namespace lmr
