#include "platform/sdl/sdl_machine.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/clock_bcd.h"
#include "platform/host/indexed_png.h"
#include "platform/sdl/window_manager.h"
#include "platform/typed_text.h"

namespace lmr {
namespace {

// Long enough to keep idle wake-ups rare, short enough for the calendar
// clock, which the program only watches by the minute.
constexpr int kIdleWaitMs = 250;
// The PC-98's 400-line display refreshes at about 56.4 Hz.
constexpr int64_t kRetraceMicros = 17730;
constexpr int kToneHz = 2000;
constexpr int16_t kToneLevel = 3000;
// The audio device is given back this long after the last beep, so that
// idle costs nothing.
constexpr int64_t kAudioKeepMicros = 2000000;
constexpr int kMaxShots = 9999;
// A refused drop or close: a beep as short as the program's own.
constexpr uint64_t kRefusalBeepMicros = 100000;
// How long the title tells where a screenshot went.
constexpr uint64_t kTitleNoteMicros = 2000000;
constexpr char kTitle[] = "Lumora";

// The machine whose audio the exit handler has to stop.
SdlMachine* live = nullptr;

uint64_t NowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void FillTone(void* userdata, Uint8* stream, int len) {
  auto& tone = *static_cast<SdlMachine::Tone*>(userdata);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  const int n = len / static_cast<int>(sizeof(int16_t));
  if (!tone.on.load(std::memory_order_relaxed)) {
    std::memset(stream, 0, len);
    tone.phase = 0;
    return;
  }
  for (int i = 0; i < n; ++i) {
    samples[i] = tone.phase < tone.halfPeriod ? kToneLevel : static_cast<int16_t>(-kToneLevel);
    if (++tone.phase == 2 * tone.halfPeriod) tone.phase = 0;
  }
}

// Fits the desktop's usable area (0 when SDL cannot tell).
int FittingScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 0;
  const int fx = usable.w / kScreenWidth, fy = usable.h / kScreenHeight;
  return fx < fy ? fx : fy;
}

bool IsEnter(SDL_Keycode k) { return k == SDLK_RETURN || k == SDLK_KP_ENTER; }

int64_t DisplayRefreshMicros(SDL_Window* window) {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return RefreshMicros(0);
  return RefreshMicros(mode.refresh_rate);
}

// The audio libraries tell on standard error why no device opens; a
// buzzer that stays silent needs no such telling.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<SdlMachine> SdlMachine::Create() {
  // Ctrl+C and kill end the run as they do on the headless machine.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A picture viewer, not a game: leave the desktop's compositor on.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "lmr: cannot open a window: %s\n", SDL_GetError());
    return nullptr;
  }
  // On X the window's pixels go straight to the server, only the rows that
  // changed; SDL would otherwise put a whole-window texture through OpenGL
  // on every change, which costs a core where GL is done in software.
  // Other drivers have no such path and keep SDL's choice.
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::unique_ptr<SdlMachine> m(new SdlMachine);
  if (!m->Open()) {
    std::fprintf(stderr, "lmr: cannot open a window: %s\n", SDL_GetError());
    return nullptr;
  }
  return m;
}

bool SdlMachine::Open() {
  const char* setting = std::getenv("LMR_SCALE");
  const int asked = ParseScale(setting);
  const int scale = WindowScale(asked, FittingScale());
  if (asked == 0 && setting != nullptr && *setting != '\0')
    std::fprintf(stderr, "lmr: LMR_SCALE=%s is not a whole factor from 1 to %d; ignored\n", setting,
                 kMaxScale);
  window_ =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                       kScreenHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  // The window's own pixels, written by the machine: only changed rows are
  // scaled and sent, with nothing in between to redraw the rest.
  if (SDL_GetWindowSurface(window_) == nullptr) return false;
  refreshMicros_ = DisplayRefreshMicros(window_);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  live = this;
  static bool registered = false;
  if (!registered) std::atexit(CloseAtExit);
  registered = true;
  return true;
}

SdlMachine::~SdlMachine() {
  CloseAudio();
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (live == this) live = nullptr;
  SDL_Quit();
}

// The program leaves by exit() from deep inside; the audio thread must not
// outlive the stream it plays into.
void SdlMachine::CloseAtExit() {
  if (live != nullptr) live->CloseAudio();
  SDL_Quit();
}

