// The parallel printer port of both back ends: every byte strobed out is
// appended to a host file (LMR_PRINTER), or no printer is connected.
#pragma once
#include <cstdint>
#include <cstdio>

namespace lmr {

// Sees what the port sends besides the file: each byte, and the end of a
// job, which is when the program reads input again after sending.
class PrintTap {
 public:
  virtual ~PrintTap() = default;
  virtual void Sent(uint8_t byte) = 0;
  virtual void JobOver() = 0;
};

class PrinterPort {
 public:
  // `path` null or empty: no printer; the port never reports ready. A file
  // that cannot be opened counts as no printer, with a warning on stderr.
  explicit PrinterPort(const char* path);
  // From LMR_PRINTER.
  static PrinterPort FromEnvironment();
  ~PrinterPort();
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  // Without a printer, the first answer after an input read also says on
  // standard error how a printer is set up, as the program is about to
  // say "Printer is not Ready".
  bool Ready() {
    if (file_ == nullptr && !told_) TellNoPrinter();
    return file_ != nullptr;
  }
  void Data(uint8_t byte) { latch_ = byte; }
  // Appends the latched byte; dropped when no printer is connected.
  void Strobe();
  void Flush();

  void SetTap(PrintTap* tap) { tap_ = tap; }
  // The program reads input: a job it was sending is over.
  void InputRead() {
    told_ = false;
    if (!sending_) return;
    sending_ = false;
    Flush();  // the whole job in the file, for a viewer to read now
    if (tap_ != nullptr) tap_->JobOver();
  }

 private:
  // A C stream, so that exit() and a flush of all stdio streams also
  // flush the captured job.
  std::FILE* file_ = nullptr;
  uint8_t latch_ = 0;
  PrintTap* tap_ = nullptr;
  bool sending_ = false;
  bool told_ = false;
  void TellNoPrinter();
};

}  // namespace lmr
