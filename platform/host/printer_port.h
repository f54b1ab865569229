// The parallel printer port of both back ends: every byte strobed out is
// appended to a host file (LMR_PRINTER), or no printer is connected.
#pragma once
#include <cstdint>
#include <cstdio>

namespace lmr {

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

  bool Ready() const { return file_ != nullptr; }
  void Data(uint8_t byte) { latch_ = byte; }
  // Appends the latched byte; dropped when no printer is connected.
  void Strobe();
  void Flush();

 private:
  // A C stream, so that exit() and a flush of all stdio streams also
  // flush the captured job.
  std::FILE* file_ = nullptr;
  uint8_t latch_ = 0;
};

}  // namespace lmr