void SdlMachine::PrepareScreen() {
  ResetPages(pages_);
  if (!shownOnce_) SDL_ShowWindow(window_);
  shownOnce_ = true;
}

// ---- Presenting -----------------------------------------------------------

SdlMachine::Shown SdlMachine::Present() {
  RowSpan spans[kMaxSpans];
  const int count = ChangedRows(pages_, spans);
  if (count == 0) return Shown::kNothing;
  if (NowMicros() - lastPresent_ < static_cast<uint64_t>(refreshMicros_)) return Shown::kLater;
  SDL_Surface* out = SDL_GetWindowSurface(window_);
  if (out == nullptr) return Shown::kNothing;
  KeepPresented(pages_, spans, count);
  DrawRows(out, spans, count);
  pages_.repaint = false;
  lastPresent_ = NowMicros();
  return Shown::kNow;
}

// Scales the spans' rows of what was presented into the window and sends
// those rows alone; the whole window, bars and all, when it is to be
// repainted or the picture's place in it changed.
void SdlMachine::DrawRows(SDL_Surface* out, const RowSpan* spans, int count) {
  SDL_Surface* target = out;
  if (out->format->BytesPerPixel != 4) {
    if (staging_ == nullptr || staging_->w != out->w || staging_->h != out->h) {
      if (staging_ != nullptr) SDL_FreeSurface(staging_);
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, out->w, out->h, 32, SDL_PIXELFORMAT_RGB888);
      if (staging_ == nullptr) return;
    }
    target = staging_;
  }
  const Rect r = PictureRect(out->w, out->h, fill_);
  bool whole = pages_.repaint;
  const RowSpan all{0, kScreenHeight};
  if (r.x != mapped_.x || r.y != mapped_.y || r.w != mapped_.w || r.h != mapped_.h) {
    columns_.resize(r.w);
    ColumnMap(r.w, columns_.data());
    mapped_ = r;
    whole = true;
  }
  if (whole) {
    spans = &all;
    count = 1;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  }
  uint32_t colour[16];
  for (int k = 0; k < 16; ++k) {
    const uint8_t* e = pages_.presentedPalette[k];
    colour[k] = SDL_MapRGB(target->format, static_cast<uint8_t>(e[0] * 17),
                           static_cast<uint8_t>(e[1] * 17), static_cast<uint8_t>(e[2] * 17));
  }
  const uint8_t* planes[kPlaneCount];
  PresentedPlanes(pages_, planes);
  SDL_Rect rects[kMaxSpans];
  int sent = 0;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  for (int i = 0; i < count; ++i) {
    for (int y = spans[i].first; y < spans[i].end; ++y) {
      uint8_t* numbers = colours_ + y * kScreenWidth;
      PlaneRowToColours(planes, y, numbers);
      for (int x = 0; x < kScreenWidth; ++x) pixels_[y * kScreenWidth + x] = colour[numbers[x]];
    }
    const RowSpan rows = OutputRows(spans[i], r.h);
    if (rows.end <= rows.first) continue;
    ScaleRows(pixels_, r, rows, columns_.data(), static_cast<uint32_t*>(target->pixels),
              target->pitch / 4);
    rects[sent++] = {r.x, r.y + rows.first, r.w, rows.end - rows.first};
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (target != out) {
    if (whole) {
      SDL_BlitSurface(staging_, nullptr, out, nullptr);
    } else {
      for (int i = 0; i < sent; ++i) {
        SDL_Rect to = rects[i];
        SDL_BlitSurface(staging_, &rects[i], out, &to);
      }
    }
  }
  if (whole)
    SDL_UpdateWindowSurface(window_);
  else if (sent > 0)
    SDL_UpdateWindowSurfaceRects(window_, rects, sent);
}

void SdlMachine::WaitForPresent(Shown shown) {
  if (shown != Shown::kLater) {
    CloseAudioIfQuiet();
    WaitEvents(kIdleWaitMs);
    return;
  }
  const uint64_t due = lastPresent_ + static_cast<uint64_t>(refreshMicros_);
  const uint64_t now = NowMicros();
  const int ms = due > now ? static_cast<int>((due - now + 999) / 1000) : 1;
  WaitEvents(ms);
}

