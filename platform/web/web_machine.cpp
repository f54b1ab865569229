#include "platform/web/web_machine.h"

#include <emscripten.h>

#include <ctime>

#include "platform/clock_bcd.h"
#include "platform/typed_text.h"

// clang-format off
// The page's side (platform/web/site/page.js) is window.lumora.
// Rows first to end, columns left to right, of the 640 x 400 RGBA pixels.
EM_JS(void, PageDrawRows, (const uint32_t* pixels, int first, int end, int left, int right), {
  lumora.drawRows(pixels, first, end, left, right);
});
// Resolves at the next input, or after `ms` when there is none.
EM_ASYNC_JS(void, PageWait, (int ms, int idle), {
  await lumora.wait(ms, idle);
});
EM_JS(void, PageBuzzer, (int on), { lumora.buzzer(on); });
EM_JS(void, PagePrintJob, (const uint8_t* bytes, int length), {
  lumora.printJob(bytes, length);
});
// clang-format on

namespace lmr {
namespace {

// Long enough to keep idle wake-ups rare, short enough for the calendar
// clock, which the program only watches by the minute.
constexpr int kIdleWaitMs = 250;
// The PC-98's 400-line display refreshes at about 56.4 Hz.
constexpr double kRetraceMs = 17.73;
// A page refreshes at 60 Hz; more often is drawing nobody sees.
constexpr double kRefreshMs = 1000.0 / 60;
// Shorter waits are not worth giving the browser its turn for.
constexpr double kShortestSleepMs = 1;

// The canvas's pixel bytes are R, G, B, A in memory order.
uint32_t Rgba(const uint8_t rgb4[3]) {
  return 0xFF000000u | uint32_t(rgb4[2] & 15) * 17 << 16 | uint32_t(rgb4[1] & 15) * 17 << 8 |
         uint32_t(rgb4[0] & 15) * 17;
}

void PageToScreen(int px, int py, int w, int h, int& x, int& y) {
  OutputToScreen(Rect{0, 0, w > 0 ? w : 1, h > 0 ? h : 1}, px, py, x, y);
}

}  // namespace

void WebMachine::PrepareScreen() { ResetPages(pages_); }

// ---- Presenting -----------------------------------------------------------

WebMachine::Shown WebMachine::Present() {
  RowSpan spans[kMaxSpans];
  const int count = ChangedRows(pages_, spans);
  if (count == 0) return Shown::kNothing;
  if (emscripten_get_now() - lastPresent_ < kRefreshMs) return Shown::kLater;
  KeepPresented(pages_, spans, count);
  DrawRows(spans, count);
  pages_.repaint = false;
  lastPresent_ = emscripten_get_now();
  return Shown::kNow;
}

// Only the columns whose pixels changed are sent on: the pointer changes a
// few rows, and the canvas takes, and the browser composites, what it is
// given. A repaint sends the whole width.
void WebMachine::DrawRows(const RowSpan* spans, int count) {
  uint32_t colour[16];
  for (int k = 0; k < 16; ++k) colour[k] = Rgba(pages_.presentedPalette[k]);
  const uint8_t* planes[kPlaneCount];
  PresentedPlanes(pages_, planes);
  for (int i = 0; i < count; ++i) {
    int left = pages_.repaint ? 0 : kScreenWidth, right = pages_.repaint ? kScreenWidth : 0;
    for (int y = spans[i].first; y < spans[i].end; ++y) ConvertRow(planes, colour, y, left, right);
    if (left < right) PageDrawRows(pixels_, spans[i].first, spans[i].end, left, right);
  }
}

// Row `y` into pixels_, widening [left, right) to the columns that changed.
void WebMachine::ConvertRow(const uint8_t* const* planes, const uint32_t* colour, int y, int& left,
                            int& right) {
  uint8_t numbers[kScreenWidth];
  PlaneRowToColours(planes, y, numbers);
  uint32_t* row = pixels_ + y * kScreenWidth;
  for (int x = 0; x < kScreenWidth; ++x) {
    const uint32_t c = colour[numbers[x]];
    if (row[x] == c) continue;
    row[x] = c;
    if (x < left) left = x;
    if (x >= right) right = x + 1;
  }
}

void WebMachine::WaitForPresent(Shown shown, bool idle) {
  if (shown != Shown::kLater) {
    if (!job_.empty()) HandOverPrintJob();
    PageWait(kIdleWaitMs, idle && shown == Shown::kNothing);
    return;
  }
  const double due = lastPresent_ + kRefreshMs - emscripten_get_now();
  PageWait(due > 1 ? static_cast<int>(due + 0.999) : 1, 0);
}

void WebMachine::WaitMicros(int64_t micros) {
  const double end = emscripten_get_now() + static_cast<double>(micros) / 1000;
  for (double left = end - emscripten_get_now(); left >= kShortestSleepMs;
       left = end - emscripten_get_now())
    PageWait(static_cast<int>(left), 0);
}

void WebMachine::WaitRetrace() {
  const double now = emscripten_get_now();
  if (nextRetrace_ <= now) nextRetrace_ = (static_cast<int64_t>(now / kRetraceMs) + 1) * kRetraceMs;
  WaitMicros(static_cast<int64_t>((nextRetrace_ - now) * 1000));
  nextRetrace_ += kRetraceMs;
  Present();
  still_.retraced = true;
}

// ---- Input ----------------------------------------------------------------

void WebMachine::PagePointer(int px, int py, int w, int h) {
  int x = 0, y = 0;
  PageToScreen(px, py, w, h, x, y);
  feed_.HostMoved(x, y);
}

void WebMachine::PageButton(bool down, int px, int py, int w, int h) {
  int x = 0, y = 0;
  PageToScreen(px, py, w, h, x, y);
  feed_.HostButton(down, x, y);
}

void WebMachine::PageKey(uint8_t code) { PushKey(keys_, code); }

void WebMachine::PageText(const char* utf8) { PushText(keys_, utf8); }

MouseRead WebMachine::ReadMouse() {
  if (MayWait(still_) && feed_.Settled()) {
    const Shown shown = Present();
    if (shown == Shown::kNow)
      still_.count = 0;
    else
      WaitForPresent(shown, true);
  } else if (Present() == Shown::kNow) {
    still_.count = 0;
  }
  const MouseRead r = feed_.Next();
  CountRead(still_, r);
  return r;
}

uint8_t WebMachine::ReadKey() {
  for (;;) {
    feed_.ForgetClicks();
    if (uint8_t code = 0; PopKey(keys_, code)) return code;
    const Shown shown = Present();
    if (shown != Shown::kNow) WaitForPresent(shown, true);
  }
}

void WebMachine::Pause(uint32_t turns) {
  Present();
  pauseDebtMs_ += static_cast<double>(TurnsToMicros(turns)) / 1000;
  if (pauseDebtMs_ < kShortestSleepMs) return;
  const double start = emscripten_get_now();
  WaitMicros(static_cast<int64_t>(pauseDebtMs_ * 1000));
  pauseDebtMs_ -= emscripten_get_now() - start;
  if (pauseDebtMs_ < 0) pauseDebtMs_ = 0;
}

ClockBcd WebMachine::ReadClock() {
  if (fixedMinute_ >= 0) return ClockAt(fixedMinute_ / 60, fixedMinute_ % 60);
  const std::time_t t = std::time(nullptr);
  const std::tm* local = std::localtime(&t);
  if (local == nullptr) return {};
  return ClockAt(local->tm_hour, local->tm_min);
}

// ---- Buzzer and printer ---------------------------------------------------

void WebMachine::BuzzerOn() { PageBuzzer(1); }
void WebMachine::BuzzerOff() { PageBuzzer(0); }

void WebMachine::PrinterStrobe() {
  if (printerConnected_) job_.push_back(latch_);
}

// A job is whole once the program waits for input again.
void WebMachine::HandOverPrintJob() {
  PagePrintJob(job_.data(), static_cast<int>(job_.size()));
  job_.clear();
}

}  // namespace lmr
