#include "platform/sdl/sdl_machine.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/host/indexed_png.h"

namespace lmr {
namespace {

// After this many reads in a row with nothing new, a read waits for the
// host instead of returning at once: the program polls the mouse forever
// while it waits for a click.
constexpr int kStillReadsBeforeWait = 2;
// Long enough to keep idle wake-ups rare, short enough for the calendar
// clock, which the program only watches by the minute.
constexpr int kIdleWaitMs = 250;
constexpr int64_t kMinPresentMicros = 8000;
// The PC-98's 400-line display refreshes at about 56.4 Hz.
constexpr int64_t kRetraceMicros = 17730;
constexpr int kToneHz = 2000;
constexpr int16_t kToneLevel = 3000;
// The audio device is given back this long after the last beep, so that
// idle costs nothing.
constexpr int64_t kAudioKeepMicros = 2000000;
constexpr int kMaxShots = 9999;

// The machine whose audio the exit handler has to stop.
SdlMachine* live = nullptr;

uint64_t NowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); }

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

}  // namespace

std::unique_ptr<SdlMachine> SdlMachine::Create() {
  // Ctrl+C and kill end the run as they do on the headless machine.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A picture viewer, not a game: leave the desktop's compositor on.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "lmr: cannot open a window: %s\n", SDL_GetError());
    return nullptr;
  }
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
    std::fprintf(stderr, "lmr: LMR_SCALE=%s is not a whole factor from 1 to %d; ignored\n",
                 setting, kMaxScale);
  window_ = SDL_CreateWindow("Lumora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) return false;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (texture_ == nullptr) return false;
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
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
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
  shown_ = 0;
  drawn_ = 0;
  repaint_ = true;
  if (!shownOnce_) SDL_ShowWindow(window_);
  shownOnce_ = true;
}

void SdlMachine::SetPaletteEntry(int k, int r, int g, int b) {
  uint8_t* e = palette_[k & 15];
  e[0] = static_cast<uint8_t>(r & 15);
  e[1] = static_cast<uint8_t>(g & 15);
  e[2] = static_cast<uint8_t>(b & 15);
}

// ---- Presenting -----------------------------------------------------------

bool SdlMachine::ShownPageChanged() const {
  if (std::memcmp(palette_, presentedPalette_, sizeof palette_) != 0) return true;
  for (int p = 0; p < kPlaneCount; ++p)
    if (std::memcmp(planes_[shown_][p], presented_[p], kPlaneSize) != 0) return true;
  return false;
}

bool SdlMachine::Present(bool force) {
  const uint64_t now = NowMicros();
  if (!force && now - lastPresent_ < kMinPresentMicros) return false;
  const bool changed = ShownPageChanged();
  if (!changed && !repaint_) return false;
  if (changed) {
    std::memcpy(presented_, planes_[shown_], sizeof presented_);
    std::memcpy(presentedPalette_, palette_, sizeof palette_);
    const uint8_t* planes[kPlaneCount] = {presented_[0], presented_[1], presented_[2],
                                          presented_[3]};
    PlanesToColours(planes, colours_);
    uint32_t argb[16];
    for (int k = 0; k < 16; ++k) argb[k] = Argb(presentedPalette_[k]);
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) pixels_[i] = argb[colours_[i]];
    SDL_UpdateTexture(texture_, nullptr, pixels_, kScreenWidth * sizeof(uint32_t));
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const Rect r = FitRect(w, h);
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
  repaint_ = false;
  lastPresent_ = NowMicros();
  return true;
}

void SdlMachine::WaitRetrace() {
  const uint64_t now = NowMicros();
  if (nextRetrace_ <= now) nextRetrace_ = (now / kRetraceMicros + 1) * kRetraceMicros;
  WaitMicros(static_cast<int64_t>(nextRetrace_ - NowMicros()));
  nextRetrace_ += kRetraceMicros;
  Present(true);
  retraced_ = true;
}

void SdlMachine::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  repaint_ = true;
}

void SdlMachine::Screenshot() {
  char name[16];
  int n = 1;
  for (; n <= kMaxShots; ++n) {
    std::snprintf(name, sizeof name, "lmr%04d.png", n);
    std::error_code ec;
    if (!std::filesystem::exists(name, ec) && !ec) break;
  }
  if (n > kMaxShots) {
    std::fprintf(stderr, "lmr: no free screenshot name left\n");
    return;
  }
  const uint8_t* planes[kPlaneCount] = {planes_[shown_][0], planes_[shown_][1],
                                        planes_[shown_][2], planes_[shown_][3]};
  PlanesToColours(planes, colours_);
  uint8_t rgb[16][3];
  WidenPalette(palette_, rgb);
  if (WriteIndexedPng(name, colours_, kScreenWidth, kScreenHeight, rgb, 16))
    std::fprintf(stderr, "lmr: screenshot %s\n", name);
  else
    std::fprintf(stderr, "lmr: cannot write screenshot %s\n", name);
}