void SdlMachine::WaitRetrace() {
  const uint64_t now = NowMicros();
  if (nextRetrace_ <= now) nextRetrace_ = (now / kRetraceMicros + 1) * kRetraceMicros;
  WaitMicros(static_cast<int64_t>(nextRetrace_ - NowMicros()));
  nextRetrace_ += kRetraceMicros;
  Present();
  still_.retraced = true;
}

// Where no window manager makes SDL's desktop full screen real, the window
// itself is moved over the whole display and back.
void SdlMachine::ToggleFullScreen() {
  pages_.repaint = true;
  if (coverFull_) {
    SDL_SetWindowSize(window_, windowedW_, windowedH_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    coverFull_ = false;
    return;
  }
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    SDL_SetWindowFullscreen(window_, 0);
    return;
  }
  SDL_Rect display;
  if (WindowManagerRuns(window_) ||
      SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) != 0) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
  SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
  SDL_SetWindowPosition(window_, display.x, display.y);
  SDL_SetWindowSize(window_, display.w, display.h);
  coverFull_ = true;
}

void SdlMachine::ToggleFill() {
  fill_ = !fill_;
  pages_.repaint = true;
}

// In LMR_SCREENSHOTS where that is set, else in the current directory.
void SdlMachine::Screenshot() {
  const char* dir = std::getenv("LMR_SCREENSHOTS");
  const std::string prefix = dir != nullptr && *dir != '\0' ? std::string(dir) + "/" : "";
  std::string name;
  int n = 1;
  for (; n <= kMaxShots; ++n) {
    char file[16];
    std::snprintf(file, sizeof file, "lmr%04d.png", n);
    name = prefix + file;
    std::error_code ec;
    if (!std::filesystem::exists(name, ec) && !ec) break;
  }
  if (n > kMaxShots) {
    std::fprintf(stderr, "lmr: no free screenshot name left\n");
    return;
  }
  const uint8_t* planes[kPlaneCount];
  ShownPlanes(pages_, planes);
  PlanesToColours(planes, colours_);
  uint8_t rgb[16][3];
  WidenPalette(pages_.palette, rgb);
  const bool written =
      WriteIndexedPng(name.c_str(), colours_, kScreenWidth, kScreenHeight, rgb, 16);
  const std::string told = (written ? "screenshot " : "cannot write screenshot ") + name;
  std::fprintf(stderr, "lmr: %s\n", told.c_str());
  SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + told).c_str());
  titleBackAt_ = NowMicros() + kTitleNoteMicros;
}

// ---- Events ---------------------------------------------------------------

void SdlMachine::HostPointer(int wx, int wy, int& x, int& y) {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetWindowSizeInPixels(window_, &ow, &oh);
  if (ww < 1) ww = 1;
  if (wh < 1) wh = 1;
  OutputToScreen(PictureRect(ow, oh, fill_), wx * ow / ww, wy * oh / wh, x, y);
}

void SdlMachine::HandleKeyDown(const SDL_Event& e) {
  const SDL_Keycode k = e.key.keysym.sym;
  const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
  if (k == SDLK_F11 || (alt && IsEnter(k))) {
    if (!e.key.repeat) ToggleFullScreen();
  } else if (k == SDLK_F10) {
    if (!e.key.repeat) ToggleFill();
  } else if (k == SDLK_F12 || k == SDLK_PRINTSCREEN) {
    if (!e.key.repeat) Screenshot();
  } else if (IsEnter(k)) {
    PushKey(keys_, 13);
  } else if (k == SDLK_BACKSPACE) {
    PushKey(keys_, 8);
  } else if (k == SDLK_ESCAPE) {
    PushKey(keys_, 27);
  }
}

void SdlMachine::HandleEvent(const SDL_Event& e) {
  int x = 0, y = 0;
  switch (e.type) {
    case SDL_QUIT:
      Close();
      break;
    case SDL_DROPBEGIN:
      dropped_.clear();
      break;
    case SDL_DROPFILE:
      dropped_.push_back(e.drop.file);
      SDL_free(e.drop.file);
      break;
    case SDL_DROPCOMPLETE:
      Drop();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        pages_.repaint = true;
      if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
        refreshMicros_ = DisplayRefreshMicros(window_);
      break;
    case SDL_MOUSEMOTION:
      HostPointer(e.motion.x, e.motion.y, x, y);
      feed_.HostMoved(x, y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      HostPointer(e.button.x, e.button.y, x, y);
      feed_.HostButton(e.type == SDL_MOUSEBUTTONDOWN, x, y);
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(e);
      break;
    case SDL_TEXTINPUT:
      PushText(keys_, e.text.text);
      break;
    default:
      break;
  }
}

void SdlMachine::ProcessEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) HandleEvent(e);
  RunTimers();
}

void SdlMachine::WaitEvents(int ms) {
  SDL_WaitEventTimeout(nullptr, UntilTimer(ms));
  ProcessEvents();
}

void SdlMachine::RunTimers() {
  const uint64_t now = NowMicros();
  if (beepEndsAt_ != 0 && now >= beepEndsAt_) {
    beepEndsAt_ = 0;
    BuzzerOff();
  }
  if (titleBackAt_ != 0 && now >= titleBackAt_) {
    titleBackAt_ = 0;
    SDL_SetWindowTitle(window_, kTitle);
  }
}

// No longer than `ms`, nor past the end of a beep or a title's note.
int SdlMachine::UntilTimer(int ms) const {
  const uint64_t now = NowMicros();
  for (const uint64_t at : {beepEndsAt_, titleBackAt_}) {
    if (at == 0) continue;
    const int left = at > now ? static_cast<int>((at - now + 999) / 1000) : 0;
    if (left < ms) ms = left;
  }
  return ms;
}

// ---- Input from the host besides mouse and keys -----------------------------

// The window manager's close is the close box while the main window
// waits; asked again while the Quit box it opened is up, it ends the run.
void SdlMachine::Close() {
  if (closeAsked_) {
    quitAsked_ = true;
  } else if (mainWaits_ && !playing_ && !closeInput_.commands.empty()) {
    closeAsked_ = true;
    PlayInput(closeInput_);
  } else if (quitHook == nullptr) {
    std::exit(0);  // the program has not started
  } else {
    Refuse("the close is refused while a dialog, menu or text placement is open");
  }
}

void SdlMachine::Drop() {
  const std::vector<std::string> paths = std::move(dropped_);
  dropped_.clear();
  if (paths.empty()) return;
  if (!mainWaits_ || playing_ || !dropHandler_) {
    Refuse("the drop is refused while a dialog, menu or text placement is open");
    return;
  }
  std::string problems;
  const Script input = dropHandler_(paths, problems);
  TellProblem(problems);
  ShowProblems();
  PlayInput(input);
}

void SdlMachine::Refuse(const char* why) {
  std::fprintf(stderr, "lmr: %s\n", why);
  BuzzerOn();
  beepEndsAt_ = NowMicros() + kRefusalBeepMicros;
}

void SdlMachine::TellProblem(const std::string& text) { problems_ += text; }

void SdlMachine::ShowProblems() {
  if (problems_.empty()) return;
  Present();
  std::fprintf(stderr, "lmr: %s", problems_.c_str());
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Lumora - not opened", problems_.c_str(),
                           window_);
  problems_.clear();
  pages_.repaint = true;
}

void SdlMachine::MainWindowWaits(bool waiting) {
  mainWaits_ = waiting;
  if (!waiting) return;
  closeAsked_ = false;
  ShowProblems();
}

// ---- Start-up input ---------------------------------------------------------

void SdlMachine::PlayInput(const Script& input) {
  if (input.commands.empty()) return;
  if (!playing_) player_.Place(feed_.x(), feed_.y(), feed_.left());
  player_.Append(input);
  playing_ = true;
}

// Live input takes over where the script left the pointer.
void SdlMachine::EndPlaying() {
  playing_ = false;
  feed_.Place(player_.x(), player_.y(), player_.left());
}

void SdlMachine::CarryOut(const ScriptCommand& c) {
  switch (c.op) {
    case ScriptOp::kClock: {
      const int shown = MinuteOfDay(ReadClock());
      clockOffset_ = (clockOffset_ + c.a * 60 + c.b - shown + kMinutesPerDay) % kMinutesPerDay;
      break;
    }
    case ScriptOp::kIdle:
      clockOffset_ = (clockOffset_ + c.a % kMinutesPerDay) % kMinutesPerDay;
      break;
    case ScriptOp::kShot:
      if (!WritePagePng(c.text, *this, pages_.shown, pages_.palette))
        Stop(2, player_.LineMessage(c, "cannot write the shot"));
      break;
    case ScriptOp::kHalt:
      printer_.Flush();
      std::fflush(nullptr);
      std::_Exit(0);
    default:
      break;
  }
}