// ---- Events ---------------------------------------------------------------

void SdlMachine::HostPointer(int wx, int wy, int& x, int& y) {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (ww < 1) ww = 1;
  if (wh < 1) wh = 1;
  OutputToScreen(FitRect(ow, oh), wx * ow / ww, wy * oh / wh, x, y);
}

void SdlMachine::PushKey(uint8_t code) {
  if (keyCount_ == kKeyBuffer) return;  // the buffer is full: the key is lost, as on DOS
  keys_[(keyHead_ + keyCount_) % kKeyBuffer] = code;
  ++keyCount_;
}

void SdlMachine::HandleKeyDown(const SDL_Event& e) {
  const SDL_Keycode k = e.key.keysym.sym;
  const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
  if (k == SDLK_F11 || (alt && IsEnter(k))) {
    if (!e.key.repeat) ToggleFullScreen();
  } else if (k == SDLK_F12 || k == SDLK_PRINTSCREEN) {
    if (!e.key.repeat) Screenshot();
  } else if (IsEnter(k)) {
    PushKey(13);
  } else if (k == SDLK_BACKSPACE) {
    PushKey(8);
  } else if (k == SDLK_ESCAPE) {
    PushKey(27);
  }
}

void SdlMachine::HandleEvent(const SDL_Event& e) {
  int x = 0, y = 0;
  switch (e.type) {
    case SDL_QUIT:
      quitAsked_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        repaint_ = true;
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
      for (const char* c = e.text.text; *c != '\0'; ++c)
        if (*c >= 0x20 && *c <= 0x7E) PushKey(static_cast<uint8_t>(*c));
      break;
    default:
      break;
  }
}

void SdlMachine::ProcessEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) HandleEvent(e);
}

void SdlMachine::WaitEvents(int ms) {
  SDL_WaitEventTimeout(nullptr, ms);
  ProcessEvents();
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
  if (inQuit_) return;  // already quitting: its own dialog is on screen
  if (quitHook == nullptr) std::exit(0);
  inQuit_ = true;
  quitHook(quitContext);
  inQuit_ = false;
}

// ---- Input ----------------------------------------------------------------

MouseRead SdlMachine::ReadMouse() {
  ProcessEvents();
  if (stillReads_ >= kStillReadsBeforeWait && feed_.Settled() && !quitAsked_) {
    if (Present(true)) {
      stillReads_ = 0;
    } else {
      CloseAudioIfQuiet();
      WaitEvents(kIdleWaitMs);
    }
  } else if (Present(false)) {
    stillReads_ = 0;
  }
  RunQuitIfAsked();
  const MouseRead r = feed_.Next();
  const bool still = r.dx == 0 && r.dy == 0 && r.left == lastLeft_ && !retraced_;
  stillReads_ = still ? stillReads_ + 1 : 0;
  lastLeft_ = r.left;
  retraced_ = false;
  return r;
}

uint8_t SdlMachine::ReadKey() {
  for (;;) {
    ProcessEvents();
    feed_.ForgetClicks();
    RunQuitIfAsked();
    if (keyCount_ > 0) {
      const uint8_t code = keys_[keyHead_];
      keyHead_ = (keyHead_ + 1) % kKeyBuffer;
      --keyCount_;
      return code;
    }
    if (!Present(true)) {
      CloseAudioIfQuiet();
      WaitEvents(kIdleWaitMs);
    }
  }
}

void SdlMachine::Pause(uint32_t turns) {
  Present(false);
  pauseDebtMicros_ += TurnsToMicros(turns);
  if (pauseDebtMicros_ < 1000) return;
  const uint64_t start = NowMicros();
  WaitMicros(pauseDebtMicros_);
  pauseDebtMicros_ -= static_cast<int64_t>(NowMicros() - start);
  if (pauseDebtMicros_ < 0) pauseDebtMicros_ = 0;
}

ClockBcd SdlMachine::ReadClock() {
  const std::time_t t = std::time(nullptr);
  const std::tm* local = std::localtime(&t);
  if (local == nullptr) return {};
  return {Bcd(local->tm_hour), Bcd(local->tm_min)};
}

// ---- Buzzer ---------------------------------------------------------------

void SdlMachine::OpenAudio() {
  if (audio_ != 0 || audioFailed_) return;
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