void SdlMachine::Stop(int status, const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  printer_.Flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

void SdlMachine::WaitMicros(int64_t micros) {
  const uint64_t end = NowMicros() + (micros > 0 ? micros : 0);
  ProcessEvents();
  for (uint64_t now = NowMicros(); now < end; now = NowMicros()) {
    const int ms = static_cast<int>((end - now) / 1000);
    if (ms == 0) break;  // under a millisecond: not worth a sleep
    WaitEvents(ms);
  }
}

// Only an input read calls this: there the program can stop safely.
void SdlMachine::RunQuitIfAsked() {
  if (!quitAsked_) return;
  quitAsked_ = false;
  if (quitHook == nullptr) std::exit(0);
  quitHook(quitContext);
}

// ---- Input ----------------------------------------------------------------

MouseRead SdlMachine::ReadMouse() {
  ProcessEvents();
  printer_.InputRead();
  if (playing_) {
    RunQuitIfAsked();
    if (const std::optional<MouseRead> r = player_.ReadMouse()) {
      Present();
      return *r;
    }
    EndPlaying();
  }
  if (MayWait(still_) && feed_.Settled() && !quitAsked_) {
    const Shown shown = Present();
    if (shown == Shown::kNow)
      still_.count = 0;
    else
      WaitForPresent(shown);
  } else if (Present() == Shown::kNow) {
    still_.count = 0;
  }
  RunQuitIfAsked();
  const MouseRead r = feed_.Next();
  CountRead(still_, r);
  return r;
}

uint8_t SdlMachine::ReadKey() {
  printer_.InputRead();
  for (;;) {
    ProcessEvents();
    RunQuitIfAsked();
    if (playing_) {
      if (const std::optional<uint8_t> key = player_.ReadKey()) return *key;
      EndPlaying();
    }
    feed_.ForgetClicks();
    if (uint8_t code = 0; PopKey(keys_, code)) return code;
    const Shown shown = Present();
    if (shown != Shown::kNow) WaitForPresent(shown);
  }
}

void SdlMachine::Pause(uint32_t turns) {
  Present();
  pauseDebtMicros_ += TurnsToMicros(turns);
  if (pauseDebtMicros_ < 1000) return;
  const uint64_t start = NowMicros();
  WaitMicros(pauseDebtMicros_);
  pauseDebtMicros_ -= static_cast<int64_t>(NowMicros() - start);
  if (pauseDebtMicros_ < 0) pauseDebtMicros_ = 0;
}

ClockBcd SdlMachine::ReadClock() {
  const std::time_t t = std::time(nullptr) + static_cast<std::time_t>(clockOffset_) * 60;
  const std::tm* local = std::localtime(&t);
  if (local == nullptr) return {};
  return ClockAt(local->tm_hour, local->tm_min);
}

// ---- Buzzer ---------------------------------------------------------------

void SdlMachine::OpenAudio() {
  if (audio_ != 0 || audioFailed_) return;
  const QuietStandardError quiet;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    audioFailed_ = true;  // no sound on this host: the buzzer stays silent
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = FillTone;
  want.userdata = &tone_;
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (audio_ == 0) {
    audioFailed_ = true;
    return;
  }
  tone_.halfPeriod = have.freq / (2 * kToneHz) > 0 ? have.freq / (2 * kToneHz) : 1;
  SDL_PauseAudioDevice(audio_, 0);
}

void SdlMachine::BuzzerOn() {
  OpenAudio();
  tone_.on = true;
}

void SdlMachine::BuzzerOff() {
  tone_.on = false;
  buzzerOffAt_ = NowMicros();
}

void SdlMachine::CloseAudioIfQuiet() {
  if (audio_ == 0 || tone_.on) return;
  if (NowMicros() - buzzerOffAt_ >= static_cast<uint64_t>(kAudioKeepMicros)) CloseAudio();
}

void SdlMachine::CloseAudio() {
  if (audio_ == 0) return;
  SDL_CloseAudioDevice(audio_);
  audio_ = 0;
}

}  // namespace lmr
